#include "postgresql_backend.h"

namespace kv::db::oracle {

QString PostgresqlBackend::function(Function f) const
{
    switch (f) {
    case Function::Nvl: return QStringLiteral("COALESCE");
    case Function::Greatest: return QStringLiteral("GREATEST");
    case Function::Least: return QStringLiteral("LEAST");
    case Function::ToChar:
    case Function::DateText: return QStringLiteral("pg_temp.to_char");
    case Function::ToNumber: return QStringLiteral("pg_temp.to_number");
    case Function::ToDate: return QStringLiteral("pg_temp.to_date");
    case Function::Substr: return QStringLiteral("pg_temp.substr");
    case Function::Upper: return QStringLiteral("pg_temp.upper");
    case Function::Lower: return QStringLiteral("pg_temp.lower");
    case Function::Initcap: return QStringLiteral("pg_temp.initcap");
    case Function::Trunc: return QStringLiteral("pg_temp.trunc");
    case Function::Replace: return QStringLiteral("pg_temp.replace");
    }
    return {};
}

// The plant's user names are the server's roles in upper case.
QString PostgresqlBackend::user() const { return QStringLiteral("upper(session_user::text)"); }
QString PostgresqlBackend::sysdate() const { return QStringLiteral("LOCALTIMESTAMP(0)"); }

QString PostgresqlBackend::table(const QString& schema, const QString& object) const
{
    const QString name = schema + u'.' + object;
    return objects_.value(name, name);
}

// A package's functions live in its schema, prefixed by the package's name.
QString PostgresqlBackend::schemaFunction(const QStringList& parts) const
{
    return parts.size() > 1 ? parts[0] + u'.' + parts.mid(1).join(QStringLiteral("__")) : parts.value(0);
}

QString PostgresqlBackend::nullSafeEquals() const { return QStringLiteral("IS NOT DISTINCT FROM"); }

// Oracle's TRUNC of a date or a number, as the argument's type decides.
QString PostgresqlBackend::truncDayOpen() const { return QStringLiteral("pg_temp.trunc("); }
QString PostgresqlBackend::truncDayClose() const { return QStringLiteral(")"); }

// Each operand as Oracle prints it; NULLs add nothing, and nothing at all is NULL.
QString PostgresqlBackend::concatOpen() const { return QStringLiteral("nullif(concat("); }
QString PostgresqlBackend::concatClose() const { return QStringLiteral("), '')"); }
QString PostgresqlBackend::concatOperandOpen() const { return QStringLiteral("pg_temp.to_char("); }
QString PostgresqlBackend::concatOperandClose() const { return QStringLiteral(")"); }

// Dates are timestamp(0): a number of days is an interval, and a date stays whole seconds.
bool PostgresqlBackend::datesAreDays() const { return false; }
QString PostgresqlBackend::shiftOpen() const { return QStringLiteral("CAST("); }
QString PostgresqlBackend::shiftMiddle(const QString& op) const { return u' ' + op + QStringLiteral(" ("); }
QString PostgresqlBackend::shiftClose() const { return QStringLiteral(") * INTERVAL '1 day' AS TIMESTAMP(0))"); }
QString PostgresqlBackend::diffOpen() const { return QStringLiteral("(EXTRACT(EPOCH FROM "); }
QString PostgresqlBackend::diffMiddle() const { return QStringLiteral(" - "); }
QString PostgresqlBackend::diffClose() const { return QStringLiteral(") / 86400)"); }

QString PostgresqlBackend::divisorOpen() const { return QStringLiteral("CAST("); }
QString PostgresqlBackend::divisorClose() const { return QStringLiteral(" AS DOUBLE PRECISION)"); }

// The server's "a, b LEFT JOIN c ON ..." joins c to b alone: the tables before the outer joins
// are joined, not listed.
QString PostgresqlBackend::joinSeparator() const { return QStringLiteral(" CROSS JOIN "); }

QString PostgresqlBackend::derivedTableName(int n) const { return QStringLiteral("kv_derived") + QString::number(n); }

// A name the plant's server holds in upper case (unquoted names, as it reads them) is the
// lower-case name here, as this server reads unquoted names.
QString PostgresqlBackend::columnName(const QString& quoted) const
{
    const QString inner = quoted.mid(1, quoted.size() - 2);
    if (quoted.startsWith(u'"') && isPlainIdentifier(inner) && inner == inner.toUpper())
        return u'"' + inner.toLower() + u'"';
    return quoted;
}

QString PostgresqlBackend::token(const SqlToken& t, QStringList* keys) const
{
    if (t.kind == SqlToken::QuotedIdent) {
        const QString inner = t.text.mid(1, t.text.size() - 2);
        const qsizetype dot = inner.indexOf(u'.');
        if (dot > 0 && schemas_.contains(inner.left(dot).toLower()) && isPlainIdentifier(inner.mid(dot + 1)))
            return table(inner.left(dot).toLower(), inner.mid(dot + 1).toLower());
        return columnName(t.text);
    }
    if (t.kind != SqlToken::Param)
        return t.text;
    const QString key = t.paramName();
    qsizetype n = keys->indexOf(key);
    if (n < 0) {
        n = keys->size();
        *keys << key;
    }
    return u'$' + QString::number(n + 1);
}

} // namespace kv::db::oracle
