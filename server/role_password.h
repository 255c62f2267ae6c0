#pragma once
#include "db/export.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kv::server {

// A role password as the schema keeps it: never the password, only a salted, stretched hash
// (PBKDF2 with HMAC-SHA-256).
struct RoleSecret {
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;
};

KVDB_EXPORT RoleSecret hashRolePassword(const QString& password, int iterations = 20000);
KVDB_EXPORT QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);
// Compares in time independent of where the two differ.
KVDB_EXPORT bool rolePasswordMatches(const QString& password, const RoleSecret& secret);

// The role check of SET ROLE name IDENTIFIED BY password, against the stored secret of the role
// (none when the role is not installed): throws kv::db::DatabaseError in the server's wording, naming the
// role and never the password.
KVDB_EXPORT void requireRolePassword(const QString& name, const QString& password, const std::optional<RoleSecret>& secret);

} // namespace kv::server
