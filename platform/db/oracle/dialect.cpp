// The entry of the dialect: a statement is refused when too large, run by the connection as a
// block, or parsed into a tree that the translator rewrites level by level (this folder).
#include "dialect.h"
#include "block.h"
#include "statement_limits.h"
#include "translator.h"

namespace kv::db::oracle {

Translation translate(const QString& sql, const Backend& backend, const QStringList& schemas, const TypeContext& context)
{
    const QVector<SqlToken> toks = tokenizeSql(sql);
    if (const QString why = tooComplex(toks); !why.isEmpty())
        return refuse(why);
    const QString head = firstWords(toks, 2);
    if (head == u"SET ROLE")
        return setRole(toks);
    const QString first = head.section(u' ', 0, 0);
    if (first == u"BEGIN" || first == u"DECLARE") {
        // BEGIN alone, BEGIN TRANSACTION and friends are SQLite's own.
        const QString second = head.section(u' ', 1, 1);
        static const QStringList own{QString(), QStringLiteral(";"), QStringLiteral("TRANSACTION"),
                                     QStringLiteral("DEFERRED"), QStringLiteral("IMMEDIATE"), QStringLiteral("EXCLUSIVE")};
        if (first == u"DECLARE")
            return refuse(QStringLiteral("ORA-06550: PLS-00103: declarations are not supported in a block"));
        if (!own.contains(second)) {
            int bodyStart = 0;
            firstWords(toks, 1, &bodyStart);
            return block(toks, bodyStart, schemas, backend);
        }
        Translation t;
        t.sql = sql;
        return t;
    }
    Nodes tree = buildTree(toks);
    // DELETE t WHERE ... -> DELETE FROM t WHERE ...: Oracle's FROM is optional.
    if (first == u"DELETE") {
        const Navigator nav(tree);
        const auto d = nav.first();
        const auto t = d ? nav.after(*d) : std::nullopt;
        if (t && !tree[*t].isWord(u"FROM"))
            tree.insert(*t, gen(QStringLiteral("FROM ")));
    }
    Translator translator(schemas, context, backend);
    const Columns columns = translator.level(tree);
    if (!translator.error().isEmpty())
        return refuse(translator.error());
    Translation t;
    t.sql = render(tree, backend, &t.keys);
    if (columns)
        for (const TypedColumn& c : *columns)
            t.columnTypes.push_back(c.type == SqlType::Date ? FieldType::DateTime : FieldType::Unknown);
    return t;
}

} // namespace kv::db::oracle
