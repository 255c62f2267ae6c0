/*
 * Turns Oracle's SQL into text for SQLite, or into block steps for SET ROLE and BEGIN ... END.
 * translateOracle() tokenizes, refuses what is too large, builds a tree in which parentheses are
 * groups, has Translator rewrite it level by level and renders it back to text. The order of
 * passes within a level matters, as each one works on the nodes the former has left. Generated
 * nodes keep the source text they replaced and the type of their value, and a stack of scopes
 * holds the FROM items, so that later passes can still name and type an expression.
 */
#include "oracle_dialect.h"
#include "../sql_lexer.h"

#include <QSet>
#include <algorithm>
#include <functional>
#include <iterator>

namespace kv::db::sqlite {

namespace {

// The statement as a tree: parentheses become groups, so that each nesting level is rewritten
// on its own. Rewrites replace runs of nodes by generated ones that keep the replaced subtrees
// as children, so later passes can still see which tables an expression refers to.
struct Node {
    // Tok is a leaf with one token. Group is what stood between parentheses. Seq is a run without
    // parentheses of its own: a CASE ... END folded by groupCase(), or a piece of generated SQL.
    // Only for Tok does tok mean anything, so kind must be tested first; a Group carries the
    // default Space token.
    enum Kind { Tok, Group, Seq };
    Kind kind = Tok;
    SqlToken tok{SqlToken::Space, {}};
    QVector<Node> kids;
    bool generated = false; // text made here: an atom, never a keyword
    bool outerMark = false; // the group (+)
    bool closed = true;     // a group whose ')' was present
    QString orig;           // compact source text of what a generated node replaced
    QString object;         // a schema table: its object name, the alias Oracle gives it
    SqlType type = SqlType::Unknown; // a generated expression: the server's type of its value
    std::shared_ptr<const QVector<TypedColumn>> cols; // a subquery group: its result columns
    bool subquery = false;  // a group holding a SELECT, translated with a scope of its own

