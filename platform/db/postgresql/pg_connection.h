#pragma once
#include "../driver.h"
#include "../oracle/dialect.h"
#include "pg_session.h"

#include <QHash>
#include <QSet>
#include <deque>
#include <memory>

typedef struct pg_result PGresult;
typedef unsigned int Oid;

namespace kv::db::postgresql {

class PgCursor;

// A statement prepared on the server once per text and parameter types, with what stays the
// same from one run to the next: the upper-case key of each $n and the result's columns.
struct Prepared {
    QByteArray name;
    QStringList keys;
    QVector<Oid> types;
    QVector<Column> columns;
    QVector<Oid> resultTypes; // the server's type of each column
};

// Owns the server connection and its prepared statements. Shared with open cursors, so a cursor
// stays valid even when its handle is closed under it.
//
// Rows stream in single-row mode, so opening a large result reads one row. The connection runs
// one command at a time: when another statement needs it while a result is still streaming, the
// rest of that result is read into its cursor first (a report's master query while its detail
// lists run), and the statement goes on.
class Core {
public:
    explicit Core(const QStringList& params);
    ~Core();

    Session session;

    const Prepared& prepare(const QString& text, const QStringList& keys, const QVector<Oid>& types);
    // Sends a prepared statement; its rows are then read with next(). `oneRun`: planned for
    // these values and for reading much (PgConnection::openOnce); the session plans for repeated
    // runs again before its next command.
    void send(const Prepared& p, const ParamMap& params, bool oneRun = false);
    // Runs a prepared statement to its end.
    void run(const Prepared& p, const ParamMap& params);
    // Runs text without parameters (transaction control, savepoints).
    void command(const char* sql);

    // Before any other command: lets the streaming cursor read the rest of its rows.
    void takeOver();
    PgCursor* streaming = nullptr;

    // Clears `result`, throws its error (of compiling `statement`, when given).
    [[noreturn]] void fail(PGresult* result, const QString& statement = {});

private:
    QHash<QString, Prepared> prepared_; // by text and parameter types
    int nextName_ = 0;
    bool plannedForOneRun_ = false;
};

class PgConnection final : public Connection {
public:
    explicit PgConnection(const QStringList& params);
    std::unique_ptr<Cursor> open(const QString& sql, const ParamMap& params) override;
    std::unique_ptr<Cursor> openOnce(const QString& sql, const ParamMap& params) override;
    void execute(const QString& sql, const ParamMap& params) override;
    // A new server session with the same login, in this one's snapshot when it has one.
    std::unique_ptr<Connection> openReader() const override;
    QString location() const override;
    QString beginSnapshot() override;
    bool sharesSnapshots() const override { return true; }
    void joinSnapshot(const QString& token) override;
    void endSnapshot() override;
    Session& session() { return core_->session; }

private:
    struct Entry {
        QString text;                                             // the server's statement, with $n
        QStringList keys;                                         // parameter key of each $n
        std::shared_ptr<const QVector<oracle::BlockStep>> block; // a block the connection runs itself
        QVector<FieldType> columnTypes;                           // DateTime where the dialect knows a date
    };
    // By statement text and by the types its parameters are set with, which decide how values
    // meet (a date parameter is a date, a text parameter meeting a number converts).
    const Entry& translate(const QString& sql, const ParamMap& params);
    oracle::TypeContext typeContext(const ParamMap& params);
    void runBlock(const QVector<oracle::BlockStep>& steps, const ParamMap& params);
    void callProcedure(const oracle::BlockStep& step, const ParamMap& params);
    const Prepared& prepared(const QString& text, const QStringList& keys, const ParamMap& params);
    // open and openOnce: `oneRun` as Core::send takes it.
    std::unique_ptr<Cursor> openPlanned(const QString& sql, const ParamMap& params, bool oneRun);

    QStringList params_;
    std::shared_ptr<Core> core_;
    QString snapshot_; // the token of the snapshot this session began, while it lasts
    bool inView_ = false; // a view begun or joined here is open
    QHash<QString, QHash<QString, Entry>> translated_;
    QSet<QString> functions_; // server procedures seen to exist
};

} // namespace kv::db::postgresql
