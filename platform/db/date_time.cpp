/*
 * Converts date-times to and from a count of days since kEpoch, and to and from ISO text. Results
 * are built by calendarDateTime in UTC, so no daylight-saving change can shift or invalidate a
 * clock time.
 */
#include "date_time.h"

#include <QRegularExpression>
#include <cmath>

namespace kv::db {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;
} // namespace

QDateTime calendarDateTime(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

double toDays(const QDateTime& dt)
{
    // Days may be negative, but the time of day always adds: 29/12/1899 06:00 is -1 + 0.25 =
    // -0.75.
    const qint64 days = kEpoch.daysTo(dt.date());
    const qint64 ms = dt.time().msecsSinceStartOfDay();
    return double(days) + double(ms) / double(kMsPerDay);
}

QDateTime fromDays(double days)
{
    // Whole milliseconds since the epoch, rounded, then split into date and time.
    const qint64 total = qint64(std::llround(days * double(kMsPerDay)));
    qint64 d = total / kMsPerDay;
    qint64 ms = total % kMsPerDay;
    // Division truncates toward zero, so negative counts need a borrow. For -0.75, d is 0 and ms
    // is -64,800,000; they become -1 and 21,600,000, which is 29/12/1899 06:00.
    if (ms < 0) {
        ms += kMsPerDay;
        --d;
    }
    return calendarDateTime(kEpoch.addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime zeroDate() { return calendarDateTime(kEpoch); }

QString isoDateTime(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QDateTime parseIsoDateTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2}):(\d{2}))?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks only digit counts; a date such as 2023-02-30 is caught here.
    if (!date.isValid())
        return {};
    QTime time(0, 0);
    // A date alone captures three groups, so its time stays midnight.
    if (m.lastCapturedIndex() >= 6 && !m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return {};
    }
    return calendarDateTime(date, time);
}

} // namespace kv::db
