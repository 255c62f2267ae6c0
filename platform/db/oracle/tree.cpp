/*
 * Builds the node tree from tokens, turns it back into text and offers the small queries and edits
 * the rewrite passes share. Blanks and comments stay in the tree as nodes, so an unchanged tree
 * renders to the text it came from. Generated nodes answer no to the word and punctuation tests,
 * which keeps later passes from reading them as source. What they replaced lives on in their
 * children and in orig, for collectRefs and compact.
 */
#include "tree.h"

#include <algorithm>

namespace kv::db::oracle {

namespace {

// Reads one level from toks[i] on. The index is shared with the recursive calls, so after a group
// it stands past that group's ")". When the tokens run out inside a group, closed becomes false
// and render leaves the ")" out.
Nodes buildLevel(const QVector<SqlToken>& toks, int& i, bool inGroup, bool& closed)
{
    Nodes out;
    while (i < toks.size()) {
        const SqlToken& t = toks[i];
        if (t.isPunct(u"(")) {
            ++i;
            Node g;
            g.kind = Node::Group;
            g.kids = buildLevel(toks, i, true, g.closed);
            int sig = 0;
            bool plus = false;
            for (const auto& k : g.kids) {
                if (k.isSpace())
                    continue;
                ++sig;
                plus = k.isPunct(u"+");
            }
            // The mark needs + as the sole significant node: "( + )" has it, "(+1)" has two such
            // nodes and stays an ordinary group.
            g.outerMark = g.closed && sig == 1 && plus;
            out.push_back(std::move(g));
            continue;
        }
        // At the top level a stray ")" opens nothing to close and is kept as a plain token.
        if (t.isPunct(u")") && inGroup) {
            ++i;
            closed = true;
            return out;
        }
        Node n;
        n.tok = t;
        out.push_back(std::move(n));
        ++i;
    }
    closed = !inGroup;
    return out;
}

// Built once, at the first call, in upper case; isKeyword raises a word to match. NULL is not
// among them, so it can stand as an operand.
const QSet<QString>& keywords()
{
    static const QSet<QString> k = [] {
        QSet<QString> s;
        for (const char* w :
             {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "IS", "LIKE", "BETWEEN", "AS", "ON", "JOIN", "LEFT",
              "RIGHT", "INNER", "OUTER", "FULL", "CROSS", "NATURAL", "USING", "GROUP", "BY", "ORDER", "HAVING", "UNION",
              "ALL", "MINUS", "INTERSECT", "EXCEPT", "DISTINCT", "UNIQUE", "CASE", "WHEN", "THEN", "ELSE", "END", "ASC",
              "DESC", "NULLS", "OVER", "PARTITION", "ROWS", "RANGE", "EXISTS", "ESCAPE", "PRIOR", "CONNECT", "START",
              "WITH", "INTO", "VALUES", "SET", "UPDATE", "DELETE", "INSERT", "LIMIT", "OFFSET", "FETCH", "FOR",
              "WINDOW", "COLLATE", "GLOB", "REGEXP", "MATCH", "ISNULL", "NOTNULL"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return k;
}

} // namespace

Nodes buildTree(const QVector<SqlToken>& toks)
{
    int i = 0;
    bool closed = true;
    return buildLevel(toks, i, false, closed);
}

// The token is a Word in kind, but the generated flag hides it from isWord, isPunct and isKeyword,
// whatever its text.
Node gen(const QString& text)
{
    Node n;
    n.tok = {SqlToken::Word, text};
    n.generated = true;
    return n;
}

Node seq(Nodes kids, const QString& orig)
{
    Node n;
    n.kind = Node::Seq;
    n.kids = std::move(kids);
    n.generated = true;
    n.orig = orig;
    return n;
}

Node typed(Node n, SqlType type)
{
    n.type = type;
    return n;
}

QString render(const Node& n)
{
    switch (n.kind) {
    case Node::Tok: return n.tok.text;
    case Node::Group: return u'(' + render(n.kids) + (n.closed ? QStringLiteral(")") : QString());
    case Node::Seq: return render(n.kids);
    }
    return {};
}

QString render(const Nodes& v)
{
    QString s;
    for (const auto& n : v)
        s += render(n);
    return s;
}

// Generated text must bypass backend.token, since it is already in the backend's language.
QString render(const Nodes& v, const Backend& backend, QStringList* keys)
{
    QString s;
    for (const auto& n : v) {
        switch (n.kind) {
        case Node::Tok: s += n.generated ? n.tok.text : backend.token(n.tok, keys); break;
        case Node::Group: s += u'(' + render(n.kids, backend, keys) + (n.closed ? QStringLiteral(")") : QString()); break;
        case Node::Seq: s += render(n.kids, backend, keys); break;
        }
    }
    return s;
}

// The source text kept in orig wins over the children, so a rewritten expression still gives the
// name it had before: "a + b" is "a+b" either way.
QString compact(const Node& n)
{
    if (!n.orig.isEmpty())
        return n.orig;
    switch (n.kind) {
    case Node::Tok: return n.isSpace() ? QString() : n.tok.text;
    case Node::Group: return u'(' + compact(n.kids) + u')';
    case Node::Seq: return compact(n.kids);
    }
    return {};
}

QString compact(const Nodes& v)
{
    QString s;
    for (const auto& n : v)
        s += compact(n);
    return s;
}

bool isKeyword(const Node& n) { return n.isPlainWord() && keywords().contains(n.tok.text.toUpper()); }

bool isComparison(const Node& n)
{
    return n.isPunct(u"=") || n.isPunct(u"<>") || n.isPunct(u"!=") || n.isPunct(u"<") || n.isPunct(u">")
        || n.isPunct(u"<=") || n.isPunct(u">=");
}

bool hasSelect(const Nodes& v)
{
    return std::any_of(v.begin(), v.end(), [](const Node& n) { return n.isWord(u"SELECT"); });
}

// A sign is accepted before a number but not before a string: -5 is a literal, -'5' is not.
bool isLiteral(const Nodes& arg)
{
    const auto a = trimmed(arg);
    if (a.size() == 1)
        return a[0].kind == Node::Tok && !a[0].generated
            && (a[0].tok.kind == SqlToken::Number || a[0].tok.kind == SqlToken::String);
    return a.size() == 2 && (a[0].isPunct(u"-") || a[0].isPunct(u"+")) && a[1].kind == Node::Tok
        && a[1].tok.kind == SqlToken::Number;
}

QString nameOf(const Node& n)
{
    if (n.isQuotedIdent())
        return n.tok.text.mid(1, n.tok.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return n.tok.text.trimmed().toUpper();
}

// There is at least one part: an empty list gives one empty part, not none. Commas inside a group
// belong to its children and do not split.
QVector<Nodes> splitCommas(const Nodes& v)
{
    QVector<Nodes> out(1);
    for (const auto& n : v) {
        if (n.isPunct(u","))
            out.push_back({});
        else
            out.back().push_back(n);
    }
    return out;
}

// The commas put in are generated nodes, which splitCommas does not take for separators.
Nodes joinCommas(const QVector<Nodes>& parts)
{
    Nodes out;
    for (int k = 0; k < parts.size(); ++k) {
        if (k)
            out << gen(QStringLiteral(","));
        out << parts[k];
    }
    return out;
}

Nodes trimmed(Nodes v)
{
    while (!v.isEmpty() && v.front().isSpace())
        v.pop_front();
    while (!v.isEmpty() && v.back().isSpace())
        v.pop_back();
    return v;
}

// With blanks at both ends of [2, 7), nodes 3 to 5 give way to one and the result is 2, which a
// caller can take off its own indexes. A range of blanks alone removes nothing and returns -1.
int replaceRange(Nodes& v, int from, int end, const Node& with)
{
    while (from < end && v[from].isSpace())
        ++from;
    while (end > from && v[end - 1].isSpace())
        --end;
    v.remove(from, end - from);
    v.insert(from, with);
    return end - from - 1;
}

void collectRefs(const Nodes& v, QSet<QString>& out)
{
    for (int i = 0; i < v.size(); ++i) {
        const Node& n = v[i];
        if (n.kind != Node::Tok) {
            collectRefs(n.kids, out);
            continue;
        }
        if (n.generated || (n.tok.kind != SqlToken::Word && n.tok.kind != SqlToken::QuotedIdent))
            continue;
        // Only the head of a dotted name counts: in S.T.C that is S, as T follows a dot. A quoted
        // name is stored with its quotes.
        if (i + 2 < v.size() && v[i + 1].isPunct(u".") && (i == 0 || !v[i - 1].isPunct(u".")))
            out.insert(n.tok.kind == SqlToken::Word ? n.tok.text.toUpper() : n.tok.text);
    }
}

} // namespace kv::db::oracle
