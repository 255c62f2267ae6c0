#pragma once
#include "export.h"
#include "types.h"

#include <QHash>
#include <QStringList>
#include <QVector>
#include <limits>
#include <memory>

namespace kv::db {

// Parameters by upper-case name. A statement given to a driver writes each parameter as
// :NAME in upper case; every occurrence of a name takes the one value set under it.
using ParamMap = QHash<QString, ParamValue>;

// An open result, read forward one row at a time.
class KVDB_EXPORT Cursor {
public:
    virtual ~Cursor();
    virtual const QVector<Column>& columns() const = 0;
    // Reads the next row into `row` (one value per column: invalid QVariant for NULL, qint64,
    // double, QString or QByteArray; DateTime columns as double days). False at the end.
    virtual bool fetch(QVector<QVariant>& row) = 0;
    // How many rows fetch() gives now without waiting for rows still being read elsewhere (on
    // other connections); a cursor that reads its own statement never makes the caller wait
    // for another, and says so with the default.
    virtual int fetchable() { return std::numeric_limits<int>::max(); }
    // How many rows a statement that writes changed, once fetch has returned false; -1 when the
    // driver does not say or the statement wrote nothing.
    virtual qint64 rowsChanged() const { return -1; }
};

// The result of a statement that has none (an anonymous block).
class KVDB_EXPORT EmptyCursor final : public Cursor {
public:
    const QVector<Column>& columns() const override { return columns_; }
    bool fetch(QVector<QVariant>&) override { return false; }

private:
    QVector<Column> columns_;
};

// One server session, reached through one handle.
class KVDB_EXPORT Connection {
public:
    virtual ~Connection();
    virtual std::unique_ptr<Cursor> open(const QString& sql, const ParamMap& params) = 0;
    // The same for a statement opened once per run over a large share of the data (a report's
    // master query), not again and again with other values (a list per master row). A server
    // plans it for the values given and for reading much; the embedded engine plans every run
    // alike.
    virtual std::unique_ptr<Cursor> openOnce(const QString& sql, const ParamMap& params) { return open(sql, params); }
    virtual void execute(const QString& sql, const ParamMap& params) = 0;

    // One consistent view for a run of statements (a report's master query and all its lists):
    // until endSnapshot every statement reads the data as it stood at beginSnapshot, whatever
    // others write meanwhile, and writes nothing. beginSnapshot returns a token with which other
    // connections to the same database join the same view; empty where the driver has no view to
    // share (the embedded file, whose readers see what was committed before each statement).
    virtual QString beginSnapshot() { return {}; }
    virtual void joinSnapshot(const QString& token) {}
    virtual void endSnapshot() {}
    // Whether beginSnapshot can give a view to share: where it can but gave none (a session in a
    // transaction of its own), other connections do not read what this one reads.
    virtual bool sharesSnapshots() const { return false; }

    // A second connection to the same database with the same login, for reading in another
    // thread while this one is in use. Its session starts afresh: settings made on this one are
    // not carried over. Null when the driver cannot open one (an in-memory database).
    virtual std::unique_ptr<Connection> openReader() const { return nullptr; }

    // Where the database is, as a person tells databases apart (a file's name, a server and its
    // database); never a login or a password. Empty where there is nothing to tell.
    virtual QString location() const { return {}; }
};

class KVDB_EXPORT Driver {
public:
    virtual ~Driver();
    // `params` are lines NAME=value, as a database's parameter list holds them.
    virtual std::unique_ptr<Connection> connect(const QStringList& params) = 0;
};

// A statement as a driver takes it, worked out once per text: every :name rewritten as :NAME,
// and the names in order of first use, as written (without the colon) and as keys (upper case).
struct ParamStatement {
    QString text;
    QStringList names;
    QStringList keys;
};
KVDB_EXPORT ParamStatement scanParams(const QString& text);

// Fails, naming it, for the first parameter of `statement` that has no value in `params`.
KVDB_EXPORT void requireParams(const ParamStatement& statement, const ParamMap& params);

// scanParams and requireParams in one step, for a text run once.
KVDB_EXPORT QString statementWithParams(const QString& text, const ParamMap& params);

// The value set under `key` as a driver binds it: a double (numbers and date-times as days), an
// integer, a text, or NULL (an empty text too: the server has no empty text). Fails, naming
// it, when nothing is set under `key`.
KVDB_EXPORT QVariant boundValue(const ParamMap& params, const QString& key);

// The value of the first line NAME=value whose name matches `name` without regard to case;
// a null QString when there is no such line.
KVDB_EXPORT QString paramValue(const QStringList& params, const QString& name);

} // namespace kv::db
