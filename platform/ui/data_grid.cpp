#include "data_grid.h"

#include <QAbstractItemModel>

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

} // namespace kv::ui
