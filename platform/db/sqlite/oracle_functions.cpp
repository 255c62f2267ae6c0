/*
 * Gives SQLite the functions that translated statements call, following Oracle's rules for empty
 * text, number text, date formats and error codes. registerOracleFunctions binds them to one
 * connection with its Session as user data, and sessionOf hands that back inside a call for the
 * login, the date format and the clock offset. Dates travel as plain day counts: fnToDate parses
 * text into one, and formatDate and fnTrunc open it as a QDateTime, so a numeric argument may be a
 * date as well as a number. Computed text leaves through resultUtf8OrNull, where empty becomes
 * NULL.
 */
#include "oracle_functions.h"
#include "../date_time.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <string>
#include <sqlite3.h>

namespace kv::db::sqlite {

namespace {

// The byte count goes along with the pointer, so text holding a NUL character is read whole. A
// NULL value gives an empty string.
QString textOf(sqlite3_value* v)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before this returns, so callers may pass a local
// buffer or a cache entry that is dropped later.
void resultUtf8OrNull(sqlite3_context* ctx, const char* text, qsizetype size)
{
    // The server has no empty text: it is NULL.
    if (size == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text, int(size), SQLITE_TRANSIENT);
}

void resultTextOrNull(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    resultUtf8OrNull(ctx, u.constData(), u.size());
}

// Tests the storage class, not the content: the text '12' is not numeric here. Callers use this to
// tell a day count from a date still written as text.
bool isNumeric(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Oracle's default text of a value: numbers without a leading zero or trailing ".0".
QString oracleText(sqlite3_value* v)
{
    // NULL and empty text both come out empty, so a caller that must tell them apart tests for
    // NULL first.
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return oracleNumberText(sqlite3_value_double(v));
    default: return textOf(v);
    }
}

// Date format elements, longest first.
struct Element {
    // `width` is the zero-padded size when printing and the largest number of digits taken when
    // reading.
    const char* name;
    int width;
};
// elementAt takes the first match, so HH24 has to stand before HH, and YYYY before YY. With HH
// first, "HH24" would print the hour followed by a literal 24.
const Element kDateElements[] = {{"YYYY", 4}, {"HH24", 2}, {"HH12", 2}, {"YY", 2}, {"MM", 2}, {"DD", 2},
                                 {"HH", 2},   {"MI", 2},   {"SS", 2}};

// Matches in either letter case. Null means that no element starts at `i` and the character there
// is a literal; near the end of the format the shorter piece simply matches nothing.
const Element* elementAt(const QString& f, int i)
{
    for (const auto& e : kDateElements)
        if (f.mid(i, int(qstrlen(e.name))).compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString formatDate(double days, QString f)
{
    if (f.startsWith(u"FM", Qt::CaseInsensitive))
        f = f.mid(2);
    const QDateTime dt = fromDays(days);
    QString out;
    for (int i = 0; i < f.size();) {
        // Quoted text is copied without its quotes and is not searched for elements. A quote left
        // open runs to the end of the format.
        if (f[i] == u'"') {
            const int end = f.indexOf(u'"', i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            i = end < 0 ? f.size() : end + 1;
            continue;
        }
        const Element* e = elementAt(f, i);
        if (!e) {
            out += f[i++];
            continue;
        }
        const QString name = QString::fromLatin1(e->name);
        int value = 0;
        // On the 12-hour clock, hour 0 gives (0 + 11) % 12 + 1 = 12 and hour 13 gives 24 % 12 + 1
        // = 1, so the result stays within 1 to 12.
        if (name == u"YYYY") value = dt.date().year();
        else if (name == u"YY") value = dt.date().year() % 100;
        else if (name == u"MM") value = dt.date().month();
        else if (name == u"DD") value = dt.date().day();
        else if (name == u"HH24") value = dt.time().hour();
        else if (name == u"HH" || name == u"HH12") value = (dt.time().hour() + 11) % 12 + 1;
        else if (name == u"MI") value = dt.time().minute();
        else if (name == u"SS") value = dt.time().second();
        // Padding only fills, it does not cut: month 3 becomes "03".
        out += QStringLiteral("%1").arg(value, e->width, 10, QLatin1Char('0'));
        i += int(qstrlen(e->name));
    }
    return out;
}

// Reads text by a date format; false when the text does not fit it.
bool parseDate(const QString& text, QString f, double& days)
{
    if (f.startsWith(u"FM", Qt::CaseInsensitive))
        f = f.mid(2);
    int y = 1899, mo = 12, d = 30, h = 0, mi = 0, s = 0;
    bool dateSeen = false;
    int t = 0;
    for (int i = 0; i < f.size();) {
        const Element* e = elementAt(f, i);
        if (!e) {
            // A literal in the format skips one non-digit of the text, whichever it is, and skips
            // nothing when a digit is there. So '20240305' fits 'YYYY-MM-DD' just as '2024/03/05'
            // does.
            if (t < text.size() && !text[t].isDigit())
                ++t;
            ++i;
            continue;
        }
        // Takes at most the element's width in digits but accepts fewer, so '5/3/2024' fits
        // 'DD/MM/YYYY'. The upper limit is what splits digits written without separators.
        int n = 0, len = 0;
        while (t < text.size() && text[t].isDigit() && len < e->width) {
            n = n * 10 + text[t].digitValue();
            ++t;
            ++len;
        }
        // An element with no digit left is a mismatch: '05/03/2024' does not fit 'DD/MM/YYYY
        // HH24:MI'.
        if (len == 0)
            return false;
        const QString name = QString::fromLatin1(e->name);
        // A two-digit year falls in the 2000s: 24 gives 2024 and 99 gives 2099.
        if (name == u"YYYY") y = n, dateSeen = true;
        else if (name == u"YY") y = 2000 + n, dateSeen = true;
        else if (name == u"MM") mo = n;
        else if (name == u"DD") d = n;
        else if (name.startsWith(u"HH")) h = n;
        else if (name == u"MI") mi = n;
        else if (name == u"SS") s = n;
        i += int(qstrlen(e->name));
    }
    // Only blanks may follow what the format consumed. '05/03/2024 10:00' read by 'DD/MM/YYYY'
    // fails instead of losing its time.
    if (t < text.size() && !text.mid(t).trimmed().isEmpty())
        return false;
    // A format without a year takes the current one, so '05/03' by 'DD/MM' is 5 March of this
    // year.
    if (!dateSeen) {
        const QDate today = QDate::currentDate();
        y = today.year();
    }
    // The digits were read without range checks; the validity test below rejects 30/02 or hour 25,
    // leaving `days` untouched.
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return false;
    days = toDays(calendarDateTime(date, time));
    return true;
}

// Lets fnToChar choose between laying out a number and a date. 'FM9990D00' passes, while
// 'DD/MM/YYYY' fails at its slash; a bare 'FM' leaves nothing and fails too.
bool isNumberFormat(QString f)
{
    if (f.startsWith(u"FM", Qt::CaseInsensitive))
        f = f.mid(2);
    for (QChar c : f)
        if (!QStringLiteral("09,.DGS$").contains(c.toUpper()))
            return false;
    return !f.isEmpty();
}

Session* sessionOf(sqlite3_context* ctx) { return static_cast<Session*>(sqlite3_user_data(ctx)); }

// The session's date format (KOVRA.SET_NLS_PARAMETERS sets it), by which dates and text meet.
QString sessionDateFormat(sqlite3_context* ctx)
{
    // An unset or empty parameter falls back to day, month, year.
    const QString f = sessionOf(ctx)->state.value(QStringLiteral("NLS_DATE_FORMAT")).toString();
    return f.isEmpty() ? QStringLiteral("DD/MM/YYYY") : f;
}

void fnDateText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Whatever is not a number, NULL included, passes through unchanged, so text is not formatted
    // a second time.
    if (!isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    resultTextOrNull(ctx, formatDate(sqlite3_value_double(argv[0]), sessionDateFormat(ctx)));
}

void fnUser(sqlite3_context* ctx, int, sqlite3_value**) { resultTextOrNull(ctx, sessionOf(ctx)->user.toUpper()); }

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    double now = toDays(QDateTime::currentDateTime());
    // The offset is in days and may be fractional: 0.5 moves the clock twelve hours ahead. An
    // absent entry reads as 0.
    now += sessionOf(ctx)->state.value(QStringLiteral("SYSDATE OFFSET")).toDouble();
    sqlite3_result_double(ctx, now);
}

// Built in UTF-8 as SQLite holds text: the master query calls this several times a row.
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // NULL adds nothing, so 'A', NULL and 0.5 give "A.5", and NULLs alone leave an empty string
    // that is returned as NULL.
    std::string s;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL: break;
        case SQLITE_INTEGER: s += std::to_string(sqlite3_value_int64(argv[i])); break;
        case SQLITE_FLOAT: s += oracleNumberText(sqlite3_value_double(argv[i])).toStdString(); break;
        default: s.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), size_t(sqlite3_value_bytes(argv[i])));
        }
    }
    resultUtf8OrNull(ctx, s.data(), qsizetype(s.size()));
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // With no format, or a NULL one, the default number text is used, so a date comes out as its
    // day count. fnDateText is the function that applies the session's date format.
    if (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        resultTextOrNull(ctx, oracleText(argv[0]));
        return;
    }
    const QString fmt = textOf(argv[1]);
    if (isNumberFormat(fmt)) {
        // A statement formats the same few numbers over and over (a line's code on every row),
        // and laying out a format is far dearer than looking the result up.
        thread_local QHash<QPair<double, QString>, QByteArray> done;
        const QPair<double, QString> key(sqlite3_value_double(argv[0]), fmt);
        auto it = done.constFind(key);
        if (it == done.constEnd()) {
            // Dropping the whole table at 1024 entries bounds its memory. `it` is taken anew from
            // insert, since clearing invalidates the old iterator. Being thread_local, the table
            // needs no lock.
            if (done.size() >= 1024)
                done.clear();
            it = done.insert(key, oracleNumberFormat(key.first, fmt).toUtf8());
        }
        resultUtf8OrNull(ctx, it->constData(), it->size());
        return;
    }
    if (!isNumeric(argv[0])) {
        sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
        return;
    }
    resultTextOrNull(ctx, formatDate(sqlite3_value_double(argv[0]), fmt));
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // A number is already a date. It is returned as floating point, so an integer day count
    // changes its storage class here.
    if (isNumeric(argv[0])) {
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
        return;
    }
    const QString fmt = argc > 1 ? textOf(argv[1]) : sessionDateFormat(ctx);
    double days = 0;
    if (!parseDate(textOf(argv[0]), fmt, days)) {
        sqlite3_result_error(ctx, "ORA-01861: literal does not match format string", -1);
        return;
    }
    sqlite3_result_double(ctx, days);
}

void fnToNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || isNumeric(argv[0])) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    bool ok = false;
    const double d = textOf(argv[0]).trimmed().toDouble(&ok);
    if (!ok) {
        sqlite3_result_error(ctx, "ORA-01722: invalid number", -1);
        return;
    }
    // Whole values return as integers, so '42.0' becomes 42. The bound stays below 2^53, up to
    // which a double holds each whole number exactly.
    if (d == std::trunc(d) && std::abs(d) < 9e15)
        sqlite3_result_int64(ctx, qint64(d));
    else
        sqlite3_result_double(ctx, d);
}

void fnTrunc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const double x = sqlite3_value_double(argv[0]);
    // The type of the second argument picks the meaning: a number is a count of decimals, text is
    // a date unit.
    if (isNumeric(argv[1])) {
        // Cuts toward zero: 12.345 to 1 place goes 123.45, 123, 12.3. A negative count works left
        // of the point: 129 to -1 goes 12.9, 12, 120.
        const double scale = std::pow(10.0, sqlite3_value_int(argv[1]));
        sqlite3_result_double(ctx, std::trunc(x * scale) / scale);
        return;
    }
    // A date to the start of its day, month, year, hour or minute.
    const QString unit = textOf(argv[1]).toUpper();
    const QDateTime dt = fromDays(x);
    QDateTime out;
    if (unit == u"DD" || unit == u"DDD" || unit == u"J")
        out = calendarDateTime(dt.date());
    else if (unit == u"MM" || unit == u"MON" || unit == u"MONTH")
        out = calendarDateTime(QDate(dt.date().year(), dt.date().month(), 1));
    else if (unit == u"YYYY" || unit == u"YY" || unit == u"YEAR")
        out = calendarDateTime(QDate(dt.date().year(), 1, 1));
    else if (unit == u"HH" || unit == u"HH24")
        out = calendarDateTime(dt.date(), QTime(dt.time().hour(), 0));
    else if (unit == u"MI")
        out = calendarDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute()));
    else {
        // An unknown unit fails the statement instead of returning the date uncut.
        sqlite3_result_error(ctx, "ORA-01898: too many precision specifiers", -1);
        return;
    }
    sqlite3_result_double(ctx, toDays(out));
}

