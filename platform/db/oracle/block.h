#pragma once
#include "db/sql_lexer.h"
#include "db/oracle/backend.h"
#include "db/oracle/dialect.h"

namespace kv::db::oracle {

Translation refuse(const QString& message);

// The first `count` significant words, upper case, joined by blanks; `next` gets the index
// of the token after the last one read.
QString firstWords(const QVector<SqlToken>& toks, int count, int* next = nullptr);

// SET ROLE name [IDENTIFIED BY password] -> one SET ROLE step.
Translation setRole(const QVector<SqlToken>& all);

// BEGIN proc(:A, 'x'); DELETE ...; END; -> a step per statement, from the token after BEGIN.
Translation block(const QVector<SqlToken>& toks, int bodyStart, const QStringList& schemas, const Backend& backend);

} // namespace kv::db::oracle
