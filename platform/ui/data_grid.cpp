#include "data_grid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPainter>

#include "suite_localizer.h"

namespace kv::ui {

int DataGrid::fieldCount() const
{
    return model() ? model()->columnCount() : 0;
}

int DataGrid::selectedColumn() const
{
    if (currentIndex().isValid())
        return currentIndex().column();
    return fieldCount() > 0 ? qBound(0, column_, fieldCount() - 1) : -1;
}

void DataGrid::setSelectedColumn(int column)
{
    if (column < 0 || column >= fieldCount())
        return;
    column_ = column;
    // An empty dataset has no cell to select, but still remembers the column.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < model()->rowCount())
        setCurrentIndex(model()->index(row, column));
}

QString DataGrid::emptyText()
{
    return suiteText(QStringLiteral("scxGridNoDataInfoText"), QStringLiteral("<No data to display>"));
}

void DataGrid::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (!model() || model()->rowCount(rootIndex()) > 0 || model()->columnCount(rootIndex()) == 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop, emptyText());
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    fitPending_ = true;
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] { fitPending_ = true; });
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    QAbstractItemModel* m = model();
    if (!m || fetching_)
        return;
    const int rows = m->rowCount(rootIndex());
    const bool screenFull = rows > 0 && !viewport()->rect().contains(visualRect(m->index(rows - 1, 0, rootIndex())).bottomLeft());
    if (fitsFirstScreen_ && fitPending_ && rows > 0 && (screenFull || !m->canFetchMore(rootIndex()))) {
        fitPending_ = false;
        resizeColumnsToContents();
    }
    if (!isColumnHidden(0) || !m->canFetchMore(rootIndex()))
        return;
    int shown = -1;
    for (int visual = 0; visual < horizontalHeader()->count() && shown < 0; ++visual)
        if (!isColumnHidden(horizontalHeader()->logicalIndex(visual)))
            shown = horizontalHeader()->logicalIndex(visual);
    if (shown < 0)
        return;
    const int last = m->rowCount(rootIndex()) - 1;
    if (last >= 0 && !viewport()->rect().intersects(visualRect(m->index(last, shown, rootIndex()))))
        return;
    fetching_ = true;
    m->fetchMore(rootIndex());
    fetching_ = false;
}

} // namespace kv::ui