// One body compiled twice, as kv_upper and kv_lower. Going through QString changes accented
// letters too, which SQLite's built-in upper and lower leave alone.
template<bool Upper>
void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = oracleText(argv[0]);
    resultTextOrNull(ctx, Upper ? s.toUpper() : s.toLower());
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    QString s = oracleText(argv[0]).toLower();
    // `start` is true after any character that is neither letter nor digit, so "o'neil" becomes
    // "O'Neil", while "2nd" keeps its small n because a digit came before it.
    bool start = true;
    for (auto& c : s) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = !c.isLetterOrNumber();
    }
    resultTextOrNull(ctx, s);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    const QString s = oracleText(argv[0]);
    qint64 pos = qint64(std::trunc(sqlite3_value_double(argv[1])));
    if (pos == 0)
        pos = 1; // Oracle counts position 0 as 1
    // A negative position counts from the end: for 'ABCDE', -2 becomes 5 - 2 + 1 = 4 and the
    // result is 'DE'. Then -6 becomes 0, which the next test turns into NULL instead of moving it
    // to the start.
    if (pos < 0)
        pos = s.size() + pos + 1;
    if (pos < 1 || pos > s.size()) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 len = s.size() - pos + 1;
    if (argc > 2) {
        // The length is cut to a whole number first, so 0.5 counts as 0 and gives NULL. One that
        // is too long is limited to what remains of the text.
        const double l = std::trunc(sqlite3_value_double(argv[2]));
        if (l < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        len = std::min<qint64>(len, qint64(l));
    }
    resultTextOrNull(ctx, s.mid(pos - 1, len));
}

