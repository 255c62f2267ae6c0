#pragma once
#include "export.h"

#include <memory>

namespace kv::db {

class Cursor;
class Database;
class Query;

// Runs a query's statement ahead of time, for the values it will be opened with, in the order
// they will be wanted: on other connections to the same database, in threads of their own, so
// that the database works while the caller does something else (lays out pages). For statements
// that only read what is committed: the second connection has a session of its own.
class KVDB_EXPORT QueryPrefetch {
public:
    // Null when the database's driver cannot open a second connection. `depth`: how many results
    // may wait ahead of the caller; `connections`: how many statements run at once, each on a
    // connection and a thread of its own (fewer when the driver opens fewer).
    static std::unique_ptr<QueryPrefetch> start(Database& db, int depth, int connections = 1);
    ~QueryPrefetch(); // stops the thread, dropping what was fetched
    QueryPrefetch(const QueryPrefetch&) = delete;
    QueryPrefetch& operator=(const QueryPrefetch&) = delete;

    // Whether another statement may be queued: fewer than `depth` wait ahead.
    bool wantsMore() const;
    // Queues `query`'s statement with the values set on it now.
    void enqueue(const Query& query);
    // Opens `query` with the rows fetched ahead for its statement and values, waiting for them
    // when they are still being fetched; what was queued before them is dropped. False when they
    // were not queued: the caller opens the query itself. An error the statement met is thrown
    // here, as open() would have thrown it.
    bool openAhead(Query& query);
    // The rows fetched ahead for `query`'s statement and values, as openAhead opens them; null
    // when they were not queued or, unless `wait`, are still being fetched (then nothing is
    // dropped). An error the statement met is thrown here.
    std::unique_ptr<Cursor> takeAhead(const Query& query, bool wait = true);
    // Drops everything queued (the caller starts over).
    void clear();

private:
    struct Impl;
    explicit QueryPrefetch(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d;
};

} // namespace kv::db
