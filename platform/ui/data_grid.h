#pragma once
#include <QTableView>

namespace kv::ui {

// The data-aware grid: a table view over a dataset's fields, one column per field. Windows
// treat it apart from other controls (Enter moves to the next column instead of the next control).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    int fieldCount() const;
    // The column of the current cell; -1 without a current cell or a model.
    int selectedColumn() const;
    // Makes `column` current on the current row (row 0 when there is none).
    void setSelectedColumn(int column);
    // Each time the model starts over, fit the columns to their titles and to the rows of the
    // first screen once those have come.
    void setFitsFirstScreen(bool on) { fitsFirstScreen_ = on; }
    void setModel(QAbstractItemModel* model) override;
    // What an empty grid shows in its data area, in the suite localizer's words.
    static QString emptyText();

protected:
    // A view asks its model for more rows only while the last fetched row shows in its first
    // column; with that column hidden (a row identifier kept out of sight) it would stop at the
    // rows fetched on opening. The grid asks by its first shown column instead.
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;

private:
    int column_ = 0;
    bool fetching_ = false;
    bool fitsFirstScreen_ = false;
    bool fitPending_ = false;
};

} // namespace kv::ui
