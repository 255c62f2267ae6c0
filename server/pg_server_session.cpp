// The plant server's session objects on the database server, as every connection of the server
// driver needs them: the private session table and the role check. The rest (tables, permitted
// companies, packages) are the server's own objects, made by createServerDatabase.
#include "db/error.h"
#include "db/postgresql/pg_session.h"
#include "db/sql_lexer.h"
#include "role_password.h"
#include "server_session.h"

namespace kv::server {

namespace {

using db::postgresql::Session;

// SET ROLE name IDENTIFIED BY password: checked against the role's stored salted hash, then the
// server's own role of that name is enabled. The password never reaches the server or an error.
void setRole(Session& s, const QVector<QVariant>& args)
{
    if (args.size() != 2)
        throw db::Error(QStringLiteral("PLS-00306: wrong number or types of arguments in call to 'SET ROLE'"));
    const QString name = args[0].toString().trimmed().toUpper();
    std::optional<RoleSecret> secret;
    if (db::isPlainIdentifier(name)) {
        const auto installed = s.query(QStringLiteral("select to_regprocedure('kovra.papel_segredo(text)') is not null"));
        if (installed.value(0).value(0).toString() == u"t") {
            const auto rows = s.query(QStringLiteral("select sal, hash, iteracoes from kovra.papel_segredo($1)"), {name});
            if (!rows.isEmpty()) {
                secret.emplace();
                secret->salt = QByteArray::fromHex(rows[0][0].toString().toLatin1());
                secret->hash = QByteArray::fromHex(rows[0][1].toString().toLatin1());
                secret->iterations = rows[0][2].toInt();
            }
        }
    }
    requireRolePassword(name, args[1].toString(), secret);
    s.query(QStringLiteral("set role ") + name.toLower());
}

void setupSession(Session& s)
{
    // A temporary table belongs to its session alone: the session rows (which carry the host's
    // PASSWORD) are invisible to every other session.
    s.query(QStringLiteral("create temp table if not exists kovra_session ("
                           "name varchar(255), c_value varchar(4000), n_value double precision)"));
    // The session goes on as the role SET ROLE enables.
    s.query(QStringLiteral("grant select, insert, update, delete on pg_temp.kovra_session to public"));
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
