#pragma once
#include <QChar>
#include <QDateTime>
#include <QString>
#include <optional>

namespace kv::ui {

// The module's own formats, apart from the host's and the machine's locale. Date patterns use
// d, dd, m, mm, yy, yyyy; a '/' stands for the date separator.
struct FormatSettings {
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QChar dateSeparator = u'/';
    QChar decimalSeparator = u',';
    QChar thousandSeparator = u'.';

    QString formatDate(const QDate& date) const;
    // The short date followed by hh:mm:ss.
    QString formatDateTime(const QDateTime& dateTime) const;
    // Fixed decimals with thousands grouping: 1234567.891 -> "1.234.567,89".
    QString formatNumber(double value, int decimals) const;
    // A number written with the decimal separator and no grouping; nothing when it is not one.
    std::optional<double> toFloat(const QString& text) const;
};

// The module's settings, shared by everything the module formats.
FormatSettings& moduleFormat();

} // namespace kv::ui
