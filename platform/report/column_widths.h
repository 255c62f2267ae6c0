#pragma once
#include <QVariant>
#include <vector>

namespace kv::report {

// Column widths fitted to what the cells show, in characters of the default font: wide enough
// for the longest value and for the header with its filter button, never narrower than a new
// sheet's columns, and never so wide that one long text pushes the rest off the screen.
class ColumnWidths {
public:
    static constexpr double minimum = 8.43; // a new sheet's columns
    static constexpr double maximum = 60;

    void fitHeader(int column, const QString& name);
    // As the cell shows the value (see TableOutput): a date takes its dd/mm/yyyy.
    void fit(int column, const QVariant& value);
    int count() const { return int(characters_.size()); }
    double width(int column) const;

private:
    void fitCharacters(int column, qsizetype characters);
    std::vector<qsizetype> characters_;
};

} // namespace kv::report
