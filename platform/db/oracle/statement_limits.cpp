/*
 * Measures a token list in one pass, before a tree exists, and words the refusal when it nests too
 * deeply or joins too many SELECTs.
 */
#include "statement_limits.h"

namespace kv::db::oracle {

QString nestedTooDeeply() { return QStringLiteral("ORA-00935: statement nested too deeply (more than %1 levels)").arg(kMaxNesting); }

QString tooComplex(const QVector<SqlToken>& toks)
{
    QVector<int> cases{0}; // open CASEs at each parenthesis level
    int depth = 0, terms = 1;
    for (const auto& t : toks) {
        if (t.isPunct(u"(")) {
            cases.push_back(0);
            ++depth;
        } else if (t.isPunct(u")") && cases.size() > 1) {
            // A ")" also ends the CASEs left open inside it: "(CASE" has depth 2 and its ")"
            // brings it back to 0. An unmatched ")" changes nothing.
            depth -= 1 + cases.back();
            cases.pop_back();
        } else if (t.isWord(u"CASE")) {
            ++cases.back();
            ++depth;
        } else if (t.isWord(u"END") && cases.back() > 0) {
            --cases.back();
            --depth;
        } else if (t.isWord(u"UNION") || t.isWord(u"INTERSECT") || t.isWord(u"MINUS") || t.isWord(u"EXCEPT")) {
            if (++terms > kMaxCompoundTerms)
                return QStringLiteral("ORA-00935: too many SELECTs in one statement (more than %1)").arg(kMaxCompoundTerms);
        }
        if (depth > kMaxNesting)
            return nestedTooDeeply();
    }
    return {};
}

} // namespace kv::db::oracle
