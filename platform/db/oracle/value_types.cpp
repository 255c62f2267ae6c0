// The server's types of values: the scopes FROM clauses open, the columns they offer, and the
// type of an expression as the server works it out. Nothing here changes the statement.
#include "translator.h"

#include <algorithm>

namespace kv::db::oracle {

namespace {

// Tested on the nodes of one level, so a WHERE inside a subquery's parentheses does not end the
// list around it.
bool endsFrom(const Node& n)
{
    for (QStringView w : {u"WHERE", u"GROUP", u"HAVING", u"ORDER", u"CONNECT", u"START", u"WINDOW", u"UNION",
                          u"EXCEPT", u"MINUS", u"INTERSECT", u"SELECT"})
        if (n.isWord(w))
            return true;
    return false;
}

} // namespace

Columns Translator::tableColumns(const QString& table)
{
    // The lower-case key lets EMP and emp share one cache entry. A table without known columns is
    // cached as null, so it is asked for once as well.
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

void Translator::addSource(Scope& scope, const Nodes& item)
{
    QVector<int> s = Navigator(item).all();
    if (!s.isEmpty() && item[s.back()].isWord(u"AS"))
        s.pop_back();
    // Without AS, "emp AS e" and "emp e" look alike: the table comes first and the alias, if there
    // is one, last.
    s.erase(std::remove_if(s.begin(), s.end(), [&](int k) { return item[k].isWord(u"AS"); }), s.end());
    if (s.isEmpty())
        return;
    const Node& first = item[s[0]];
    Source src;
    if (s.size() > 1)
        src.alias = nameOf(item[s.back()]);
    // A subquery's columns are already on its group, because level translates subqueries before it
    // opens the scope.
    if (first.kind == Node::Group) {
        src.cols = first.cols;
    } else if (first.generated && !first.object.isEmpty()) {
        // A generated table node is looked up by its source text, and its object name stands in
        // for an alias that was not written.
        src.cols = tableColumns(first.orig.toLower());
        if (src.alias.isEmpty())
            src.alias = first.object;
    } else if (first.isPlainWord() || first.isQuotedIdent()) {
        src.cols = tableColumns(nameOf(first));
        if (src.alias.isEmpty())
            src.alias = nameOf(first);
    } else {
        return;
    }
    scope.push_back(src);
}

Translator::Scope Translator::scopeOf(const Nodes& v)
{
    Scope scope;
    for (int i = 0; i < v.size(); ++i) {
        // Each FROM of the level adds to the same scope, so the SELECTs of a UNION at one level
        // share their sources.
        if (!v[i].isWord(u"FROM"))
            continue;
        Nodes item;
        bool condition = false; // inside ON or USING
        int j = i + 1;
        for (; j < v.size() && !endsFrom(v[j]); ++j) {
            const Node& n = v[j];
            if (n.isPunct(u",") || n.isWord(u"JOIN")) {
                addSource(scope, item);
                item.clear();
                condition = false;
            } else if (n.isWord(u"ON") || n.isWord(u"USING")) {
                // Nodes of the condition are skipped until the next comma or JOIN. Otherwise the
                // last one would pass for the alias: "dept d ON d.id = e.id" must leave just "dept
                // d". The join words are dropped below for the same reason, as in "emp LEFT JOIN
                // dept".
                condition = true;
            } else if (!condition && !n.isWord(u"LEFT") && !n.isWord(u"RIGHT") && !n.isWord(u"INNER")
                       && !n.isWord(u"OUTER") && !n.isWord(u"FULL") && !n.isWord(u"CROSS") && !n.isWord(u"NATURAL")) {
                item.push_back(n);
            }
        }
        addSource(scope, item);
        // The loop goes on at the word that ended the list.
        i = j - 1;
    }
    return scope;
}

// False means nothing was pushed, so the caller must not pop.
bool Translator::pushScope(const Nodes& v)
{
    Scope scope = scopeOf(v);
    if (scope.isEmpty())
        return false;
    scopes_.push_back(std::move(scope));
    return true;
}

SqlType Translator::columnType(const QString& qualifier, const Node& column) const
{
    const bool quoted = column.isQuotedIdent();
    const QString name = nameOf(column);
    auto matches = [&](const TypedColumn& c) {
        return quoted ? c.name == name : c.name.compare(name, Qt::CaseInsensitive) == 0;
    };
    // Scopes are searched from the innermost outward, and the first one that knows the column
    // settles its type.
    for (int k = int(scopes_.size()) - 1; k >= 0; --k) {
        SqlType found = SqlType::Unknown;
        bool any = false;
        for (const Source& src : scopes_[k]) {
            if (!qualifier.isEmpty() && src.alias.compare(qualifier, Qt::CaseInsensitive) != 0)
                continue;
            // A qualified name has found its source here, so unknown columns end the search: an
            // outer scope could only give another table's type. An unqualified name tries the
            // other sources.
            if (!src.cols) {
                if (!qualifier.isEmpty())
                    return SqlType::Unknown;
                continue;
            }
            for (const TypedColumn& c : *src.cols) {
                if (!matches(c))
                    continue;
                // Two sources may share a column name as long as the types agree.
                if (any && found != c.type)
                    return SqlType::Unknown; // ambiguous
                found = c.type;
                any = true;
                break;
            }
            // The alias matched, so the answer is final even when the column was not found and the
            // type is Unknown.
            if (!qualifier.isEmpty())
                return found;
        }
        if (any)
            return found;
    }
    return SqlType::Unknown;
}

SqlType Translator::functionType(const QString& name, const QVector<Nodes>& args)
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
    // Without an argument known to be a date, both are taken as numeric, even when its type is
    // Unknown.
    if (name == u"TRUNC" || name == u"ROUND")
        return !args.isEmpty() && typeOf(args[0]) == SqlType::Date ? SqlType::Date : SqlType::Number;
    // The first argument of known type decides, not simply the first: NVL(NULL, 5) skips NULL and
    // is a Number.
    if (likeFirst.contains(name)) {
        for (const auto& a : args)
            if (const SqlType t = typeOf(a); t != SqlType::Unknown)
                return t;
        return SqlType::Unknown;
    }
    // NVL2(x, a, b) takes the type of a, and DECODE(x, s, r, ...) that of its first result r. Too
    // few arguments give Unknown.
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
SqlType Translator::typeOf(const Nodes& e)
{
    const QVector<int> s = Navigator(e).all();
    if (s.isEmpty())
        return SqlType::Unknown;
    // A sign is binary only after an operand. In "a - -1" the first minus is recorded, while the
    // second follows punctuation and stays with its number.
    QVector<int> ops; // binary + - || (positions in s)
    bool product = false;
    for (int k = 1; k < s.size(); ++k) {
        const Node& n = e[s[k]];
        const Node& prev = e[s[k - 1]];
        const bool afterOperand = !(prev.kind == Node::Tok && !prev.generated && prev.tok.kind == SqlToken::Punct)
            && !(isKeyword(prev) && !prev.isWord(u"NULL"));
        if ((n.isPunct(u"+") || n.isPunct(u"-") || n.isPunct(u"||")) && afterOperand)
            ops.push_back(k);
        else if (n.isPunct(u"*") || n.isPunct(u"/"))
            product = true;
    }
    // A part holds no binary + - || any more, so the recursion goes on to products, signs and
    // single operands.
    auto part = [&](int from, int to) {
        Nodes p;
        for (int k = from; k < to; ++k)
            p.push_back(e[s[k]]);
        return typeOf(p);
    };
    if (!ops.isEmpty()) {
        // One || anywhere at this level makes the whole value text, whatever the other operators
        // are.
        for (int k : ops)
            if (e[s[k]].isPunct(u"||"))
                return SqlType::Text;
        // The type is folded from left to right, as the operators bind. For d1 + 1 - d2 with two
        // dates, Date and Number give Date, then Date minus Date gives Number. A date on the left
        // stays a Date even beside an Unknown operand.
        SqlType acc = part(0, ops[0]);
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
    if (product || e[s[0]].isPunct(u"-") || e[s[0]].isPunct(u"+"))
        return SqlType::Number;
    const Node& n = e[s[0]];
    const Node* next = s.size() > 1 ? &e[s[1]] : nullptr;
    const bool call = next && next->kind == Node::Group;
    // A subquery used as a value has the type of its first column; plain parentheses have the type
    // of what they hold.
    if (n.kind == Node::Group)
        return n.cols ? (n.cols->isEmpty() ? SqlType::Unknown : n.cols->front().type) : typeOf(n.kids);
    // A Seq that is not generated is read as a CASE expression; generated ones carry their type
    // themselves.
    if (n.kind == Node::Seq && !n.generated)
        return caseType(n.kids);
    if (n.generated) {
        // For a renamed function orig holds the source name, which functionType knows, and the
        // group after it holds the arguments.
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
        // Each step passes a dot and a name. SCHEMA.TABLE.COLUMN ends with last = 4, so the
        // qualifier is position 2, TABLE.
        while (last + 2 < s.size() && e[s[last + 1]].isPunct(u"."))
            last += 2;
        // Anything left after the name, such as the argument group of PKG.FN(x), means this is no
        // plain column.
        if (last + 1 != s.size())
            return SqlType::Unknown;
        return columnType(last >= 2 ? nameOf(e[s[last - 2]]) : QString(), e[s[last]]);
    }
    default: return SqlType::Unknown;
    }
}

// CASE ... END: the type of its first result.
SqlType Translator::caseType(const Nodes& kids)
{
    for (int i = 0; i < kids.size(); ++i) {
        // A nested CASE sits in a node of its own, so this THEN belongs to the outer one. Later
        // results are not tried: with THEN NULL ELSE 1 the type stays Unknown.
        if (!kids[i].isWord(u"THEN"))
            continue;
        Nodes result;
        for (int j = i + 1; j < kids.size() && !kids[j].isWord(u"WHEN") && !kids[j].isWord(u"ELSE")
             && !kids[j].isWord(u"END");
             ++j)
            result.push_back(kids[j]);
        return typeOf(result);
    }
    return SqlType::Unknown;
}

} // namespace kv::db::oracle
