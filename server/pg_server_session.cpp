// The plant server's session objects on the database server, as every connection of the server
// driver needs them: the private session table and the way through the role's gate. The rest (tables, permitted
// companies, packages) are the server's own objects, made by createServerDatabase.
#include "db/error.h"
#include "db/postgresql/pg_session.h"
#include "db/sql_lexer.h"
#include "server_session.h"

#include <libpq-fe.h>

namespace kv::server {

namespace {

using db::postgresql::Session;

// Runs `gate` (a statement of the server's gate answering the role's name or a token) and
// enables the role it let in, in one transaction of its own: the membership the gate grants
// lasts only until that transaction commits. Inside a transaction someone else opened it would
// last as long as that one, and a rollback would take the role back with it, so a session with
// one open is refused.
QString throughGate(Session& s, const QString& gate, const QVector<QVariant>& args, const QString& role)
{
    if (PQtransactionStatus(s.conn) != PQTRANS_IDLE)
        throw db::DatabaseError(
            QStringLiteral("ORA-01031: insufficient privileges: SET ROLE enables the role only outside a "
                           "transaction; commit or roll back the one open on this connection first"));
    s.query(QStringLiteral("begin"));
    try {
        const QString answer = s.query(gate, args).value(0).value(0).toString();
        s.query(QStringLiteral("set role ") + (role.isEmpty() ? answer : role));
        s.query(QStringLiteral("commit"));
        return answer;
    } catch (...) {
        PQclear(PQexec(s.conn, "rollback"));
        throw;
    }
}

// SET ROLE name IDENTIFIED BY password: the server's gate checks the password against the role's
// stored salted hash, which no login reads. The password never reaches an error. Connections
// opened later for this one (a report's lists) join with the gate's token instead.
void setRole(Session& s, const QVector<QVariant>& args)
{
    if (args.size() != 2)
        throw db::DatabaseError(QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'SET ROLE'"));
    const QString name = args[0].toString().trimmed().toUpper();
    const auto installed = s.query(QStringLiteral("select to_regprocedure('kovra.papel_habilitar(text,text)') is not null"));
    if (!db::isPlainIdentifier(name) || installed.value(0).value(0).toString() != u"t")
        throw db::DatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(name));
    const QString token = throughGate(s, QStringLiteral("select kovra.papel_habilitar($1, $2)"), {name, args[1]},
                                      name.toLower());
    s.carriedOver = [token](Session& other) {
        throughGate(other, QStringLiteral("select kovra.papel_juntar($1)"), {token}, {});
    };
}

void setupSession(Session& s)
{
    // A temporary table belongs to its session alone: the session rows (which carry the host's
    // PASSWORD) are invisible to every other session.
    s.query(QStringLiteral("create temp table if not exists kovra_session ("
                           "name varchar(255), c_value varchar(4000), n_value double precision)"));
    // The session goes on as the role SET ROLE enables, which writes its rows and deletes them.
    s.query(QStringLiteral("grant select, insert, delete on pg_temp.kovra_session to public"));
    s.objects.insert(QStringLiteral("kovra.kovra_session"), QStringLiteral("pg_temp.kovra_session"));
    for (const QString& schema : serverSchemas())
        if (!s.schemas.contains(schema))
            s.schemas << schema;
    s.procedures.insert(QStringLiteral("SET ROLE"), setRole);
}

const struct Registrar {
    Registrar() { db::postgresql::addSessionSetup(setupSession); }
} registrar;

} // namespace

} // namespace kv::server
