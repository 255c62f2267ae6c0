#pragma once
#include "driver.h"

#include <QString>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace kv::db {

// A database handle as hosts and the module exchange it: a number, never a pointer.
using Handle = quint32;

// The process-wide engine: drivers by name, sessions by name ("Default" always exists) and the
// handle table. Every handle is tied to the session that opened it; only its opener closes it.
// Numbers are never reused, so a stale or forged number is always recognised as unknown. A
// connection is not shared between threads: only the thread that opened a handle reaches its
// connection or closes it; other threads get an error, never a shared connection.
class KVDB_EXPORT Engine {
public:
    static Engine& instance();

    using DriverFactory = std::function<std::unique_ptr<Driver>()>;
    void registerDriver(const QString& name, DriverFactory factory);

    void createSession(const QString& name);
    bool hasSession(const QString& name) const;

    Handle open(const QString& driver, const QStringList& params, const QString& session = defaultSession());
    void close(Handle handle);
    bool isOpen(Handle handle) const;
    QString sessionOf(Handle handle) const;
    std::shared_ptr<Connection> connection(Handle handle) const;

    static QString defaultSession() { return QStringLiteral("Default"); }

private:
    Engine();
    struct Entry {
        QString session;
        std::shared_ptr<Connection> connection;
        std::thread::id owner; // the thread that opened it
    };
    const Entry& ownEntry(Handle handle) const; // entry(), refused to other threads
    const Entry& entry(Handle handle) const;

    mutable std::recursive_mutex mutex_;
    std::map<QString, DriverFactory> drivers_; // upper-case names
    QStringList sessions_;
    std::map<Handle, Entry> handles_;
    Handle next_;
};

} // namespace kv::db
