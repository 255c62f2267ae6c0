#pragma once
#include "../export.h"
#include "../types.h"

#include <QHash>
#include <functional>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace kv::db::oracle {

// One step of an anonymous block: a call of a server procedure, or a statement to run.
struct BlockStep {
    struct Arg {
        QString param; // bound parameter (upper case) when not empty, else `value`
        QVariant value;
    };
    QString procedure; // upper-case dotted name; empty for a statement
    QVector<Arg> args;
    QString sql;       // the statement, already translated, when `procedure` is empty
    QStringList keys;  // its parameters' upper-case names, where the back end numbers them
};

// What the server's statement becomes on SQLite: one statement, or the steps of a block the
// connection runs itself (BEGIN ...; END; and SET ROLE).
struct Translation {
    QString sql;
    QStringList keys; // the parameters' upper-case names, in order, where the back end numbers them
    std::shared_ptr<const QVector<BlockStep>> block;
    QString error; // a statement the dialect refuses; never contains the statement's text
    // Per result column, DateTime where the server's value is a date that SQLite cannot declare
    // (an expression, an aggregate, an analytic function); Unknown elsewhere. Empty when the
    // columns could not be worked out.
    QVector<FieldType> columnTypes;
    bool isBlock() const { return block != nullptr; }
};

// The server's types as the dialect tells them apart: where dates are stored as day counts,
// only the statement says whether a number is a date.
enum class SqlType { Unknown, Number, Text, Date };
struct TypedColumn {
    QString name; // upper case unless it was quoted
    SqlType type = SqlType::Unknown;
};

// What the translation may know beyond the text: the columns of a table (in declared order;
// empty when there is no such table) and the types of the parameters as set.
struct TypeContext {
    std::function<QVector<TypedColumn>(const QString& table)> tableColumns;
    QHash<QString, SqlType> paramTypes; // upper-case parameter names
};

class Backend;

// Turns a statement of the server's SQL into what `backend`'s database runs with the same meaning.
// `schemas` (lower case) are the server schemas: `schema.object` names a table and
// `schema.pkg.fn` a function, as the back end names them. With `context`, values meet as the server's
// types meet: a number or a date compared with text converts the text (ORA-01722 when it is not
// a number; a date by the session's date format), a date used as text prints by that format.
KVDB_EXPORT Translation translate(const QString& sql, const Backend& backend, const QStringList& schemas = {},
                                  const TypeContext& context = {});

} // namespace kv::db::oracle
