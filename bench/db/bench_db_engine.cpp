// Engine figures: walking 100,000 rows, re-executing one prepared statement 10,000 times with new
// parameters, and the cost of opening results of growing size (which must not grow).
#include "db/database.h"
#include "db/query.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kv::db;

static QString series(int n)
{
    return QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                          "select x, 'linha ' || x s, x * 0.5 f from c")
        .arg(n);
}

int main()
{
    QTemporaryDir dir;
    Database db(QStringLiteral("bench"));
    db.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("b.db")), QStringLiteral("CREATE=TRUE")});
    Query q(db);
    QElapsedTimer t;

    t.start();
    q.setSqlText(series(100000));
    q.open();
    double sum = 0;
    // Fields count from 0, so this adds f and the length of s. The row x = 1 gives 0.5 + 7 ("linha
    // 1") = 7.5, and all 100,000 rows give 2501113895.
    for (; !q.eof(); q.next())
        sum += q.field(2).asFloat() + q.field(1).asString().size();
    std::printf("open and walk 100,000 rows: %.1f ms (checksum %.0f)\n", t.nsecsElapsed() / 1e6, sum);
    q.close();

    // A database file as the server keeps it: write-ahead log, no sync on every commit.
    for (const char* pragma : {"pragma journal_mode=wal", "pragma synchronous=normal"}) {
        q.setSqlText(QString::fromLatin1(pragma));
        q.open();
        q.close();
    }
    q.setSqlText(QStringLiteral("create table t (id integer primary key, v number)"));
    q.execute();
    q.setSqlText(QStringLiteral("insert into t values (:id, :v)"));
    t.restart();
    // The text is set once, before the clock restarts; the loop only binds and executes. Each id
    // is new, as the primary key demands.
    for (int i = 0; i < 10000; ++i) {
        q.bindInteger(QStringLiteral("id"), i);
        q.bindFloat(QStringLiteral("v"), i * 1.5);
        q.execute();
    }
    std::printf("re-execute one insert 10,000 times: %.1f ms (%.1f us each)\n", t.nsecsElapsed() / 1e6,
                t.nsecsElapsed() / 1e3 / 10000);
    q.setSqlText(QStringLiteral("select v from t where id = :id"));
    t.restart();
    for (int i = 0; i < 10000; ++i) {
        q.bindInteger(QStringLiteral("id"), i);
        q.open();
        sum += q.field(0).asFloat();
    }
    std::printf("re-open one select 10,000 times: %.1f ms (%.1f us each)\n", t.nsecsElapsed() / 1e6,
                t.nsecsElapsed() / 1e3 / 10000);

    for (int n : {1000, 100000, 1000000}) {
        q.setSqlText(series(n));
        t.restart();
        q.open();
        // Read before any row is walked, so the figure covers the open alone.
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("open a %7d-row result: %.3f ms, rows fetched %d\n", n, ms, q.fetchedCount());
        q.close();
    }
    return 0;
}
