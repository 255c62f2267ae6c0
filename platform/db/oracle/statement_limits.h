#pragma once
#include "db/sql_lexer.h"

#include <QString>
#include <QVector>

namespace kv::db::oracle {

// Past these a statement is refused before it is rewritten: the rewrite descends once per
// nesting level, and the server refuses such statements anyway.
constexpr int kMaxNesting = 200;       // parentheses and CASE ... END inside one another
constexpr int kMaxCompoundTerms = 500; // SELECTs joined by UNION, INTERSECT, MINUS
constexpr int kMaxCallArgs = 100;      // arguments of one generated call; both back ends take more

QString nestedTooDeeply();

// Why the statement is too large to rewrite, or an empty text.
QString tooComplex(const QVector<SqlToken>& toks);

} // namespace kv::db::oracle
