#pragma once
#include "../export.h"

#include <QString>

namespace kv::db::postgresql {

// A CREATE TABLE or CREATE INDEX of the embedded dialect with the server's column types: NUMBER a
// double, a DATE a timestamp(0) (a day and a time to the second, as Oracle's), VARCHAR2 a
// varchar, a BLOB bytes, a surrogate INTEGER PRIMARY KEY an identity column.
KVDB_EXPORT QString serverTypes(QString ddl);

// What the session needs before the first translated statement: Oracle's own functions that the
// server has not, or has with another meaning (pg_temp.to_char, to_date, trunc...), and the
// table dual.
const char* oracleFunctions();

} // namespace kv::db::postgresql