    // These tests turn a generated node away. SQL made here may therefore hold blanks, commas or
    // keywords, and no later pass trims it, splits at it or takes it for the start of a clause.
    bool isSpace() const { return kind == Tok && !generated && (tok.kind == SqlToken::Space || tok.kind == SqlToken::Comment); }
    bool isWord(QStringView w) const { return kind == Tok && !generated && tok.isWord(w); }
    bool isPunct(QStringView p) const { return kind == Tok && !generated && tok.isPunct(p); }
    bool isPlainWord() const { return kind == Tok && !generated && tok.kind == SqlToken::Word; }
};

// The text need not be a single word: pieces such as ' THEN ' and 'KV_CONCAT(' are made this way
// too.
Node gen(const QString& text)
{
    Node n;
    n.tok = {SqlToken::Word, text};
    n.generated = true;
    return n;
}

// The children stay within reach: collectRefs() goes into a run before it looks at the generated
// flag, so table names inside rewritten expressions are still found.
Node seq(QVector<Node> kids, const QString& orig = {})
{
    Node n;
    n.kind = Node::Seq;
    n.kids = std::move(kids);
    n.generated = true;
    n.orig = orig;
    return n;
}

QString render(const QVector<Node>& v);
QString render(const Node& n)
{
    switch (n.kind) {
    case Node::Tok: return n.tok.text;
    // A group whose parenthesis was not closed is printed without one, so the text comes out as it
    // went in.
    case Node::Group: return u'(' + render(n.kids) + (n.closed ? QStringLiteral(")") : QString());
    case Node::Seq: return render(n.kids);
    }
    return {};
}
QString render(const QVector<Node>& v)
{
    QString s;
    for (const auto& n : v)
        s += render(n);
    return s;
}

// Source text without blanks and comments: how Oracle names an expression column.
QString compact(const QVector<Node>& v);
QString compact(const Node& n)
{
    // The source text wins over what replaced it: nvl(a, 0), by now IFNULL(a, 0), still gives
    // NVL(a,0). Blanks are dropped between words as well, so the result is a name and not SQL that
    // could be run.
    if (!n.orig.isEmpty())
        return n.orig;
    switch (n.kind) {
    case Node::Tok: return n.isSpace() ? QString() : n.tok.text;
    case Node::Group: return u'(' + compact(n.kids) + u')';
    case Node::Seq: return compact(n.kids);
    }
    return {};
}
QString compact(const QVector<Node>& v)
{
    QString s;
    for (const auto& n : v)
        s += compact(n);
    return s;
}

// The index i is shared with the recursive calls: an inner call leaves it just past its closing
// parenthesis and reports through closed whether there was one. A stray closing parenthesis at the
// top level is kept as an ordinary token.
QVector<Node> buildTree(const QVector<SqlToken>& toks, int& i, bool inGroup, bool& closed)
{
    QVector<Node> out;
    while (i < toks.size()) {
        const SqlToken& t = toks[i];
        if (t.isPunct(u"(")) {
            ++i;
            Node g;
            g.kind = Node::Group;
            g.kids = buildTree(toks, i, true, g.closed);
            int sig = 0;
            bool plus = false;
            for (const auto& k : g.kids) {
                if (k.isSpace())
                    continue;
                ++sig;
                plus = k.isPunct(u"+");
            }
            // The plus must be the only significant node. ( + ) with blanks is the mark, while
            // (+1) holds two nodes and stays an ordinary group.
            g.outerMark = g.closed && sig == 1 && plus;
            out.push_back(std::move(g));
            continue;
        }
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

// Words that end an operand and cannot be an alias. NULL is not among them, since it is an operand
// itself.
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

bool isKeyword(const Node& n) { return n.isPlainWord() && keywords().contains(n.tok.text.toUpper()); }

// Indices of the significant (not blank, not comment) nodes of a level.
QVector<int> sigIndices(const QVector<Node>& v)
{
    QVector<int> s;
    for (int i = 0; i < v.size(); ++i)
        if (!v[i].isSpace())
            s.push_back(i);
    return s;
}

// Passing -1 for i finds the first significant node of the level; -1 comes back when there is
// none.
int nextSig(const QVector<Node>& v, int i)
{
    for (int j = i + 1; j < v.size(); ++j)
        if (!v[j].isSpace())
            return j;
    return -1;
}

int prevSig(const QVector<Node>& v, int i)
{
    for (int j = i - 1; j >= 0; --j)
        if (!v[j].isSpace())
            return j;
    return -1;
}

// Splits a node list at top-level commas.
QVector<QVector<Node>> splitCommas(const QVector<Node>& v)
{
    // There is at least one part even for an empty list, so a call f() has one empty argument, not
    // zero. Commas inside nested parentheses are not seen, as they lie in the children of a group.
    QVector<QVector<Node>> out(1);
    for (const auto& n : v) {
        if (n.isPunct(u","))
            out.push_back({});
        else
            out.back().push_back(n);
    }
    return out;
}

// The inverse of splitCommas.
QVector<Node> joinCommas(const QVector<QVector<Node>>& parts)
{
    // The commas put back are generated, so splitCommas() will not split the result again. Code
    // that needs the separate parts must take them before the list is joined.
    QVector<Node> out;
    for (int k = 0; k < parts.size(); ++k) {
        if (k)
            out << gen(QStringLiteral(","));
        out << parts[k];
    }
    return out;
}

QVector<Node> trimmed(QVector<Node> v)
{
    while (!v.isEmpty() && v.front().isSpace())
        v.pop_front();
    while (!v.isEmpty() && v.back().isSpace())
        v.pop_back();
    return v;
}

bool isLiteral(const QVector<Node>& arg)
{
    // A number or a string, or a number with one sign. names() has by now turned '' into a
    // generated NULL, which does not count here; decode() needs that, because NULL must be
    // compared with IS.
    const auto a = trimmed(arg);
    if (a.size() == 1)
        return a[0].kind == Node::Tok && !a[0].generated
            && (a[0].tok.kind == SqlToken::Number || a[0].tok.kind == SqlToken::String);
    return a.size() == 2 && (a[0].isPunct(u"-") || a[0].isPunct(u"+")) && a[1].kind == Node::Tok
        && a[1].tok.kind == SqlToken::Number;
}

// Aliases named by qualified column references (ALIAS.COLUMN) anywhere inside the nodes.
void collectRefs(const QVector<Node>& v, QSet<QString>& out)
{
    for (int i = 0; i < v.size(); ++i) {
        const Node& n = v[i];
        if (n.kind != Node::Tok) {
            collectRefs(n.kids, out);
            continue;
        }
        if (n.generated || (n.tok.kind != SqlToken::Word && n.tok.kind != SqlToken::QuotedIdent))
            continue;
        // The name must have a dot right behind it and none before: E.SAL gives E but not SAL, and
        // a bare SAL gives nothing. Quoted names keep their quotes, the same form itemAlias()
        // returns, so the two can be compared.
        if (i + 2 < v.size() && v[i + 1].isPunct(u".") && (i == 0 || !v[i - 1].isPunct(u".")))
            out.insert(n.tok.kind == SqlToken::Word ? n.tok.text.toUpper() : n.tok.text);
    }
}

using Columns = std::shared_ptr<const QVector<TypedColumn>>;

bool isComparison(const Node& n)
{
    return n.isPunct(u"=") || n.isPunct(u"<>") || n.isPunct(u"!=") || n.isPunct(u"<") || n.isPunct(u">")
        || n.isPunct(u"<=") || n.isPunct(u">=");
}

// A level whose own SELECT makes a scope of its own.
bool hasSelect(const QVector<Node>& v)
{
    // Looks at the level's own nodes; a SELECT inside a further parenthesis belongs to that group.
    return std::any_of(v.begin(), v.end(), [](const Node& n) { return n.isWord(u"SELECT"); });
}

Node typed(Node n, SqlType type)
{
    n.type = type;
    return n;
}

// Past these a statement is refused before it is rewritten: the rewrite descends once per
// nesting level, and the server refuses such statements anyway.
constexpr int kMaxNesting = 200;       // parentheses and CASE ... END inside one another
constexpr int kMaxCompoundTerms = 500; // SELECTs joined by UNION, INTERSECT, MINUS
constexpr int kMaxCallArgs = 100;      // arguments of one generated call; both back ends take more

QString nestedTooDeeply() { return QStringLiteral("ORA-00935: statement nested too deeply (more than %1 levels)").arg(kMaxNesting); }

// Why the statement is too large to rewrite, or an empty text.
QString tooComplex(const QVector<SqlToken>& toks)
{
    QVector<int> cases{0}; // open CASEs at each parenthesis level
    int depth = 0, terms = 1;
    for (const auto& t : toks) {
        if (t.isPunct(u"(")) {
            cases.push_back(0);
            ++depth;
        } else if (t.isPunct(u")") && cases.size() > 1) {
            // CASEs left open inside a parenthesis end with it. For "(CASE" the depth is 2, and
            // the closing parenthesis takes off 1 for itself and 1 for the open CASE, back to 0.
            // An END without an open CASE, such as the one closing a block, is not counted.
            depth -= 1 + cases.back();
            cases.pop_back();
        } else if (t.isWord(u"CASE")) {
            ++cases.back();
            ++depth;
        } else if (t.isWord(u"END") && cases.back() > 0) {
            --cases.back();
            --depth;
        } else if (t.isWord(u"UNION") || t.isWord(u"INTERSECT") || t.isWord(u"MINUS") || t.isWord(u"EXCEPT")) {
            // terms starts at 1 for the first SELECT and counts across the whole statement,
            // subqueries included: 499 set operators make 500 terms and pass, the 500th is
            // refused.
            if (++terms > kMaxCompoundTerms)
                return QStringLiteral("ORA-00935: too many SELECTs in one statement (more than %1)").arg(kMaxCompoundTerms);
        }
        if (depth > kMaxNesting)
            return nestedTooDeeply();
    }
    return {};
}

class Translator {
public:
    // The context is kept by reference and must outlive the translator. The schema names are
    // expected in lower case, as names() looks up the lower-cased first part of a chain. The
    // nesting count, the error and the table cache are never reset, so each statement needs a
    // translator of its own.
    Translator(const QStringList& schemas, const TypeContext& context) : schemas_(schemas), context_(context) {}

    // A statement the rewrite refused; empty when it went through.
    const QString& error() const { return error_; }

    // Rewrites one nesting level; returns the columns of its (first) SELECT, null when unknown.
    Columns level(QVector<Node>& v)
    {
        // After a refusal the remaining levels are left alone; translateOracle() throws the tree
        // away.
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
        // Names come before the scope: addSource() recognizes a schema table by the generated node
        // that names() puts in its place. The scope in turn comes before the nested groups, whose
        // columns are looked up in it.
        names(v);
        const bool ownScope = pushScope(v);
        for (auto& n : v) {
            if (n.kind == Node::Group && !n.subquery) {
                level(n.kids);
            } else if (n.kind == Node::Seq && n.kids.size() >= 2) {
                // CASE and END themselves are left out of the inner level. With them groupCase()
                // would fold the same run again and the descent would not end.
                QVector<Node> inner = n.kids.mid(1, n.kids.size() - 2);
                level(inner);
                n.kids = QVector<Node>{n.kids.front()} + inner + QVector<Node>{n.kids.back()};
            }
        }
        // functions() runs before concat(), so a call rewritten as CASE or CAST is already a
        // single operand of ||. comparisons() then finds each concatenation as one node of type
        // Text. clauses() must be last: it folds a whole SELECT into one generated node, and the
        // other passes would no longer see its words.
        functions(v);
        concat(v);
        comparisons(v);
        Columns out = clauses(v);
        if (ownScope)
            scopes_.pop_back();
        return out;
    }

private:
    QStringList schemas_;
    QString error_;
    int wraps_ = 0; // concatenations nested in one another by the rewrite, over the whole statement
    const TypeContext& context_;

    // ---- types ----

    // What a FROM item offers: its alias and its columns (null when unknown).
    struct Source {
        QString alias;
        Columns cols;
    };
    using Scope = QVector<Source>;
    QVector<Scope> scopes_; // innermost last
    QHash<QString, Columns> tables_;

    Columns tableColumns(const QString& table)
    {
        // One lower-case key serves all spellings of a table. A table without known columns is
        // stored too, as null, so the context is asked once per table and statement.
        const QString key = table.toLower();
        auto it = tables_.find(key);
        if (it == tables_.end()) {
            Columns cols;
            if (context_.tableColumns) {
                const QVector<TypedColumn> found = context_.tableColumns(key);
                if (!found.isEmpty())
                    cols = std::make_shared<const QVector<TypedColumn>>(found);
            }
            it = tables_.insert(key, cols);
        }
        return it.value();
    }

    static QString nameOf(const Node& n)
    {
        // A quoted name loses its outer quotes and its doubled inner ones but keeps its case; any
        // other name is upper-cased. "Ename" gives Ename, while ename gives ENAME.
        if (n.kind == Node::Tok && n.tok.kind == SqlToken::QuotedIdent)
            return n.tok.text.mid(1, n.tok.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return n.tok.text.trimmed().toUpper();
    }

    // Takes one FROM item from which scopeOf() has already removed the join words and conditions,
    // and adds its alias and columns to the scope. An item of another shape, such as a generated
    // function call, adds nothing.
    void addSource(Scope& scope, const QVector<Node>& item)
    {
        QVector<int> s = sigIndices(item);
        if (!s.isEmpty() && item[s.back()].isWord(u"AS"))
            s.pop_back();
        s.erase(std::remove_if(s.begin(), s.end(), [&](int k) { return item[k].isWord(u"AS"); }), s.end());
        if (s.isEmpty())
            return;
        const Node& first = item[s[0]];
        Source src;
        // AS is gone by now, so with two or more nodes the last one is the alias: EMP E is known
        // as E.
        if (s.size() > 1)
            src.alias = nameOf(item[s.back()]);
        if (first.kind == Node::Group) {
            src.cols = first.cols;
        } else if (first.generated && !first.object.isEmpty()) {
            // The generated text is a quoted "schema.table"; the quotes go, and the context is
            // asked for schema.table.
            src.cols = tableColumns(render(first).remove(u'"'));
            if (src.alias.isEmpty())
                src.alias = first.object;
        } else if (first.isPlainWord() || (first.kind == Node::Tok && first.tok.kind == SqlToken::QuotedIdent)) {
            src.cols = tableColumns(nameOf(first));
            if (src.alias.isEmpty())
                src.alias = nameOf(first);
        } else {
            return;
        }
        scope.push_back(src);
    }

    static bool endsFrom(const Node& n)
    {
        for (QStringView w : {u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"CONNECT", u"START", u"WINDOW", u"UNION",
                              u"EXCEPT", u"MINUS", u"INTERSECT", u"SELECT"})
            if (n.isWord(w))
                return true;
        return false;
    }

    // Collects the FROM items of all SELECTs in v. Called for a whole level, it puts the tables of
    // every part of a UNION into one scope; resultColumns() calls it with a single SELECT to see
    // that one's tables alone.
    Scope scopeOf(const QVector<Node>& v)
    {
        Scope scope;
        for (int i = 0; i < v.size(); ++i) {
            if (!v[i].isWord(u"FROM"))
                continue;
            QVector<Node> item;
            // Once ON or USING is met, nodes are skipped until the next comma or JOIN. A LEFT JOIN
            // B ON A.X = B.X JOIN C therefore yields the items A, B and C.
            bool condition = false; // inside ON or USING
            int j = i + 1;
            for (; j < v.size() && !endsFrom(v[j]); ++j) {
                const Node& n = v[j];
                if (n.isPunct(u",") || n.isWord(u"JOIN")) {
                    addSource(scope, item);
                    item.clear();
                    condition = false;
                } else if (n.isWord(u"ON") || n.isWord(u"USING")) {
                    condition = true;
                } else if (!condition && !n.isWord(u"LEFT") && !n.isWord(u"RIGHT") && !n.isWord(u"INNER")
                           && !n.isWord(u"OUTER") && !n.isWord(u"FULL") && !n.isWord(u"CROSS") && !n.isWord(u"NATURAL")) {
                    item.push_back(n);
                }
            }
            addSource(scope, item);
            // j stands on the word that ended the list, and the loop's own step brings i back to
            // it.
            i = j - 1;
        }
        return scope;
    }

    bool pushScope(const QVector<Node>& v)
    {
        Scope scope = scopeOf(v);
        if (scope.isEmpty())
            return false;
        scopes_.push_back(std::move(scope));
        return true;
    }

    // Searches the scopes from the innermost outwards. With a qualifier, the first source of that
    // alias decides, even when it lacks the column or its columns are unknown. Without one, all
    // sources of a scope are tried before the next scope out, and those with unknown columns are
    // passed over.
    SqlType columnType(const QString& qualifier, const Node& column) const
    {
        const bool quoted = column.kind == Node::Tok && column.tok.kind == SqlToken::QuotedIdent;
        const QString name = nameOf(column);
        auto matches = [&](const TypedColumn& c) {
            return quoted ? c.name == name : c.name.compare(name, Qt::CaseInsensitive) == 0;
        };
        for (int k = int(scopes_.size()) - 1; k >= 0; --k) {
            SqlType found = SqlType::Unknown;
            bool any = false;
            for (const Source& src : scopes_[k]) {
                if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                if (!src.cols) {
                    if (!qualifier.isEmpty())
                        return SqlType::Unknown;
                    continue;
                }
                for (const TypedColumn& c : *src.cols) {
                    if (!matches(c))
                        continue;
                    // The same name in two tables is accepted as long as the types agree, as with
                    // a join column that is a number on both sides.
                    if (any && found != c.type)
                        return SqlType::Unknown; // ambiguous
                    found = c.type;
                    any = true;
                    break;
                }
                if (!qualifier.isEmpty())
                    return found;
            }
            if (any)
                return found;
        }
        return SqlType::Unknown;
    }

    // Expects the server's name of the function in upper case and the arguments as splitCommas()
    // gives them. Unknown is the answer for any function not listed, and then no conversion is
    // based on it.
    SqlType functionType(const QString& name, const QVector<QVector<Node>>& args)
    {
        static const QSet<QString> dates{QStringLiteral("TO_DATE"), QStringLiteral("ADD_MONTHS"),
                                         QStringLiteral("LAST_DAY"), QStringLiteral("NEXT_DAY")};
        static const QSet<QString> texts{
            QStringLiteral("TO_CHAR"), QStringLiteral("UPPER"),  QStringLiteral("LOWER"), QStringLiteral("INITCAP"),
            QStringLiteral("SUBSTR"),  QStringLiteral("LTRIM"),  QStringLiteral("RTRIM"), QStringLiteral("TRIM"),
            QStringLiteral("REPLACE"), QStringLiteral("LPAD"),   QStringLiteral("RPAD"),  QStringLiteral("CONCAT"),
            QStringLiteral("USER")};
        static const QSet<QString> numbers{
            QStringLiteral("COUNT"),  QStringLiteral("SUM"),        QStringLiteral("AVG"),  QStringLiteral("TO_NUMBER"),
            QStringLiteral("LENGTH"), QStringLiteral("INSTR"),      QStringLiteral("ABS"),  QStringLiteral("MOD"),
            QStringLiteral("SIGN"),   QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"),
            QStringLiteral("CEIL"),   QStringLiteral("FLOOR"),      QStringLiteral("MONTHS_BETWEEN")};
        static const QSet<QString> likeFirst{QStringLiteral("NVL"),  QStringLiteral("COALESCE"),    QStringLiteral("GREATEST"),
                                             QStringLiteral("LEAST"), QStringLiteral("MIN"),        QStringLiteral("MAX"),
                                             QStringLiteral("NULLIF"), QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"),
                                             QStringLiteral("LAG"),  QStringLiteral("LEAD")};
        // Both work on dates and on numbers, so the first argument decides; one of unknown type
        // counts as a number.
        if (name == u"TRUNC" || name == u"ROUND")
            return !args.isEmpty() && typeOf(args[0]) == SqlType::Date ? SqlType::Date : SqlType::Number;
        // The first argument whose type is known decides: NVL(:P, HIREDATE) is a date even when
        // nothing is known of :P.
        if (likeFirst.contains(name)) {
            for (const auto& a : args)
                if (const SqlType t = typeOf(a); t != SqlType::Unknown)
                    return t;
            return SqlType::Unknown;
        }
        // NVL2(X, A, B) takes the type of A, and DECODE(X, K, A, ...) that of A, its first result.
        if (name == u"NVL2")
            return args.size() > 1 ? typeOf(args[1]) : SqlType::Unknown;
        if (name == u"DECODE")
            return args.size() > 2 ? typeOf(args[2]) : SqlType::Unknown;
        if (dates.contains(name))
            return SqlType::Date;
        if (texts.contains(name))
            return SqlType::Text;
        if (numbers.contains(name))
            return SqlType::Number;
        return SqlType::Unknown;
    }

    // The type of an expression's value: date arithmetic as on the server (date +/- number is a
    // date, date - date a number), || text, calls by their function, columns by their source.
    SqlType typeOf(const QVector<Node>& e)
    {
        const QVector<int> s = sigIndices(e);
        if (s.isEmpty())
            return SqlType::Unknown;
        QVector<int> ops; // binary + - || (positions in s)
        bool product = false;
        for (int k = 1; k < s.size(); ++k) {
            const Node& n = e[s[k]];
            const Node& prev = e[s[k - 1]];
            // A sign is binary only when an operand stands before it. In A - -B the first minus
            // follows A and splits the expression; the second follows punctuation and belongs to
            // B.
            const bool afterOperand = !(prev.kind == Node::Tok && !prev.generated && prev.tok.kind == SqlToken::Punct)
                && !(isKeyword(prev) && !prev.isWord(u"NULL"));
            if ((n.isPunct(u"+") || n.isPunct(u"-") || n.isPunct(u"||")) && afterOperand)
                ops.push_back(k);
            else if (n.isPunct(u"*") || n.isPunct(u"/"))
                product = true;
        }
        auto part = [&](int from, int to) {
            QVector<Node> p;
            for (int k = from; k < to; ++k)
                p.push_back(e[s[k]]);
            return typeOf(p);
        };
        if (!ops.isEmpty()) {
            // One || anywhere among the operators makes the whole expression text, whatever is
            // added or subtracted beside it.
            for (int k : ops)
                if (e[s[k]].isPunct(u"||"))
                    return SqlType::Text;
            SqlType acc = part(0, ops[0]);
            // The types are folded from left to right. SYSDATE - HIREDATE + 1 goes from date minus
            // date to a number and stays one; 1 + HIREDATE becomes a date. A date plus or minus
            // something unknown is still taken as a date.
            for (int o = 0; o < ops.size(); ++o) {
                const SqlType t = part(ops[o] + 1, o + 1 < ops.size() ? ops[o + 1] : int(s.size()));
                const bool minus = e[s[ops[o]]].isPunct(u"-");
                if (acc == SqlType::Date && t == SqlType::Date && minus)
                    acc = SqlType::Number;
                else if (acc == SqlType::Date || (t == SqlType::Date && !minus))
                    acc = SqlType::Date;
                else if (acc == SqlType::Unknown || t == SqlType::Unknown)
                    acc = SqlType::Unknown;
                else
                    acc = SqlType::Number;
            }
            return acc;
        }
        // With no binary + - || left, a product or a leading sign can only give a number.
        if (product || e[s[0]].isPunct(u"-") || e[s[0]].isPunct(u"+"))
            return SqlType::Number;
        const Node& n = e[s[0]];
        const Node* next = s.size() > 1 ? &e[s[1]] : nullptr;
        const bool call = next && next->kind == Node::Group;
        // A scalar subquery has the type of its first column; other parentheses have the type of
        // what they hold.
        if (n.kind == Node::Group)
            return n.cols ? (n.cols->isEmpty() ? SqlType::Unknown : n.cols->front().type) : typeOf(n.kids);
        // A run that is not generated is a CASE folded by groupCase(); runs made by the rewrite
        // carry their type with them.
        if (n.kind == Node::Seq && !n.generated)
            return caseType(n.kids);
        if (n.generated) {
            // A function that was only renamed is still typed by the name it had: KV_SUBSTR with
            // SUBSTR in orig is looked up as SUBSTR.
            if (call && !n.orig.isEmpty() && n.kind == Node::Tok)
                return functionType(n.orig.toUpper(), splitCommas(next->kids));
            return n.type;
        }
        switch (n.tok.kind) {
        case SqlToken::Number: return SqlType::Number;
        case SqlToken::String: return SqlType::Text;
        case SqlToken::Param: return context_.paramTypes.value(n.tok.paramName(), SqlType::Unknown);
        case SqlToken::Word:
            if (isKeyword(n))
                return SqlType::Unknown;
            if (call)
                return functionType(n.tok.text.toUpper(), splitCommas(next->kids));
            [[fallthrough]];
        case SqlToken::QuotedIdent: {
            // COLUMN, ALIAS.COLUMN or SCHEMA.TABLE.COLUMN
            int last = 0;
            // Walks the chain two nodes at a time. For E . SAL last ends at 2 and 2 + 1 equals the
            // node count, so SAL is looked up under E. Anything left behind the chain makes the
            // type unknown.
            while (last + 2 < s.size() && e[s[last + 1]].isPunct(u"."))
                last += 2;
            if (last + 1 != s.size())
                return SqlType::Unknown;
            return columnType(last >= 2 ? nameOf(e[s[last - 2]]) : QString(), e[s[last]]);
        }
        default: return SqlType::Unknown;
        }
    }

    // CASE ... END: the type of its first result.
    SqlType caseType(const QVector<Node>& kids)
    {
        for (int i = 0; i < kids.size(); ++i) {
            if (!kids[i].isWord(u"THEN"))
                continue;
            QVector<Node> result;
            for (int j = i + 1; j < kids.size() && !kids[j].isWord(u"WHEN") && !kids[j].isWord(u"ELSE")
                 && !kids[j].isWord(u"END");
                 ++j)
                result.push_back(kids[j]);
            return typeOf(result);
        }
        return SqlType::Unknown;
    }

    // An expression wrapped in a function of ours, keeping its source text for column names.
    static Node wrapped(const char* function, const QVector<Node>& e, SqlType type)
    {
        // compact(e) is kept as the source text, so a column compared or printed through
        // KV_TO_NUMBER or KV_DATE_TEXT is still named as if it stood alone.
        return typed(seq({gen(QString::fromLatin1(function) + u'('), seq(e), gen(QStringLiteral(")"))}, compact(e)), type);
    }

    // A date where the server wants text prints by the session's date format.
    QVector<Node> asText(const QVector<Node>& e)
    {
        if (typeOf(e) == SqlType::Date)
            return {wrapped("KV_DATE_TEXT", trimmed(e), SqlType::Text)};
        return e;
    }

    // Text meeting a number or a date converts to it, as the server converts it.
    static Node converted(const QVector<Node>& e, SqlType to)
    {
        // Whatever is not Date converts to a number, so callers may pass Date or Number and
        // nothing else.
        return to == SqlType::Date ? wrapped("KV_TO_DATE", trimmed(e), SqlType::Date)
                                   : wrapped("KV_TO_NUMBER", trimmed(e), SqlType::Number);
    }

    static bool operandEnds(const Node& n)
    {
        // Arithmetic signs and || do not end an operand: in A + 1 > B the left side is all of A +
        // 1. AND, OR, NOT and the clause words do.
        return (isKeyword(n) && !n.isWord(u"NULL")) || n.isPunct(u",") || n.isPunct(u";") || isComparison(n);
    }

    // The operand left of v[op]: [from, op).
    static int operandStart(const QVector<Node>& v, int op)
    {
        // Returns op itself when nothing stands there, which the caller takes as "no left
        // operand".
        int from = op;
        for (int j = prevSig(v, op); j >= 0 && !operandEnds(v[j]); j = prevSig(v, j))
            from = j;
        return from;
    }

    // The operand right of v[op]: (op, end).
    static int operandEnd(const QVector<Node>& v, int op)
    {
        int end = op + 1;
        for (int j = nextSig(v, op); j >= 0 && !operandEnds(v[j]); j = nextSig(v, j))
            end = j + 1;
        return end;
    }

    // Replaces the nodes [from, end), blanks around them kept; returns how many fewer nodes
    // the level has.
    static int replaceRange(QVector<Node>& v, int from, int end, const Node& with)
    {
        // Replacing E . SAL, three nodes, by one returns 2. The caller subtracts that from its
        // index when the range lies to the left, so the index still points at the operator.
        while (from < end && v[from].isSpace())
            ++from;
        while (end > from && v[end - 1].isSpace())
            --end;
        v.remove(from, end - from);
        v.insert(from, with);
        return end - from - 1;
    }

    // Comparisons where a number or a date meets text convert the text (=, <>, <, BETWEEN, IN);
    // LIKE reads a date or a number as its text.
    void comparisons(QVector<Node>& v)
    {
        for (int i = 0; i < v.size(); ++i) {
            const bool like = v[i].isWord(u"LIKE");
            const bool between = v[i].isWord(u"BETWEEN");
            const bool in = v[i].isWord(u"IN");
            if (!like && !between && !in && !isComparison(v[i]))
                continue;
            // In X NOT IN (...) the operand ends before the NOT. Searching from IN itself would
            // meet the keyword NOT at once and find no operand.
            int leftEnd = i;
            if (const int p = prevSig(v, i); (like || between || in) && p >= 0 && v[p].isWord(u"NOT"))
                leftEnd = p;
            const int leftFrom = operandStart(v, leftEnd);
            if (leftFrom >= leftEnd)
                continue;
            const QVector<Node> left = v.mid(leftFrom, leftEnd - leftFrom);
            const SqlType lt = typeOf(left);
            // Only the left side is converted; the pattern stays as it is.
            if (like) {
                if (lt == SqlType::Date || lt == SqlType::Number)
                    i -= replaceRange(v, leftFrom, leftEnd,
                                      wrapped(lt == SqlType::Date ? "KV_DATE_TEXT" : "KV_TO_CHAR", trimmed(left), SqlType::Text));
                continue;
            }
            // The other operands, as ranges [from, end) right of the operator.
            QVector<std::pair<int, int>> others;
            if (in) {
                const int g = nextSig(v, i);
                if (g < 0 || v[g].kind != Node::Group || hasSelect(v[g].kids))
                    continue;
                auto items = splitCommas(v[g].kids);
                bool changed = false;
                for (auto& item : items) {
                    // EMPNO IN ('10', 20) becomes EMPNO IN (KV_TO_NUMBER('10'), 20). When the left
                    // side is text or its type is unknown, the list is not touched.
                    if (typeOf(item) == SqlType::Text && (lt == SqlType::Number || lt == SqlType::Date)) {
                        item = {converted(item, lt)};
                        changed = true;
                    }
                }
                if (changed)
                    v[g].kids = joinCommas(items);
                continue;
            }
            if (between) {
                // The AND that belongs to this BETWEEN is the next one at the same level; those
                // inside parentheses or a CASE are out of sight in child nodes.
                int andAt = -1;
                for (int j = nextSig(v, i); j >= 0; j = nextSig(v, j))
                    if (v[j].isWord(u"AND")) {
                        andAt = j;
                        break;
                    }
                if (andAt < 0)
                    continue;
                others = {{i + 1, andAt}, {andAt + 1, operandEnd(v, andAt)}};
            } else {
                others = {{i + 1, operandEnd(v, i)}};
            }
            // The number or date side decides; right operands first, so the left range stays put.
            SqlType target = lt;
            // A left side of type Number or Date sets the target by itself. Otherwise the right
            // side is asked: in '10' = EMPNO the target is Number and the literal on the left is
            // converted. With BETWEEN, a typed upper bound overrides the lower one.
            if (lt == SqlType::Text || lt == SqlType::Unknown)
                for (const auto& [from, end] : others)
                    if (const SqlType t = typeOf(v.mid(from, end - from)); t == SqlType::Number || t == SqlType::Date)
                        target = t;
            if (target != SqlType::Number && target != SqlType::Date)
                continue;
            for (int k = int(others.size()) - 1; k >= 0; --k) {
                const auto [from, end] = others[k];
                const QVector<Node> operand = v.mid(from, end - from);
                if (typeOf(operand) == SqlType::Text)
                    replaceRange(v, from, end, converted(operand, target));
            }
            // A left side of unknown type is left alone, even where text on the right was
            // converted to the type found there.
            if (lt == SqlType::Text)
                i -= replaceRange(v, leftFrom, leftEnd, converted(left, target));
        }
    }

    // CASE ... END becomes one node, so that it is an operand like any other.
    void groupCase(QVector<Node>& v)
    {
        for (int i = 0; i < v.size(); ++i) {
            if (!v[i].isWord(u"CASE"))
                continue;
            // Counts the CASEs nested in this one: for CASE ... CASE ... END ... END it runs 1, 2,
            // 1, 0, and the last END closes the run. Inner ones stay loose words until level()
            // reaches the inside. A CASE without its END is not folded.
            int depth = 0;
            for (int j = i; j < v.size(); ++j) {
                if (v[j].isWord(u"CASE"))
                    ++depth;
                else if (v[j].isWord(u"END") && --depth == 0) {
                    Node s;
                    // generated stays false here: that is how level() leaves the words inside open
                    // to rewriting and how typeOf() knows a source CASE.
                    s.kind = Node::Seq;
                    s.kids = v.mid(i, j - i + 1);
                    v.remove(i, j - i + 1);
                    v.insert(i, s);
                    break;
                }
            }
        }
    }

    // Identifiers, schema objects, server functions, USER, SYSDATE, '' and date literals.
    void names(QVector<Node>& v)
    {
        for (int i = 0; i < v.size(); ++i) {
            // n refers into v and is stale once nodes are removed or inserted, so each branch
            // copies what it needs from it beforehand.
            Node& n = v[i];
            if (n.kind == Node::Tok && !n.generated && n.tok.kind == SqlToken::String && n.tok.text == u"''") {
                // In Oracle an empty string is NULL. X'' is an empty blob literal, with the X
                // right before the quote, and must stay.
                const bool blob = i > 0 && v[i - 1].isPlainWord() && v[i - 1].tok.text.compare(u"X", Qt::CaseInsensitive) == 0;
                if (!blob)
                    v[i] = gen(QStringLiteral("NULL"));
                continue;
            }
            // A word behind a dot was already looked at as part of the chain that began before it.
            if (!n.isPlainWord() || (i > 0 && v[i - 1].isPunct(u".")))
                continue;
            // The dotted chain starting here.
            QVector<int> parts{i};
            while (parts.back() + 2 < v.size() && v[parts.back() + 1].isPunct(u".")
                   && (v[parts.back() + 2].isPlainWord() || (v[parts.back() + 2].kind == Node::Tok && v[parts.back() + 2].tok.kind == SqlToken::QuotedIdent)))
                parts.push_back(parts.back() + 2);
            const int last = parts.back();
            const int after = nextSig(v, last);
            const int before = prevSig(v, i);
            // TABLE t (...), INTO t (...): a column list, not a call.
            static const QStringList tableWords{QStringLiteral("TABLE"), QStringLiteral("INTO"), QStringLiteral("VIEW"),
                                                QStringLiteral("ON"), QStringLiteral("REFERENCES"), QStringLiteral("EXISTS")};
            // INSERT INTO T (A, B) looks like a call to T; the word before it tells that the
            // parentheses hold columns. The outer-join mark, also a group, is ruled out below.
            bool afterTableWord = false;
            for (const auto& w : tableWords)
                afterTableWord = afterTableWord || (before >= 0 && v[before].isWord(w));
            const bool call = after >= 0 && v[after].kind == Node::Group && !v[after].outerMark && !afterTableWord;
            bool allWords = true;
            for (int p : parts)
                allWords = allWords && v[p].isPlainWord();
            const QString first = n.tok.text.toLower();
            if (allWords && parts.size() >= 2 && schemas_.contains(first)) {
                QStringList dotted;
                for (int p : parts)
                    dotted << v[p].tok.text.toUpper();
                if (parts.size() == 3 || (parts.size() == 2 && call)) {
                    QStringList lower;
                    for (const auto& d : dotted)
                        lower << d.toLower();
                    // With HR among the schemas, HR.PKG.FN(1) becomes hr__pkg__fn(1) and HR.FN(1)
                    // becomes hr__fn(1). Oracle lets a function without arguments go without
                    // parentheses, so HR.PKG.FN gets () added.
                    Node f = gen(lower.join(QStringLiteral("__")) + (call ? QString() : QStringLiteral("()")));
                    f.orig = dotted.join(u'.');
                    v.remove(i, last - i + 1);
                    v.insert(i, f);
                } else if (parts.size() == 2) {
                    // HR.EMP becomes the single quoted name "hr.emp", dot included. object keeps
                    // EMP for aliasTables() and addSource(), as the rest of the statement may
                    // refer to the table by that name.
                    Node t = gen(u'"' + first + u'.' + dotted[1].toLower() + u'"');
                    t.object = dotted[1];
                    t.orig = dotted.join(u'.');
                    v.remove(i, last - i + 1);
                    v.insert(i, t);
                }
                continue;
            }
            // Identifiers keep their spelling (SQLite matches them without regard to case, and
            // messages then name them as written); only result column names are upper-cased.
            if (parts.size() != 1)
                continue;
            const QString w = n.tok.text.toUpper();
            // Here the chain has one part, so a column E.USER is not affected. orig keeps USER,
            // and a select item is still reported under that name.
            if (!call && w == u"USER") {
                v[i] = typed(gen(QStringLiteral("KV_USER()")), SqlType::Text);
                v[i].orig = w;
            } else if (!call && w == u"SYSDATE") {
                v[i] = typed(gen(QStringLiteral("KV_SYSDATE()")), SqlType::Date);
                v[i].orig = w;
            } else if (w == u"DATE" && after >= 0 && v[after].kind == Node::Tok && v[after].tok.kind == SqlToken::String
                       && !v[after].generated) {
                // DATE 'YYYY-MM-DD': a day count, as every date is stored.
                const QString lit = v[after].tok.text;
                // DATE '2024-01-31' becomes KV_TO_DATE('2024-01-31', 'YYYY-MM-DD'), and as a
                // column it is named DATE'2024-01-31'.
                Node d = typed(gen(QStringLiteral("KV_TO_DATE(%1, 'YYYY-MM-DD')").arg(lit)), SqlType::Date);
                d.orig = QStringLiteral("DATE") + lit;
                v.remove(i, after - i + 1);
                v.insert(i, d);
            }
        }
    }

    // Server functions with Oracle's meaning.
    void functions(QVector<Node>& v)
    {
        // Must come before the loop below, which would turn the DECODE of such a filter into a
        // CASE and leave nothing to recognize.
        decodeFilters(v);
        for (int i = 0; i < v.size(); ++i) {
            if (!v[i].isPlainWord() || (i > 0 && v[i - 1].isPunct(u".")))
                continue;
            const int g = nextSig(v, i);
            if (g < 0 || v[g].kind != Node::Group || v[g].outerMark)
                continue;
            const QString name = v[i].tok.text.toUpper();
            // IFNULL, MAX and MIN are SQLite's own. With two or more arguments MAX and MIN are
            // scalar functions there, which is what GREATEST and LEAST need.
            static const QHash<QString, QString> renamed{
                {QStringLiteral("NVL"), QStringLiteral("IFNULL")},       {QStringLiteral("TO_CHAR"), QStringLiteral("KV_TO_CHAR")},
                {QStringLiteral("SUBSTR"), QStringLiteral("KV_SUBSTR")}, {QStringLiteral("UPPER"), QStringLiteral("KV_UPPER")},
                {QStringLiteral("LOWER"), QStringLiteral("KV_LOWER")},   {QStringLiteral("TO_NUMBER"), QStringLiteral("KV_TO_NUMBER")},
                {QStringLiteral("TO_DATE"), QStringLiteral("KV_TO_DATE")}, {QStringLiteral("GREATEST"), QStringLiteral("MAX")},
                {QStringLiteral("LEAST"), QStringLiteral("MIN")},        {QStringLiteral("INITCAP"), QStringLiteral("KV_INITCAP")},
            };
            auto args = splitCommas(v[g].kids);
            // Name and type are taken from the call as it stands, before its arguments are
            // changed.
            const QString orig = compact(v.mid(i, g - i + 1));
            const SqlType type = functionType(name, args);
            // Text functions read a date as the session's date format prints it.
            static const QSet<QString> textFunctions{QStringLiteral("UPPER"), QStringLiteral("LOWER"),
                                                     QStringLiteral("INITCAP"), QStringLiteral("SUBSTR"),
                                                     QStringLiteral("TO_CHAR")};
            // TO_CHAR with a format gets the date itself. With the date alone it becomes
            // KV_TO_CHAR(KV_DATE_TEXT(D)), the session's format.
            if (textFunctions.contains(name) && !args.isEmpty() && typeOf(args[0]) == SqlType::Date
                && (name != u"TO_CHAR" || args.size() == 1)) {
                args[0] = asText(args[0]);
                v[g].kids = joinCommas(args);
            }
            Node out;
            // DECODE and NVL2 with argument counts that do not fit drop through to the last branch
            // and stay as written.
            if (name == u"DECODE" && args.size() >= 3) {
                out = decode(args, orig);
            } else if (name == u"NVL2" && args.size() == 3) {
                out = seq({gen(QStringLiteral("CASE WHEN ")), seq(args[0]), gen(QStringLiteral(" IS NOT NULL THEN ")),
                           seq(args[1]), gen(QStringLiteral(" ELSE ")), seq(args[2]), gen(QStringLiteral(" END"))},
                          orig);
            } else if (name == u"TRUNC" && args.size() == 1) {
                // Dates are day counts from a positive epoch and numbers truncate toward zero: CAST
                // does both, natively.
                out = seq({gen(QStringLiteral("CAST(")), seq(args[0]), gen(QStringLiteral(" AS INTEGER)"))}, orig);
            } else if (name == u"TRUNC" || renamed.contains(name)) {
                // A rename replaces the name node alone; the parentheses stay beside it, and orig
                // lets typeOf() and compact() see the old name.
                v[i] = gen(name == u"TRUNC" ? QStringLiteral("KV_TRUNC") : renamed.value(name));
                v[i].orig = name;
                continue;
            } else {
                continue;
            }
            out.type = type;
            v.remove(i, g - i + 1);
            v.insert(i, out);
        }
    }

    Node decode(const QVector<QVector<Node>>& args, const QString& orig)
    {
        // The search values are arguments 1, 3, 5 and so on, each followed by its result; one that
        // is not a literal decides for the longer form below.
        const bool literals = [&] {
            for (int k = 1; k + 1 < args.size(); k += 2)
                if (!isLiteral(args[k]))
                    return false;
            return true;
        }();
        QVector<Node> kids;
        if (literals) {
            // Literal searches never match NULL, so the simple form (one evaluation) is exact.
            kids << gen(QStringLiteral("CASE ")) << seq(args[0]);
            for (int k = 1; k + 1 < args.size(); k += 2)
                kids << gen(QStringLiteral(" WHEN ")) << seq(args[k]) << gen(QStringLiteral(" THEN ")) << seq(args[k + 1]);
        } else {
            // Oracle's DECODE treats two NULLs as equal, and SQLite's IS does the same where =
            // would not. The price is that the first argument is written, and may be evaluated,
            // once per pair.
            kids << gen(QStringLiteral("CASE"));
            for (int k = 1; k + 1 < args.size(); k += 2)
                kids << gen(QStringLiteral(" WHEN ")) << seq(args[0]) << gen(QStringLiteral(" IS ")) << seq(args[k])
                     << gen(QStringLiteral(" THEN ")) << seq(args[k + 1]);
        }
        // An even count means a default is present: DECODE(X, 1, 'A', 'B') has four arguments and
        // gets ELSE 'B'. With three or five there is none and an unmatched value gives NULL.
        if (args.size() % 2 == 0)
            kids << gen(QStringLiteral(" ELSE ")) << seq(args.back());
        kids << gen(QStringLiteral(" END"));
        return seq(kids, orig);
    }

    // COL = decode(:P, K, COL, :P), "COL equals :P unless :P is K", as a plain predicate: the
    // planner keeps seeing COL = :P, and no function hides the column.
    void decodeFilters(QVector<Node>& v)
    {
        // DEPTNO = decode(:P, 0, DEPTNO, :P) becomes (DEPTNO IS NOT NULL AND (:P IS 0 OR DEPTNO =
        // :P)). With :P at 0 all rows that have a DEPTNO pass, with 10 those of department 10. The
        // NOT NULL test is needed because DEPTNO = DEPTNO is not true for a NULL either.
        for (int i = 0; i < v.size(); ++i) {
            if (!v[i].isPunct(u"="))
                continue;
            const int d = nextSig(v, i);
            const int g = d < 0 ? -1 : nextSig(v, d);
            if (g < 0 || !v[d].isWord(u"DECODE") || v[g].kind != Node::Group)
                continue;
            // The column before '=': WORD(.WORD)*
            int start = prevSig(v, i);
            if (start < 0 || !v[start].isPlainWord())
                continue;
            while (start >= 2 && v[start - 1].isPunct(u".") && v[start - 2].isPlainWord())
                start -= 2;
            // The chain goes on to the left with something other than a plain word, a quoted name
            // for one; the column is then not wholly known and the filter is left to decode().
            if (start > 0 && v[start - 1].isPunct(u"."))
                continue;
            const QVector<Node> col = v.mid(start, prevSig(v, i) - start + 1);
            const auto args = splitCommas(v[g].kids);
            if (args.size() != 4)
                continue;
            const QString p = compact(args[0]);
            const auto p0 = trimmed(args[0]);
            // The first argument is written twice in the result, so it must be a parameter or a
            // literal, never an expression that is costly or could change between evaluations.
            const bool simple = p0.size() == 1 && p0[0].kind == Node::Tok
                && (p0[0].tok.kind == SqlToken::Param || p0[0].tok.kind == SqlToken::Number || p0[0].tok.kind == SqlToken::String);
            // The last argument must be the first again and the third the column itself, compared
            // as compact text without regard to case. Any other DECODE keeps its general form.
            if (!simple || compact(args[3]).toUpper() != p.toUpper() || compact(args[2]).toUpper() != compact(col).toUpper()
                || !isLiteral(args[1]))
                continue;
            const QString orig = compact(v.mid(start, g - start + 1));
            Node out = seq({gen(QStringLiteral("(")), seq(col), gen(QStringLiteral(" IS NOT NULL AND (")), seq(args[0]),
                            gen(QStringLiteral(" IS ")), seq(args[1]), gen(QStringLiteral(" OR ")), seq(col),
                            gen(QStringLiteral(" = ")), seq(args[0]), gen(QStringLiteral("))"))},
                           orig);
            v.remove(start, g - start + 1);
            v.insert(start, out);
            // The search goes on behind the new node.
            i = start;
        }
    }

    // Oracle's ||: NULL is empty text, numbers print as Oracle prints them. || shares its
    // precedence with + and -, left to right.
    void concat(QVector<Node>& v)
    {
        int i = 0;
        while (i < v.size()) {
            if (v[i].isSpace()) {
                ++i;
                continue;
            }
            struct Part {
                QString op; // empty for the first term
                int from, to; // node range [from, to]
            };
            // Each round takes the longest chain of terms joined by ||, + and - that starts at i.
            // A node that cannot start a term is stepped over.
            const int e0 = term(v, i);
            if (e0 < 0) {
                ++i;
                continue;
            }
            QVector<Part> parts{{QString(), i, e0}};
            bool any = false;
            for (int k = e0;;) {
                const int o = nextSig(v, k);
                if (o < 0 || !(v[o].isPunct(u"||") || v[o].isPunct(u"+") || v[o].isPunct(u"-")))
                    break;
                const int s = nextSig(v, o);
                const int e = s < 0 ? -1 : term(v, s);
                if (e < 0)
                    break;
                any = any || v[o].isPunct(u"||");
                parts.push_back({v[o].tok.text, s, e});
                k = e;
            }
            if (parts.isEmpty()) {
                ++i;
                continue;
            }
            const int first = parts.front().from, last = parts.back().to;
            // Plain arithmetic without || is left exactly as it is.
            if (!any) {
                i = last + 1;
                continue;
            }
            // Each return to || after a + or - nests the concatenation so far one level deeper.
            bool joined = false;
            for (int p = 1; p < parts.size(); ++p) {
                const bool cat = parts[p].op == u"||";
                if (cat && joined && parts[p - 1].op != u"||" && ++wraps_ > kMaxNesting) {
                    error_ = nestedTooDeeply();
                    return;
                }
                joined = joined || cat;
            }
            // Fold left to right.
            QVector<Node> acc = v.mid(parts[0].from, parts[0].to - parts[0].from + 1);
            // cat gathers the operands of the current run of ||, and flush() writes them as one
            // call. A || B + C || D first gives KV_CONCAT(A, B), then adds C, and that sum becomes
            // the first operand of a second call with D. Gathering keeps A || B || C a single flat
            // call instead of one nested in another.
            QVector<QVector<Node>> cat;
            auto flush = [&] {
                if (cat.isEmpty())
                    return;
                acc = {concatCall(std::move(cat))};
                cat.clear();
            };
            // Read from the source nodes, before the range is replaced.
            const SqlType type = typeOf(v.mid(first, last - first + 1));
            for (int p = 1; p < parts.size(); ++p) {
                const QVector<Node> t = v.mid(parts[p].from, parts[p].to - parts[p].from + 1);
                if (parts[p].op == u"||") {
                    if (cat.isEmpty())
                        cat << asText(acc);
                    cat << asText(t);
                } else {
                    flush();
                    // The blanks around the operator matter: in A - -B the two signs would
                    // otherwise meet and start a comment.
                    acc << gen(u' ' + parts[p].op + u' ') << seq(t);
                }
            }
            flush();
            Node out = typed(seq(acc, compact(v.mid(first, last - first + 1))), type);
            v.remove(first, last - first + 1);
            v.insert(first, out);
            i = first + 1;
        }
    }

    // KV_CONCAT over the operands; long lists in calls of calls, as no back end takes any number
    // of arguments (concatenating partial results gives the same text, and NULL when all are NULL).
    static Node concatCall(QVector<QVector<Node>> operands)
    {
        // 250 operands become calls over 100, 100 and 50, and one outer call joins the three
        // results. The loop goes round again if there are still more than the limit.
        while (operands.size() > kMaxCallArgs) {
            QVector<QVector<Node>> calls;
            for (int from = 0; from < operands.size(); from += kMaxCallArgs)
                calls.push_back({concatCall(operands.mid(from, kMaxCallArgs))});
            operands = std::move(calls);
        }
        QVector<Node> kids{gen(QStringLiteral("KV_CONCAT("))};
        for (int a = 0; a < operands.size(); ++a) {
            if (a)
                kids << gen(QStringLiteral(", "));
            kids << seq(operands[a]);
        }
        kids << gen(QStringLiteral(")"));
        return seq(kids);
    }

    // An operand at the precedence of ||: unary signs, then atoms joined by * and /. Returns the
    // index of its last node, or -1 when no operand starts at k.
    int term(const QVector<Node>& v, int k)
    {
        int j = k;
        // Signs before the operand belong to it, so the term -A * B starts at the minus.
        while (j >= 0 && j < v.size() && (v[j].isPunct(u"-") || v[j].isPunct(u"+")))
            j = nextSig(v, j);
        if (j < 0)
            return -1;
        int end = atom(v, j);
        if (end < 0)
            return -1;
        while (true) {
            const int op = nextSig(v, end);
            if (op < 0 || !(v[op].isPunct(u"*") || v[op].isPunct(u"/")))
                return end;
            // A sign may also follow the operator, as in A * -B. If no operand comes after it, the
            // term ends before the operator and the rest is left as written.
            int s = nextSig(v, op);
            while (s >= 0 && (v[s].isPunct(u"-") || v[s].isPunct(u"+")))
                s = nextSig(v, s);
            if (s < 0)
                return end;
            const int e = atom(v, s);
            if (e < 0)
                return end;
            end = e;
        }
    }

    int atom(const QVector<Node>& v, int j)
    {
        // Tells whether an operand starts at j and where it ends. Groups, folded CASEs, generated
        // nodes, literals, parameters and names qualify; punctuation and keywords give -1.
        const Node& n = v[j];
        bool ok = false;
        if (n.kind != Node::Tok || n.generated)
            ok = true;
        else if (n.tok.kind == SqlToken::String || n.tok.kind == SqlToken::Number || n.tok.kind == SqlToken::Param
                 || n.tok.kind == SqlToken::QuotedIdent)
            ok = true;
        else if (n.tok.kind == SqlToken::Word)
            ok = !isKeyword(n) || n.isWord(u"NULL");
        if (!ok)
            return -1;
        int end = j;
        // Takes in the parts of a dotted name two nodes at a time, E.* included.
        while (end + 2 < v.size() && v[end + 1].isPunct(u".")
               && (v[end + 2].isPlainWord() || v[end + 2].isPunct(u"*")
                   || (v[end + 2].kind == Node::Tok && v[end + 2].tok.kind == SqlToken::QuotedIdent)))
            end += 2;
        const int g = nextSig(v, end);
        if (n.kind == Node::Tok && g >= 0 && v[g].kind == Node::Group && !n.isWord(u"NULL"))
            end = g; // a call, or the outer-join mark
        return end;
    }

    // Returns the columns of the level's first SELECT (a compound's columns are its first's).
    Columns clauses(QVector<Node>& v)
    {
        // Done before anything else here, as orderBy() and the loop below look for EXCEPT to find
        // where a SELECT ends.
        for (auto& n : v)
            if (n.isWord(u"MINUS"))
                n.tok.text = QStringLiteral("EXCEPT");
        // Must run while the ORDER BY words still lie open in the level. An ORDER BY inside OVER
        // (...) is reached as well, since those parentheses are a level of their own.
        orderBy(v);
        Columns first;
        bool seen = false;
        // Each SELECT of this level, up to the next set operator, becomes one generated node; the
        // level is built anew in one pass, so a long compound costs no more than its length.
        QVector<Node> out;
        out.reserve(v.size());
        for (int a = 0; a < v.size();) {
            if (!v[a].isWord(u"SELECT")) {
                out.push_back(std::move(v[a++]));
                continue;
            }
            // The run ends at a set operator or at a further SELECT, as in INSERT or WITH
            // statements where other words come first and are copied through above.
            int b = a + 1;
            while (b < v.size() && !v[b].isWord(u"UNION") && !v[b].isWord(u"EXCEPT") && !v[b].isWord(u"INTERSECT")
                   && !v[b].isWord(u"SELECT"))
                ++b;
            // The nodes are moved, not copied, and v holds husks from here on; it must not be read
            // again before out takes its place.
            QVector<Node> part(std::make_move_iterator(v.begin() + a), std::make_move_iterator(v.begin() + b));
            Columns cols = select(part);
            // Oracle names a compound's columns after its first SELECT, so the columns of the
            // later ones are dropped.
            if (!seen)
                first = std::move(cols);
            seen = true;
            out.push_back(seq(std::move(part)));
            a = b;
        }
        v = std::move(out);
        return first;
    }

    // Oracle sorts NULLs as the largest values.
    void orderBy(QVector<Node>& v)
    {
        for (int i = 0; i < v.size(); ++i) {
            if (!v[i].isWord(u"ORDER"))
                continue;
            const int by = nextSig(v, i);
            if (by < 0 || !v[by].isWord(u"BY"))
                continue;
            static const QStringList stops{QStringLiteral("LIMIT"), QStringLiteral("OFFSET"), QStringLiteral("FETCH"),
                                           QStringLiteral("FOR"),   QStringLiteral("ROWS"),   QStringLiteral("RANGE"),
                                           QStringLiteral("GROUPS"), QStringLiteral("UNION"), QStringLiteral("EXCEPT"),
                                           QStringLiteral("INTERSECT")};
            int j = by + 1;
            int lastSig = -1;
            bool hasNulls = false, desc = false;
            // Ends one sort item. SQLite takes NULL as the smallest value, so ORDER BY A, B DESC
            // becomes A NULLS LAST, B DESC NULLS FIRST. An item with NULLS written out is left
            // alone. The index returned is one higher after an insertion, so it still points at
            // the comma or the end.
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
                // Set anew at each node, so at the end it tells whether the last one was DESC.
                // When NULLS FIRST or LAST follows, it is lost, but then hasNulls keeps close()
                // from using it.
                desc = n.isWord(u"DESC");
                lastSig = j;
            }
            j = close(j);
            i = j;
        }
    }

    Columns select(QVector<Node>& v)
    {
        // Clause positions at this level.
        auto find = [&](QStringView w, int from) {
            for (int i = from; i < v.size(); ++i)
                if (v[i].isWord(w))
                    return i;
            return -1;
        };
        // v starts with SELECT itself; the list begins behind it and behind DISTINCT or ALL.
        // Oracle's UNIQUE means DISTINCT.
        int listStart = nextSig(v, 0);
        while (listStart >= 0 && (v[listStart].isWord(u"DISTINCT") || v[listStart].isWord(u"ALL") || v[listStart].isWord(u"UNIQUE"))) {
            if (v[listStart].isWord(u"UNIQUE"))
                v[listStart].tok.text = QStringLiteral("DISTINCT");
            listStart = nextSig(v, listStart);
        }
        if (listStart < 0)
            return {};
        const int from = find(u"FROM", listStart);
        const int listEnd = from < 0 ? int(v.size()) : from;
        // Worked out now, while the FROM items are still separate nodes; below they are folded
        // into generated ones that scopeOf() could not read.
        const Columns columns = resultColumns(v, v.mid(listStart, listEnd - listStart));
        int clauseEnd = int(v.size());
        int where = -1;
        if (from >= 0) {
            where = find(u"WHERE", from);
            // The earliest of these words after FROM ends the WHERE, or the FROM list when there
            // is no WHERE.
            for (QStringView w : {u"GROUP", u"HAVING", u"ORDER", u"CONNECT", u"START", u"WINDOW"}) {
                const int at = find(w, from);
                if (at >= 0)
                    clauseEnd = std::min(clauseEnd, at);
            }
        }
        const int fromEnd = where >= 0 ? where : clauseEnd;
        // WHERE first: its rewrite may move tables between the FROM items.
        if (from >= 0 && where >= 0) {
            QVector<Node> fromList = v.mid(from + 1, fromEnd - from - 1);
            QVector<Node> cond = v.mid(where + 1, clauseEnd - where - 1);
            aliasTables(fromList);
            if (outerJoins(fromList, cond)) {
                QVector<Node> mid{gen(QStringLiteral(" ")), seq(fromList), gen(QStringLiteral(" "))};
                // When all predicates carried the outer-join mark they have moved into ON and
                // nothing is left, so the word WHERE must go too.
                if (!cond.isEmpty())
                    mid << v[where] << gen(QStringLiteral(" ")) << seq(cond) << gen(QStringLiteral(" "));
                v.remove(from + 1, clauseEnd - from - 1);
                v.insert(from + 1, seq(mid));
            } else {
                v.remove(from + 1, fromEnd - from - 1);
                v.insert(from + 1, seq(fromList));
            }
        } else if (from >= 0) {
            QVector<Node> fromList = v.mid(from + 1, fromEnd - from - 1);
            aliasTables(fromList);
            v.remove(from + 1, fromEnd - from - 1);
            v.insert(from + 1, seq(fromList));
        }
        // Column names as Oracle reports them.
        QVector<Node> list = v.mid(listStart, listEnd - listStart);
        // The edits so far lie behind the select list, so listStart and listEnd still hold.
        // Changing the list first would have shifted the positions of FROM and WHERE.
        auto items = splitCommas(list);
        QVector<Node> out;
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
    Columns resultColumns(const QVector<Node>& select, const QVector<Node>& list)
    {
        // The level's own scope holds the tables of all SELECTs in a compound. This one, holding
        // the tables of one SELECT, goes on top so that its columns are found first. It is popped
        // on every way out of the loop.
        scopes_.push_back(scopeOf(select));
        auto cols = std::make_shared<QVector<TypedColumn>>();
        bool known = true;
        for (const auto& item : splitCommas(list)) {
            const QVector<int> s = sigIndices(item);
            if (s.isEmpty()) {
                known = false;
                break;
            }
            if (item[s.back()].isPunct(u"*")) {
                // In E.* the last three nodes are E, the dot and the star, so the qualifier is the
                // third from the end. A bare * takes the columns of all sources in FROM order.
                const QString qualifier = s.size() >= 3 ? nameOf(item[s[s.size() - 3]]) : QString();
                for (const Source& src : scopes_.back()) {
                    if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0)
                        continue;
                    // Columns of one unknown source would shift the positions of those behind it,
                    // so the whole list is given up.
                    if (!src.cols)
                        known = false;
                    else
                        *cols += *src.cols;
                }
                continue;
            }
            const int alias = aliasAt(item);
            // The type is that of the expression without its alias and without the AS before it.
            QVector<Node> expr = alias < 0 ? item : item.mid(0, alias);
            if (alias >= 0) {
                const int as = prevSig(item, alias);
                if (as >= 0 && item[as].isWord(u"AS"))
                    expr = item.mid(0, as);
            }
            TypedColumn c;
            c.type = typeOf(expr);
            if (alias >= 0) {
                c.name = nameOf(item[alias]);
            } else {
                // Names at even places and dots at odd ones make a column reference: E.ENAME is
                // named ENAME. Everything else is named by its text. nameColumn() writes names by
                // the same rule, and the two must stay in step, as outer levels look up columns by
                // the names given here.
                bool chain = true;
                for (int k = 0; k < s.size(); ++k) {
                    const Node& n = item[s[k]];
                    const bool part = n.isPlainWord() || (n.kind == Node::Tok && !n.generated && n.tok.kind == SqlToken::QuotedIdent);
                    chain = chain && (k % 2 == 0 ? part : n.isPunct(u"."));
                }
                c.name = chain && s.size() % 2 == 1 ? nameOf(item[s.back()]) : compact(item).toUpper();
            }
            cols->push_back(c);
        }
        scopes_.pop_back();
        return known ? cols : nullptr;
    }

    // The index of a select item's alias (AS optional), or -1.
    static int aliasAt(const QVector<Node>& item)
    {
        const QVector<int> s = sigIndices(item);
        if (s.size() < 2)
            return -1;
        const Node& lastNode = item[s.back()];
        if (lastNode.generated
            || !(lastNode.isPlainWord() ? !isKeyword(lastNode)
                                        : (lastNode.kind == Node::Tok && lastNode.tok.kind == SqlToken::QuotedIdent)))
            return -1;
        const Node& before = item[s[s.size() - 2]];
        // The last word is an alias only if something complete stands before it: an operand, a
        // closing group or AS. In SAL PAY it is PAY. In E.SAL a dot comes before the last word and
        // in A + B a plus, so neither has an alias.
        const bool beforeEndsOperand = before.isWord(u"AS") || before.kind != Node::Tok || before.generated
            || (!before.isPunct(u".") && before.tok.kind != SqlToken::Punct && !isKeyword(before))
            || before.isPunct(u")");
        return beforeEndsOperand ? s.back() : -1;
    }

    QVector<Node> nameColumn(QVector<Node> item)
    {
        const QVector<int> s = sigIndices(item);
        if (s.isEmpty())
            return item;
        const Node& lastNode = item[s.back()];
        if (lastNode.isPunct(u"*"))
            return item;
        if (aliasAt(item) >= 0) {
            // Unquoted names are upper case in Oracle, so sal as pay is reported as PAY. A quoted
            // alias keeps its spelling.
            if (lastNode.isPlainWord())
                item[s.back()].tok.text = lastNode.tok.text.toUpper(); // has its alias
            return item;
        }
        // A column reference keeps its column's name; an expression is named by its text.
        bool chain = true;
        for (int k = 0; k < s.size(); ++k) {
            const Node& n = item[s[k]];
            const bool part = n.isPlainWord() || (n.kind == Node::Tok && !n.generated && n.tok.kind == SqlToken::QuotedIdent);
            chain = chain && (k % 2 == 0 ? part : n.isPunct(u"."));
        }
        QString alias;
        if (chain && s.size() % 2 == 1) {
            // e.ename gets AS "ENAME", a quoted name its own spelling.
            alias = lastNode.tok.kind == SqlToken::QuotedIdent ? lastNode.tok.text : u'"' + lastNode.tok.text.toUpper() + u'"';
        } else {
            // nvl(sal, 0) is given the alias "NVL(SAL,0)". Quotes inside the text are doubled so
            // that it stays one quoted name.
            QString text = compact(item).toUpper(); // literals included, as the server does
            alias = u'"' + text.replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        item.insert(s.back() + 1, gen(QStringLiteral(" AS ") + alias));
        return item;
    }

    // A schema table without an alias is known by its object name, as in Oracle.
    void aliasTables(QVector<Node>& list)
    {
        // HR.EMP is by now "hr.emp", which a reference such as EMP.SAL would not find; the added
        // EMP makes it work. A comma, JOIN or ON behind the table is no alias.
        for (int i = 0; i < list.size(); ++i) {
            if (list[i].object.isEmpty())
                continue;
            const int n = nextSig(list, i);
            const bool aliased = n >= 0
                && ((list[n].isPlainWord() && !isKeyword(list[n])) || list[n].isWord(u"AS")
                    || (list[n].kind == Node::Tok && !list[n].generated && list[n].tok.kind == SqlToken::QuotedIdent));
            if (!aliased)
                list.insert(i + 1, gen(u' ' + list[i].object));
        }
    }

    static QString itemAlias(const QVector<Node>& item)
    {
        // The last significant node tells the alias: a schema table's object name, the generated
        // alias that aliasTables() put in with a leading blank, a plain word or a quoted name. A
        // subquery without an alias gives an empty text, and outerJoins() then gives up.
        const QVector<int> s = sigIndices(item);
        if (s.isEmpty())
            return {};
        const Node& last = item[s.back()];
        if (last.generated && !last.object.isEmpty())
            return last.object;
        if (last.generated && last.tok.text.startsWith(u' '))
            return last.tok.text.trimmed().toUpper();
        if (last.isPlainWord())
            return last.tok.text.toUpper();
        if (last.kind == Node::Tok && last.tok.kind == SqlToken::QuotedIdent)
            return last.tok.text;
        return {};
    }

    // Comma joins with the outer-join mark become LEFT JOINs whose ON holds the marked
    // predicates. Tables joined to the rest only through the outer-joined table's dependents
    // go after the LEFT JOIN: SQLite keeps every table left of an outer join as an outer loop,
    // so placing it late leaves the planner free to pick the driving table.
    bool outerJoins(QVector<Node>& fromList, QVector<Node>& cond)
    {
        // FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO(+) AND E.SAL > 100 becomes EMP E LEFT JOIN
        // DEPT D ON (E.DEPTNO = D.DEPTNO) WHERE E.SAL > 100. Each return of false comes before
        // either list is changed, so the caller can go on with the FROM and WHERE it had.
        bool marked = false;
        for (const auto& n : cond)
            marked = marked || n.outerMark;
        if (!marked)
            return false;
        // A list that already uses JOIN is not split at commas into single tables, so it is left
        // as it is.
        for (const auto& n : fromList)
            if (n.isWord(u"JOIN"))
                return false;
        // Conjuncts: split at AND, except the AND of BETWEEN.
        QVector<QVector<Node>> conj(1);
        // X BETWEEN 1 AND 5 AND Y = 2 gives two conjuncts: the first AND only resets the flag and
        // stays in its predicate, the second splits.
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
        QHash<QString, QVector<QVector<Node>>> on; // outer alias -> its predicates
        QVector<QVector<Node>> rest;
        QVector<QSet<QString>> restRefs;
        for (auto c : conj) {
            QString outer;
            bool has = false;
            for (int k = 0; k < c.size(); ++k) {
                // Steps back from the mark over column, dot and alias. An unqualified column does
                // not say which table it belongs to, so the rewrite is given up.
                if (!c[k].outerMark)
                    continue;
                // ALIAS . COLUMN (+)
                const int col = prevSig(c, k);
                const int dot = col < 0 ? -1 : prevSig(c, col);
                const int al = dot < 0 ? -1 : prevSig(c, dot);
                if (al < 0 || !c[dot].isPunct(u"."))
                    return false;
                const QString a = c[al].kind == Node::Tok && c[al].tok.kind == SqlToken::QuotedIdent ? c[al].tok.text
                                                                                                   : c[al].tok.text.toUpper();
                // All marks in one predicate must name the same table, since the predicate can go
                // into the ON of one join only.
                if (has && a != outer)
                    return false;
                outer = a;
                has = true;
                // c is a copy, so the mark is taken out for the ON while cond stays whole in case
                // the rewrite is given up later.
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
        // From here the tables fall into three groups: outers, which are LEFT JOINed; before,
        // which stand to their left; and the rest, which follow.
        const QSet<QString> outers(on.keyBegin(), on.keyEnd());
        QSet<QString> onRefs;
        for (const auto& list : on)
            for (const auto& c : list)
                collectRefs(c, onRefs);
        // Dependents: tables sharing a predicate with an outer-joined table.
        QSet<QString> dependents;
        // In E.DEPTNO = D.ID(+) AND D.LOC = L.ID, L shares an unmarked predicate with the
        // outer-joined D. It is a dependent, and the result is E LEFT JOIN D ON (...), L with
        // D.LOC = L.ID left in the WHERE.
        for (const auto& r : restRefs)
            if (r.intersects(outers))
                dependents += r - outers;
        // Tables the ON needs, and everything they reach without passing through a dependent.
        QSet<QString> before = onRefs - outers;
        // A table named in an ON must stand to the left of it, whatever else it is joined to.
        dependents -= before;
        bool grew = true;
        // A predicate E.X = A.X draws A in beside E, and what A is joined to follows in the next
        // pass. Tables are only ever added, so the loop ends with the first pass that adds none.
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
        // Happens when the marked predicates name no other table, as in D.ID(+) = 5. A LEFT JOIN
        // needs something on its left, so the first table that is not outer-joined is taken.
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
        // With A.X = B.X(+) AND B.Y = C.Y(+), C must wait for B. If C comes first in FROM it is
        // passed over in the first round and placed in the second. One round per table is enough
        // for the longest chain.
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
        // Two outer-joined tables that need each other can never be placed; the marks then stay in
        // the text as written.
        if (outerOrder.size() != outers.size())
            return false;
        QVector<Node> list;
        bool firstItem = true;
        for (int k = 0; k < items.size(); ++k) {
            // The tables in front keep the order they had in FROM.
            if (!before.contains(aliases[k]))
                continue;
            if (!firstItem)
                list << gen(QStringLiteral(","));
            list << seq(items[k]);
            firstItem = false;
        }
        for (const auto& a : outerOrder) {
            const int k = int(aliases.indexOf(a));
            list << gen(QStringLiteral("\nLEFT JOIN ")) << seq(trimmed(items[k])) << gen(QStringLiteral(" ON "));
            // Each predicate gets parentheses of its own before they are joined by AND, so none
            // can bind differently than it did alone.
            const auto& preds = on[a];
            for (int p = 0; p < preds.size(); ++p) {
                if (p)
                    list << gen(QStringLiteral(" AND "));
                list << gen(QStringLiteral("(")) << seq(preds[p]) << gen(QStringLiteral(")"));
            }
        }
        // What is left is joined by comma behind the LEFT JOINs, with its predicates in the WHERE.
        for (int k = 0; k < items.size(); ++k) {
            if (before.contains(aliases[k]) || outers.contains(aliases[k]))
                continue;
            list << gen(QStringLiteral(",")) << seq(items[k]);
        }
        // All checks have passed, and only now are the caller's lists replaced.
        fromList = list;
        cond.clear();
        // The conjuncts in rest were not trimmed. Each one that meets an AND here also stood
        // beside one in the source, so whatever blanks parted it from that word are still there.
        for (int r = 0; r < rest.size(); ++r) {
            if (r)
                cond << gen(QStringLiteral("AND"));
            cond << seq(rest[r]);
        }
        return true;
    }
};

Translation refuse(const QString& message)
{
    Translation t;
    t.error = message;
    return t;
}

// Punctuation counts as a word here, so BEGIN; gives "BEGIN ;". next receives the index just
// behind the last token looked at, which is where block() starts to read.
QString firstWords(const QVector<SqlToken>& toks, int count, int* next = nullptr)
{
    QStringList words;
    int i = 0;
    for (; i < toks.size() && words.size() < count; ++i) {
        if (toks[i].kind == SqlToken::Space || toks[i].kind == SqlToken::Comment)
            continue;
        words << toks[i].text.toUpper();
    }
    if (next)
        *next = i;
    return words.join(u' ');
}

QVector<SqlToken> significant(const QVector<SqlToken>& toks)
{
    QVector<SqlToken> out;
    for (const auto& t : toks)
        if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment)
            out.push_back(t);
    return out;
}

QString identifierText(const SqlToken& t)
{
    if (t.kind == SqlToken::QuotedIdent)
        return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.text.toUpper();
}

// SET ROLE name IDENTIFIED BY password: the password is never put in a message.
Translation setRole(const QVector<SqlToken>& all)
{
    auto s = significant(all);
    while (!s.isEmpty() && s.back().isPunct(u";"))
        s.pop_back();
    // The first two tokens are SET and ROLE, so the third must be the role. Unquoted it is
    // upper-cased by identifierText().
    if (s.size() < 3 || (s[2].kind != SqlToken::Word && s[2].kind != SqlToken::QuotedIdent))
        return refuse(QStringLiteral("ORA-00922: missing or invalid option"));
    BlockStep step;
    step.procedure = QStringLiteral("SET ROLE");
    step.args.push_back({{}, identifierText(s[2])});
    if (s.size() > 3) {
        // SET ROLE R IDENTIFIED BY and a password make at least six tokens. The step then has two
        // arguments, the role and the password; without IDENTIFIED it has one.
        if (s.size() < 6 || !s[3].isWord(u"IDENTIFIED") || !s[4].isWord(u"BY"))
            return refuse(QStringLiteral("ORA-00922: missing or invalid option"));
        // The password as written: everything after BY, quotes removed when quoted.
        QString pw;
        for (int k = 5; k < s.size(); ++k)
            pw += s[k].text;
        // A password may be cut into several tokens and is joined from them, but quotes are
        // removed only when a single quoted name is all there is.
        if (s.size() == 6 && s[5].kind == SqlToken::QuotedIdent)
            pw = identifierText(s[5]);
        step.args.push_back({{}, pw});
    }
    Translation t;
    t.block = std::make_shared<const QVector<BlockStep>>(QVector<BlockStep>{step});
    return t;
}

Translation block(const QVector<SqlToken>& toks, int bodyStart, const QStringList& schemas)
{
    // Statements of the body, split at ';' outside parentheses, up to END.
    QVector<QVector<SqlToken>> stmts(1);
    int depth = 0;
    bool ended = false;
    for (int i = bodyStart; i < toks.size(); ++i) {
        const SqlToken& t = toks[i];
        // Once END has been seen, blanks, comments and semicolons may follow and nothing else.
        if (ended) {
            if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment && !t.isPunct(u";"))
                return refuse(QStringLiteral("ORA-06550: PLS-00103: text after END of the block"));
            continue;
        }
        if (t.isPunct(u"("))
            ++depth;
        else if (t.isPunct(u")"))
            --depth;
        if (depth == 0 && t.isPunct(u";")) {
            stmts.push_back({});
            continue;
        }
        // END closes the block only at the start of a statement and outside parentheses. The END
        // of a CASE in UPDATE T SET A = CASE ... END comes after other words and stays part of its
        // statement.
        if (depth == 0 && t.isWord(u"END") && significant(stmts.back()).isEmpty()) {
            ended = true;
            continue;
        }
        stmts.back().push_back(t);
    }
    if (!ended)
        return refuse(QStringLiteral("ORA-06550: PLS-00103: END expected at the end of the block"));
    QVector<BlockStep> steps;
    for (const auto& st : stmts) {
        const auto s = significant(st);
        // Empty statements and NULL; do nothing and produce no step.
        if (s.isEmpty() || (s.size() == 1 && s[0].isWord(u"NULL")))
            continue;
        if (s[0].isWord(u"DELETE") || s[0].isWord(u"INSERT") || s[0].isWord(u"UPDATE")) {
            // No type context is passed on, so types from table columns and parameters are unknown
            // inside a block. An error in one statement refuses the whole block.
            const Translation sub = translateOracle(joinTokens(st), schemas);
            if (!sub.error.isEmpty())
                return sub;
            BlockStep step;
            step.sql = sub.sql;
            steps.push_back(step);
            continue;
        }
        // A call: NAME(.NAME)* [ ( arg, ... ) ]
        BlockStep step;
        int k = 0;
        QStringList name;
        while (k < s.size() && (s[k].kind == SqlToken::Word || s[k].kind == SqlToken::QuotedIdent)) {
            name << identifierText(s[k]);
            ++k;
            if (k < s.size() && s[k].isPunct(u"."))
                ++k;
            else
                break;
        }
        if (name.isEmpty())
            return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported statement in the block"));
        step.procedure = name.join(u'.');
        if (k < s.size()) {
            // What follows the name must be one argument list that runs to the end of the
            // statement.
            if (!s[k].isPunct(u"(") || !s.back().isPunct(u")"))
                return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported statement in the block"));
            QVector<SqlToken> arg;
            // Turns the tokens gathered in arg into one argument and empties it for the next. A
            // parameter is kept by name; strings and signed or unsigned numbers become values,
            // numbers as double. Expressions, nested calls among them, come as several tokens and
            // are refused.
            auto take = [&]() -> bool {
                BlockStep::Arg a;
                if (arg.size() == 1 && arg[0].kind == SqlToken::Param) {
                    a.param = arg[0].paramName();
                } else if (arg.size() == 1 && arg[0].kind == SqlToken::String) {
                    QString v = arg[0].text.mid(1, arg[0].text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                    // '' is NULL as an argument too.
                    a.value = v.isEmpty() ? QVariant() : QVariant(v);
                } else if (arg.size() == 1 && arg[0].isWord(u"NULL")) {
                    a.value = QVariant();
                } else if ((arg.size() == 1 && arg[0].kind == SqlToken::Number)
                           || (arg.size() == 2 && (arg[0].isPunct(u"-") || arg[0].isPunct(u"+")) && arg[1].kind == SqlToken::Number)) {
                    bool ok = false;
                    double d = arg.back().text.toDouble(&ok);
                    if (!ok)
                        return false;
                    a.value = arg[0].isPunct(u"-") ? -d : d;
                } else {
                    return false;
                }
                step.args.push_back(a);
                arg.clear();
                return true;
            };
            // Runs from behind the opening parenthesis to before the closing one.
            for (int j = k + 1; j + 1 < s.size(); ++j) {
                if (s[j].isPunct(u",")) {
                    if (!take())
                        return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported argument of %1").arg(step.procedure));
                } else {
                    arg.push_back(s[j]);
                }
            }
            // P() has nothing to take and is a call without arguments. In P(1,) arg is empty but
            // an argument came before, so take() fails and the call is refused.
            if (!(arg.isEmpty() && step.args.isEmpty()) && !take())
                return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported argument of %1").arg(step.procedure));
        }
        steps.push_back(step);
    }
    Translation t;
    t.block = std::make_shared<const QVector<BlockStep>>(steps);
    return t;
}

} // namespace

Translation translateOracle(const QString& sql, const QStringList& schemas, const TypeContext& context)
{
    const QVector<SqlToken> toks = tokenizeSql(sql);
    // Must come before buildTree(), which calls itself for each parenthesis.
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
            // BEGIN followed by anything outside that list opens a block, and its body starts
            // right after the word.
            int bodyStart = 0;
            firstWords(toks, 1, &bodyStart);
            return block(toks, bodyStart, schemas);
        }
        Translation t;
        t.sql = sql;
        return t;
    }
    int i = 0;
    bool closed = true;
    QVector<Node> tree = buildTree(toks, i, false, closed);
    // DELETE table WHERE ...: Oracle's FROM is optional.
    if (first == u"DELETE") {
        const int d = nextSig(tree, -1);
        const int t = nextSig(tree, d);
        // DELETE EMP WHERE ... becomes DELETE FROM EMP WHERE ...; with FROM already there nothing
        // is added.
        if (t >= 0 && !tree[t].isWord(u"FROM"))
            tree.insert(t, gen(QStringLiteral("FROM ")));
    }
    Translator translator(schemas, context);
    const Columns columns = translator.level(tree);
    if (!translator.error().isEmpty())
        return refuse(translator.error());
    Translation t;
    t.sql = render(tree);
    // Dates are stored as day counts, which SQLite cannot tell from numbers, so these columns are
    // marked as DateTime. The others are left Unknown. When the columns could not be worked out,
    // the list stays empty.
    if (columns)
        for (const TypedColumn& c : *columns)
            t.columnTypes.push_back(c.type == SqlType::Date ? FieldType::DateTime : FieldType::Unknown);
    return t;
}

} // namespace kv::db::sqlite
