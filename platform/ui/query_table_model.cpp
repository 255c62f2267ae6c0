/*
 * Shows a query's fetched rows to Qt views while keeping its own counts of the rows and columns
 * announced so far. Cells are read straight from the query, and the stored counts change only
 * inside a model reset or a row insertion. Fetching may run ahead of the announced count; both
 * fetch paths end in one method that announces the difference.
 */
#include "query_table_model.h"

#include "db/query.h"

namespace kv::ui {

using kv::db::FieldType;

QueryTableModel::QueryTableModel(kv::db::Query* query, QObject* parent) : QAbstractTableModel(parent)
{
    setQuery(query);
}

void QueryTableModel::setQuery(kv::db::Query* query)
{
    query_ = query;
    reload();
}

void QueryTableModel::reload()
{
    // The counts change between the begin and end calls because views drop their indexes and
    // selections on a reset.
    beginResetModel();
    const bool open = query_ && query_->isOpen();
    rows_ = open ? query_->fetchedCount() : 0;
    columns_ = open ? query_->fieldCount() : 0;
    endResetModel();
}

// The table is flat: a valid parent is a cell, and cells have no children.
int QueryTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int QueryTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    // A query closed behind the model's back has no rows left to read.
    if (!index.isValid() || !query_ || index.row() >= query_->fetchedCount() || index.column() >= query_->fieldCount())
        return {};
    const auto field = query_->fieldAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return field.asString();
    case Qt::EditRole: return field.value();
    case Qt::TextAlignmentRole:
        if (field.type() == FieldType::Float || field.type() == FieldType::Integer)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!query_ || section < 0 || section >= query_->fieldCount())
        return {};
    return query_->columns()[section].name;
}

bool QueryTableModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !query_ || !query_->isOpen())
        return false;
    // There is more either when fetched rows are still unannounced or when the query has not
    // reached its end.
    return rows_ < query_->fetchedCount() || !query_->allFetched();
}

void QueryTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Rows the query already holds are announced first; a new batch is fetched only when views
    // have caught up.
    if (rows_ == query_->fetchedCount())
        query_->fetch(batch_);
    announceFetched();
}

void QueryTableModel::fetchAll()
{
    if (!query_ || !query_->isOpen())
        return;
    // The returned count is dropped; the call is made so that the query reads its remaining rows.
    query_->rowCount();
    announceFetched();
}

void QueryTableModel::announceFetched()
{
    const int fetched = query_->fetchedCount();
    if (fetched <= rows_)
        return;
    // The last index is inclusive: going from 256 announced rows to 300 inserts rows 256 to 299.
    beginInsertRows({}, rows_, fetched - 1);
    rows_ = fetched;
    endInsertRows();
}

} // namespace kv::ui
