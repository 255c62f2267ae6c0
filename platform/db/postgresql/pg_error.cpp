#include "pg_error.h"
#include "../oracle/statement_errors.h"

#include <QRegularExpression>
#include <libpq-fe.h>

namespace kv::db::postgresql {

namespace {

struct Code {
    const char* state; // a whole SQLSTATE, or a class of two characters
    const char* oracle;
};

// The situations the module tells apart, by SQLSTATE; exact states before classes.
const Code kCodes[] = {
    {"23505", "ORA-00001"}, {"23502", "ORA-01400"}, {"23514", "ORA-02290"}, {"22012", "ORA-01476"},
    {"22P02", "ORA-01722"}, {"22003", "ORA-01438"}, {"22001", "ORA-12899"}, {"22007", "ORA-01861"},
    {"22008", "ORA-01861"}, {"42703", "ORA-00904"},
    {"42501", "ORA-01031"}, {"28P01", "ORA-01017"}, {"28000", "ORA-01017"}, {"40P01", "ORA-00060"},
    {"55P03", "ORA-00054"}, {"57014", "ORA-01013"}, {"53100", "ORA-01653"}, {"25006", "ORA-01456"},
};

QString oracleCode(const QString& state, const QString& detail)
{
    if (state == u"23503") // a missing parent, or a child left without one
        return detail.contains(u"is still referenced") ? QStringLiteral("ORA-02292") : QStringLiteral("ORA-02291");
    for (const auto& c : kCodes)
        if (state.startsWith(QLatin1String(c.state)))
            return QString::fromLatin1(c.oracle);
    return {};
}

} // namespace

DatabaseError serverError(const PGresult* result, PGconn* conn, const QString& statement)
{
    QString message = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (message.isEmpty())
        message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(conn)).trimmed();
    // Only a connection that is gone (or that the server is ending) is said to be lost; a
    // statement sent on it may have been committed before it went.
    const QString state = QString::fromLatin1(result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr);
    if ((conn && PQstatus(conn) == CONNECTION_BAD) || state.startsWith(u"08") || state.startsWith(u"57P"))
        return DatabaseError(
            QStringLiteral("ORA-03113: the server connection was lost; a statement sent before it went may "
                           "have been committed: look before running it again (%1)")
                .arg(message.isEmpty() ? QStringLiteral("no answer") : message));
    if (message.isEmpty())
        message = QStringLiteral("the server gave no reason");
    static const QRegularExpression ora(QStringLiteral(R"(^(ORA|PLS)-\d{5}:)"));
    if (ora.match(message).hasMatch())
        return DatabaseError(message);
    const QString detail = QString::fromUtf8(result ? PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL) : nullptr);
    using F = oracle::StatementFault;
    static const struct {
        const char* state;
        F fault;
        QRegularExpression name; // what the message names, where the wording names it
    } faults[] = {
        {"42601", F::Syntax, {}},
        {"42703", F::UnknownColumn, QRegularExpression(QStringLiteral(R"re(column "?([\w.]+)"? does not exist)re"))},
        {"42883", F::UnknownFunction, QRegularExpression(QStringLiteral(R"re(function ([\w.]+)\()re"))},
        {"42P01", F::UnknownTable, {}},
        {"42702", F::AmbiguousColumn, {}},
        {"42804", F::Datatypes, {}},
        {"42803", F::NotGroupBy, {}},
    };
    for (const auto& f : faults) {
        if (state != QLatin1String(f.state))
            continue;
        // The server holds in lower case what the plant's server holds in upper case.
        const QString name = f.name.pattern().isEmpty() ? QString() : f.name.match(message).captured(1);
        if (f.fault == F::UnknownColumn && name.isEmpty())
            break;
        QString shown = name;
        if (name != name.toLower())
            shown = u'"' + QString(name).replace(u'.', QStringLiteral("\".\"")) + u'"';
        return oracle::statementError(f.fault, statement, shown, message);
    }
    const QString code = oracleCode(state, detail);
    return DatabaseError(code.isEmpty() ? message : code + QStringLiteral(": ") + message);
}

} // namespace kv::db::postgresql
