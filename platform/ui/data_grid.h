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

private:
    int column_ = 0;
};

} // namespace kv::ui
