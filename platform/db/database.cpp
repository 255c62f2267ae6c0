/*
 * Manages one named connection, either opened here or borrowed from a host, and classifies address
 * strings. A non-zero handle_ means connected; adopt() and open() fill handle_, borrowed_ and
 * connection_, and close() resets them. Queries sit in queries_ as plain pointers and point back
 * at the database, so closing and destruction both go through that list.
 */
#include "database.h"
#include "error.h"
#include "query.h"

#include <QUrl>

#include <algorithm>

namespace kv::db {

bool isServerAddress(const QString& address)
{
    return address.startsWith(QLatin1String("postgresql://")) || address.startsWith(QLatin1String("postgres://"));
}

bool addressHoldsPassword(const QString& address)
{
    if (!isServerAddress(address))
        return false;
    const qsizetype start = address.indexOf(QLatin1String("://")) + 3;
    qsizetype end = start;
    while (end < address.size() && address[end] != u'/' && address[end] != u'?')
        ++end;
    const QString authority = address.mid(start, end - start);
    // The last "@" is taken, so one inside the login part does not cut it short.
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0 && authority.left(at).contains(u':'))
        return true;
    const qsizetype query = address.indexOf(u'?', end);
    if (query < 0)
        return false;
    // Names are percent-decoded before the comparison, so "pass%77ord=x" is recognised too.
    for (const QString& pair : address.mid(query + 1).split(u'&'))
        if (QUrl::fromPercentEncoding(pair.section(u'=', 0, 0).toUtf8()).trimmed() == u"password")
            return true;
    return false;
}

void Database::setAddress(const QString& address, const QStringList& more)
{
    driver_ = isServerAddress(address) ? QStringLiteral("POSTGRESQL") : QStringLiteral("SQLITE");
    params_ = QStringList{QStringLiteral("SERVER NAME=") + address} + more;
}

Database::Database(QString name) : name_(std::move(name)) {}

Database::~Database()
{
    close();
    // Queries that outlive us must not call back into a dead object.
    for (Query* q : queries_)
        q->database_ = nullptr;
}

QString Database::param(const QString& name) const { return paramValue(params_, name); }

void Database::adopt(Handle handle)
{
    // The current connection goes before the new handle is checked, so a refused handle leaves the
    // object disconnected, not on its old connection.
    if (isConnected())
        close();
    if (handle == 0)
        return;
    if (name_.isEmpty())
        throw DatabaseError(QStringLiteral("Database name missing"));
    auto& engine = Engine::instance();
    const QString owner = engine.sessionOf(handle); // throws for an unknown handle
    if (owner.compare(session_, Qt::CaseInsensitive) != 0)
        throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
    // Fetched before handle_ is set: if this throws, the object still counts as not connected.
    connection_ = engine.connection(handle);
    handle_ = handle;
    borrowed_ = true;
}

void Database::open()
{
    if (isConnected())
        return;
    auto& engine = Engine::instance();
    const Handle h = engine.open(driver_, params_, session_);
    handle_ = h;
    borrowed_ = false;
    connection_ = engine.connection(h);
    // The members are already set, so the callback can use connection() on this object without
    // starting a second open().
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            close();
            throw;
        }
    }
}

void Database::close()
{
    closeDatasets();
    if (!isConnected())
        return;
    // The members are cleared before the engine is called, so the object is already disconnected
    // even if that call throws. The isOpen test covers a handle of our own that was closed
    // elsewhere.
    const Handle h = handle_;
    const bool borrowed = borrowed_;
    handle_ = 0;
    borrowed_ = false;
    connection_.reset();
    if (!borrowed && Engine::instance().isOpen(h))
        Engine::instance().close(h);
}

void Database::closeDatasets()
{
    const auto all = queries_; // closing may run code that creates or destroys queries
    // The copy may hold pointers to queries destroyed by an earlier close, so each is looked up in
    // the live list before it is used. Queries created meanwhile are not in the copy and are not
    // closed here.
    for (Query* q : all)
        if (std::find(queries_.begin(), queries_.end(), q) != queries_.end())
            q->close();
}

int Database::datasetCount() const
{
    return int(std::count_if(queries_.begin(), queries_.end(), [](const Query* q) { return q->isOpen(); }));
}

Connection& Database::connection()
{
    // Only a zero handle leads to open(), which connects from this object's own parameter list. A
    // borrowed handle closed by its owner is an error, never a reason to reconnect.
    if (!isConnected())
        open();
    else if (borrowed_ && !Engine::instance().isOpen(handle_))
        // Its owner closed it: running on would use a session the host has given up.
        throw DatabaseError(
            QStringLiteral("ORA-03114: not connected to ORACLE (database handle %1 was closed by its owner)")
                .arg(handle_));
    return *connection_;
}

void Database::attach(Query* q) { queries_.push_back(q); }

void Database::detach(Query* q) { queries_.erase(std::remove(queries_.begin(), queries_.end(), q), queries_.end()); }

} // namespace kv::db
