#pragma once
#include "../driver.h"
#include "../oracle/dialect.h"
#include "sqlite_session.h"

#include "files/output_target.h"

#include <QHash>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace kv::db::sqlite {

// A prepared statement with what stays the same from one run to the next: the upper-case key of
// each parameter by position, and the result's columns (read again when SQLite had to prepare
// the statement anew).
struct Prepared {
    sqlite3_stmt* stmt = nullptr;
    QStringList keys;
    QVector<Column> columns;
    int prepares = -1; // SQLite's count of re-preparations when `columns` were read
};
// The idle prepared statements of one statement text.
using Pool = std::vector<std::unique_ptr<Prepared>>;

// Owns the sqlite3 handle and the prepared statements, pooled by statement text so that a
// statement run again is bound anew instead of prepared anew. Shared with open cursors, so a
// cursor stays valid even when its handle is closed under it.
class Core {
public:
    explicit Core(const QStringList& params);
    ~Core();

    Session session;

    // The pool of `sql`; its address stays the same for the connection's life.
    Pool& pool(const QString& sql);
    // A prepared statement from `pool` (prepared from `sql` when the pool is empty), bound to
    // `params`; give it back to the same pool with release().
    std::unique_ptr<Prepared> acquire(Pool& pool, const QString& sql, const ParamMap& params);
    void release(Pool& pool, std::unique_ptr<Prepared> prepared);
    [[noreturn]] void fail() const; // throws the connection's last error
    void check(int rc) const;

private:
    std::unordered_map<QString, Pool> idle_; // node-based: pools never move
    // The database file, kept from being overwritten by anything this process writes.
    std::optional<kv::files::ReadFile> beingRead_;
};

// What statement texts became, shared by a connection and the readers it opens (the same file
// and login): a reader translates nothing its family has translated already.
struct SharedTranslations {
    std::mutex mutex;
    QHash<QString, oracle::Translation> byKey; // parameter types, a line break, the statement text
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QStringList& params,
                              std::shared_ptr<SharedTranslations> translations = std::make_shared<SharedTranslations>());
    std::unique_ptr<Cursor> open(const QString& sql, const ParamMap& params) override;
    void execute(const QString& sql, const ParamMap& params) override;
    std::unique_ptr<Connection> openReader() const override;
    QString location() const override;

private:
    // What a statement text of the server becomes, with the pool of what SQLite runs for it.
    struct Entry {
        oracle::Translation translation;
        Pool* pool = nullptr; // null for a block
    };
    // By statement text and by the types its parameters are set with, which decide how values
    // meet (a date parameter is a date, a text parameter meeting a number converts).
    const Entry& translate(const QString& sql, const ParamMap& params);
    void runBlock(const QVector<oracle::BlockStep>& steps, const ParamMap& params);
    void run(Pool& pool, const QString& text, const ParamMap& params);
    QStringList params_; // as connected
    std::shared_ptr<Core> core_;
    QHash<QString, QHash<QString, Entry>> translated_; // by the server's statement text, then parameter types
    std::shared_ptr<SharedTranslations> shared_;
};

} // namespace kv::db::sqlite
