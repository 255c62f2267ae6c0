#pragma once
#include "../export.h"

#include <QStringList>
#include <QVariantMap>
#include <functional>

struct sqlite3;

namespace kv::db::sqlite {

// What one SQLite connection knows about the server session it stands for: the user it was
// opened for and the state the server keeps per session (current company, enabled role...).
struct KVDB_EXPORT Session {
    sqlite3* db = nullptr;
    QString user;        // as given in USER NAME; USER reports it in upper case
    QStringList params;  // the connection's parameter list
    QVariantMap state;   // per-session server state, by name
};

// Code that gives each new connection its server side (functions, procedures, private tables)
// registers itself here; it runs once per connection, in registration order.
using SessionSetup = std::function<void(Session&)>;
KVDB_EXPORT void addSessionSetup(SessionSetup setup);

} // namespace kv::db::sqlite
