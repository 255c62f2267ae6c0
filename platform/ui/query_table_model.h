#pragma once
#include <QAbstractTableModel>

namespace kv::db {
class Query;
}

namespace kv::ui {

// A table over an open query's rows for a grid: one column per field, headed by the field's
// name, one row per fetched row. Rows arrive as the view asks for them (canFetchMore/fetchMore),
// a batch at a time, so a large result shows its first screen without being read whole. Reading
// a cell never moves the query's cursor.
//
// The query is not a QObject and tells nobody when it changes: whoever reopens, closes or
// re-sorts it calls reload() afterwards. Rows the query fetched on its own (a caller walking it
// with next()) are announced by the next fetchMore().
class QueryTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryTableModel(kv::db::Query* query = nullptr, QObject* parent = nullptr);

    kv::db::Query* query() const { return query_; }
    void setQuery(kv::db::Query* query); // not owned; nullptr shows nothing
    // Starts over from what the query holds now (reopened, closed, another statement).
    void reload();
    // Rows fetched per fetchMore().
    void setBatchSize(int rows) { batch_ = qMax(1, rows); }
    // Fetches and shows every remaining row (for work on the whole result, such as selecting all).
    void fetchAll();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    void announceFetched();

    kv::db::Query* query_ = nullptr;
    int rows_ = 0;    // rows announced to views
    int columns_ = 0; // columns announced to views
    int batch_ = 256;
};

} // namespace kv::ui
