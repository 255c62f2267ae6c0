/*
 * Writes dates and numbers as text and reads typed numbers back, using the pattern and separators
 * held in the settings object instead of a locale. Dates are built by walking the pattern, and the
 * date-time form adds a fixed time to that result. One static instance is handed out by reference,
 * so a change made through it affects later formatting by its other users.
 */
#include "format_settings.h"

#include <QRegularExpression>
#include <cmath>

namespace kv::ui {

FormatSettings& moduleFormat()
{
    static FormatSettings settings;
    return settings;
}

QString FormatSettings::formatDate(const QDate& date) const
{
    if (!date.isValid())
        return {};
    const QString& f = shortDateFormat;
    QString out;
    // Takes the pattern one run of equal letters at a time, ignoring case: "dd/mm/yyyy" gives runs
    // of 2, 1, 2, 1 and 4.
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f.at(i).toLower();
        qsizetype run = 1;
        while (i + run < f.size() && f.at(i + run).toLower() == c)
            ++run;
        if (c == u'd') {
            out += run >= 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QChar(u'0')) : QString::number(date.day());
        } else if (c == u'm') {
            out += run >= 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QChar(u'0'))
                            : QString::number(date.month());
        } else if (c == u'y') {
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QChar(u'0'))
                            : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QChar(u'0'));
        } else if (c == u'/') {
            out += QString(run, dateSeparator);
        } else {
            out += f.mid(i, run);
        }
        i += run;
    }
    return out;
}

QString FormatSettings::formatDateTime(const QDateTime& dateTime) const
{
    if (!dateTime.isValid())
        return {};
    return formatDate(dateTime.date()) + u' ' + dateTime.time().toString(QStringLiteral("hh:mm:ss"));
}

QString FormatSettings::formatNumber(double value, int decimals) const
{
    const QString plain = QString::number(std::fabs(value), 'f', decimals);
    const qsizetype dot = plain.indexOf(u'.');
    const QString whole = dot < 0 ? plain : plain.left(dot);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes in where a multiple of three digits remains: for "1234567" before index
        // 1 (six left) and index 4 (three left).
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += thousandSeparator;
        grouped += whole.at(i);
    }
    if (dot >= 0)
        grouped += decimalSeparator + plain.mid(dot + 1);
    // The sign depends on the rounded digits: -0.001 with two decimals becomes "0.00", which has
    // no nonzero digit, so no minus is written.
    const bool negative = value < 0 && plain.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return negative ? u'-' + grouped : grouped;
}

std::optional<double> FormatSettings::toFloat(const QString& text) const
{
    QString t = text.trimmed();
    // With a comma as decimal separator, "1.234" is refused here; otherwise the parser would take
    // it for a fraction.
    if (t.isEmpty() || (decimalSeparator != u'.' && t.contains(u'.')))
        return std::nullopt;
    t.replace(decimalSeparator, u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace kv::ui
