#pragma once
#include "export.h"
#include <QDateTime>

namespace kv::db {

// Date-times travel as a count of days since 30/12/1899 00:00, the fraction being the time of
// day. Conversions round to the millisecond so that a value survives the round trip exactly.
// A date-time is a calendar day and a clock reading, never an instant: the values made here
// carry no time zone (UTC stands for none), so every day has its midnight whatever zone the
// machine is in. toDays reads any QDateTime by its own date and time.
KVDB_EXPORT QDateTime calendarDateTime(const QDate& date, const QTime& time = QTime(0, 0));
KVDB_EXPORT double toDays(const QDateTime& dt);
KVDB_EXPORT QDateTime fromDays(double days);
KVDB_EXPORT QDateTime zeroDate(); // 30/12/1899 00:00:00, what a null date reads as

// Text forms used by the tools: "YYYY-MM-DD HH:MM:SS". parseIsoDateTime also takes "YYYY-MM-DD".
KVDB_EXPORT QString isoDateTime(const QDateTime& dt);
KVDB_EXPORT QDateTime parseIsoDateTime(const QString& text); // invalid QDateTime when not a date

} // namespace kv::db
