// The clauses of each SELECT: set operators, sort order, FROM items and result column names.
#include "translator.h"

#include <algorithm>

namespace kv::db::oracle {

namespace {

// The index of a select item's alias (AS optional).
std::optional<int> aliasAt(const Nodes& item)
{
    const QVector<int> s = Navigator(item).all();
    if (s.size() < 2)
        return std::nullopt;
    const Node& lastNode = item[s.back()];
    if (lastNode.generated
        || !(lastNode.isPlainWord() ? !isKeyword(lastNode)
                                    : lastNode.isQuotedIdent()))
        return std::nullopt;
    const Node& before = item[s[s.size() - 2]];
    const bool beforeEndsOperand = before.isWord(u"AS") || before.kind != Node::Tok || before.generated
        || (!before.isPunct(u".") && before.tok.kind != SqlToken::Punct && !isKeyword(before))
        || before.isPunct(u")");
    if (!beforeEndsOperand)
        return std::nullopt;
    return s.back();
}

// COLUMN, ALIAS.COLUMN or SCHEMA.TABLE.COLUMN as written (s: the item's significant nodes).
bool isColumnReference(const Nodes& item, const QVector<int>& s)
{
    bool chain = true;
    for (int k = 0; k < s.size(); ++k) {
        const Node& n = item[s[k]];
        const bool part = n.isPlainWord() || (n.isQuotedIdent() && !n.generated);
        chain = chain && (k % 2 == 0 ? part : n.isPunct(u"."));
    }
    return chain && s.size() % 2 == 1;
}

} // namespace

// Returns the columns of the level's first SELECT (a compound's columns are its first's).
Columns Translator::clauses(Nodes& v)
{
    // A MINUS B -> A EXCEPT B
    for (auto& n : v)
        if (n.isWord(u"MINUS"))
            n.tok.text = QStringLiteral("EXCEPT");
    orderBy(v);
    bool compound = false;
    for (const auto& n : v)
        compound = compound || n.isWord(u"UNION") || n.isWord(u"EXCEPT") || n.isWord(u"INTERSECT");
    Columns first;
    bool seen = false;
    // Each SELECT of this level, up to the next set operator, becomes one generated node; the
    // level is built anew in one pass, so a long compound costs no more than its length.
    Nodes out;
    out.reserve(v.size());
    for (int a = 0; a < v.size();) {
        if (!v[a].isWord(u"SELECT")) {
            out.push_back(std::move(v[a++]));
            continue;
        }
        int b = a + 1;
        while (b < v.size() && !v[b].isWord(u"UNION") && !v[b].isWord(u"EXCEPT") && !v[b].isWord(u"INTERSECT")
               && !v[b].isWord(u"SELECT"))
            ++b;
        Nodes part(std::make_move_iterator(v.begin() + a), std::make_move_iterator(v.begin() + b));
        rownumLimit(part, compound);
        if (!compound)
            rownumOrder(part);
        Columns cols = select(part);
        if (!seen)
            first = std::move(cols);
        seen = true;
        out.push_back(seq(std::move(part)));
        a = b;
    }
    v = std::move(out);
    return first;
}

// ORDER BY a, b DESC -> ORDER BY a NULLS LAST, b DESC NULLS FIRST: Oracle sorts NULLs as the
// largest values.
void Translator::orderBy(Nodes& v)
{
    for (int i = 0; i < v.size(); ++i) {
        if (!v[i].isWord(u"ORDER"))
            continue;
        const auto by = Navigator(v).after(i);
        if (!by || !v[*by].isWord(u"BY"))
            continue;
        static const QStringList stops{QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("FETCH"),
                                       QStringLiteral("FOR"),   QStringLiteral("ROWS"),   QStringLiteral("RANGE"),
                                       QStringLiteral("GROUPS"), QStringLiteral("UNION"), QStringLiteral("EXCEPT"),
                                       QStringLiteral("INTERSECT")};
        int j = *by + 1;
        int lastSig = -1; // the last significant node of the current sort key; -1: none yet
        bool hasNulls = false, desc = false;
        auto close = [&](int at) {
            if (lastSig >= 0 && !hasNulls) {
                v.insert(lastSig + 1, gen(desc ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST")));
                ++at;
            }
            lastSig = -1;
            hasNulls = desc = false;
            return at;
        };
        for (; j < v.size(); ++j) {
            const Node& n = v[j];
            if (n.isSpace())
                continue;
            bool stop = false;
            for (const auto& w : stops)
                stop = stop || n.isWord(w);
            if (stop)
                break;
            if (n.isPunct(u",")) {
                j = close(j);
                continue;
            }
            if (n.isWord(u"NULLS"))
                hasNulls = true;
            desc = n.isWord(u"DESC");
            lastSig = j;
        }
        j = close(j);
        i = j;
    }
}

Columns Translator::select(Nodes& v)
{
    // Clause positions at this level.
    auto find = [&](QStringView w, int from) -> std::optional<int> {
        for (int i = from; i < v.size(); ++i)
            if (v[i].isWord(w))
                return i;
        return std::nullopt;
    };
    const Navigator nav(v);
    auto start = nav.after(0);
    while (start && (v[*start].isWord(u"DISTINCT") || v[*start].isWord(u"ALL") || v[*start].isWord(u"UNIQUE"))) {
        // SELECT UNIQUE x -> SELECT DISTINCT x
        if (v[*start].isWord(u"UNIQUE"))
            v[*start].tok.text = QStringLiteral("DISTINCT");
        start = nav.after(*start);
    }
    if (!start)
        return {};
    const int listStart = *start;
    const auto fromAt = find(u"FROM", listStart);
    const int listEnd = fromAt.value_or(int(v.size()));
    const Columns columns = resultColumns(v, v.mid(listStart, listEnd - listStart));
    int clauseEnd = int(v.size());
    std::optional<int> whereAt;
    if (fromAt) {
        whereAt = find(u"WHERE", *fromAt);
        for (QStringView w : {u"GROUP", u"HAVING", u"ORDER", u"CONNECT", u"START", u"WINDOW"})
            if (const auto at = find(w, *fromAt))
                clauseEnd = std::min(clauseEnd, *at);
    }
    const int fromEnd = whereAt.value_or(clauseEnd);
    // WHERE first: its rewrite may move tables between the FROM items.
    if (fromAt && whereAt) {
        const int from = *fromAt, where = *whereAt;
        Nodes fromList = v.mid(from + 1, fromEnd - from - 1);
        Nodes cond = v.mid(where + 1, clauseEnd - where - 1);
        aliasTables(fromList);
        if (outerJoins(fromList, cond)) {
            Nodes mid{gen(QStringLiteral(" ")), seq(fromList), gen(QStringLiteral(" "))};
            if (!cond.isEmpty())
                mid << v[where] << gen(QStringLiteral(" ")) << seq(cond) << gen(QStringLiteral(" "));
            v.remove(from + 1, clauseEnd - from - 1);
            v.insert(from + 1, seq(mid));
        } else {
            v.remove(from + 1, fromEnd - from - 1);
            v.insert(from + 1, seq(fromList));
        }
    } else if (fromAt) {
        const int from = *fromAt;
        Nodes fromList = v.mid(from + 1, fromEnd - from - 1);
        aliasTables(fromList);
        v.remove(from + 1, fromEnd - from - 1);
        v.insert(from + 1, seq(fromList));
    }
    // Column names as Oracle reports them.
    Nodes list = v.mid(listStart, listEnd - listStart);
    auto items = splitCommas(list);
    Nodes out;
    for (int k = 0; k < items.size(); ++k) {
        if (k)
            out << gen(QStringLiteral(","));
        out << nameColumn(items[k]);
    }
    v.remove(listStart, listEnd - listStart);
    v.insert(listStart, seq(out));
    return columns;
}

// The select list's columns as the server names and types them; '*' and ALIAS.* stand for
// the columns of the FROM items. Null when a column cannot be worked out.
Columns Translator::resultColumns(const Nodes& select, const Nodes& list)
{
    scopes_.push_back(scopeOf(select));
    auto cols = std::make_shared<QVector<TypedColumn>>();
    bool known = true;
    for (const auto& item : splitCommas(list)) {
        const QVector<int> s = Navigator(item).all();
        if (s.isEmpty()) {
            known = false;
            break;
        }
        if (item[s.back()].isPunct(u"*")) {
            const QString qualifier = s.size() >= 3 ? nameOf(item[s[s.size() - 3]]) : QString();
            for (const Source& src : scopes_.back()) {
                if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                if (!src.cols)
                    known = false;
                else
                    *cols += *src.cols;
            }
            continue;
        }
        const auto alias = aliasAt(item);
        Nodes expr = alias ? item.mid(0, *alias) : item;
        if (alias) {
            if (const auto as = Navigator(item).before(*alias); as && item[*as].isWord(u"AS"))
                expr = item.mid(0, *as);
        }
        TypedColumn c;
        c.type = typeOf(expr);
        if (alias)
            c.name = nameOf(item[*alias]);
        else
            c.name = isColumnReference(item, s) ? nameOf(item[s.back()]) : compact(item).toUpper();
        cols->push_back(c);
    }
    scopes_.pop_back();
    return known ? cols : nullptr;
}

// e.nome, count(*) -> e.nome AS "NOME", count(*) AS "COUNT(*)": column names as the server
// reports them.
Nodes Translator::nameColumn(Nodes item)
{
    const QVector<int> s = Navigator(item).all();
    if (s.isEmpty())
        return item;
    const Node& lastNode = item[s.back()];
    if (lastNode.isPunct(u"*"))
        return item;
    if (aliasAt(item)) {
        if (lastNode.isPlainWord())
            item[s.back()].tok.text = lastNode.tok.text.toUpper(); // has its alias
        return item;
    }
    // A column reference keeps its column's name; an expression is named by its text.
    QString alias;
    if (isColumnReference(item, s)) {
        alias = lastNode.tok.kind == SqlToken::QuotedIdent ? lastNode.tok.text : u'"' + lastNode.tok.text.toUpper() + u'"';
    } else {
        QString text = compact(item).toUpper(); // literals included, as the server does
        alias = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    item.insert(s.back() + 1, gen(QStringLiteral(" AS ") + backend_.columnName(alias)));
    return item;
}

// FROM kovra.empresa -> FROM "kovra.empresa" EMPRESA: a schema table without an alias is known
// by its object name, as in Oracle; a subquery gets the name its back end may want.
void Translator::aliasTables(Nodes& list)
{
    for (int i = 0; i < list.size(); ++i) {
        const auto p = Navigator(list).before(i);
        const bool derived = list[i].kind == Node::Group && list[i].subquery
                             && (!p || list[*p].isPunct(u",") || list[*p].isWord(u"JOIN"));
        if (list[i].object.isEmpty() && !derived)
            continue;
        const auto n = Navigator(list).after(i);
        const bool aliased = n
            && ((list[*n].isPlainWord() && !isKeyword(list[*n])) || list[*n].isWord(u"AS")
                || (list[*n].isQuotedIdent() && !list[*n].generated));
        if (aliased)
            continue;
        if (!derived)
            list.insert(i + 1, gen(u' ' + list[i].object));
        else if (const QString name = backend_.derivedTableName(derivedTables_ + 1); !name.isEmpty())
            list.insert(i + 1, gen(u' ' + name + u' ')), ++derivedTables_;
    }
}

} // namespace kv::db::oracle
