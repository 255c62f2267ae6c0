#pragma once
#include "sqlite_session.h"

#include <QString>

namespace kv::db::sqlite {

// The SQL functions the translated statements call (KV_CONCAT, KV_TO_CHAR, KV_USER...),
// registered on every connection.
void registerOracleFunctions(Session& session);

// A number as Oracle turns it into text by default: 5 -> "5", 0.5 -> ".5", -0.5 -> "-.5".
QString oracleNumberText(double d);

// to_char of a number with a number format ("00000000", "999G990D00", "FM9999"...): a sign
// position first, blank for non-negative; '#' all over when the number does not fit.
QString oracleNumberFormat(double d, const QString& format);

} // namespace kv::db::sqlite
