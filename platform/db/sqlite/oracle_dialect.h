#pragma once
#include <QString>

namespace kv::db::sqlite {

// Turns a statement of the server's SQL into one SQLite runs with the same meaning.
QString translateOracle(const QString& sql);

} // namespace kv::db::sqlite
