/*
 * Moves a database query's cursor for a report, opening the query on first() when it is closed. A
 * closed query reads as ended: next() leaves it alone and values come back invalid.
 */
#include "query_pipeline.h"
#include "db/query.h"

namespace kv::report {

void QueryPipeline::first()
{
    if (!query_.isOpen())
        query_.open();
    query_.first();
}

void QueryPipeline::next()
{
    if (query_.isOpen())
        query_.next();
}

bool QueryPipeline::eof() const { return !query_.isOpen() || query_.eof(); }

QVariant QueryPipeline::value(const QString& field) const { return valueAt(query_.fieldIndex(field)); }

QVariant QueryPipeline::valueAt(int column) const
{
    // The end is tested first, so no field is fetched without a current record.
    if (eof() || column < 0 || column >= query_.fieldCount())
        return {};
    const kv::db::Field f = query_.field(column);
    return f.isNull() ? QVariant() : f.value();
}

QStringList QueryPipeline::fieldNames() const
{
    QStringList names;
    for (const auto& c : query_.columns())
        names << c.name;
    return names;
}

} // namespace kv::report
