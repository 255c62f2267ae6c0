/*
 * Registers a factory under the name SQLITE that makes stateless drivers, each turning the
 * connection parameters it is handed straight into a new SqliteConnection.
 */
#include "../engine.h"
#include "sqlite_connection.h"

namespace kv::db {

namespace {
class SqliteDriver final : public Driver {
public:
    std::unique_ptr<Connection> connect(const QStringList& params) override
    {
        return std::make_unique<sqlite::SqliteConnection>(params);
    }
};
} // namespace

void registerSqliteDriver(Engine& engine)
{
    engine.registerDriver(QStringLiteral("SQLITE"), [] { return std::make_unique<SqliteDriver>(); });
}

} // namespace kv::db
