/*
 * Sends Oracle-dialect SQL through Database and Query and checks the rows, errors, column names
 * and field types that come back, on an embedded SQLite file or on a PostgreSQL server as
 * KV_TEST_DRIVER asks. A session setup gives either driver the same schema functions and
 * procedures, and the procedures note their calls in one shared list. The fixture's tables are
 * created once, and the test slots then work through a single connection, so session state and
 * table contents carry over from slot to slot. Most checks come in pairs, a _data slot filling a
 * table of statements and its twin running one row at a time.
 */
#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/query.h"
#include "db/postgresql/pg_session.h"
#include "db/sqlite/sqlite_session.h"
#include "tests/support/pg_cluster.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace kv::db;

namespace {

// What the fixture's server procedures saw, in call order.
QStringList calls;

// An invalid QVariant is how a NULL argument reaches a procedure, so it gets a mark of its own and
// cannot be confused with an empty text in the recorded calls.
QString show(const QVariant& v) { return v.isValid() ? v.toString() : QStringLiteral("~"); }

// The fixture's server side: schema "loja", a function, procedures, a role.
void setupServer(sqlite::Session& s)
{
    // Functions and procedures are registered under different spellings: a function is a SQL name
    // with its parts joined by two underscores, so loja.pkg.dobro must end up as loja__pkg__dobro,
    // while a procedure is a map key in upper case with its dots kept.
    s.schemas << QStringLiteral("loja");
    // Marked deterministic because the result depends on the argument alone, which lets SQLite
    // reuse it. SQLite reads a NULL argument here as 0.
    sqlite3_create_function_v2(
        s.db, "loja__pkg__dobro", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* c, int, sqlite3_value** v) { sqlite3_result_double(c, 2 * sqlite3_value_double(v[0])); },
        nullptr, nullptr, nullptr);
    // The session itself is the function's user data, so a call sees the state as it is at that
    // moment and the session must outlive the registration. It is not marked deterministic, since
    // REGISTRA can change the answer between two statements. With ATUAL not set it returns 0.
    sqlite3_create_function_v2(
        s.db, "loja__pkg__atual", 0, SQLITE_UTF8, &s,
        [](sqlite3_context* c, int, sqlite3_value**) {
            auto* session = static_cast<sqlite::Session*>(sqlite3_user_data(c));
            sqlite3_result_int(c, session->state.value(QStringLiteral("ATUAL"), 0).toInt());
        },
        nullptr, nullptr, nullptr);
    s.procedures[QStringLiteral("LOJA.PKG.REGISTRA")] = [](sqlite::Session& session, const QVector<QVariant>& args) {
        QStringList shown;
        for (const auto& a : args)
            shown << show(a);
        calls << QStringLiteral("REGISTRA(%1)").arg(shown.join(u','));
        // The first argument becomes the value that pkg.atual returns. A call without arguments is
        // recorded but leaves the state alone, so REGISTRA(7,...) followed by REGISTRA() keeps 7.
        if (!args.isEmpty())
            session.state[QStringLiteral("ATUAL")] = args[0];
    };
    // value(0) gives an invalid QVariant when the call has no argument, so both a missing and a
    // NULL format are stored as no format. sessionDateFormat relies on this to get back to the
    // default one.
    s.procedures[QStringLiteral("LOJA.FORMATO_DATA")] = [](sqlite::Session& session, const QVector<QVariant>& args) {
        session.state[QStringLiteral("NLS_DATE_FORMAT")] = args.value(0);
    };
    s.procedures[QStringLiteral("LOJA.FALHA")] = [](sqlite::Session&, const QVector<QVariant>&) {
        throw DatabaseError(QStringLiteral("ORA-20001: falhou"));
    };
    // The SET ROLE statement arrives through the same map as a procedure call, with the role name
    // and the password as its two arguments. The size is checked before args[1] is read, and the
    // error names the role but leaves the password out, which setRole checks.
    s.procedures[QStringLiteral("SET ROLE")] = [](sqlite::Session&, const QVector<QVariant>& args) {
        if (args.size() != 2 || args[1].toString() != u"Segredo99")
            throw DatabaseError(
                QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(args.value(0).toString()));
        calls << QStringLiteral("ROLE %1").arg(args[0].toString());
    };
}

// The same server side on the database server: the schema's function in SQL, its procedures
// on the client side, where they record their calls in the same list.
void setupServerSession(postgresql::Session& s)
{
    // Guards against listing the schema twice when the session already knows it.
    if (!s.schemas.contains(QStringLiteral("loja")))
        s.schemas << QStringLiteral("loja");
    s.procedures[QStringLiteral("LOJA.PKG.REGISTRA")] = [](postgresql::Session& session, const QVector<QVariant>& args) {
        QStringList shown;
        for (const auto& a : args)
            shown << show(a);
        calls << QStringLiteral("REGISTRA(%1)").arg(shown.join(u','));
        // The last argument, false, makes the setting last for the session and not just for the
        // current transaction, so a later statement calling pkg__atual still reads it.
        if (!args.isEmpty())
            session.query(QStringLiteral("select set_config('loja.atual', $1, false)"), {args[0]});
    };
    s.procedures[QStringLiteral("LOJA.FORMATO_DATA")] = [](postgresql::Session& session, const QVector<QVariant>& args) {
        // A NULL or missing format is stored as an empty setting, the counterpart of the invalid
        // value the SQLite procedure stores.
        session.query(QStringLiteral("select set_config('kovra.nls_date_format', coalesce($1, ''), false)"), {args.value(0)});
    };
    s.procedures[QStringLiteral("LOJA.FALHA")] = [](postgresql::Session&, const QVector<QVariant>&) {
        throw DatabaseError(QStringLiteral("ORA-20001: falhou"));
    };
    s.procedures[QStringLiteral("SET ROLE")] = [](postgresql::Session&, const QVector<QVariant>& args) {
        if (args.size() != 2 || args[1].toString() != u"Segredo99")
            throw DatabaseError(
                QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(args.value(0).toString()));
        calls << QStringLiteral("ROLE %1").arg(args[0].toString());
    };
}

