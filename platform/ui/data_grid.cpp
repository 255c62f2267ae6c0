/*
 * Keeps a table view usable over a model that hands out its rows in portions and may have hidden
 * columns. Layout passes go through updateGeometries, which asks the model for more rows when
 * column 0 is hidden and queues the one-time column fit; key moves go through moveCursor, which
 * fetches ahead before the toolkit works out the target cell. Both rest on firstShownColumn to
 * land on a cell that can be seen. Setting or resetting a model raises fitPending_, and the layout
 * that finds enough rows lowers it again.
 */
#include "data_grid.h"

#include "wait_cursor.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>

namespace kv::ui {

int DataGrid::fieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

// Without a current cell this answers with the remembered column, held within the model's columns:
// a remembered 7 in a model of 5 columns gives 4.
int DataGrid::selectedColumn() const
{
    if (currentIndex().isValid())
        return currentIndex().column();
    return fieldCount() > 0 ? qBound(0, column_, fieldCount() - 1) : -1;
}

void DataGrid::setSelectedColumn(int column)
{
    // Also covers a grid without a model, whose field count is 0, so model() can be used freely
    // below.
    if (column < 0 || column >= fieldCount())
        return;
    column_ = column;
    // An empty dataset has no cell to select, but still remembers the column.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < model()->rowCount())
        setCurrentIndex(model()->index(row, column));
}

int DataGrid::firstShownColumn() const
{
    // Walks the titles in the order shown, which differs from the model's order once columns have
    // been moved.
    const QHeaderView* titles = horizontalHeader();
    for (int visual = 0; visual < titles->count(); ++visual)
        if (const int logical = titles->logicalIndex(visual); !isColumnHidden(logical))
            return logical;
    return -1;
}

int DataGrid::firstVisibleRow() const
{
    if (!model() || model()->rowCount(rootIndex()) == 0)
        return -1;
    // rowAt gives -1 when no row lies at the top edge; since the model has rows, row 0 is the
    // answer then.
    const int row = rowAt(0);
    return row >= 0 ? row : 0;
}

void DataGrid::setCurrentRow(int row)
{
    QAbstractItemModel* m = model();
    if (!m || row < 0 || row >= m->rowCount(rootIndex()))
        return;
    int column = selectedColumn();
    if (column < 0 || isColumnHidden(column))
        column = firstShownColumn();
    if (column < 0)
        return;
    const QModelIndex cell = m->index(row, column, rootIndex());
    setCurrentIndex(cell);
    scrollTo(cell);
}

void DataGrid::setEmptyText(const QString& text)
{
    emptyText_ = text;
    // The text is drawn in paintEvent, so a change shows only after a repaint.
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent* e)
{
    // The base class paints first and ends its own painter, so a second one may then open on the
    // viewport.
    QTableView::paintEvent(e);
    if (emptyText_.isEmpty() || !model() || model()->rowCount(rootIndex()) > 0 || model()->columnCount(rootIndex()) == 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText_);
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    // Raised again at each reset, because new contents may need other widths; updateGeometries
    // does the fitting once rows have come.
    fitPending_ = true;
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] { fitPending_ = true; });
}

void DataGrid::fetchAll()
{
    QAbstractItemModel* m = model();
    // Leaves before the hourglass appears when the result is already complete. The loop below ends
    // when the model reports that nothing more can be fetched.
    if (!m || !m->canFetchMore(rootIndex()))
        return;
    WaitCursor hourglass;
    while (m->canFetchMore(rootIndex()))
        m->fetchMore(rootIndex());
}

// Returns the target cell without selecting it. Home and End are worked out here for whole-row
// selection; other moves go to the base class once rows and a shown starting column are provided.
QModelIndex DataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemModel* m = model();
    const bool rows = selectionBehavior() == QAbstractItemView::SelectRows;
    if (m && rows && (cursorAction == MoveHome || cursorAction == MoveEnd)) {
        if (cursorAction == MoveEnd)
            fetchAll();
        // Counted after fetchAll, so End reaches the last row of the whole result.
        const int count = m->rowCount(rootIndex());
        int column = currentIndex().isValid() && !isColumnHidden(currentIndex().column()) ? currentIndex().column()
                                                                                           : firstShownColumn();
        if (count == 0 || column < 0)
            return currentIndex();
        // The first or last row that is not hidden.
        const int step = cursorAction == MoveHome ? 1 : -1;
        for (int row = cursorAction == MoveHome ? 0 : count - 1; row >= 0 && row < count; row += step)
            if (!isRowHidden(row))
                return m->index(row, column, rootIndex());
        return currentIndex();
    }
    // Going down from the last row fetched so far: the next rows first, whether or not the view
    // has laid out the ones it has.
    const bool down = cursorAction == MoveDown || cursorAction == MoveNext || cursorAction == MovePageDown;
    // With a viewport 300 pixels high and rows of 30, a page is 10 rows. If 100 rows are fetched,
    // Page Down from row 89 asks for more (89 + 1 + 10 reaches 100), but from row 88 it does not.
    // The qMax keeps the divisor from being zero.
    const int page = cursorAction == MovePageDown ? viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) : 0;
    if (m && down && currentIndex().row() + 1 + page >= m->rowCount(rootIndex()) && m->canFetchMore(rootIndex()))
        m->fetchMore(rootIndex());
    if (m && currentIndex().isValid() && isColumnHidden(currentIndex().column())) {
        // From a hidden cell the view would not move at all: start from the row's first shown one.
        if (const int column = firstShownColumn(); column >= 0)
            setCurrentIndex(m->index(currentIndex().row(), column, rootIndex()));
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    QAbstractItemModel* m = model();
    // Rows arriving from the fetch at the end can cause another layout and bring control back
    // here; the flag stops a nested fetch.
    if (!m || fetching_)
        return;
    const int rows = m->rowCount(rootIndex());
    const int shown = firstShownColumn();
    if (shown < 0)
        return;
    const auto lastRow = [&] { return rows > 0 ? visualRect(m->index(rows - 1, shown, rootIndex())) : QRect(); };
    // Twelve rows of 30 pixels overflow a viewport 300 high and count as a full screen; five do
    // not, and the fit then waits until the model has no more to give.
    const bool screenFull = rows > 0 && !viewport()->rect().contains(lastRow().bottomLeft());
    if (fitsFirstScreen_ && fitPending_ && m->columnCount(rootIndex()) > 0 && (screenFull || !m->canFetchMore(rootIndex()))) {
        // Not in the middle of a layout that may be part of a paint: once the layout is done.
        fitPending_ = false;
        // The grid is the context object, so the queued call is dropped if the grid is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (fitsFirstScreen_) // still wanted: the window may have chosen otherwise since
                    resizeColumnsToContents();
            },
            Qt::QueuedConnection);
    }
    // With column 0 shown the base class does the asking, and a second request here would be
    // superfluous.
    if (!isColumnHidden(0) || !m->canFetchMore(rootIndex()))
        return;
    // A last row out of sight means enough is fetched for now. With no rows at all the fetch goes
    // ahead.
    if (rows > 0 && !viewport()->rect().intersects(lastRow()))
        return;
    fetching_ = true;
    m->fetchMore(rootIndex());
    fetching_ = false;
}

} // namespace kv::ui
