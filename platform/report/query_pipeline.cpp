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

QVariant QueryPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    const int i = query_.fieldIndex(field);
    if (i < 0)
        return {};
    const kv::db::Field f = query_.field(i);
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
