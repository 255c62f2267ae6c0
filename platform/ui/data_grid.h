#pragma once
#include <QTableView>

namespace kv::ui {

// The data-aware grid: a table view over a dataset's fields, one column per field. Windows
// treat it apart from other controls (Enter moves to the next column instead of the next control).
//
// The current cell always sits on a shown column, so the arrow keys move from it. In a grid that
// selects whole rows, Home and End go to the first and the last row (fetching the rest of the
// result first, under the hourglass).
class DataGrid : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    int fieldCount() const;
    // The column of the current cell; -1 without a current cell or a model.
    int selectedColumn() const;
    // Makes `column` current on the current row (row 0 when there is none).
    void setSelectedColumn(int column);
    // Makes `row` current, on the current column when it is shown, else on the first shown
    // column; the row is selected and scrolled into view. Nothing happens outside the rows.
    void setCurrentRow(int row);
    // The first row the data area shows; -1 when it shows none.
    int firstVisibleRow() const;
    // The leftmost column that is not hidden; -1 when every column is.
    int firstShownColumn() const;
    // Each time the model starts over, fit the columns to their titles and to the rows of the
    // first screen once those have come.
    void setFitsFirstScreen(bool on) { fitsFirstScreen_ = on; }
    void setModel(QAbstractItemModel* model) override;
    // What an empty grid shows in its data area; nothing unless set.
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }

protected:
    // A view asks its model for more rows only while the last fetched row shows in its first
    // column; with that column hidden (a row identifier kept out of sight) it would stop at the
    // rows fetched on opening. The grid asks by its first shown column instead.
    void updateGeometries() override;
    void paintEvent(QPaintEvent* e) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void fetchAll();

    int column_ = 0;
    bool fetching_ = false;
    bool fitsFirstScreen_ = false;
    bool fitPending_ = false;
    QString emptyText_;
};

} // namespace kv::ui
