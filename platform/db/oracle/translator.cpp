/*
 * Drives the rewrite of one nesting level, calling itself for the levels inside and handing each
 * subquery's columns to the level that reads them.
 */
#include "translator.h"

namespace kv::db::oracle {

Columns Translator::level(Nodes& v)
{
    if (!error_.isEmpty())
        return {};
    groupCase(v);
    // Subqueries first: their columns are what this level's FROM reads.
    for (auto& n : v) {
        if (n.kind == Node::Group && hasSelect(n.kids)) {
            n.cols = level(n.kids);
            n.subquery = true;
        }
    }
    names(v);
    // Only a scope that was really pushed may be popped at the end, or an enclosing level would
    // lose its own.
    const bool ownScope = pushScope(v);
    for (auto& n : v) {
        if (n.kind == Node::Group && !n.subquery) {
            level(n.kids);
        } else if (n.kind == Node::Seq && n.kids.size() >= 2) {
            // The first and last nodes, CASE and END for instance, stay out of the inner level and
            // are put back around it.
            Nodes inner = n.kids.mid(1, n.kids.size() - 2);
            level(inner);
            n.kids = Nodes{n.kids.front()} + inner + Nodes{n.kids.back()};
            if (!n.generated && n.kids.front().isWord(u"CASE"))
                simpleCase(n.kids);
        }
    }
    functions(v);
    division(v);
    concat(v);
    dateArithmetic(v);
    comparisons(v);
    Columns out = clauses(v);
    if (ownScope)
        scopes_.pop_back();
    return out;
}

} // namespace kv::db::oracle
