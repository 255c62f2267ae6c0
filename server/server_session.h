#pragma once
#include "db/export.h"

#include <QStringList>

namespace kv::server {

// The plant server's schemas (lower case): `schema.object` in a statement names the table
// "schema.object" on every connection.
KVDB_EXPORT const QStringList& serverSchemas();

} // namespace kv::server
