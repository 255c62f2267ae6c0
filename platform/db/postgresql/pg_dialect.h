#pragma once
#include "../export.h"

#include <QString>

namespace kv::db::postgresql {

// A CREATE TABLE or CREATE INDEX of the embedded dialect with the server's column types: NUMBER a
// double, a date a count of days (the date_days domain, which tells the driver it is a date),
// VARCHAR2 a varchar, a BLOB bytes, a surrogate INTEGER PRIMARY KEY an identity column.
KVDB_EXPORT QString serverTypes(QString ddl);

// What the session needs before the first translated statement: the dialect's helper functions
// (pg_temp.kv_*), each with the meaning of the embedded engine's function of the same name, and
// the table dual.
const char* dialectSupport();

} // namespace kv::db::postgresql
