#pragma once
#include "db/export.h"

#include <QString>

namespace kv::server {

// The wording a user reads for a raw database error: plain Portuguese for the errors people
// meet (duplicate key, missing field, related records, locks, lost connection, privileges...),
// the application's own text for raised application errors, and for anything else a generic
// sentence that keeps the raw text so that nothing is lost.
KVDB_EXPORT QString errorWording(const QString& raw);

} // namespace kv::server
