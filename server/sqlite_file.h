#pragma once
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace kv::server {

// A plain SQLite connection for the tools that build and load database files: no dialect and
// no session, only fast prepared statements. Errors throw kv::db::DatabaseError.
class SqliteFile {
public:
    SqliteFile(const QString& path, bool create);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return db_; }
    void exec(const QString& sql);
    QVariant scalar(const QString& sql);
    [[noreturn]] void fail() const;

private:
    sqlite3* db_ = nullptr;
};

// A prepared statement bound by position (1-based) and run once per row.
class Statement {
public:
    Statement(SqliteFile& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int i, qint64 v);
    Statement& bind(int i, double v);
    Statement& bind(int i, const QString& v);
    Statement& bind(int i, const QByteArray& blob);
    Statement& bindNull(int i);
    Statement& bind(int i, const QVariant& v); // null, number, text or blob
    void run(); // steps to the end, then resets for the next row
    bool step(); // true while there is a row
    void reset();
    sqlite3_stmt* handle() const { return st_; }

private:
    SqliteFile& db_;
    sqlite3_stmt* st_ = nullptr;
};

} // namespace kv::server
