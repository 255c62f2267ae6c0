/*
 * Reads the current in-memory record's values by field name or column.
 */
#include "pipeline.h"

namespace kv::report {

QVariant MemoryPipeline::value(const QString& field) const
{
    // An exact match wins over one differing in case; no match gives an invalid QVariant.
    qsizetype i = fields_.indexOf(field);
    for (qsizetype k = 0; i < 0 && k < fields_.size(); ++k)
        if (fields_[k].compare(field, Qt::CaseInsensitive) == 0)
            i = k;
    return valueAt(int(i));
}

QVariant MemoryPipeline::valueAt(int column) const
{
    if (eof())
        return {};
    return rows_[pos_].value(column);
}

} // namespace kv::report
