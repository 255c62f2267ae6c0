#pragma once
#include "../export.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace kv::db::postgresql {

// The server's statement for what the Oracle dialect's front end made of the module's SQL (the
// text the embedded engine would run): schema objects by their schema, the dialect's helper
// functions from the session's own set, NULL-safe comparisons and day truncations in the
// server's words, parameters as $1, $2... (their upper-case keys, in order, into `keys`).
// `objects` renames server objects that stand elsewhere (lower case "schema.object").
struct ServerNames {
    QStringList schemas;             // lower case
    QHash<QString, QString> objects; // lower-case "schema.object" -> the server's name
};
QString serverStatement(const QString& translated, const ServerNames& names, QStringList* keys);

// A CREATE TABLE or CREATE INDEX of the embedded dialect with the server's column types: NUMBER a
// double, a date a count of days (the date_days domain, which tells the driver it is a date),
// VARCHAR2 a varchar, a BLOB bytes, a surrogate INTEGER PRIMARY KEY an identity column.
KVDB_EXPORT QString serverTypes(QString ddl);

// What the session needs before the first translated statement: the dialect's helper functions
// (pg_temp.kv_*), each with the meaning of the embedded engine's function of the same name, and
// the table dual.
const char* dialectSupport();

} // namespace kv::db::postgresql
