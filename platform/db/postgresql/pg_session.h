#pragma once
#include "../export.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

typedef struct pg_conn PGconn;

namespace kv::db {
class Connection;
}

namespace kv::db::postgresql {

struct Session;

// A server procedure the connection runs itself, called from an anonymous block with its
// arguments (double, qint64 or QString; NULL and empty text as an invalid QVariant). Procedures
// not registered here are the server's own functions: A.B.C is called as the function a.b__c.
using Procedure = std::function<void(Session&, const QVector<QVariant>& args)>;

// What one server connection knows about its session: the login it was opened for and the
// procedures it runs on the client side (SET ROLE, which no server function can do).
struct KVDB_EXPORT Session {
    PGconn* conn = nullptr;
    QString user; // the server's login
    QHash<QString, Procedure> procedures;
    // Server objects that stand elsewhere on this server, by the name statements give them
    // (lower case, schema.object): a per-session table is a temporary table of the session.
    QHash<QString, QString> objects;
    QStringList schemas; // the server's schemas (lower case), as the dialect names their objects
    // What a new session of the same login for this one (PgConnection::openReader) runs to stand
    // where this one stands: set by the procedure that enabled a role here.
    std::function<void(Session&)> carriedOver;
    // Set by the connection: lets a result still streaming read its rest before the next command.
    std::function<void()> beforeCommand;

    // Runs `sql` with the positional arguments $1, $2... and returns its rows: NULL as an invalid
    // QVariant, every other value as the server's text. Throws kv::db::DatabaseError in the server's wording.
    QVector<QVector<QVariant>> query(const QString& sql, const QVector<QVariant>& args = {});
};

// The session of a server connection; null for a connection of another driver.
KVDB_EXPORT Session* serverSession(kv::db::Connection& connection);

// Code that gives each new connection its client-side procedures registers itself here; it runs
// once per connection, in registration order.
using SessionSetup = std::function<void(Session&)>;
KVDB_EXPORT void addSessionSetup(SessionSetup setup);

// The value as the server reads it in text form: numbers with every digit that tells them apart,
// NULL (and empty text, which the server treats as NULL) as a null QByteArray.
QByteArray serverText(const QVariant& value);

} // namespace kv::db::postgresql
