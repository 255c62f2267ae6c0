#pragma once
#include "export.h"

#include <QString>

namespace kv::db {

// Whether accounts other than its owner may read or write the file at `path`: a file that holds
// a password must be as private as a key (mode 0600).
KVDB_EXPORT bool openToOtherAccounts(const QString& path);

} // namespace kv::db
