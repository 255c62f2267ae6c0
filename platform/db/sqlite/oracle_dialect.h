#pragma once
#include "../export.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace kv::db::sqlite {

// One step of an anonymous block: a call of a server procedure, or a statement to run.
struct BlockStep {
    struct Arg {
        QString param; // bound parameter (upper case) when not empty, else `value`
        QVariant value;
    };
    QString procedure; // upper-case dotted name; empty for a statement
    QVector<Arg> args;
    QString sql;       // the statement, already translated, when `procedure` is empty
};

// What the server's statement becomes on SQLite: one statement, or the steps of a block the
// connection runs itself (BEGIN ...; END; and SET ROLE).
struct Translation {
    QString sql;
    std::shared_ptr<const QVector<BlockStep>> block;
    QString error; // a statement the dialect refuses; never contains the statement's text
    bool isBlock() const { return block != nullptr; }
};

// Turns a statement of the server's SQL into what SQLite runs with the same meaning.
// `schemas` (lower case) are the server schemas: `schema.object` names the table "schema.object"
// and `schema.pkg.fn` the function schema__pkg__fn.
KVDB_EXPORT Translation translateOracle(const QString& sql, const QStringList& schemas = {});

} // namespace kv::db::sqlite
