#pragma once
#include "pipeline.h"

namespace kv::db { class Query; }

namespace kv::report {

// A pipeline over a database query. The query stays the caller's: the pipeline opens it when it
// is closed and otherwise only moves its cursor, so a band event may close, re-bind and reopen it.
class QueryPipeline : public Pipeline {
public:
    explicit QueryPipeline(kv::db::Query& query) : query_(query) {}

    void first() override;
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override;
    QVariant valueAt(int column) const override;

private:
    kv::db::Query& query_;
};

} // namespace kv::report
