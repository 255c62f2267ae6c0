#include "oracle_dialect.h"

namespace kv::db::sqlite {

QString translateOracle(const QString& sql) { return sql; }

} // namespace kv::db::sqlite
