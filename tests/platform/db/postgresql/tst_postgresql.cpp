// The server driver against a real server: the tests' own throwaway cluster.
#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/postgresql/pg_session.h"
#include "db/query.h"
#include "tests/support/pg_cluster.h"

#include <QtTest>

using namespace kv::db;

// The slots share one database and one connection, and Qt Test runs them in declaration order
// after initTestCase. Later slots count on t holding exactly the rows with id 1 and 2, so a slot
// that commits a row there has to delete it again before it ends.
class TstPostgresql : public QObject {
    Q_OBJECT

    QString address;
    // Null until initTestCase builds it. run() and scalar() dereference it without a check, so
    // neither can be used earlier.
    std::unique_ptr<Database> db;

    void run(const QString& sql)
    {
        Query q(*db);
        q.setSqlText(sql);
        q.execute();
    }

    // Opens the statement and reads it to the last row, because rows arrive on demand and an error
    // can come up well after open() has succeeded. It returns the DatabaseError's message, or a
    // fixed text when nothing fails, so callers can compare the result directly. Other exception
    // types pass through.
    QString errorOf(Database& on, const QString& sql)
    {
        try {
            Query q(on);
            q.setSqlText(sql);
            q.open();
            while (!q.eof())
                q.next();
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

    // Gives the first column of the first row as text, which is why counts are compared with
    // strings such as "2". An error is not caught here: it reaches the calling slot as a
    // DatabaseError.
    QString scalar(const QString& sql)
    {
        Query q(*db);
        q.setSqlText(sql);
        q.open();
        return q.field(0).asString();
    }

private slots:
    void initTestCase()
    {
        address = kvtest::pgCreateDatabase(QStringLiteral("driver_"));
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // database.
        QVERIFY(!address.isEmpty());
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        kvtest::pgConnect(*db, address);
        // One column per type the driver has to translate. Row 1 fills them all and row 2 leaves
        // everything but the key NULL, so a single table serves both the typed reads and the NULL
        // checks.
        run(QStringLiteral("create table t (id integer primary key, n double precision, s text, b bytea, d timestamp(0), "
                           "ts timestamp, big bigint)"));
        run(QStringLiteral("insert into t values (1, 0.1, 'Ábç', decode('00ff', 'hex'), '2024-03-05 12:00:00', '2024-03-05 12:30:00', "
                           "9007199254740993), (2, null, null, null, null, null, null)"));
    }

    // Each field as the engine hands it to a report: its type and its value.
    void typedFields_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        // Integers report the type Float, yet the expected value is a qint64: the field type names
        // the general kind, while the value keeps its whole-number form.
        QTest::newRow("integer") << "id" << int(FieldType::Float) << QVariant(qint64(1));
        // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Passing
        // through a double would turn it into 9007199254740992 and fail the row.
        QTest::newRow("bigint beyond a double's digits") << "big" << int(FieldType::Float) << QVariant(qint64(9007199254740993));
        QTest::newRow("double, every digit") << "n" << int(FieldType::Float) << QVariant(0.1);
        QTest::newRow("text in UTF-8") << "s" << int(FieldType::Text) << QVariant(QStringLiteral("Ábç"));
        QTest::newRow("bytes") << "b" << int(FieldType::Blob) << QVariant(QByteArray("\x00\xff", 2));
        // Dates are compared as days counted from 1899-12-30: 2024-03-05 is day 45356, and noon
        // adds half a day.
        QTest::newRow("a date") << "d" << int(FieldType::DateTime) << QVariant(45356.5);
        // Half past twelve has no short decimal fraction of a day, so the expected number comes
        // from toDays() and not from a literal.
        QTest::newRow("timestamp") << "ts" << int(FieldType::DateTime)
                                   << QVariant(toDays(calendarDateTime(QDate(2024, 3, 5), QTime(12, 30))));
        // Adding 1 to a date means one day later, 45356.5 becoming 45357.5, and the result must
        // still be typed as a date and not as a number.
        QTest::newRow("an expression of a date column") << "d + 1" << int(FieldType::DateTime) << QVariant(45357.5);
    }

    void typedFields()
    {
        QFETCH(QString, column);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        Query q(*db);
        // The column is pasted into the text because a parameter can carry a value but not a
        // column or an expression. The row's id stays a real parameter.
        q.setSqlText(QStringLiteral("select %1 from t where id = :id").arg(column));
        q.bindInteger(QStringLiteral("id"), 1);
        q.open();
        QCOMPARE(int(q.field(0).type()), type);
        // Dates go through asDateTime() and back to a day number so that they match the numbers in
        // the data table. Other types are compared as value() returns them.
        const QVariant raw = type == int(FieldType::DateTime) ? QVariant(toDays(q.field(0).asDateTime())) : q.field(0).value();
        QCOMPARE(raw, value);

        // The row of NULLs: every column is NULL whatever its type.
        q.close();
        q.bindInteger(QStringLiteral("id"), 2);
        q.open();
        // The key holds 2 in this row, so it cannot be NULL. The date expression is left out of
        // the check as well.
        if (column != u"id" && !column.startsWith(u"d +"))
            QVERIFY(q.field(0).isNull());
    }

    // Names written without quotes come back in capitals, so id reads as ID and the alias nome as
    // NOME. A quoted alias keeps its own case, as Valor shows.
    void columnNames()
    {
        Query q(*db);
        q.setSqlText(QStringLiteral("select id, n as \"Valor\", s nome from t"));
        q.open();
        QCOMPARE(q.field(0).name(), QStringLiteral("ID"));
        QCOMPARE(q.field(1).name(), QStringLiteral("Valor"));
        QCOMPARE(q.field(2).name(), QStringLiteral("NOME"));
    }

    // Parameters by name, each type as set; one server-side statement per text, bound again.
    void parametersAndReuse()
    {
        // With i = 0 no condition holds and the count is 0; with 1 or 2 the id matches one row.
        // The other three values are chosen to match nothing, so a value bound to the wrong place
        // would show in the count.
        const QString text = QStringLiteral("select count(*) from t where id = :id or s = :s or n < :n or d = :d");
        for (int i = 0; i < 3; ++i) {
            Query q(*db);
            q.setSqlText(text);
            q.bindInteger(QStringLiteral("id"), i);
            // Bound as S although the text says :s, since parameter names ignore case.
            q.bindText(QStringLiteral("S"), QStringLiteral("nada"));
            q.bindFloat(QStringLiteral("n"), -1);
            q.bindDateTime(QStringLiteral("d"), calendarDateTime(QDate(2000, 1, 1)));
            q.open();
            QCOMPARE(q.field(0).asString(), QString::number(i == 1 || i == 2 ? 1 : 0));
        }
        // pg_prepared_statements lists the prepared statements of the current session. Three
        // separate Query objects ran the text, and a count of 1 shows they shared one server-side
        // statement. The second condition leaves out this counting query, whose own text contains
        // the pattern.
        QCOMPARE(scalar(QStringLiteral("select count(*) from pg_prepared_statements where statement like "
                                       "'%from t where id = $1 %' and statement not like '%pg_prepared_statements%'")),
                 QStringLiteral("1"));
        // An empty text is NULL, as on the plant's server.
        Query q(*db);
        // The value depends on no column, so the condition holds for both rows or for neither: 2
        // means the empty text arrived as NULL. The cast gives the server a type for the
        // parameter.
        q.setSqlText(QStringLiteral("select count(*) from t where cast(:s as text) is null"));
        q.bindText(QStringLiteral("s"), QString());
        q.open();
        QCOMPARE(q.field(0).asString(), QStringLiteral("2"));
    }

    // A large result costs one row to open; a second statement while it is open reads its
    // rest first; a result left unread is stopped on the server, and the connection goes on.
    void streaming()
    {
        Query big(*db);
        big.setSqlText(QStringLiteral("select x from generate_series(1, 200000) x"));
        big.open();
        QCOMPARE(big.field(0).asString(), QStringLiteral("1"));
        // One row after open() shows that the other 199999 were not brought over first.
        QCOMPARE(big.fetchedCount(), 1);
        big.next();
        // Runs on the same connection while big is still open and standing on its second row.
        QCOMPARE(scalar(QStringLiteral("select 'nested'")), QStringLiteral("nested"));
        // Reading the rest to make room for the nested statement must not move big's cursor, so it
        // still shows 2, and rowCount() finds all 200000 rows.
        QCOMPARE(big.field(0).asString(), QStringLiteral("2"));
        QCOMPARE(big.rowCount(), 200000);

        Query unread(*db);
        unread.setSqlText(QStringLiteral("select x from generate_series(1, 50000000) x"));
        unread.open();
        // Closed with nearly all of its 50 million rows unread. The next statement on this
        // connection has to get its own answer and not leftovers of this one.
        unread.close();
        QCOMPARE(scalar(QStringLiteral("select 'after'")), QStringLiteral("after"));
    }

    // Errors in the wording the module's error window tells apart; the connection survives each.
    void errors_data()
    {
        QTest::addColumn<QString>("sql");
        // The start of the expected message. What follows it may vary, so errors() compares the
        // prefix alone.
        QTest::addColumn<QString>("start");
        QTest::newRow("duplicate key") << "insert into t (id) values (1)" << "ORA-00001: ";
        QTest::newRow("division by zero") << "select 1 / 0" << "ORA-01476: ";
        QTest::newRow("not a number") << "select to_number('x') from dual" << "ORA-01722: ";
        QTest::newRow("unknown table") << "select * from nada" << "ORA-00942: ";
        QTest::newRow("unknown column") << "select nada from t" << "ORA-00904: ";
        // The division fails at x = 5, after four good rows, so the error may surface while
        // reading and not at open(). This row is why errorOf() reads to the end.
        QTest::newRow("after some rows") << "select 1 / (5 - x) from generate_series(1, 9) x" << "ORA-01476: ";
        // The raised text already carries a code of its own, which has to stay at the front with
        // no other code put before it.
        QTest::newRow("raised with the server's code")
            << "do $$ begin raise exception 'ORA-20100: CTB_ONLINE - falhou'; end $$" << "ORA-20100: CTB_ONLINE - falhou";
        QTest::newRow("not the server's SQL") << "selec 1" << "ORA-00900: ";
    }

    void errors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, start);
        const QString got = errorOf(*db, sql);
        QVERIFY2(got.startsWith(start), qPrintable(got));
        // A plain read on the same connection shows that the failed statement left it usable.
        QCOMPARE(scalar(QStringLiteral("select 'still here'")), QStringLiteral("still here"));
    }

    // A block calls server functions as procedures; all of it happens, or none of it.
    void blocks()
    {
        run(QStringLiteral("create schema loja"));
        run(QStringLiteral("create table loja.log (x text)"));
        // A block calls this function as loja.pkg.registra: the dot between package and procedure
        // becomes two underscores in the server's function name.
        run(QStringLiteral("create function loja.pkg__registra(v text) returns void language sql as "
                           "$$ insert into loja.log values (v) $$"));
        run(QStringLiteral("create function loja.falha() returns void language plpgsql as "
                           "$$ begin raise exception 'ORA-20001: falhou'; end $$"));
        Query q(*db);
        // One call takes a bound value and the other a literal with a doubled quote, and the names
        // differ in case. Both rows must arrive, and sorting makes the expected text "it's,um"
        // independent of the order of the inserts.
        q.setSqlText(QStringLiteral("BEGIN loja.pkg.registra(:v); Loja.Pkg.Registra('it''s'); END;"));
        q.bindText(QStringLiteral("v"), QStringLiteral("um"));
        q.execute();
        QCOMPARE(scalar(QStringLiteral("select string_agg(x, ',' order by x) from loja.log")), QStringLiteral("it's,um"));

        // The first call inserts 'dois' before loja.falha, written without parentheses, raises its
        // error. That insert has to be undone with the rest of the block.
        QCOMPARE(errorOf(*db, QStringLiteral("BEGIN loja.pkg.registra('dois'); loja.falha; END;")),
                 QStringLiteral("ORA-20001: falhou"));
        // A procedure that does not exist is reported under its full name in capitals.
        const QString unknown = errorOf(*db, QStringLiteral("BEGIN loja.pkg.registra('tres'); loja.pkg.nada(1); END;"));
        QVERIFY2(unknown.startsWith(u"ORA-06550") && unknown.contains(u"LOJA.PKG.NADA"), qPrintable(unknown));
        // Still the two rows of the first block: neither 'dois' nor 'tres' was kept.
        QCOMPARE(scalar(QStringLiteral("select count(*) from loja.log")), QStringLiteral("2"));
    }

    // A statement opened once per run is planned for its values without nested loops, and the
    // session plans for repeated runs again afterwards, however that statement ended.
    void plannedForOneRun_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("read to the end") << "end";
        QTest::newRow("left part-way") << "abandoned";
        QTest::newRow("failed") << "failed";
        QTest::newRow("failed inside a snapshot") << "failed in snapshot";
    }

    // Reads the two planner settings before, during and after a statement marked as running once.
    // The values during the run must differ from the session's usual ones, and the usual ones must
    // be back whichever way the statement ended.
    void plannedForOneRun()
    {
        QFETCH(QString, ending);
        const QString planning = QStringLiteral("select current_setting('enable_nestloop') || ' ' || "
                                                "current_setting('plan_cache_mode')");
        const QString repeated = scalar(planning);
        QCOMPARE(repeated, QStringLiteral("on force_generic_plan"));
        if (ending == u"failed in snapshot")
            db->beginSnapshot();
        {
            // The inner scope destroys the query before the settings are read again. In the
            // "abandoned" case that is what ends a result with rows still unread.
            Query q(*db);
            q.setRunsOnce(true);
            // For row 1, n - n is 0, so the failing text divides by zero. The other text returns
            // the settings as columns, which shows what was in force while that very statement
            // ran.
            q.setSqlText(ending.startsWith(u"failed")
                             ? QStringLiteral("select 1 / (n - n) as x from t where id = :id")
                             : QStringLiteral("select g as x, current_setting('enable_nestloop') as nl, "
                                              "current_setting('plan_cache_mode') as pcm "
                                              "from generate_series(1, 1000) g where g >= :id"));
            q.bindFloat(QStringLiteral("id"), 1);
            if (ending.startsWith(u"failed")) {
                QVERIFY_THROWS_EXCEPTION(DatabaseError, q.open());
            } else {
                q.open();
                // The settings in force when the server planned and ran it.
                QCOMPARE(q.fieldByName(QStringLiteral("NL")).asString() + u' ' + q.fieldByName(QStringLiteral("PCM")).asString(),
                         QStringLiteral("off force_custom_plan"));
                // Reads through to the last row, since all of 1 to 1000 pass g >= 1.
                if (ending == u"end")
                    QCOMPARE(q.rowCount(), 1000);
            }
        }
        if (ending == u"failed in snapshot") {
            // PostgreSQL refuses further commands in a failed transaction until it is ended, so
            // the settings can be checked only after endSnapshot().
            QVERIFY(errorOf(*db, planning) != u"(no error)"); // the failed transaction refuses
            db->endSnapshot();
        }
        QCOMPARE(scalar(planning), repeated);
        // The same statement opened the usual way is planned as always.
        Query again(*db);
        again.setSqlText(QStringLiteral("select current_setting('enable_nestloop') as nl from t where id = :id"));
        again.bindFloat(QStringLiteral("id"), 1);
        again.open();
        QCOMPARE(again.field(0).asString(), QStringLiteral("on"));
    }

    // A run reads one view of the data while another session writes; connections that join the
    // run's token read that same view.
    void snapshots()
    {
        // Three sessions take part: db holds the view, writer changes the table outside it, and
        // joiner enters the view through db's token.
        Database writer, joiner;
        kvtest::pgConnect(writer, address);
        kvtest::pgConnect(joiner, address);
        const QString count = QStringLiteral("select count(*) from t");
        const QString before = scalar(count);
        db->beginSnapshot();
        QVERIFY(!db->snapshot().isEmpty());
        {
            Query w(writer);
            w.setSqlText(QStringLiteral("insert into t (id) values (99)"));
            w.execute();
        }
        // The writer's row is in the table by now, yet the count must not move while the snapshot
        // lasts.
        QCOMPARE(scalar(count), before);
        joiner.joinSnapshot(db->snapshot());
        Query j(joiner);
        j.setSqlText(count);
        j.open();
        QCOMPARE(j.field(0).asString(), before);
        j.close();
        // A reader opened for the run (lists fetched ahead in another thread) reads the same view.
        {
            // The reader comes from db's connection and is given no token here, so it has to pick
            // up the view in force by itself.
            auto reader = db->connection().openReader();
            QVERIFY(reader);
            QVector<QVariant> row;
            QVERIFY(reader->open(count, {})->fetch(row));
            QCOMPARE(row.value(0).toString(), before);
        }
        // Row 99 is not visible in this view, so an ordinary delete would simply find nothing.
        // Getting an error shows that the snapshot refuses writes altogether.
        QVERIFY(errorOf(*db, QStringLiteral("delete from t where id = 99")).startsWith(u"ORA-"));
        db->endSnapshot();
        joiner.endSnapshot();
        // With the view ended the writer's row appears, so the count goes from 2 to 3. The delete
        // below brings t back to its two rows.
        QCOMPARE(scalar(count), QString::number(before.toInt() + 1));
        run(QStringLiteral("delete from t where id = 99"));

        // A session in a transaction of its own (the host's) keeps it: no view is begun there,
        // and ending one commits nothing of the host's.
        auto& own = *postgresql::serverSession(db->connection());
        own.query(QStringLiteral("begin"));
        own.query(QStringLiteral("insert into t (id) values (98)"));
        db->beginSnapshot();
        QVERIFY(db->snapshot().isEmpty());
        db->endSnapshot();
        // Had endSnapshot() committed, there would be nothing left to roll back and the count of
        // id 98 would be 1.
        own.query(QStringLiteral("rollback"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from t where id = 98")), QStringLiteral("0"));
    }

    // A statement waits for another session's lock only so long, then fails as a lock wait.
    void aLockIsWaitedForOnlySoLong()
    {
        Database writer;
        kvtest::pgConnect(writer, address);
        auto& session = *postgresql::serverSession(writer.connection());
        session.query(QStringLiteral("begin"));
        // This lock mode conflicts even with a plain select, so the read below has to wait for it.
        session.query(QStringLiteral("lock table t in access exclusive mode"));
        try {
            scalar(QStringLiteral("select count(*) from t"));
            QFAIL("read through another session's lock");
        } catch (const DatabaseError& e) {
            // Checked through isLockWait() and not by wording, so the failure must be recognisable
            // as a lock wait to callers as well.
            QVERIFY2(isLockWait(e), qPrintable(e.message()));
        }
        // Releases the lock, after which the same read on the same connection succeeds.
        session.query(QStringLiteral("rollback"));
        QCOMPARE(scalar(QStringLiteral("select count(*) from t")), QStringLiteral("2"));
    }

    // Neither refusal may repeat the password it was given. One sits inside the address and is
    // turned down with a pointer to PGPASSWORD; the other comes as a parameter of its own and
    // fails at the login.
    void addresses()
    {
        Database other;
        other.setDriverName(QStringLiteral("POSTGRESQL"));
        // Relies on the cluster address containing this user name followed by @. Without it the
        // replacement changes nothing, and the address is tried without a password.
        const QString withPassword = QString(address).replace(QStringLiteral("kovra_admin@"), QStringLiteral("kovra_admin:Segredo99@"));
        other.setParams({QStringLiteral("SERVER NAME=") + withPassword});
        try {
            other.open();
            QFAIL("a password in the address was taken");
        } catch (const DatabaseError& e) {
            QVERIFY2(!e.message().contains(u"Segredo99") && e.message().contains(u"PGPASSWORD"), qPrintable(e.message()));
        }
        // A wrong password from the settings: the login's error, without the password.
        Database wrong;
        wrong.setDriverName(QStringLiteral("POSTGRESQL"));
        wrong.setParams({QStringLiteral("SERVER NAME=") + kvtest::pgClusterAddress(), QStringLiteral("PASSWORD=Errada123")});
        try {
            wrong.open();
            QFAIL("a wrong password was taken");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().startsWith(u"ORA-01017") && !e.message().contains(u"Errada123"), qPrintable(e.message()));
        }
    }
};

// Supplies a main() that needs no display. The moc file is included below because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstPostgresql)
#include "tst_postgresql.moc"