// REPLACE(text, search[, replacement]): without a replacement (or with NULL, which '' is) every
// occurrence goes; a NULL search changes nothing; nothing left is NULL.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = oracleText(v[0]);
    const QString search = oracleText(v[1]);
    // QString::replace with an empty search would insert the replacement around every character,
    // so that case is skipped.
    if (!search.isEmpty())
        text.replace(search, argc > 2 ? oracleText(v[2]) : QString());
    resultTextOrNull(ctx, text);
}

} // namespace

QString oracleNumberText(double d)
{
    // Infinities are written as tildes. NaN fails both comparisons and so reaches the last branch.
    if (std::isnan(d) || std::isinf(d))
        return d > 0 ? QStringLiteral("~") : (d < 0 ? QStringLiteral("-~") : QStringLiteral("NaN"));
    if (d == 0)
        return QStringLiteral("0");
    if (d == std::trunc(d) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    // Shortest digits that read back as the same double, written without an exponent.
    QString s = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (s.startsWith(u"0."))
        s.remove(0, 1);
    else if (s.startsWith(u"-0."))
        s.remove(1, 1);
    return s;
}

// Works in three passes: read the format into an integer layout and a count of decimals, round the
// number to that count, then fill the layout digit by digit. For 1234.5 by "999G990D00" the layout
// is "999,990" with 2 decimals, and the result is "1,234.50" behind three blanks, one of them the
// sign position.
QString oracleNumberFormat(double d, const QString& format)
{
    QString f = format.toUpper();
    bool fm = false;
    if (f.startsWith(u"FM")) {
        fm = true;
        f = f.mid(2);
    }
    QString layout; // integer part: '0', '9' and ','
    int fracDigits = 0, firstZero = -1, intDigits = 0;
    bool point = false;
    for (QChar c : f) {
        if (c == u'0' || c == u'9') {
            if (point) {
                ++fracDigits;
            } else {
                // Position of the first 0 in the integer part. From there on, places without a
                // digit are filled with zeros; before it they stay blank.
                if (c == u'0' && firstZero < 0)
                    firstZero = intDigits;
                ++intDigits;
                layout += c;
            }
        } else if (c == u',' || c == u'G') {
            if (!point)
                layout += u',';
        } else if (c == u'.' || c == u'D') {
            point = true;
        } // S and $ are not laid out here
    }
    const int width = int(layout.size()) + (point ? 1 + fracDigits : 0);
    // Halves round away from zero, as on the server.
    const double scale = std::pow(10.0, fracDigits);
    // Rounds the absolute value and leaves the sign for later: -2.5 by "9" becomes 3 and then
    // "-3".
    const QString num = QString::number(std::round(std::abs(d) * scale) / scale, 'f', fracDigits);
    QString intPart = num.section(u'.', 0, 0);
    const QString fracPart = num.section(u'.', 1, 1);
    // The minus needs a non-zero digit left after rounding, so -0.001 by "0D00" shows 0.00 without
    // a sign.
    const bool negative = d < 0 && std::any_of(num.begin(), num.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    if (intPart == u"0" && fracDigits > 0)
        intPart.clear(); // .50, not 0.50, unless a 0 in the format asks for it
    // Tested after rounding, which can add a digit: 999.6 by "999" rounds to 1000 and gives
    // "####", the width plus the sign position.
    if (intPart.size() > intDigits)
        return QString(width + 1, u'#');
    QString field;
    int di = 0;
    for (QChar c : layout) {
        if (c == u',') {
            // A group separator is shown only once a digit stands before it; otherwise it becomes
            // a blank, so small numbers don't start with a comma.
            field += (!field.isEmpty() && field.back() != u' ') ? u',' : u' ';
            continue;
        }
        // `r` counts places from the right, 0 for units, which lines the digits up with the right
        // end of the layout.
        const int r = intDigits - 1 - di;
        if (r < intPart.size())
            field += intPart[intPart.size() - 1 - r];
        else if (firstZero >= 0 && di >= firstZero)
            field += u'0';
        else
            field += u' ';
        ++di;
    }
    QString out = u' ' + field;
    if (point)
        out += u'.' + fracPart;
    if (negative) {
        // The minus replaces the last blank before the first visible character. The blank put in
        // front of the field guarantees room even when each place is filled.
        int j = 0;
        while (j < out.size() && out[j] == u' ')
            ++j;
        out[std::max(0, j - 1)] = u'-';
    }
    if (fm)
        out = out.trimmed();
    return out;
}

// SQLite keeps the address of `session` with each function, so the Session must stay in place for
// as long as its connection is open.
void registerOracleFunctions(Session& session)
{
    struct Fn {
        const char* name;
        int argc;
        bool deterministic;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    // Deterministic lets SQLite reuse a result for equal arguments within a statement; kv_sysdate
    // reads the clock and goes without it. An argument count of -1 accepts any number, while a
    // name listed once per count makes SQLite refuse other counts when it compiles the statement.
    static const Fn fns[] = {
        {"kv_user", 0, true, fnUser},           {"kv_sysdate", 0, false, fnSysdate},
        {"kv_concat", -1, true, fnConcat},      {"kv_to_char", 1, true, fnToChar},
        {"kv_to_char", 2, true, fnToChar},      {"kv_to_date", 1, true, fnToDate},
        {"kv_to_date", 2, true, fnToDate},      {"kv_to_number", 1, true, fnToNumber},
        {"kv_trunc", 2, true, fnTrunc},         {"kv_upper", 1, true, fnCase<true>},
        {"kv_lower", 1, true, fnCase<false>},   {"kv_initcap", 1, true, fnInitcap},
        {"kv_substr", 2, true, fnSubstr},       {"kv_substr", 3, true, fnSubstr},
        {"kv_date_text", 1, true, fnDateText},  {"kv_replace", 2, true, fnReplace},
        {"kv_replace", 3, true, fnReplace},
    };
    for (const auto& f : fns) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(session.db, f.name, f.argc, flags, &session, f.fn, nullptr, nullptr, nullptr);
    }
}

} // namespace kv::db::sqlite
