#include "pipeline.h"

namespace kv::report {

QVariant MemoryPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    qsizetype i = fields_.indexOf(field);
    for (qsizetype k = 0; i < 0 && k < fields_.size(); ++k)
        if (fields_[k].compare(field, Qt::CaseInsensitive) == 0)
            i = k;
    const QVariantList& row = rows_[pos_];
    return i >= 0 && i < row.size() ? row[i] : QVariant();
}

} // namespace kv::report
