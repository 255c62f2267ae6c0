#include "sqlite_backend.h"

namespace kv::db::oracle {

QString SqliteBackend::function(Function f) const
{
    switch (f) {
    case Function::Nvl: return QStringLiteral("IFNULL");
    case Function::Greatest: return QStringLiteral("MAX"); // SQLite's max and min of several values
    case Function::Least: return QStringLiteral("MIN");
    case Function::ToChar: return QStringLiteral("KV_TO_CHAR");
    case Function::ToNumber: return QStringLiteral("KV_TO_NUMBER");
    case Function::ToDate: return QStringLiteral("KV_TO_DATE");
    case Function::Substr: return QStringLiteral("KV_SUBSTR");
    case Function::Upper: return QStringLiteral("KV_UPPER");
    case Function::Lower: return QStringLiteral("KV_LOWER");
    case Function::Initcap: return QStringLiteral("KV_INITCAP");
    case Function::Trunc: return QStringLiteral("KV_TRUNC");
    case Function::DateText: return QStringLiteral("KV_DATE_TEXT");
    case Function::Replace: return QStringLiteral("KV_REPLACE");
    }
    return {};
}

QString SqliteBackend::user() const { return QStringLiteral("KV_USER()"); }
QString SqliteBackend::sysdate() const { return QStringLiteral("KV_SYSDATE()"); }

QString SqliteBackend::table(const QString& schema, const QString& object) const
{
    return u'"' + schema + u'.' + object + u'"';
}

QString SqliteBackend::schemaFunction(const QStringList& parts) const { return parts.join(QStringLiteral("__")); }

// SQLite's IS compares two values with NULL equal to NULL.
QString SqliteBackend::nullSafeEquals() const { return QStringLiteral("IS"); }

// Dates are day counts from a positive epoch and numbers truncate toward zero: CAST does both.
QString SqliteBackend::truncDayOpen() const { return QStringLiteral("CAST("); }
QString SqliteBackend::truncDayClose() const { return QStringLiteral(" AS INTEGER)"); }

QString SqliteBackend::concatOpen() const { return QStringLiteral("KV_CONCAT("); }
QString SqliteBackend::concatClose() const { return QStringLiteral(")"); }
QString SqliteBackend::concatOperandOpen() const { return {}; }
QString SqliteBackend::concatOperandClose() const { return {}; }

// Dates are stored as days since 30/12/1899, the fraction the time of day.
bool SqliteBackend::datesAreDays() const { return true; }

QString SqliteBackend::divisorOpen() const { return QStringLiteral("CAST("); }
QString SqliteBackend::divisorClose() const { return QStringLiteral(" AS REAL)"); }

// SQLite joins in the written order: "a, b LEFT JOIN c ON ..." sees a and b.
QString SqliteBackend::joinSeparator() const { return QStringLiteral(","); }

QString SqliteBackend::derivedTableName(int) const { return {}; }

QString SqliteBackend::columnName(const QString& quoted) const { return quoted; }

QString SqliteBackend::token(const SqlToken& t, QStringList*) const { return t.text; }

} // namespace kv::db::oracle
