/*
 * Registers the PostgreSQL driver with the engine under the name POSTGRESQL; each connect passes
 * its parameters to a new PgConnection that the caller owns.
 */
#include "../engine.h"
#include "pg_connection.h"

namespace kv::db {

namespace {
class PgDriver final : public Driver {
public:
    std::unique_ptr<Connection> connect(const QStringList& params) override
    {
        return std::make_unique<postgresql::PgConnection>(params);
    }
};
} // namespace

void registerPostgresDriver(Engine& engine)
{
    engine.registerDriver(QStringLiteral("POSTGRESQL"), [] { return std::make_unique<PgDriver>(); });
}

} // namespace kv::db
