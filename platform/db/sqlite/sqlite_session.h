#pragma once
#include "../export.h"

#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

struct sqlite3;

namespace kv::db::sqlite {

struct Session;

// A server procedure, called from an anonymous block BEGIN ...; END; with its arguments: literals
// and bound parameters as double, qint64 or QString; NULL and empty text as an invalid QVariant.
// It reports failure by throwing kv::db::DatabaseError with the server's message; the whole block is then
// undone (the block runs inside a savepoint).
using Procedure = std::function<void(Session&, const QVector<QVariant>& args)>;

// What one SQLite connection knows about the server session it stands for: the user it was
// opened for and the state the server keeps per session (current company, enabled role...).
struct KVDB_EXPORT Session {
    sqlite3* db = nullptr;
    QString user;        // as given in USER NAME; USER reports it in upper case
    QVariantMap state;   // per-session server state, by name; "SYSDATE OFFSET" (days) shifts SYSDATE,
                         // "NLS_DATE_FORMAT" is how dates and text meet (DD/MM/YYYY when unset)

    // The server side, as the session setups install it. Naming, so that the dialect and the
    // server agree: `schema.object` is the table or view "schema.object" (lower case, quoted);
    // a server function `A.B.C` is the SQLite function a__b__c (dots become two underscores,
    // lower case) taking the call's arguments; one without arguments is called as a__b__c() where
    // the server's text omits the parentheses. A procedure is found here by its upper-case dotted
    // name. "SET ROLE name IDENTIFIED BY password" calls the procedure "SET ROLE" with the role
    // name (upper case unless quoted) and the password as written; without a registered one it
    // fails naming the role only. Never put the password in an error text.
    // Column names: the dialect upper-cases unquoted identifiers, so tables created through it
    // have upper-case columns, as on the server; a table column reached through '*' whose name
    // was declared in lower case is reported in upper case too.
    QStringList schemas;                  // lower-case schema names
    QHash<QString, Procedure> procedures; // "KOVRA.PKG_KOVRA.SET_EMPRESA" -> body
};

// Code that gives each new connection its server side (functions, procedures, private tables)
// registers itself here; it runs once per connection, in registration order.
using SessionSetup = std::function<void(Session&)>;
KVDB_EXPORT void addSessionSetup(SessionSetup setup);

// Runs `sql` (one or more statements without results) on `db`; throws kv::db::DatabaseError with
// SQLite's message when one fails.
KVDB_EXPORT void exec(sqlite3* db, const QString& sql);

} // namespace kv::db::sqlite
