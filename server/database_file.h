#pragma once
#include "demo_data.h"

#include <QString>
#include <optional>

namespace kv::server {

// The role the module enables on a connection of its own. Both values are settings, never
// built in: the environment variables KOVRA_ROLE_NAME and KOVRA_ROLE_PASSWORD, or else the keys
// role and role_password of section [database] in the module's configuration file named by
// MAPEAMENTO_CONFIG.
struct RoleSettings {
    QString name;
    QString password;
    bool isSet() const { return !name.isEmpty() && !password.isEmpty(); }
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
