// Oracle's ROWNUM in a WHERE clause: the first rows the query produces, as a LIMIT.
#include "translator.h"

namespace kv::db::oracle {

namespace {

bool isRownum(const Node& n) { return n.generated && n.kind == Node::Tok && n.orig == u"ROWNUM"; }

bool mentionsRownum(const Nodes& v)
{
    for (const Node& n : v)
        if (isRownum(n) || (n.kind != Node::Tok && mentionsRownum(n.kids)))
            return true;
    return false;
}

QString refusal()
{
    return QStringLiteral("ORA-00900: invalid SQL statement: ROWNUM is read in a WHERE clause only as ROWNUM <= n, "
                          "ROWNUM < n or ROWNUM = 1, in a query without ORDER BY, GROUP BY, DISTINCT, aggregates "
                          "or set operators");
}

} // namespace

// SELECT ROWNUM, a FROM t ORDER BY a -> ... ORDER BY a, ROW_NUMBER() OVER (): the rows are
// numbered before the sort, as Oracle numbers them; a sort that needs the numbers cannot run
// before the numbering (the server would otherwise sort first and number the sorted rows).
void Translator::rownumOrder(Nodes& v)
{
    std::optional<int> order;
    bool listed = false;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i].isWord(u"FROM") && !order)
            break;
        listed = listed || isRownum(v[i]);
    }
    for (int i = 0; i < v.size(); ++i)
        if (v[i].isWord(u"ORDER"))
            order = i;
    if (!listed || !order)
        return;
    int end = int(v.size());
    for (int i = *order; i < v.size(); ++i)
        if (v[i].isWord(u"LIMIT") || v[i].isWord(u"OFFSET") || v[i].isWord(u"FETCH") || v[i].isWord(u"FOR"))
            end = std::min(end, i);
    int last = end - 1;
    while (last > *order && (v[last].isSpace() || v[last].isPunct(u";")))
        --last;
    v.insert(last + 1, gen(QStringLiteral(", ROW_NUMBER() OVER ()")));
}

// SELECT ... WHERE a = 1 AND ROWNUM <= 10 -> SELECT ... WHERE a = 1 LIMIT 10. `compound`: the
// SELECT is one of a UNION's (or another set operator's), where no LIMIT of its own may stand.
void Translator::rownumLimit(Nodes& v, bool compound)
{
    std::optional<int> where;
    int end = int(v.size());
    for (int i = 0; i < v.size(); ++i) {
        if (v[i].isWord(u"WHERE") && !where)
            where = i;
        else if (where && (v[i].isWord(u"GROUP") || v[i].isWord(u"ORDER") || v[i].isWord(u"HAVING")
                           || v[i].isWord(u"CONNECT") || v[i].isWord(u"START") || v[i].isWord(u"WINDOW")))
            end = std::min(end, i);
    }
    if (!where || !mentionsRownum(v.mid(*where + 1, end - *where - 1)))
        return;
    // The conjuncts, split at AND (not BETWEEN's).
    QVector<Nodes> conj(1);
    bool between = false;
    for (int i = *where + 1; i < end; ++i) {
        const Node& n = v[i];
        between = between || n.isWord(u"BETWEEN");
        if (n.isWord(u"AND") && !std::exchange(between, false)) {
            conj.push_back({});
            continue;
        }
        conj.back().push_back(n);
    }
    std::optional<Nodes> limit;
    QVector<Nodes> kept;
    for (const Nodes& c : conj) {
        const QVector<int> s = Navigator(c).all();
        const int at = s.size() >= 3 && isRownum(c[s.front()]) ? 0 : s.size() >= 3 && isRownum(c[s.back()]) ? 1 : -1;
        if (at < 0 || limit) {
            kept << c;
            continue;
        }
        // ROWNUM op e, or e op ROWNUM read as ROWNUM op' e.
        static const QHash<QString, QString> mirrored{{QStringLiteral("<="), QStringLiteral(">=")},
                                                      {QStringLiteral("<"), QStringLiteral(">")},
                                                      {QStringLiteral("="), QStringLiteral("=")}};
        const Node& opNode = c[at == 0 ? s[1] : s[s.size() - 2]];
        QString op = opNode.kind == Node::Tok ? opNode.tok.text : QString();
        if (at == 1)
            op = mirrored.key(op);
        const Nodes other = at == 0 ? c.mid(s[2]) : c.mid(0, s[s.size() - 2]);
        if (op == u"<=")
            limit = trimmed(other);
        else if (op == u"<")
            limit = Nodes{gen(QStringLiteral("(")), seq(trimmed(other)), gen(QStringLiteral(") - 1"))};
        else if (op == u"=" && compact(other) == u"1")
            limit = Nodes{gen(QStringLiteral("1"))};
        else
            kept << c;
    }
    bool aggregate = false, distinct = false;
    for (int i = 0; i < *where; ++i) {
        static const QStringList aggregates{QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"),
                                            QStringLiteral("MIN"), QStringLiteral("MAX")};
        const auto next = Navigator(v).after(i);
        const auto after = next ? Navigator(v).after(*next) : std::nullopt;
        if (v[i].isPlainWord() && aggregates.contains(v[i].tok.text.toUpper()) && next && v[*next].kind == Node::Group
            && !(after && v[*after].isWord(u"OVER")))
            aggregate = true;
        distinct = distinct || v[i].isWord(u"DISTINCT") || v[i].isWord(u"UNIQUE");
    }
    bool keptRownum = false;
    for (const Nodes& c : kept)
        keptRownum = keptRownum || mentionsRownum(c);
    if (!limit || keptRownum || compound || aggregate || distinct || end != int(v.size())) {
        error_ = refusal();
        return;
    }
    Nodes cond;
    for (int k = 0; k < kept.size(); ++k) {
        if (k)
            cond << gen(QStringLiteral(" AND "));
        cond << seq(trimmed(kept[k]));
    }
    // The statement's last significant node, before any closing ';'.
    int last = end - 1;
    while (last > *where && (v[last].isSpace() || v[last].isPunct(u";")))
        --last;
    Nodes tail = v.mid(last + 1);
    v.remove(*where, int(v.size()) - *where);
    if (!cond.isEmpty())
        v << gen(QStringLiteral("WHERE ")) << seq(cond);
    v << gen(QStringLiteral(" LIMIT ")) << seq(*limit) << tail;
}

} // namespace kv::db::oracle
