/*
 * Turns values into report text. formatDateTime() walks a pattern from left to right, ignoring
 * letter case: a run of one code letter becomes a date or time part, quoted text is copied without
 * its quotes, and other characters pass through. valueText() uses it for dates and gives null an
 * empty text; its pattern has no effect on numbers or other types.
 */
#include "text_format.h"
#include "db/field.h"

namespace kv::report {

namespace {
QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }
}

QString formatDateTime(const QDateTime& dt, const QString& format)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    // Tells minutes from months for `m`. Only another code letter resets it, not a separator or
    // quoted text, so in "dd/mm/yyyy hh:mm" the first mm is the month and the second the minute.
    bool lastWasHour = false;
    const qsizetype n = format.size();
    qsizetype i = 0;
    auto run = [&](QChar c) {
        qsizetype k = i;
        while (k < n && format[k].toLower() == c)
            ++k;
        return int(k - i);
    };
    while (i < n) {
        const QChar c = format[i].toLower();
        if (c == u'\'' || c == u'"') {
            const qsizetype end = format.indexOf(format[i], i + 1);
            // A quote left open takes the rest of the pattern.
            const qsizetype stop = end < 0 ? n : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int len = (c == u'd' || c == u'm' || c == u'y' || c == u'h' || c == u'n' || c == u's'
                         || c == u'z') ? run(c) : 0;
        if (len == 0) {
            out += format[i++];
            continue;
        }
        switch (c.unicode()) {
        case 'd': out += len >= 2 ? pad(d.day(), 2) : QString::number(d.day()); break;
        // Two digits up to yy, four from yyy: the year 2024 gives 24 or 2024.
        case 'y': out += len >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2); break;
        case 'm':
            if (lastWasHour)
                out += len >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            else
                out += len >= 2 ? pad(d.month(), 2) : QString::number(d.month());
            break;
        case 'h': out += len >= 2 ? pad(t.hour(), 2) : QString::number(t.hour()); break;
        case 'n': out += len >= 2 ? pad(t.minute(), 2) : QString::number(t.minute()); break;
        case 's': out += len >= 2 ? pad(t.second(), 2) : QString::number(t.second()); break;
        case 'z': out += len >= 3 ? pad(t.msec(), 3) : QString::number(t.msec()); break;
        }
        lastWasHour = c == u'h';
        i += len;
    }
    return out;
}

QString valueText(const QVariant& v, const QString& format)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = v.toDateTime();
        if (!format.isEmpty())
            return formatDateTime(dt, format);
        // A time of exactly midnight counts as a date alone, which is also how a QDate arrives
        // here.
        return formatDateTime(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                            : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return kv::db::numberText(v.toDouble());
    default:
        return v.toString();
    }
}

} // namespace kv::report
