/*
 * Exercises the database layer against a small SQLite file built once in a temporary folder. Most
 * slots open their own Database on that file and drive it through Query: set the text, bind values
 * by name, open, walk the rows. The others cover who owns a connection when a handle is adopted
 * from Engine, and how QueryPrefetch runs statements ahead on further connections. The file's two
 * rows are shared by the slots, so a slot must leave them as they are. Errors are expected as
 * DatabaseError, with checks that the query or connection is left closed where that matters.
 */
#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/query.h"
#include "db/query_prefetch.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace kv::db;

// The temporary folder lives as long as this object and is removed with it, so the database file
// outlasts the connections that the slots open.
class TstDb : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Empty until initTestCase fills it, and params() builds on it.
    QString path;
    // Leaves out CREATE=TRUE on purpose: ordinary slots open the existing file, and initTestCase
    // alone adds the flag to make it.
    QStringList params() const { return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=host")}; }

private slots:
    void initTestCase()
    {
        path = dir.filePath(QStringLiteral("t.db"));
        Database setup(QStringLiteral("setup"));
        setup.setParams(params() << QStringLiteral("CREATE=TRUE"));
        Query q(setup);
        // Row 1 holds one value of each kind, with the date stored as the day number 45356.5,
        // which is noon on 2024-03-05. Row 2 is NULL apart from its key.
        for (const char* sql : {"create table t (id integer primary key, s varchar2(20), n number, d date, b blob)",
                                "insert into t values (1, 'um', 1.5, 45356.5, x'0102')",
                                "insert into t values (2, null, null, null, null)"}) {
            q.setSqlText(QString::fromLatin1(sql));
            q.execute();
        }
    }

    // An adopted handle stays the property of whoever opened it. Closing, adopting 0 and
    // destroying the Database must each let go of the number without closing the connection behind
    // it.
    void adoptionKeepsHostConnection()
    {
        auto& engine = Engine::instance();
        const Handle h = engine.open(QStringLiteral("SQLITE"), params());
        {
            Database db(QStringLiteral("Data_Base"));
            db.adopt(h);
            QVERIFY(db.isConnected());
            QVERIFY(db.isBorrowed());
            Query q(db);
            q.setSqlText(QStringLiteral("select count(*) from t"));
            q.open();
            QCOMPARE(q.field(0).asInteger(), 2);
            db.close(); // forgets the handle, closes the query
            QVERIFY(!q.isOpen());
            QVERIFY(!db.isConnected());
            db.adopt(h);
            db.adopt(0); // a null handle only forgets
            QVERIFY(!db.isConnected());
            db.adopt(h);
        } // destroyed while holding the handle
        // The handle has been through a close, a null adoption and a destruction by now, and the
        // query below shows that it still works.
        QVERIFY(engine.isOpen(h));
        Database again(QStringLiteral("x"));
        again.adopt(h);
        Query q(again);
        q.setSqlText(QStringLiteral("select s from t where id = 1"));
        q.open();
        QCOMPARE(q.field(0).asString(), QStringLiteral("um"));
        // Let go first, so that again is not left holding a number whose connection is closed on
        // the next line.
        again.adopt(0);
        engine.close(h);
        QVERIFY(!engine.isOpen(h));
    }

    void adoptionRefusals()
    {
        auto& engine = Engine::instance();
        // Handles belong to a named session. One opened under "Other" is refused by a Database
        // that was not set up for that session.
        engine.createSession(QStringLiteral("Other"));
        const Handle other = engine.open(QStringLiteral("SQLITE"), params(), QStringLiteral("Other"));
        Database db(QStringLiteral("Data_Base"));
        try {
            db.adopt(other);
            QFAIL("adopted a handle of another session");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Database handle owned by a different session"));
        }
        QVERIFY(!db.isConnected());
        engine.close(other);
        // Closed, never issued, and forged numbers all fail clearly.
        for (Handle h : {other, Handle(7), Handle(0xFFFFFFFF)}) {
            try {
                db.adopt(h);
                QFAIL("adopted an unknown handle");
            } catch (const DatabaseError& e) {
                QVERIFY(e.message().contains(QStringLiteral("Invalid database handle")));
            }
        }
        // The handle is good this time. What is refused is the Database without a name, so the
        // handle is still open and has to be closed by hand.
        Database unnamed;
        const Handle h = engine.open(QStringLiteral("SQLITE"), params());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, unnamed.adopt(h));
        engine.close(h);
    }

    // The Database cannot know that its borrowed handle was closed elsewhere. The failure has to
    // show at the next use, as the lost-connection error ORA-03114, and leave the query closed.
    void closedBorrowedHandleIsReported()
    {
        auto& engine = Engine::instance();
        const Handle h = engine.open(QStringLiteral("SQLITE"), params());
        Database db(QStringLiteral("Data_Base"));
        db.adopt(h);
        engine.close(h); // the host gives its session up while we still hold the number
        Query q(db);
        q.setSqlText(QStringLiteral("select count(*) from t"));
        try {
            q.open();
            QFAIL("ran on a handle its owner had closed");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(u"ORA-03114"), qPrintable(e.message()));
        }
        QVERIFY(!q.isOpen());
    }

    void selfConnectionRunsAfterConnect()
    {
        Database db(QStringLiteral("Data_Base"));
        db.setParams(params());
        QStringList calls;
        // The callback runs a query on the Database it is given, so the connection must already
        // count as open by then. If it did not, the inner open() would try to connect again.
        db.afterConnect = [&](Database& d) {
            calls << d.name();
            Query q(d);
            q.setSqlText(QStringLiteral("select 1"));
            q.open();
        };
        Query q(db);
        q.setSqlText(QStringLiteral("select count(*) from t"));
        q.open(); // connects by itself
        // One entry means one connect: the inner query did not set off a second round.
        QCOMPARE(calls, QStringList{QStringLiteral("Data_Base")});
        QVERIFY(db.isConnected() && !db.isBorrowed());
        // Noted before close(), which makes the Database forget the number.
        const Handle own = db.handle();
        db.close();
        QVERIFY(!Engine::instance().isOpen(own)); // its own connection is really closed

        // Opening the query connects again and meets this callback. Its error must reach the
        // caller unchanged, and the half-prepared connection must not stay open.
        db.afterConnect = [](Database&) { throw DatabaseError(QStringLiteral("role refused")); };
        try {
            q.open();
            QFAIL("after-connect failure was swallowed");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("role refused"));
        }
        QVERIFY(!db.isConnected());
    }

    void parameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        // Names are listed in order of first appearance, in the spelling first met: :a and :A
        // count as one, listed as a.
        QTest::newRow("repeated, any case") << "select :a + :A + :b from t" << QStringList{"a", "b"};
        QTest::newRow("digit name") << "select :1 from t" << QStringList{"1"};
        // A colon inside a literal starts no parameter, so neither ':x' nor the time 10:30 adds a
        // name.
        QTest::newRow("literal") << "select ':x', '10:30' || :y from t" << QStringList{"y"};
        QTest::newRow("quoted identifier") << "select 1 \":q\" from t where id = :id" << QStringList{"id"};
        QTest::newRow("comments") << "select /* :c */ 1 -- :d\n from t where id = :id" << QStringList{"id"};
        // The doubled quote does not end the literal, so :z is still inside it. A scanner that
        // stopped at the first quote would report z.
        QTest::newRow("doubled quote") << "select 'it''s :z' from t" << QStringList{};
    }
    void parameters()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        Database db(QStringLiteral("p"));
        db.setParams(params());
        Query q(db);
        q.setSqlText(sql);
        // Read without opening the query, so the names must come from the text alone.
        QCOMPARE(q.paramNames(), names);
    }

    void everyOccurrenceTakesTheOneValue()
    {
        Database db(QStringLiteral("p"));
        db.setParams(params());
        Query q(db);
        // With a = 2 and b = 3 this gives 2 + 2 * 10 + 3 * 100 = 322. If the second a had been
        // left without its value, the sum would not come out.
        q.setSqlText(QStringLiteral("select :a + :A * 10 + :b * 100, :1 from t where id = 1"));
        q.bindInteger(QStringLiteral("A"), 2);
        // The name may carry its leading colon, and case does not matter, as the A above shows.
        q.bindFloat(QStringLiteral(":b"), 3);
        // Here "1" is the parameter's name and not its position: it is the last one in the
        // statement.
        q.bindText(QStringLiteral("1"), QStringLiteral("um"));
        q.open();
        QCOMPARE(q.field(0).asFloat(), 322.0);
        QCOMPARE(q.field(1).asString(), QStringLiteral("um"));
    }

    void unsetAndUnknownParameters()
    {
        Database db(QStringLiteral("p"));
        db.setParams(params());
        Query q(db);
        q.setSqlText(QStringLiteral("select * from t where id = :id and s = :nome"));
        q.bindInteger(QStringLiteral("id"), 1);
        try {
            q.open();
            QFAIL("opened with a parameter unset");
        } catch (const DatabaseError& e) {
            // The message has to name the parameter that is missing, so that the user can tell
            // which value was left out.
            QVERIFY2(e.message().contains(QStringLiteral("nome")), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.bindInteger(QStringLiteral("nothere"), 1));
        // Changing the text closes and forgets the values.
        q.bindNull(QStringLiteral("nome"));
        q.open();
        QVERIFY(q.isOpen());
        q.setSqlText(QStringLiteral("select * from t where id = :id"));
        QVERIFY(!q.isOpen());
        // id was bound to 1 for the earlier text. The open fails because setSqlText() dropped that
        // value although the new text uses the same name.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
    }

    void replacedStatementKeepsNamedValues_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // empty: the open must fail for a missing value
        QTest::newRow("same names, new ending") << "select s from t where id = :id\n order by 1" << "um";
        QTest::newRow("another case") << "select s from t where id = :ID" << "um";
        QTest::newRow("one name dropped") << "select s from t where id = 1" << "um";
        // id keeps its value but novo never had one, so open() must refuse and not treat it as
        // NULL.
        QTest::newRow("a new name") << "select s from t where id = :id and :novo is null" << "";
    }
    // Unlike setSqlText(), replaceSql() carries over the values of names that the new text still
    // uses. Each row changes the statement in another way after it has been opened once with both
    // values set.
    void replacedStatementKeepsNamedValues()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        Database db(QStringLiteral("k"));
        db.setParams(params());
        Query q(db);
        q.setSqlText(QStringLiteral("select s from t where id = :id and :extra = 0"));
        q.bindInteger(QStringLiteral("id"), 1);
        q.bindInteger(QStringLiteral("extra"), 0);
        q.open();
        // replaceSql() takes the statement as a list of lines, so the text is split at its line
        // breaks.
        q.replaceSql(sql.split(u'\n'));
        QVERIFY(!q.isOpen());
        // Asking for a name that is gone does not throw: it answers with an unset parameter.
        QCOMPARE(q.param(QStringLiteral("extra")).type, ParamType::Unset); // not named any more
        if (expected.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
            return;
        }
        q.open();
        QCOMPARE(q.field(0).asString(), expected);
    }

    void typedReadsAndNulls()
    {
        Database db(QStringLiteral("r"));
        db.setParams(params());
        Query q(db);
        q.setSqlText(QStringLiteral("select id, s, n, d, b from t order by id"));
        q.open();
        // Found as "D" although the column is named d, since field lookup ignores case.
        QCOMPARE(q.fieldByName(QStringLiteral("D")).type(), FieldType::DateTime);
        QCOMPARE(q.fieldByName(QStringLiteral("n")).type(), FieldType::Float);
        QCOMPARE(q.fieldByName(QStringLiteral("s")).type(), FieldType::Text);
        QCOMPARE(q.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("um"));
        QCOMPARE(q.field(2).asFloat(), 1.5);
        QCOMPARE(q.field(2).asString(), QStringLiteral("1.5"));
        QCOMPARE(q.field(3).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
        QCOMPARE(q.field(4).asBlob(), QByteArray("\x01\x02", 2));
        q.next();
        QVERIFY(!q.eof());
        for (int i = 1; i < 5; ++i)
            QVERIFY(q.field(i).isNull());
        // A NULL reads as the zero value of the type asked for: empty text, 0, or 1899-12-30 as
        // the date. Code that must tell NULL from zero has to call isNull().
        QCOMPARE(q.field(1).asString(), QString());
        QCOMPARE(q.field(2).asFloat(), 0.0);
        QCOMPARE(q.field(2).asInteger(), 0);
        QCOMPARE(q.field(3).asDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
        q.next();
        QVERIFY(q.eof());
        QVERIFY(q.field(1).isNull()); // past the end reads as null too
        // This query is not forward only, so it can go back to the start after running off the
        // end.
        q.first();
        QCOMPARE(q.field(0).asInteger(), 1);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldByName(QStringLiteral("nope")));

        // A declared type wins over what the driver can tell.
        q.close();
        // SQLite reports a declared type for plain columns but not for expressions, so nothing
        // marks d + 0 as a date. The declaration below, found by the alias dd in any case,
        // supplies the type.
        q.setSqlText(QStringLiteral("select d + 0 dd from t where id = 1"));
        q.setDeclaredTypes({{QStringLiteral("DD"), FieldType::DateTime}});
        q.open();
        QCOMPARE(q.field(0).asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    }

    void dateRoundTrip_data()
    {
        QTest::addColumn<QDateTime>("dt");
        QTest::newRow("zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        // Falls before day zero, where the day number is negative and a time of day is easily
        // turned the wrong way round.
        QTest::newRow("before zero") << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
        // One second short of midnight: rounding the fraction up would move it to the next day.
        QTest::newRow("last second") << QDateTime(QDate(2023, 12, 5), QTime(23, 59, 59));
        // A millisecond is about 0.0000000116 of a day, so the conversion has to round to the
        // nearest one and not cut off.
        QTest::newRow("millisecond") << QDateTime(QDate(2024, 2, 29), QTime(10, 0, 0, 1));
    }
    void dateRoundTrip()
    {
        QFETCH(QDateTime, dt);
        QCOMPARE(fromDays(toDays(dt)), dt);
    }

    void fetchOnDemand()
    {
        Database db(QStringLiteral("big"));
        db.setParams(params());
        Query q(db);
        // A million rows made on demand, with y NULL at x = 3, so that a row's position can be
        // told from its value and one NULL has a known place.
        q.setSqlText(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 1000000) "
                                 "select x, case when x = 3 then null else x end y from c"));
        q.open();
        QCOMPARE(q.fetchedCount(), 1);
        for (int i = 0; i < 9; ++i)
            q.next();
        QCOMPARE(q.field(0).asInteger(), 10);
        // The cursor stands on the tenth row, and the limit of 11 allows for one row read ahead.
        QVERIFY(q.fetchedCount() <= 11);

        // Fetching ahead and reading any fetched row leave the cursor where it is.
        const int before = q.fetchedCount();
        QCOMPARE(q.fetch(20), 20);
        QCOMPARE(q.fetchedCount(), before + 20);
        // recNo() counts from 0, so 9 is the tenth row, the one whose x is 10.
        QCOMPARE(q.recNo(), 9);
        // Row numbers count from 0 here too: row 24 holds x = 25, and row 2 below holds x = 3,
        // where y is NULL.
        QCOMPARE(q.fieldAt(24, 0).asInteger(), 25);
        QVERIFY(q.fieldAt(2, 1).isNull());
        QVERIFY(q.fieldAt(before + 20, 0).isNull()); // not fetched yet
        QCOMPARE(q.field(0).asInteger(), 10);
        QVERIFY(!q.allFetched());
        // A column that does not exist is an error, while a row not yet fetched merely reads as
        // NULL.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.fieldAt(0, 2));
        q.close();
        QVERIFY(q.allFetched());

        // Forward only: a walk keeps only the current row, and cannot go back.
        q.setUnidirectional(true);
        q.open();
        qint64 sum = 0;
        for (int i = 0; i < 1000; ++i, q.next())
            sum += q.field(0).asInteger();
        // The values 1 to 1000 add up to 1000 * 1001 / 2 = 500500. The loop steps once more after
        // the last addition, so the cursor ends on the value 1001.
        QCOMPARE(sum, 500500);
        QCOMPARE(q.recNo(), 1000);
        QCOMPARE(q.field(0).asInteger(), 1001);
        QVERIFY(q.fieldAt(5, 0).isNull()); // let go
        // Letting the earlier rows go must not make the result look empty.
        QVERIFY(!q.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, q.first());
        q.close();
        q.open(); // reopening starts over
        // Allowed on a forward-only query while it still stands on its first row; after a walk the
        // same call throws, as above.
        q.first();
        QCOMPARE(q.field(0).asInteger(), 1);
    }

    void errorsCarryTheServerText()
    {
        Database db(QStringLiteral("e"));
        db.setParams(params());
        Query q(db);
        q.setSqlText(QStringLiteral("insert into t (id) values (1)"));
        try {
            q.execute();
            QFAIL("duplicate key accepted");
        } catch (const DatabaseError& e) {
            // The database's own words must survive in the message, since they say which rule was
            // broken.
            QVERIFY2(e.message().contains(QStringLiteral("UNIQUE constraint failed")), qPrintable(e.message()));
        }
        Database missing(QStringLiteral("m"));
        // No file of that name exists and CREATE=TRUE is absent, so opening must fail and not make
        // an empty database.
        missing.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("none.db"))});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, missing.open());
    }

    // Statements queued ahead run on a second connection; the query opened with their rows reads
    // what open() would have read. What the caller passes over is dropped; what was never queued
    // is the caller's to open; an error reaches the caller when it takes the result.
    void prefetchedResults_data()
    {
        QTest::addColumn<int>("connections");
        QTest::newRow("one connection") << 1;
        QTest::newRow("two at once") << 2;
    }
    void prefetchedResults()
    {
        QFETCH(int, connections);
        Database db(QStringLiteral("Data_Base"));
        db.setParams(params());
        const auto prefetch = QueryPrefetch::start(db, 4, connections);
        QVERIFY(prefetch);
        // Two queries with the same text: ahead serves for queueing, and q takes the results.
        // openAhead() pairs them by statement and bound values, not by Query object.
        Query ahead(db), q(db);
        for (Query* x : {&ahead, &q})
            x->setSqlText(QStringLiteral("select id, s, d from t where id >= :ID order by id"));
        const auto queue = [&](qint64 id) {
            // The same query is bound again for each entry, so enqueue() has to keep the values as
            // they are at the time of the call.
            ahead.bindInteger(QStringLiteral("ID"), id);
            prefetch->enqueue(ahead);
        };
        const auto ids = [&] {
            QList<qint64> got;
            for (q.first(); !q.eof(); q.next())
                got << q.field(0).asInteger();
            return got;
        };
        for (qint64 id : {1, 2, 3, 1})
            queue(id);
        // Four entries fill the limit of 4 given to start(), so no more are asked for.
        QVERIFY(!prefetch->wantsMore());
        q.bindInteger(QStringLiteral("ID"), 1);
        QVERIFY(prefetch->openAhead(q));
        QCOMPARE(ids(), (QList<qint64>{1, 2}));
        QCOMPARE(q.field(2).type(), FieldType::DateTime);
        QCOMPARE(q.fieldAt(0, 1).asString(), QStringLiteral("um"));
        q.close();
        q.bindInteger(QStringLiteral("ID"), 3); // 2 passed over
        QVERIFY(prefetch->openAhead(q));
        // No row has an id of 3 or more. The result was ready and is open, just without rows,
        // which differs from openAhead() returning false.
        QVERIFY(q.isEmpty());
        q.close();
        q.bindInteger(QStringLiteral("ID"), 2); // dropped with the pass: the caller's own
        QVERIFY(!prefetch->openAhead(q));
        QVERIFY(!q.isOpen());
        q.bindInteger(QStringLiteral("ID"), 1);
        // Matches the fourth entry. The first one for this value was used up earlier, so equal
        // statements are queued separately and taken in order.
        QVERIFY(prefetch->openAhead(q));
        QCOMPARE(ids(), (QList<qint64>{1, 2}));
        q.close();

        queue(1);
        prefetch->clear();
        // q is still bound to 1 and would match the entry just queued, so false shows that clear()
        // removed it.
        QVERIFY(!prefetch->openAhead(q));

        ahead.setSqlText(QStringLiteral("select id from missing_table where id = :ID"));
        queue(1);
        // The text must equal the queued one for openAhead() to find it. Setting it drops the
        // bound value, which is why ID is bound again below.
        q.setSqlText(ahead.sqlText());
        q.bindInteger(QStringLiteral("ID"), 1);
        try {
            prefetch->openAhead(q);
            QFAIL("the statement's error was not thrown");
        } catch (const DatabaseError& e) {
            // The user's message is the general wording, while technical() keeps the detail that
            // names the table.
            QCOMPARE(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
            QVERIFY2(e.technical().contains(QStringLiteral("missing_table"), Qt::CaseInsensitive), qPrintable(e.technical()));
        }
        QVERIFY(!q.isOpen());
    }

    // Where a second connection cannot see the same data, nothing runs ahead.
    void noPrefetchOnAnInMemoryDatabase()
    {
        Database db(QStringLiteral("memory"));
        db.setParams({QStringLiteral("SERVER NAME=:memory:"), QStringLiteral("CREATE=TRUE")});
        // start() answers with a null pointer here, so callers have to check it before queueing
        // anything.
        QVERIFY(!QueryPrefetch::start(db, 4));
    }

    void closeDatasetsAndDestructionOrder()
    {
        // Held by pointer so that the Database can be destroyed before the queries. As plain
        // locals they would be destroyed in reverse order, queries first, and that case would go
        // untested.
        auto db = std::make_unique<Database>(QStringLiteral("c"));
        db->setParams(params());
        Query a(*db), b(*db);
        a.setSqlText(QStringLiteral("select 1"));
        b.setSqlText(QStringLiteral("select 2"));
        a.open();
        b.open();
        // Counts open queries: closeDatasets() brings it to 0 while a and b still exist, and a can
        // be opened again afterwards.
        QCOMPARE(db->datasetCount(), 2);
        db->closeDatasets();
        QCOMPARE(db->datasetCount(), 0);
        a.open();
        db.reset(); // the database goes first; the queries must not touch it afterwards
        QVERIFY(!a.isOpen());
        // With its Database gone the query must refuse with an ordinary error and not follow a
        // dangling pointer.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, a.open());
    }
};

QTEST_GUILESS_MAIN(TstDb)
#include "tst_db.moc"
