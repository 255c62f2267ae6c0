/*
 * Holds the process's table of open connections, with the drivers and sessions needed to open one.
 * open looks up a driver factory by upper-case name, connects, and files the connection under a
 * new number with the calling thread's id. Later calls find it by that number, and those that
 * reach or close the connection also compare the thread. One mutex guards all this shared state.
 */
#include "engine.h"
#include "error.h"

#include <QRandomGenerator>

namespace kv::db {

// The built-in drivers (see sqlite/ and postgresql/).
void registerSqliteDriver(Engine& engine);
void registerPostgresDriver(Engine& engine);

Engine& Engine::instance()
{
    static Engine engine;
    return engine;
}

Engine::Engine()
    // Start numbering somewhere unpredictable so that small made-up numbers are never valid.
    : next_(0x10000 + (QRandomGenerator::global()->generate() & 0xFFFFF))
{
    // The drivers get *this because calling instance() here would re-enter the initialisation of
    // its static.
    sessions_ << defaultSession();
    registerSqliteDriver(*this);
    registerPostgresDriver(*this);
}

void Engine::registerDriver(const QString& name, DriverFactory factory)
{
    std::lock_guard lock(mutex_);
    drivers_[name.toUpper()] = std::move(factory);
}

void Engine::createSession(const QString& name)
{
    // hasSession locks mutex_ again on the same thread, which works only because the mutex is
    // recursive.
    std::lock_guard lock(mutex_);
    if (!hasSession(name))
        sessions_ << name;
}

bool Engine::hasSession(const QString& name) const
{
    std::lock_guard lock(mutex_);
    return sessions_.contains(name, Qt::CaseInsensitive);
}

Handle Engine::open(const QString& driver, const QStringList& params, const QString& session)
{
    DriverFactory factory;
    {
        std::lock_guard lock(mutex_);
        const auto it = drivers_.find(driver.toUpper());
        if (it == drivers_.end())
            throw DatabaseError(QStringLiteral("Unknown database driver: %1").arg(driver));
        if (!hasSession(session))
            throw DatabaseError(QStringLiteral("Unknown database session: %1").arg(session));
        // The factory is copied so that connect, which may be slow, runs without the lock and does
        // not hold up other threads.
        factory = it->second;
    }
    std::shared_ptr<Connection> conn = factory()->connect(params);
    std::lock_guard lock(mutex_);
    const Handle h = next_++;
    handles_[h] = Entry{session, std::move(conn), std::this_thread::get_id()};
    return h;
}

void Engine::close(Handle handle)
{
    std::shared_ptr<Connection> conn;
    {
        std::lock_guard lock(mutex_);
        // ownEntry throws before anything is erased, so a refused close leaves the table as it
        // was.
        conn = ownEntry(handle).connection;
        handles_.erase(handle);
    }
    // Released outside the lock; a cursor still reading keeps the connection alive until it ends.
}

bool Engine::isOpen(Handle handle) const
{
    std::lock_guard lock(mutex_);
    return handles_.count(handle) > 0;
}

QString Engine::sessionOf(Handle handle) const
{
    std::lock_guard lock(mutex_);
    return entry(handle).session;
}

std::shared_ptr<Connection> Engine::connection(Handle handle) const
{
    std::lock_guard lock(mutex_);
    return ownEntry(handle).connection;
}

const Engine::Entry& Engine::ownEntry(Handle handle) const
{
    // An unknown number fails in entry() first, so the thread message appears only for open
    // handles.
    const Entry& e = entry(handle);
    if (e.owner != std::this_thread::get_id())
        throw DatabaseError(QStringLiteral("Database handle %1 belongs to another thread").arg(handle));
    return e;
}

const Engine::Entry& Engine::entry(Handle handle) const
{
    const auto it = handles_.find(handle);
    if (it == handles_.end())
        throw DatabaseError(QStringLiteral("Invalid database handle: %1").arg(handle));
    return it->second;
}

} // namespace kv::db
