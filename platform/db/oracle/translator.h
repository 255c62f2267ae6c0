#pragma once
#include "tree.h"

#include <QHash>
#include <optional>

namespace kv::db::oracle {

// Rewrites a statement's tree level by level. Each level runs the passes in order: CASE
// grouping and subqueries, names, functions, ||, date arithmetic, comparisons, then the clauses
// of each SELECT (outer joins among them). Types come from the scopes the FROM clauses open.
class Translator {
public:
    Translator(const QStringList& schemas, const TypeContext& context, const Backend& backend)
        : schemas_(schemas), context_(context), backend_(backend)
    {
    }

    // A statement the rewrite refused; empty when it went through.
    const QString& error() const { return error_; }

    // Rewrites one nesting level; returns the columns of its (first) SELECT, null when unknown.
    Columns level(Nodes& v);

private:
    // What a FROM item offers: its alias and its columns (null when unknown).
    struct Source {
        QString alias;
        Columns cols;
    };
    using Scope = QVector<Source>;

    QStringList schemas_;
    QString error_;
    int wraps_ = 0; // concatenations nested in one another by the rewrite, over the whole statement
    const TypeContext& context_;
    const Backend& backend_;
    int derivedTables_ = 0; // subqueries of FROM clauses named here
    QVector<Scope> scopes_; // innermost last
    QHash<QString, Columns> tables_;

    // Scopes and types (value_types.cpp)
    Columns tableColumns(const QString& table);
    void addSource(Scope& scope, const Nodes& item);
    Scope scopeOf(const Nodes& v);
    bool pushScope(const Nodes& v);
    SqlType columnType(const QString& qualifier, const Node& column) const;
    SqlType functionType(const QString& name, const QVector<Nodes>& args);
    SqlType typeOf(const Nodes& e);
    SqlType caseType(const Nodes& kids);

    // Names (names.cpp)
    void groupCase(Nodes& v);
    void names(Nodes& v);

    // Functions (calls.cpp)
    void functions(Nodes& v);
    Node decode(QVector<Nodes> args, const QString& orig);
    void decodeFilters(Nodes& v);

    // Arithmetic (arithmetic.cpp)
    void division(Nodes& v);
    void dateArithmetic(Nodes& v);

    // || (concat.cpp)
    void concat(Nodes& v);
    Node concatCall(QVector<Nodes> operands);

    // Comparisons and conversions (comparisons.cpp)
    void comparisons(Nodes& v);
    Nodes asText(const Nodes& e);
    Nodes meeting(const Nodes& e, SqlType other);
    void simpleCase(Nodes& kids);

    // Clauses (clauses.cpp, outer_joins.cpp)
    Columns clauses(Nodes& v);
    void orderBy(Nodes& v);
    Columns select(Nodes& v);
    void rownumLimit(Nodes& v, bool compound);
    void rownumOrder(Nodes& v);
    Columns resultColumns(const Nodes& select, const Nodes& list);
    Nodes nameColumn(Nodes item);
    void aliasTables(Nodes& list);
    bool outerJoins(Nodes& fromList, Nodes& cond);
};

} // namespace kv::db::oracle
