#pragma once
#include "export.h"

#include <QString>

class QSettings;

namespace kv::db {

// Whether the settings (their keys under `group`, as "database/") hold a password: the login's,
// the module's role's, or one inside the server's address.
KVDB_EXPORT bool settingsHoldPassword(const QSettings& settings, const QString& group = {});

// Whether accounts other than its owner may read or write the file at `path`: a file that holds
// a password must be as private as a key (mode 0600).
KVDB_EXPORT bool openToOtherAccounts(const QString& path);

} // namespace kv::db
