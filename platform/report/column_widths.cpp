/*
 * Tracks the longest text seen in each column and turns it into a width on request. Headers and
 * values all pass through fitCharacters(), which only ever raises a column's count, so they may
 * come in any order.
 */
#include "column_widths.h"

#include <QDateTime>
#include <algorithm>

namespace kv::report {

void ColumnWidths::fitCharacters(int column, qsizetype characters)
{
    if (column >= count())
        characters_.resize(size_t(column) + 1, 0);
    characters_[size_t(column)] = std::max(characters_[size_t(column)], characters);
}

void ColumnWidths::fitHeader(int column, const QString& name)
{
    fitCharacters(column, name.size() + 3); // bold, and the filter's button beside it
}

void ColumnWidths::fit(int column, const QVariant& value)
{
    // Counts the characters shown, not the stored value: a date at midnight takes 10, one with a
    // time 19.
    switch (value.typeId()) {
    case QMetaType::UnknownType: fitCharacters(column, 0); break;
    case QMetaType::Double: fitCharacters(column, QString::number(value.toDouble(), 'g', 15).size()); break;
    case QMetaType::QDateTime: fitCharacters(column, value.toDateTime().time() == QTime(0, 0) ? 10 : 19); break;
    default: fitCharacters(column, value.toString().size()); break;
    }
}

double ColumnWidths::width(int column) const
{
    const qsizetype characters = column < count() ? characters_[size_t(column)] : 0;
    // One character of margin, then the limits: 10 characters give 11, while 3 give 4 and are
    // raised to 8.43. A column never fitted also gets the minimum.
    return std::clamp(double(characters) + 1, minimum, maximum);
}

} // namespace kv::report
