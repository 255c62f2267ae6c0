#pragma once
#include <QDateTime>
#include <QVariant>

namespace kv::report {

// Formats a date-time with a report date format: d dd m mm yy yyyy h hh n nn s ss zzz, quoted
// literals; "m"/"mm" right after an hour means minutes ("dd/mm/yyyy hh:mm").
QString formatDateTime(const QDateTime& dt, const QString& format);

// The printed text of a field value: dates through the format (default "dd/mm/yyyy", plus the
// time when it has one), numbers in plain form, nulls as empty text.
QString valueText(const QVariant& v, const QString& format);

} // namespace kv::report
