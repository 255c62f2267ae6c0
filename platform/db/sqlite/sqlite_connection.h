#pragma once
#include "../driver.h"
#include "oracle_dialect.h"
#include "sqlite_session.h"

#include <QHash>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace kv::db::sqlite {

// Owns the sqlite3 handle and the prepared statements, cached by statement text so that a
// statement run again is bound anew instead of prepared anew. Shared with open cursors, so a
// cursor stays valid even when its handle is closed under it.
class Core {
public:
    explicit Core(const QStringList& params);
    ~Core();

    Session session;

    // A prepared statement for `sql`, bound to `params`; give it back with release().
    sqlite3_stmt* acquire(const QString& sql, const ParamMap& params);
    void release(const QString& sql, sqlite3_stmt* stmt);
    [[noreturn]] void fail() const; // throws the connection's last error
    void check(int rc) const;

private:
    QHash<QString, std::vector<sqlite3_stmt*>> idle_;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QStringList& params);
    std::unique_ptr<Cursor> open(const QString& sql, const ParamMap& params) override;
    void execute(const QString& sql, const ParamMap& params) override;
    Session& session() { return core_->session; }

private:
    const Translation& translate(const QString& sql);
    void runBlock(const QVector<BlockStep>& steps, const ParamMap& params);
    void run(const QString& text, const ParamMap& params);
    std::shared_ptr<Core> core_;
    QHash<QString, Translation> translated_; // statement text -> what SQLite runs
};

} // namespace kv::db::sqlite
