#pragma once
#include <QString>
#include <QStringList>

namespace kv::db::postgresql {
struct Session;
}

namespace kv::server {

// Who may do what on a plant's server, as createServerDatabase installs it:
//
// - Logins hold nothing of the plant's schemas. The module's group role `group` holds what the
//   module's statements read and run, and no more; no login is a member of it.
// - The gate kovra.papel_habilitar(name, password) checks the password against the role's salted
//   hash (kovra.papel, which only the gate reads), then makes the session's login a member of the
//   role for the rest of the transaction, in which the session enables it with SET ROLE. A
//   deferred trigger revokes the membership when that transaction ends, so that no other session
//   ever sees it and nothing but the gate can enable the role.
// - The gate answers with a token that another session of the same login presents to
//   kovra.papel_juntar while the first session lives (the connections a report reads its lists
//   on); a token is kept only as its hash.
// - Row-level security limits every company-keyed table to the companies of
//   kovra.empresas_permitidas, whatever statement a session sends.
QStringList accessStatements(const QString& group);

// The table names of the company-keyed tables, with row-level security.
const QStringList& companyTables();

// Refuses (kv::db::DatabaseError) an administrator who could not make the gate work: one who is neither a
// superuser nor a member of pg_read_all_stats.
void requireAdministrator(db::postgresql::Session& s);

// Refuses (kv::db::DatabaseError, saying why) a group role that exists and was not made for the module
// by an earlier createServerDatabase: the administrator, a superuser, a role that may create
// roles, bypass row security or replicate, or one that logs in.
void requireModuleRole(db::postgresql::Session& s, const QString& group);

// The comment createServerDatabase puts on the group role it makes.
QString moduleRoleMark();

} // namespace kv::server
