#pragma once
#include "db/export.h"

#include <QStringList>

namespace kv::server {

// The plant server's schemas (lower case): `schema.object` in a statement names the table
// "schema.object" on every connection.
KVDB_EXPORT const QStringList& serverSchemas();

// The message of a failed online accounting posting that found `count` inconsistencies.
KVDB_EXPORT QString postingFailure(const QString& count);

} // namespace kv::server
