#pragma once
#include "engine.h"

#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace kv::db {

class Query;

// Whether `address` names a database server rather than a database file.
KVDB_EXPORT bool isServerAddress(const QString& address);
// Whether the server address `address` carries a login's password (user:secret@host, or a
// password parameter): such an address is a secret as much as the password itself.
KVDB_EXPORT bool addressHoldsPassword(const QString& address);

// A named connection as the module's code sees it: a driver, a parameter list of NAME=value
// lines, and either a borrowed handle (adopted from a host, never closed by us) or a connection
// of its own made from the parameter list, after which `afterConnect` runs.
class KVDB_EXPORT Database {
public:
    explicit Database(QString name = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString name() const { return name_; }
    QString driverName() const { return driver_; }
    void setDriverName(const QString& driver) { driver_ = driver; }
    QString sessionName() const { return session_; }
    void setSessionName(const QString& session) { session_ = session; }

    // Where the database is, as people write it: a file path (the embedded driver) or a server
    // address postgresql://user@host:port/database (the server driver). Sets the driver and the
    // parameter list: SERVER NAME, then `more` (USER NAME=..., PASSWORD=...).
    void setAddress(const QString& address, const QStringList& more = {});

    QStringList params() const { return params_; }
    void setParams(const QStringList& lines) { params_ = lines; }
    // Value of the first line with this name (without regard to case); null when absent.
    QString param(const QString& name) const;

    bool isConnected() const { return handle_ != 0; }
    bool isBorrowed() const { return borrowed_; }
    Handle handle() const { return handle_; }

    // Takes over a handle someone else opened. A null handle only forgets the current one.
    // A handle of another session is refused ("Database handle owned by a different session").
    // The after-connect callback does not run for an adopted handle.
    void adopt(Handle handle);

    // Connects from the parameter list, then runs afterConnect; on its failure the
    // connection is closed again and the error goes on to the caller.
    void open();
    // Closes every dataset, then closes our own connection or forgets a borrowed one.
    void close();
    void closeDatasets();
    int datasetCount() const; // open ones

    // The live connection, connecting first when needed.
    Connection& connection();

    // A consistent view over a run of statements (see Connection::beginSnapshot); snapshot() is
    // its token, for other connections to join.
    void beginSnapshot() { snapshot_ = connection().beginSnapshot(); }
    void joinSnapshot(const QString& token) { connection().joinSnapshot(token); }
    void endSnapshot()
    {
        connection().endSnapshot();
        snapshot_.clear();
    }
    QString snapshot() const { return snapshot_; }

    std::function<void(Database&)> afterConnect;

private:
    friend class Query;
    void attach(Query* q);
    void detach(Query* q);

    QString name_;
    QString driver_ = QStringLiteral("SQLITE");
    QString session_ = Engine::defaultSession();
    QStringList params_;
    Handle handle_ = 0;
    bool borrowed_ = false;
    std::shared_ptr<Connection> connection_;
    std::vector<Query*> queries_; // every live query on this database, open or not
    QString snapshot_;
};

// A snapshot of `db` for a scope: begun when made, ended by end() or, however the scope is
// left, when destroyed.
class KVDB_EXPORT SnapshotScope {
public:
    explicit SnapshotScope(Database& db) : db_(&db) { db.beginSnapshot(); }
    ~SnapshotScope()
    {
        try {
            end();
        } catch (...) {
            // Left by an exception already on its way: that one tells what went wrong.
        }
    }
    SnapshotScope(const SnapshotScope&) = delete;
    SnapshotScope& operator=(const SnapshotScope&) = delete;
    void end()
    {
        if (Database* db = std::exchange(db_, nullptr))
            db->endSnapshot();
    }

private:
    Database* db_;
};

} // namespace kv::db
