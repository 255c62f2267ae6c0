#pragma once
#include "db/sql_lexer.h"
#include "db/oracle/backend.h"
#include "db/oracle/dialect.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

namespace kv::db::oracle {

// The statement as a tree: parentheses become groups, so that each nesting level is rewritten
// on its own. Rewrites replace runs of nodes by generated ones that keep the replaced subtrees
// as children, so later passes can still see which tables an expression refers to.
struct Node {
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

    bool isSpace() const { return kind == Tok && !generated && (tok.kind == SqlToken::Space || tok.kind == SqlToken::Comment); }
    bool isWord(QStringView w) const { return kind == Tok && !generated && tok.isWord(w); }
    bool isPunct(QStringView p) const { return kind == Tok && !generated && tok.isPunct(p); }
    bool isPlainWord() const { return kind == Tok && !generated && tok.kind == SqlToken::Word; }
    bool isQuotedIdent() const { return kind == Tok && tok.kind == SqlToken::QuotedIdent; }
};

using Nodes = QVector<Node>;
using Columns = std::shared_ptr<const QVector<TypedColumn>>;

// Walks the significant nodes of one level (not blanks, not comments): the one after or before
// an index, or none at either end.
class Navigator {
public:
    explicit Navigator(const Nodes& level) : v_(level) {}

    std::optional<int> first() const { return after(-1); }
    std::optional<int> after(int i) const
    {
        for (int j = i + 1; j < v_.size(); ++j)
            if (!v_[j].isSpace())
                return j;
        return std::nullopt;
    }
    std::optional<int> before(int i) const
    {
        for (int j = i - 1; j >= 0; --j)
            if (!v_[j].isSpace())
                return j;
        return std::nullopt;
    }
    // Every significant index, in order.
    QVector<int> all() const
    {
        QVector<int> s;
        for (int i = 0; i < v_.size(); ++i)
            if (!v_[i].isSpace())
                s.push_back(i);
        return s;
    }

private:
    const Nodes& v_;
};

Nodes buildTree(const QVector<SqlToken>& toks);

Node gen(const QString& text);
Node seq(Nodes kids, const QString& orig = {});
Node typed(Node n, SqlType type);

QString render(const Node& n);
QString render(const Nodes& v);
// The statement's text as `backend` reads it: the tokens as written through its token(), the
// generated text as it stands.
QString render(const Nodes& v, const Backend& backend, QStringList* keys);
// Source text without blanks and comments: how Oracle names an expression column.
QString compact(const Node& n);
QString compact(const Nodes& v);

bool isKeyword(const Node& n);
bool isComparison(const Node& n);
// A level whose own SELECT makes a scope of its own.
bool hasSelect(const Nodes& v);
bool isLiteral(const Nodes& arg);
// An identifier's name as the server compares it: unquoted upper-cased, quoted as written.
QString nameOf(const Node& n);

// Splits a node list at top-level commas, and back.
QVector<Nodes> splitCommas(const Nodes& v);
Nodes joinCommas(const QVector<Nodes>& parts);
Nodes trimmed(Nodes v);

// Replaces the nodes [from, end), blanks around them kept; returns how many fewer nodes the
// level has.
int replaceRange(Nodes& v, int from, int end, const Node& with);

// A single operand from k: a literal, a parameter, a name (dotted), a call, a generated node.
// Returns the index of its last node, or none when no operand starts at k.
std::optional<int> operandAtom(const Nodes& v, int k);
// An operand at the precedence of + - ||: unary signs, then atoms joined by * and /. Returns
// the index of its last node, or none when no operand starts at k.
std::optional<int> additiveTerm(const Nodes& v, int k);

// Aliases named by qualified column references (ALIAS.COLUMN) anywhere inside the nodes.
void collectRefs(const Nodes& v, QSet<QString>& out);

} // namespace kv::db::oracle
