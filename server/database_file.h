#pragma once
#include "demo_data.h"

#include <QString>
#include <optional>

namespace kv::server {

// The role the module enables on a connection of its own. Both values are settings, never
// built in: the environment variables KOVRA_ROLE_NAME and KOVRA_ROLE_PASSWORD, or else the keys
// role and role_password of section [database] in the module's configuration file named by
// MAPEAMENTO_CONFIG. A file that holds a password and that other accounts may read or write is
// refused (kv::db::DatabaseError naming it and the fix); nothing is read from it.
struct RoleSettings {
    QString name;
    QString password;
    bool isSet() const { return !name.isEmpty() && !password.isEmpty(); }
    // SET ROLE name IDENTIFIED BY password, as the module enables the role; throws for a name or
    // password that is not a plain identifier.
    QString enableStatement() const;
};
RoleSettings readRoleSettings();

struct CreateOptions {
    std::optional<DemoOptions> demo;
    RoleSettings role; // installed when set
    LoadProgress progress; // of the demo's rows
};

// Builds a new plant database at `path`: the whole schema, the role, demo data when asked,
// indexes and planner statistics. Refuses an existing file. The work happens in a temporary
// file beside it, renamed into place only when complete, so a failure leaves nothing behind.
DemoSummary createDatabase(const QString& path, const CreateOptions& options);

} // namespace kv::server