// The tests run on the driver KV_TEST_DRIVER names: the embedded one unless it says POSTGRESQL.
bool onServer() { return qEnvironmentVariable("KV_TEST_DRIVER") == u"POSTGRESQL"; }

// Days of March 2024, the month of the fixture's rows: at(5, 12) is noon on the 5th, and at(5) is
// its midnight.
QDateTime at(int d, int h = 0, int m = 0, int s = 0) { return calendarDateTime(QDate(2024, 3, d), QTime(h, m, s)); }

} // namespace

// Qt Test runs the private slots in the order they are declared, and some depend on it. statements
// expects pkg.atual to be still 0, and deleteWithoutFrom expects loja.log to be empty; blocks
// changes both, so it has to stay after them.
class TstDialect : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first and the connection is gone before the directory
    // holding the SQLite file is removed.
    std::unique_ptr<Database> db;

    // For statements whose rows are not wanted. A DatabaseError goes on to the caller, which
    // errorOf and statementErrors depend on.
    void run(const QString& sql, const QVariantMap& params = {})
    {
        Query q(*db);
        q.setSqlText(sql);
        bind(q, params);
        q.execute();
    }

    static void bind(Query& q, const QVariantMap& params)
    {
        for (auto it = params.begin(); it != params.end(); ++it) {
            const QVariant& v = it.value();
            if (v.typeId() == QMetaType::QDateTime)
                q.bindDateTime(it.key(), v.toDateTime());
            else if (v.typeId() == QMetaType::QString)
                q.bindText(it.key(), v.toString());
            else if (!v.isValid())
                q.bindNull(it.key());
            else
                q.bindFloat(it.key(), v.toDouble());
        }
    }

    // Rows as "a|b;c|d", NULL as ~.
    QString rows(const QString& sql, const QVariantMap& params = {})
    {
        Query q(*db);
        q.setSqlText(sql);
        bind(q, params);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next()) {
            QStringList row;
            // NULL is asked for before the text is read, so a NULL and an empty text give
            // different output.
            for (int i = 0; i < q.fieldCount(); ++i)
                row << (q.field(i).isNull() ? QStringLiteral("~") : q.field(i).asString());
            out << row.join(u'|');
        }
        // A result without rows joins to an empty string, while one row holding a single NULL
        // gives "~", so the two cases stay apart in the expectations.
        return out.join(u';');
    }

    // A data row's statement gives its expected rows, or fails with the error its expectation
    // starts with (ORA-...).
    void expectRows()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        // The error branch compares a prefix, so a row may give just the code, such as ORA-00900.
        // A statement that unexpectedly succeeds yields "(no error)" from errorOf, which cannot
        // start with ORA- and therefore fails the row.
        if (expected.startsWith(u"ORA-")) {
            const QString error = errorOf(sql, params);
            QVERIFY2(error.startsWith(expected), qPrintable(error));
            return;
        }
        // Catching the error here turns a refused statement into a failure of its own data row,
        // with the database's message shown, instead of an exception leaving the test slot.
        try {
            QCOMPARE(rows(sql, params), expected);
        } catch (const DatabaseError& e) {
            QFAIL(qPrintable(e.message()));
        }
    }

    // Gives the message of the DatabaseError the statement raised, or a fixed text when it ran.
    // Other exception types pass through.
    QString errorOf(const QString& sql, const QVariantMap& params = {})
    {
        try {
            run(sql, params);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<Database>(QStringLiteral("Data_Base"));
        if (onServer()) {
            const QString address = kvtest::pgCreateDatabase(QStringLiteral("dialect_"));
            Database admin;
            kvtest::pgConnect(admin, address);
            auto& s = *postgresql::serverSession(admin.connection());
            // Roles belong to the whole PostgreSQL cluster and not to one database, so operador
            // may exist already even though this database is new. CREATE ROLE has no IF NOT EXISTS
            // form, hence the check inside a DO block. The password is set in a separate statement
            // so that a role found there gets it too.
            s.query(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = 'operador') then "
                                   "create role operador; end if; end $$"));
            s.query(QStringLiteral("alter role operador login password 'Operador1'"));
            // The order counts: the schema must exist before rights on it are granted and
            // functions are put in it. The grant on loja and public lets operador create the
            // tables further down. In pkg__atual, the true given to current_setting returns NULL
            // for a setting that was never made, and nullif with coalesce turns NULL or empty text
            // into 0, as on SQLite.
            for (const char* sql : {
                     "create schema loja",
                     "grant all on schema loja, public to operador",
                     "create function loja.pkg__dobro(x double precision) returns double precision language sql as "
                     "$$ select 2 * x $$",
                     "create function loja.pkg__atual() returns double precision language sql stable as "
                     "$$ select coalesce(nullif(current_setting('loja.atual', true), ''), '0')::double precision $$",
                 })
                s.query(QString::fromLatin1(sql));
            // Registered while db still has no address, so the setup is in place by the time its
            // session opens. The SQLite branch keeps the same order.
            postgresql::addSessionSetup(setupServerSession);
            db->setAddress(kvtest::pgAddressAs(address, QStringLiteral("operador")), {QStringLiteral("PASSWORD=Operador1")});
        } else {
            sqlite::addSessionSetup(setupServer);
            // The file does not exist yet in the fresh temporary directory, hence CREATE=TRUE. The
            // user name is given in lower case on purpose of the USER row in statements_data,
            // which expects OPERADOR.
            db->setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("d.db")),
                           QStringLiteral("USER NAME=operador"), QStringLiteral("CREATE=TRUE")});
        }
        // The tables are declared with Oracle's own types and go through run, so the DDL is
        // translated like any other statement. Product 1 has product 3 as its component and the
        // other two have none, which gives the outer join rows one match and two misses.
        for (const char* sql : {
                 "create table t (id number primary key, s varchar2(20), n number, d date)",
                 "create table loja.produto (id number primary key, material varchar2(10), composto number)",
                 "create table loja.composicao (id_produto number, id_filho number)",
                 "create table loja.material (codigo varchar2(10) primary key, nome varchar2(20))",
                 "create table loja.log (id number)",
                 "insert into loja.produto values (1, 'M1', 0)",
                 "insert into loja.produto values (2, 'M2', 1)",
                 "insert into loja.produto values (3, 'M3', 1)",
                 "insert into loja.composicao values (1, 3)",
                 "insert into loja.material values ('M2', 'Dianteiro')",
                 "insert into loja.material values ('M3', 'Traseiro')",
             })
            run(QString::fromLatin1(sql));
        // Each row of t carries edge cases used later: 1 is plain, at midnight; 2 has an empty
        // text, which must be stored as NULL, and the last second of the same day; 3 has accented
        // letters and a negative fraction; 4 has a real underscore for LIKE and NULL in both n and
        // d. Changing a value here shifts expectations in many tables below.
        const QString ins = QStringLiteral("insert into t values (:id, :s, :n, :d)");
        run(ins, {{"id", 1}, {"s", "abc"}, {"n", 5}, {"d", at(5)}});
        run(ins, {{"id", 2}, {"s", ""}, {"n", 0.5}, {"d", at(5, 23, 59, 59)}});
        run(ins, {{"id", 3}, {"s", QStringLiteral("Ábç")}, {"n", -0.5}, {"d", at(6)}});
        run(ins, {{"id", 4}, {"s", "a_c"}, {"n", QVariant()}, {"d", QVariant()}});
    }

    void statements_data()
    {
        // The column names and types must match the QFETCH calls in expectRows, and each row must
        // stream its values in this order.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        // decode and the NULL rules
        QTest::newRow("decode, NULL matches NULL")
            << "select id, decode(s, null, 'nulo', 'abc', 'um', 'outro') from t order by id" << none
            << "1|um;2|nulo;3|outro;4|outro";
        QTest::newRow("decode without default") << "select decode(n, 5, 'cinco') from t order by id" << none
                                                << "cinco;~;~;~";
        // The NULL parameter equals the NULL search value, so decode gives 1 for each row and only
        // id < 3 narrows the result.
        QTest::newRow("decode on a parameter") << "select id from t where decode(:p, null, 1, 0) = 1 and id < 3 order by id"
                                               << QVariantMap{{"p", QVariant()}} << "1;2";
        // A filter idiom where 0 means no filter: decode then returns the column, and n = n holds
        // for rows 1 to 3 but not for row 4, whose n is NULL. With 5 the condition becomes n = 5
        // and finds row 1.
        QTest::newRow("column = decode(:p, 0, column, :p), all") << "select id from t where n = decode(:p, 0, n, :p) order by id"
                                                                  << QVariantMap{{"p", 0}} << "1;2;3";
        QTest::newRow("column = decode(:p, 0, column, :p), one") << "select id from t where n = decode(:p, 0, n, :p)"
                                                                  << QVariantMap{{"p", 5}} << "1";
        // The same idiom on a text column drops row 2 instead, because its empty text was stored
        // as NULL and NULL = NULL is not true.
        QTest::newRow("column = decode(:p, '0', column, :p), text") << "select id from t where s = decode(:p, '0', s, :p) order by id"
                                                                     << QVariantMap{{"p", "0"}} << "1;3;4";
        QTest::newRow("nvl") << "select nvl(s, '-'), nvl(n, 0) from t order by id" << none
                             << "abc|5;-|0.5;Ábç|-0.5;a_c|0";
        // s <> '' compares with NULL and is true for no row, so only row 2 passes, through IS
        // NULL. That makes count(*) 1, count(s) 0 and the decode sum 1.
        QTest::newRow("'' is NULL") << "select count(*), count(s), sum(decode('', null, 1, 0)) from t where s <> '' or s is null"
                                    << none << "1|0|1";
        QTest::newRow("empty text parameter is NULL") << "select count(*) from t where s is null and :p is null"
                                                      << QVariantMap{{"p", ""}} << "1";
        // Joined to text, 0.5 prints as .5 and -0.5 as -.5, without the leading zero. A number
        // read as a field of its own prints as 0.5, as the nvl row shows.
        QTest::newRow("|| skips NULL, prints numbers as Oracle") << "select s || '/' || n from t order by id" << none
                                                                 << "abc/5;/.5;Ábç/-.5;a_c/";
        QTest::newRow("|| of NULLs only is NULL") << "select null || '' || null from dual" << none << "~";
        // With equal precedence the operators work from left to right: 1 + 2 || 3 is 3 joined to
        // 3, hence 33. Multiplication still binds tighter, so 'a' || 2 * 3 is a6.
        QTest::newRow("|| and + share precedence") << "select 1 + 2 || 3, 'a' || 2 * 3 from dual" << none << "33|a6";
        QTest::newRow("|| inside a function") << "select upper('x' || s) from t where id = 1" << none << "XABC";
        // numbers and dates
        QTest::newRow("to_char sign position")
            << "select to_char(42,'00000000'), to_char(-42,'00000000'), to_char(0,'00000000'), to_char(123456789,'00000000') from dual"
            << none << " 00000042|-00000042| 00000000|#########";
        // The format 999 keeps one more place for the sign, so 5 comes out four characters wide.
        // FM drops the padding, and G and D become the group and decimal separators.
        QTest::newRow("to_char other formats") << "select to_char(5,'999'), to_char(-5,'999'), to_char(1234.5,'FM9G990D00') from dual"
                                               << none << "   5|  -5|1,234.50";
        QTest::newRow("trunc of numbers") << "select trunc(1.7), trunc(-1.7), trunc(1.789, 2) from dual" << none
                                          << "1|-1|1.78";
        // 0.99999 of a day is 86399.136 seconds, so the upper bound falls just after 23:59:59. Row
        // 2 is inside and row 3, at the next midnight, is outside.
        QTest::newRow("whole day: 23:59:59 in, next 00:00 out")
            << "select id from t where d between trunc(:d) and (trunc(:d)+0.99999) order by id"
            << QVariantMap{{"d", at(5, 12)}} << "1;2";
        QTest::newRow("trunc of a date is its day") << "select count(*) from t where trunc(d) = :d"
                                                    << QVariantMap{{"d", at(5)}} << "2";
        QTest::newRow("date equality") << "select id from t where d = :d" << QVariantMap{{"d", at(6)}} << "3";
        // text
        QTest::newRow("upper and lower of accented letters") << "select upper(s), lower(upper(s)) from t where id = 3" << none
                                                             << "ÁBÇ|ábç";
        // SQLite's own LIKE ignores case for ASCII letters and would return rows 1 and 4 here.
        QTest::newRow("like is case-sensitive") << "select id from t where s like 'A%'" << none << "";
        QTest::newRow("like with % and _") << "select id from t where s like 'a_c' or s like '%ç' order by id" << none
                                           << "1;3;4";
        // Position 0 counts as 1, a negative position counts from the end, and a start beyond the
        // text gives NULL and not an empty string.
        QTest::newRow("substr from 0 and from the end") << "select substr(s, 0, 2), substr(s, -2), substr(s, 9) from t where id = 1"
                                                        << none << "ab|bc|~";
        QTest::newRow("':' inside literals") << "select '10:30', :x || ':y' from dual" << QVariantMap{{"x", "a"}}
                                             << "10:30|a:y";
        // server objects
        QTest::newRow("USER in upper case") << "select user from dual" << none << "OPERADOR";
        QTest::newRow("schema function") << "select loja.pkg.dobro(n) from t where id = 1" << none << "10";
        // pkg.atual is still 0 at this point, so the condition is id = 1. It would find nothing
        // once blocks has set the value to 42.
        QTest::newRow("function without parentheses") << "select id from t where id = loja.pkg.atual + 1" << none << "1";
        // ordering and analytics
        QTest::newRow("ascending: NULLs last") << "select n from t order by n" << none << "-0.5;0.5;5;~";
        // NULL sorts as the highest value in both directions. SQLite by itself treats it as the
        // lowest, so there the order has to be stated explicitly.
        QTest::newRow("descending: NULLs first") << "select n from t order by n desc" << none << "~;5;0.5;-0.5";
        QTest::newRow("explicit NULLS FIRST kept") << "select n from t order by n nulls first" << none << "~;-0.5;0.5;5";
        // The count runs over the three rows that have a date. The sum is per day: rows 1 and 2
        // share 5 March and both show 5 + 0.5 = 5.5, and row 3 is alone with -0.5.
        QTest::newRow("analytic counts and sums")
            << "select id, count(1) over () total, sum(n) over (partition by trunc(d)) from t where d is not null order by id"
            << none << "1|3|5.5;2|3|5.5;3|3|-0.5";
        QTest::newRow("distinct, group by, minus")
            << "select distinct trunc(d) from t where d is not null minus select trunc(:d) from dual"
            << QVariantMap{{"d", at(6)}} << "05/03/2024";
        // outer joins
        QTest::newRow("outer join to a derived table")
            << "select p.id, nvl(c.material, p.material) mat from loja.produto p,"
               " (select cp.id_produto, f.material from loja.composicao cp, loja.produto f where f.id = cp.id_filho) c"
               " where c.id_produto(+) = p.id order by p.id"
            << none << "1|M3;2|M2;3|M3";
        // The join to material uses a value that the outer join produces, so it has to come after
        // it. Product 1 takes M3 from its component, while 2 and 3 have no match in c and fall
        // back on their own M2 and M3.
        QTest::newRow("outer join feeding another join")
            << "select p.id, m.nome from loja.material m, loja.produto p,"
               " (select cp.id_produto, f.material from loja.composicao cp, loja.produto f where f.id = cp.id_filho) c"
               " where m.codigo = nvl(c.material, p.material) and c.id_produto(+) = p.id order by p.id"
            << none << "1|Traseiro;2|Dianteiro;3|Traseiro";
        // The (+) on the constant makes it part of the join condition. As an ordinary WHERE
        // condition it would remove all three products, since no component has the id 9.
        QTest::newRow("outer join with a constant in the ON")
            << "select p.id, c.id_filho from loja.produto p, loja.composicao c"
               " where c.id_produto(+) = p.id and c.id_filho(+) = 9 order by p.id"
            << none << "1|~;2|~;3|~";
        QTest::newRow("schema table known by its name") << "select produto.id from loja.produto where produto.material = 'M2'"
                                                        << none << "2";
    }

    // A failing check inside expectRows returns from expectRows and not from this slot, so code
    // added after the call would still run.
    void statements() { expectRows(); }

    // Where Oracle's meaning differs from what either database does by itself.
    void oracleFidelity_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        QTest::newRow("replace with '' removes") << "select replace('abc', 'b', '') from dual" << none << "ac";
        QTest::newRow("replace of two arguments removes") << "select replace(s, 'b') from t where id = 1" << none << "ac";
        // Removing both letters of 'bb' leaves nothing, which is NULL. A NULL search text leaves
        // 'abc' as it is, and a NULL source stays NULL.
        QTest::newRow("replace to nothing is NULL, of a NULL search is the text")
            << "select replace('bb', 'b'), replace('abc', null, 'x'), replace(null, 'a') from dual" << none << "~|abc|~";
        QTest::newRow("replace with a replacement") << "select replace(s, 'b', 'xy') from t where id = 1" << none << "axyc";
        // The numbers are given as rows are found and the sort comes after, so id 2 keeps its 2
        // and is shown first.
        QTest::newRow("rownum in the select list counts before the sort")
            << "select rownum, id from t where id < 3 order by id desc" << none << "2|2;1|1";
        QTest::newRow("rownum <= n: the first rows") << "select count(*) from (select id from t where rownum <= 2)"
                                                     << none << "2";
        // rownum counts the rows that pass the other condition. Row 1 fails id > 1, so row 2 is
        // the first one counted and the only one below 2.
        QTest::newRow("rownum < n with a parameter, beside another condition")
            << "select id from t where id > 1 and rownum < :n" << QVariantMap{{"n", 2}} << "2";
        QTest::newRow("rownum = 1 and a top-n over a sorted subquery")
            << "select id from (select id from t order by id desc) where rownum = 1" << none << "4";
        // A plain LIMIT would cut after the sort, where rownum counts before it, and so could pick
        // other rows. The statement is expected to fail rather than return a different answer.
        QTest::newRow("rownum beside a sort is refused") << "select id from t where rownum <= 2 order by id" << none
                                                         << "ORA-00900";
        QTest::newRow("simple case converts a text value") << "select case n when '5' then 'cinco' else 'outro' end from t "
                                                              "where id = 1"
                                                           << none << "cinco";
        QTest::newRow("simple case of text meeting a number")
            << "select case '5' when 5 then 'cinco' else 'outro' end from dual" << none << "cinco";
        // Each search text is converted to a number before it is compared: 5 and 0.5 match, while
        // -0.5 and NULL fall through to the default.
        QTest::newRow("decode converts text searches") << "select decode(n, '5', 'cinco', '0.5', 'meio', 'outro') from t "
                                                          "order by id"
                                                       << none << "cinco;meio;outro;outro";
        QTest::newRow("decode of a date and a text search")
            << "select decode(d, '06/03/2024', 'seis', 'outro') from t where id = 3" << none << "seis";
        // Both databases divide integers to an integer, which would give 3, -3, 0 and 0. The third
        // value is 4 rows / 8, and the last shows that the fraction survives into the
        // multiplication.
        QTest::newRow("division keeps the fraction") << "select 7/2, -7/2, count(*)/8, 1/4*2 from t" << none
                                                     << "3.5|-3.5|0.5|0.5";
    }

    void oracleFidelity() { expectRows(); }

    // A statement the database cannot compile fails in the plant server's code and wording, the
    // database's own message kept as technical information.
    void statementErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown column") << "select nada from t" << "ORA-00904: \"NADA\": invalid identifier";
        QTest::newRow("unknown qualified column") << "select t.nada from t" << "ORA-00904: \"T\".\"NADA\": invalid identifier";
        QTest::newRow("unknown function") << "select nada(1) from dual" << "ORA-00904: \"NADA\": invalid identifier";
        QTest::newRow("unknown table") << "select * from tabela_nenhuma" << "ORA-00942: table or view does not exist";
        QTest::newRow("a query cut short") << "select id from t order" << "ORA-00933: SQL command not properly ended";
        QTest::newRow("a query with a word out of place") << "select id from t where order by id"
                                                          << "ORA-00933: SQL command not properly ended";
        QTest::newRow("no statement at all") << "frobnicar t" << "ORA-00900: invalid SQL statement";
    }

    // The message is compared whole, not by prefix, so any wording of the driver mixed into it
    // fails the row. The driver's own text has to be found in technical() instead.
    void statementErrors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        try {
            run(sql);
            QFAIL("ran");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), expected);
            QVERIFY(!e.technical().isEmpty());
        }
    }

    void columnNames_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        // An expression without an alias is named by its own text in upper case with the blanks
        // removed, and t.d loses its table prefix. Quoted aliases keep their case.
        QTest::newRow("unquoted upper, quoted as written")
            << "select id, s nome, n \"Valor\", t.d, count(*) over () from t"
            << QStringList{"ID", "NOME", "Valor", "D", "COUNT(*)OVER()"};
        QTest::newRow("star") << "select * from t" << QStringList{"ID", "S", "N", "D"};
        // The star takes its names from the inner query. The generated name puts even the literal
        // in upper case, so 'x' becomes 'X'.
        QTest::newRow("through a derived table") << "select * from (select id codigo, s || 'x' from t)"
                                                 << QStringList{"CODIGO", "S||'X'"};
        QTest::newRow("server's date") << "SELECT SYSDATE \"Data\" FROM DUAL" << QStringList{"Data"};
    }

    // The names are available once the query is open; no row is read.
    void columnNames()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        Query q(*db);
        q.setSqlText(sql);
        q.open();
        QStringList got;
        for (int i = 0; i < q.fieldCount(); ++i)
            got << q.field(i).name();
        QCOMPARE(got, names);
    }

    void sysdateIsLocalNow()
    {
        Query q(*db);
        q.setSqlText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("Data")).type(), FieldType::DateTime);
        // The machine's wall clock, as a server's SYSDATE reads it.
        const double diff = toDays(q.fieldByName(QStringLiteral("Data")).asDateTime()) - toDays(QDateTime::currentDateTime());
        // The difference is in days, so it is multiplied by 86400 to allow less than five seconds
        // between the server's reading and this one.
        QVERIFY2(qAbs(diff) * 86400 < 5, qPrintable(QString::number(diff)));
    }

    // Values meet as the server's types meet: dates stay dates through every expression, a
    // number or a date compared with text converts the text, a date read as text prints by the
    // session's date format. Columns typed D are date fields.
    void serverTypes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected"); // rows, or the start of the error
        QTest::addColumn<QString>("types");    // per column: D a date field, - anything else
        const QVariantMap none;
        // Dates are dates.
        QTest::newRow("date parameter") << "select :d from dual" << QVariantMap{{"d", at(5, 12)}} << "05/03/2024 12:00:00" << "D";
        QTest::newRow("trunc of a date") << "select trunc(d) dia from t where id = 2" << none << "05/03/2024" << "D";
        // Adding or subtracting a number of days leaves a date, with half a day back from midnight
        // giving noon of the day before. The difference of two dates is a number, which is why the
        // third column is not typed D.
        QTest::newRow("date plus and minus a number, date minus date")
            << "select d + 1, d - 0.5, d - d, n + 1 from t where id = 1" << none << "06/03/2024|04/03/2024 12:00:00|0|6" << "DD--";
        QTest::newRow("through a derived table") << "select x.dia, x.id from (select trunc(d) dia, id from t where id = 3) x"
                                                 << none << "06/03/2024|3" << "D-";
        QTest::newRow("star over a derived table") << "select * from (select id, trunc(d) from t where id = 2)" << none
                                                   << "2|05/03/2024" << "-D";
        QTest::newRow("union") << "select trunc(d) from t where id = 1 union all select d + 1 from t where id = 3" << none
                               << "05/03/2024;07/03/2024" << "D";
        QTest::newRow("analytic") << "select id, max(d) over () from t where id < 3 order by id" << none
                                  << "1|05/03/2024 23:59:59;2|05/03/2024 23:59:59" << "-D";
        // Only row 4 reaches the CASE and its d is NULL, so max gives NULL and nvl falls back on
        // :d, 1 March. The type must survive each of these functions.
        QTest::newRow("min, max, nvl, decode, case")
            << "select min(d), max(trunc(d)), nvl(max(case when id = 4 then d end), :d), decode(1, 1, min(d)) from t"
            << QVariantMap{{"d", at(1)}} << "05/03/2024|06/03/2024|01/03/2024|05/03/2024" << "DDDD";
        // Where clocks go forward at midnight, 00:00 of that day does not exist in local time. A
        // value converted through the local zone could move by an hour and print a time, so the
        // expectation is the bare day.
        QTest::newRow("a day whose midnight some zones skip") << "select :d, trunc(:d) + 1 from dual"
                                                              << QVariantMap{{"d", calendarDateTime(QDate(2018, 11, 4))}}
                                                              << "04/11/2018|05/11/2018" << "DD";
        // A number meets text as a number.
        QTest::newRow("number = quoted number") << "select id from t where n = '5'" << none << "1" << "-";
        QTest::newRow("quoted number = number, through a derived table")
            << "select \"ID\" from (select id, n from t) where '-0.5' = \"N\"" << none << "3" << "-";
        // The blanks in ' 1 ' are ignored when it is read as a number. The range from 0 to 1 finds
        // 0.5, the list finds 5, and the result is rows 2 and 1 in id order.
        QTest::newRow("between and in with quoted numbers")
            << "select id from t where n between '0' and ' 1 ' or n in ('5', '-5') order by id" << none << "1;2" << "-";
        QTest::newRow("number parameter set as text") << "select id from t where n = :p" << QVariantMap{{"p", "0.50"}} << "2" << "-";
        // LIKE works on the printed form, .5 and -.5, so the pattern finds rows 2 and 3, and 5
        // does not match.
        QTest::newRow("like reads a number as the server prints it") << "select id from t where n like '%.5' order by id"
                                                                    << none << "2;3" << "-";
        QTest::newRow("text that is not a number") << "select id from t where n = 'cinco'" << none << "ORA-01722" << "";
        QTest::newRow("text column meeting a number") << "select id from t where s = 5" << none << "ORA-01722" << "";
        // A date meets text by the session's date format.
        QTest::newRow("date = text") << "select id from t where d = '06/03/2024'" << none << "3" << "-";
        // Both texts mean midnight. Row 2, late on 5 March, lies between them, and row 3 sits
        // exactly on the upper bound, which BETWEEN includes.
        QTest::newRow("date between texts") << "select id from t where d between '05/03/2024' and '06/03/2024' order by id"
                                            << none << "1;2;3" << "-";
        QTest::newRow("upper of a date, like") << "select \"ID\" from (select id, d from t) where Upper(\"D\") LIKE '%05/03%' order by 1"
                                                << none << "1;2" << "-";
        QTest::newRow("date like") << "select id from t where d like '06/03%'" << none << "3" << "-";
        QTest::newRow("|| and to_char print the date") << "select 'dia ' || d, to_char(d), substr(d, 4) from t where id = 3"
                                                       << none << "dia 06/03/2024|06/03/2024|03/2024" << "---";
        QTest::newRow("text that is not a date") << "select id from t where d = 'ontem'" << none << "ORA-01861" << "";
    }

    void serverTypes()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        QFETCH(QString, types);
        // Goes through rows() and not errorOf, so that an error raised while fetching counts as
        // well as one raised on opening. The types column is not looked at in this branch and is
        // left empty in those data rows.
        if (expected.startsWith(u"ORA-")) {
            try {
                rows(sql, params);
                QFAIL("no error");
            } catch (const DatabaseError& e) {
                QVERIFY2(e.message().startsWith(expected), qPrintable(e.message()));
            }
            return;
        }
        QString got;
        try {
            QCOMPARE(rows(sql, params), expected);
        } catch (const DatabaseError& e) {
            QFAIL(qPrintable(e.message()));
        }
        // rows() returns text alone, so the statement is opened a second time to read the field
        // types.
        Query q(*db);
        q.setSqlText(sql);
        bind(q, params);
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i)
            got += q.field(i).type() == FieldType::DateTime ? u'D' : u'-';
        QCOMPARE(got, types);
    }

    void sessionDateFormat()
    {
        run(QStringLiteral("BEGIN loja.formato_data('YYYY-MM-DD'); END;"));
        const QString iso = rows(QStringLiteral("select id, 'em ' || d from t where d = '2024-03-06'"));
        // The default format is restored before the first comparison, because a failing QCOMPARE
        // leaves the slot at once and the later tests would run with the ISO format.
        run(QStringLiteral("BEGIN loja.formato_data(null); END;"));
        QCOMPARE(iso, QStringLiteral("3|em 2024-03-06"));
        QCOMPARE(rows(QStringLiteral("select id from t where d = '06/03/2024'")), QStringLiteral("3"));
    }

    // Oracle allows DELETE without FROM. The log must be empty on entry and is left empty again,
    // as blocks also expects a count of 0.
    void deleteWithoutFrom()
    {
        run(QStringLiteral("insert into loja.log values (1)"));
        run(QStringLiteral("delete loja.log where id = 1"));
        QCOMPARE(rows(QStringLiteral("select count(*) from loja.log")), QStringLiteral("0"));
    }

    void blocks()
    {
        calls.clear();
        run(QStringLiteral("insert into loja.log values (7)"));
        // One block covers the argument forms: a parameter used twice, a doubled quote, a negative
        // number, NULL and '', which both arrive as NULL, and a call in mixed case without
        // parentheses. The DELETE between the calls removes the 7 just inserted.
        run(QStringLiteral("BEGIN\n  loja.pkg.registra(:a, 'it''s', -2, null, '');\n  DELETE loja.log WHERE id = :a;\n"
                           "  Loja.Pkg.Registra;\nEND;"),
            {{"a", 7}});
        QCOMPARE(calls, (QStringList{"REGISTRA(7,it's,-2,~,~)", "REGISTRA()"}));
        QCOMPARE(rows(QStringLiteral("select count(*) from loja.log")), QStringLiteral("0"));
        // The procedure's session state reaches the server functions.
        run(QStringLiteral("BEGIN loja.pkg.registra(:e); END;"), {{"e", 42}});
        QCOMPARE(rows(QStringLiteral("select loja.pkg.atual empresa from dual")), QStringLiteral("42"));

        // Unknown procedure: named, and nothing of the block stays done.
        run(QStringLiteral("insert into loja.log values (8)"));
        // The DELETE stands before the unknown call, so a count of 1 afterwards shows that it was
        // undone or did not run at all.
        const QString unknown = errorOf(QStringLiteral("BEGIN DELETE loja.log; loja.pkg.nada(1); END;"));
        QVERIFY2(unknown.contains(QStringLiteral("LOJA.PKG.NADA")), qPrintable(unknown));
        QCOMPARE(rows(QStringLiteral("select count(*) from loja.log")), QStringLiteral("1"));
        // Here the error comes out of the procedure itself, after the DELETE. The text must arrive
        // unchanged and row 8 must still be there.
        const QString failed = errorOf(QStringLiteral("BEGIN DELETE loja.log; loja.falha; END;"));
        QCOMPARE(failed, QStringLiteral("ORA-20001: falhou"));
        QCOMPARE(rows(QStringLiteral("select count(*) from loja.log")), QStringLiteral("1"));
        // Arguments may be literals or parameters; an expression such as 1 + 1 is refused and not
        // evaluated.
        QVERIFY(errorOf(QStringLiteral("BEGIN loja.pkg.registra(1 + 1); END;")).startsWith(u"ORA-06550"));

        // SQLite's own transaction statements still pass.
        run(QStringLiteral("BEGIN TRANSACTION"));
        // BEGIN followed by TRANSACTION must not be taken for the start of a procedural block. The
        // ROLLBACK brings back the row deleted here, so the count stays 1.
        run(QStringLiteral("delete from loja.log"));
        run(QStringLiteral("ROLLBACK"));
        QCOMPARE(rows(QStringLiteral("select count(*) from loja.log")), QStringLiteral("1"));
    }

    // The unquoted role name reaches the procedure in upper case, while the password keeps its
    // case. The two failing statements check that the password does not appear in the error, first
    // when it is wrong and then when BY is left out and the statement itself is malformed.
    void setRole()
    {
        calls.clear();
        run(QStringLiteral("SET ROLE kovra_role IDENTIFIED BY Segredo99"));
        QCOMPARE(calls, QStringList{"ROLE KOVRA_ROLE"});
        const QString wrong = errorOf(QStringLiteral("SET ROLE kovra_role IDENTIFIED BY Errada123"));
        QVERIFY2(wrong.startsWith(u"ORA-01979") && !wrong.contains(u"Errada123"), qPrintable(wrong));
        const QString bad = errorOf(QStringLiteral("SET ROLE kovra_role IDENTIFIED Errada123"));
        QVERIFY2(!bad.contains(u"Errada123") && bad.startsWith(u"ORA-"), qPrintable(bad));
    }

    // SQLite can take a double-quoted name it cannot resolve for a text constant, and the sort
    // would then do nothing without any error.
    void unknownQuotedNameFails()
    {
        // A misspelt column in a title-click sort must fail, not sort by a constant text.
        QVERIFY(errorOf(QStringLiteral("SELECT * FROM (select id from t)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\n"
                                       "ORDER BY \"NOPE\""))
                    .contains(u"NOPE"));
        // The same form with valid names must run, with the comments left inside the statement.
        // Upper gives ABC and ÁBÇ for rows 1 and 3, which contain a B; A_C and the NULL do not
        // match.
        QCOMPARE(rows(QStringLiteral("SELECT ID FROM (select id, s from t)\n/* Clausula WHERE */\nWHERE Upper(\"S\") LIKE '%B%' \n"
                                     "/* Clausula ORDER BY */\nORDER BY \"ID\"")),
                 QStringLiteral("1;3"));
    }

    // Statements built to exhaust the rewrite: refused with the server's error, quickly; long
    // but shallow ones still run.
    void deepStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // rows, or the start of the error
        auto repeat = [](const char* text, int n) { return QString::fromLatin1(text).repeated(n); };
        const QString deep = QStringLiteral("ORA-00935: statement nested too deeply");
        QTest::newRow("8,000 nested parentheses")
            << "select " + repeat("(", 8000) + "1" + repeat(")", 8000) + " from dual" << deep;
        QTest::newRow("10,000 unclosed parentheses") << "select " + repeat("(", 10000) << deep;
        QTest::newRow("CASE inside CASE, 300 deep")
            << "select " + repeat("case when 1 = 1 then ", 300) + "1" + repeat(" end", 300) + " from dual" << deep;
        // The parentheses close again within each level, so what builds up is the 300 open CASEs.
        // The depth count has to include them and not just the parentheses.
        QTest::newRow("CASE ... END hidden in parentheses")
            << "select " + repeat("case when (1 = 1) then (2) else ", 300) + "1" + repeat(" end", 300) + " from dual"
            << deep;
        // With equal precedence each further || 'a' + 1 wraps everything to its left, so 300
        // repeats nest 300 deep although no parenthesis is written. The chain of || alone further
        // down has 300 operands and must still run.
        QTest::newRow("|| after + again and again") << "select 'a'" + repeat(" || 'a' + 1", 300) + " from dual" << deep;
        QTest::newRow("8,500 SELECTs joined by UNION")
            << repeat("select 1 from dual union ", 8500) + "select 1 from dual"
            << "ORA-00935: too many SELECTs in one statement";
        // 499 repeats and the last SELECT make 500. UNION ALL keeps the duplicates, so the count
        // shows that each branch was run.
        QTest::newRow("500 SELECTs joined by UNION ALL")
            << "select count(*) from (" + repeat("select 1 from dual union all ", 499) + "select 1 from dual)"
            << "500";
        QTest::newRow("30 nested parentheses") << "select " + repeat("(", 30) + "1" + repeat(")", 30) + " from dual"
                                               << "1";
        QTest::newRow("|| of 300 operands") << "select 'a'" + repeat(" || 'a'", 299) + " from dual" << repeat("a", 300);
        // The NULL operands add nothing, which leaves the 75 letters b.
        QTest::newRow("|| of 150 operands with NULLs")
            << "select null" + repeat(" || null || 'b'", 75) + " from dual" << repeat("b", 75);
        QTest::newRow("|| of 200 NULLs") << "select null" + repeat(" || null", 199) + " from dual" << "~";
    }

    // Rows and error messages end up in the same string, so one prefix check serves both kinds of
    // expectation. The failure output is cut to 200 characters because these results can be very
    // long.
    void deepStatements()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QString got;
        try {
            got = rows(sql);
        } catch (const DatabaseError& e) {
            got = e.message();
        }
        QVERIFY2(got.startsWith(expected), qPrintable(got.left(200)));
    }
};

// The generated main creates a QCoreApplication, so no display is needed. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstDialect)
#include "tst_dialect.moc"
