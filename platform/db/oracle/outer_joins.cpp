// Oracle's outer-join mark (+) in comma joins, as LEFT JOINs.
#include "translator.h"

namespace kv::db::oracle {

namespace {

// The alias a FROM item is known by: its alias, or a schema table's object name.
QString itemAlias(const Nodes& item)
{
    const QVector<int> s = Navigator(item).all();
    if (s.isEmpty())
        return {};
    const Node& last = item[s.back()];
    if (last.generated && !last.object.isEmpty())
        return last.object;
    if (last.generated && last.tok.text.startsWith(u' '))
        return last.tok.text.trimmed().toUpper();
    if (last.isPlainWord())
        return last.tok.text.toUpper();
    if (last.isQuotedIdent())
        return last.tok.text;
    return {};
}

} // namespace

// FROM t a, u b WHERE a.id = b.id(+) -> FROM t a LEFT JOIN u b ON (a.id = b.id)
// Comma joins with the outer-join mark become LEFT JOINs whose ON holds the marked
// predicates. Tables joined to the rest only through the outer-joined table's dependents
// go after the LEFT JOIN: SQLite keeps every table left of an outer join as an outer loop,
// so placing it late leaves the planner free to pick the driving table.
bool Translator::outerJoins(Nodes& fromList, Nodes& cond)
{
    bool marked = false;
    for (const auto& n : cond)
        marked = marked || n.outerMark;
    if (!marked)
        return false;
    for (const auto& n : fromList)
        if (n.isWord(u"JOIN"))
            return false;
    // Conjuncts: split at AND, except the AND of BETWEEN.
    QVector<Nodes> conj(1);
    bool between = false;
    for (const auto& n : cond) {
        if (n.isWord(u"BETWEEN"))
            between = true;
        if (n.isWord(u"AND")) {
            if (between)
                between = false;
            else {
                conj.push_back({});
                continue;
            }
        }
        if (n.isWord(u"OR"))
            return false; // an outer join inside OR: leave it to the server to refuse
        conj.back().push_back(n);
    }
    auto items = splitCommas(fromList);
    QStringList aliases;
    for (const auto& it : items) {
        const QString a = itemAlias(it);
        if (a.isEmpty())
            return false;
        aliases << a;
    }
    QHash<QString, QVector<Nodes>> on; // outer alias -> its predicates
    QVector<Nodes> rest;
    QVector<QSet<QString>> restRefs;
    for (auto c : conj) {
        QString outer;
        bool has = false;
        for (int k = 0; k < c.size(); ++k) {
            if (!c[k].outerMark)
                continue;
            // ALIAS . COLUMN (+)
            const Navigator nav(c);
            const auto col = nav.before(k);
            const auto dot = col ? nav.before(*col) : std::nullopt;
            const auto al = dot ? nav.before(*dot) : std::nullopt;
            if (!al || !c[*dot].isPunct(u"."))
                return false;
            const QString a = c[*al].isQuotedIdent() ? c[*al].tok.text : c[*al].tok.text.toUpper();
            if (has && a != outer)
                return false;
            outer = a;
            has = true;
            c.remove(k);
            --k;
        }
        if (has) {
            if (!aliases.contains(outer))
                return false;
            on[outer].push_back(trimmed(c));
        } else {
            QSet<QString> r;
            collectRefs(c, r);
            rest.push_back(c);
            restRefs.push_back(r);
        }
    }
    const QSet<QString> outers(on.keyBegin(), on.keyEnd());
    QSet<QString> onRefs;
    for (const auto& list : on)
        for (const auto& c : list)
            collectRefs(c, onRefs);
    // Dependents: tables sharing a predicate with an outer-joined table.
    QSet<QString> dependents;
    for (const auto& r : restRefs)
        if (r.intersects(outers))
            dependents += r - outers;
    // Tables the ON needs, and everything they reach without passing through a dependent.
    QSet<QString> before = onRefs - outers;
    dependents -= before;
    bool grew = true;
    while (grew) {
        grew = false;
        for (const auto& r : restRefs) {
            if (r.intersects(outers) || !r.intersects(before))
                continue;
            for (const auto& a : r) {
                if (!before.contains(a) && !dependents.contains(a) && aliases.contains(a)) {
                    before.insert(a);
                    grew = true;
                }
            }
        }
    }
    if (before.isEmpty()) {
        for (const auto& a : aliases)
            if (!outers.contains(a)) {
                before.insert(a);
                break;
            }
    }
    // Outer-joined tables in an order where each ON finds what it names.
    QStringList outerOrder;
    QSet<QString> placed = before;
    for (int round = 0; round < aliases.size() && outerOrder.size() < outers.size(); ++round) {
        for (const auto& a : aliases) {
            if (!outers.contains(a) || outerOrder.contains(a))
                continue;
            QSet<QString> need;
            for (const auto& c : on[a])
                collectRefs(c, need);
            need.remove(a);
            need -= placed;
            // A table the ON needs that is still outside goes before.
            for (const auto& x : need)
                if (!outers.contains(x))
                    before.insert(x), placed.insert(x), need.remove(x);
            if (need.isEmpty()) {
                outerOrder << a;
                placed.insert(a);
            }
        }
    }
    if (outerOrder.size() != outers.size())
        return false;
    Nodes list;
    bool firstItem = true;
    for (int k = 0; k < items.size(); ++k) {
        if (!before.contains(aliases[k]))
            continue;
        if (!firstItem)
            list << gen(backend_.joinSeparator());
        list << seq(items[k]);
        firstItem = false;
    }
    for (const auto& a : outerOrder) {
        const int k = int(aliases.indexOf(a));
        list << gen(QStringLiteral("\nLEFT JOIN ")) << seq(trimmed(items[k])) << gen(QStringLiteral(" ON "));
        const auto& preds = on[a];
        for (int p = 0; p < preds.size(); ++p) {
            if (p)
                list << gen(QStringLiteral(" AND "));
            list << gen(QStringLiteral("(")) << seq(preds[p]) << gen(QStringLiteral(")"));
        }
    }
    for (int k = 0; k < items.size(); ++k) {
        if (before.contains(aliases[k]) || outers.contains(aliases[k]))
            continue;
        list << gen(QStringLiteral(",")) << seq(items[k]);
    }
    fromList = list;
    cond.clear();
    for (int r = 0; r < rest.size(); ++r) {
        if (r)
            cond << gen(QStringLiteral("AND"));
        cond << seq(rest[r]);
    }
    return true;
}

} // namespace kv::db::oracle
