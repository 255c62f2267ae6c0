/*
 * Runs the plant's embedded server against real database files and checks what the module needs of
 * it: creation, demo content, session state, error wording, the module's own statements, CSV
 * import and the kovra command. initTestCase builds one tiny demo file that many cases then open,
 * each through its own connection, while cases that load or delete plant rows create another file
 * in the same temporary folder. Behaviour shared with other drivers lives in namespace contract,
 * which receives a connection factory or an open database from here. Table-driven cases take their
 * rows from the slot of the same name ending in _data, and a row's expected error, when empty,
 * means success.
 */
#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/query.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"
#include "server/csv_import.h"
#include "server/csv_reader.h"
#include "server/database_file.h"
#include "server/error_wording.h"
#include "server/role_password.h"
#include "server/sqlite_file.h"
#include "server_contract.h"
#include "tests/support/kovra_process.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace kv;

namespace {

// Gives 29 characters, the fixed K and 28 drawn from upper-case letters and digits. With no
// lower-case letters in it and at least one letter at the front, its lower-case form is certain to
// differ, which the role case "<lower>" needs to be refused. A leading digit would not do either,
// since createDatabase turns down such a role password.
QString randomPassword()
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString p(u'K'); // a letter first, as every role password
    for (int i = 1; i < 29; ++i)
        p += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return p;
}

// Stops the whole run when the file cannot be opened: the QVERIFY macros return without a value,
// so they cannot be used in a function that returns a string.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(f.readAll());
}

// Replaces whatever the file held before. A failed open is recorded as a failure of the running
// test, but the macro returns from this helper only, not from its caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Qt Test calls initTestCase first and then the private slots in the order they are declared, all
// on one object, so `dir`, `tiny` and `rolePassword` keep their values from case to case. A new
// case that changes plant tables needs its own file, or the counts expected of `tiny` by other
// cases would shift.
class TstServer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString tiny;         // the tiny demo, with the role
    QString rolePassword; // made up for this run

    // The file's path goes where a server's name would. Only a user is given, no password: the
    // user decides which companies are visible, and the role is enabled separately with SET ROLE.
    // Inside this class the name hides QObject::connect, so a signal connection would have to be
    // written with the QObject:: prefix.
    std::unique_ptr<db::Database> connect(const QString& path, const QString& user)
    {
        auto d = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        d->setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user});
        return d;
    }

    // The factory keeps its own copy of `path`, so it may be called after the argument is gone,
    // but it also holds `this` and must not outlive the test object. A second call makes a second,
    // independent session on the same file, which is how the contract checks compare two sessions.
    contract::Connect connectTo(const QString& path)
    {
        return [this, path](const QString& user) { return connect(path, user); };
    }

    QVariant scalar(db::Database& d, const QString& sql)
    {
        db::Query q(d);
        q.setSqlText(sql);
        q.open();
        return q.eof() || q.field(0).isNull() ? QVariant() : q.field(0).value();
    }

    void execute(db::Database& d, const QString& sql)
    {
        db::Query q(d);
        q.setSqlText(sql);
        q.execute();
    }

    // What a finished kovra process left behind, with both output streams already decoded from
    // UTF-8 so that cases can compare them with QString values.
    struct Run {
        int code;
        QString out, err;
    };
    // The child inherits this process's environment unless a case passes another one, as the
    // settings case must to control where the role comes from. The cases below expect exit code 0
    // for success, 1 for a refusal or a database error and 2 for wrong usage.
    Run runKovra(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        const kvtest::KovraRun r = kvtest::runKovra(args, env);
        return {r.code, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
    }

    // A database with the schema and no rows, for the import cases.
    QString emptyDatabase(const QString& name)
    {
        // The name must be new within `dir`, because createDatabase refuses a file that is already
        // there. Data-driven callers therefore put a counter in it. The empty options ask for
        // neither a demo nor a role.
        const QString path = dir.filePath(name);
        server::createDatabase(path, {});
        return path;
    }

private slots:
    void initTestCase()
    {
        // Every later path is built inside this folder, so a failure here ends the run before any
        // case starts.
        QVERIFY(dir.isValid());
        rolePassword = randomPassword();
        tiny = dir.filePath(QStringLiteral("tiny.db"));
        server::CreateOptions o;
        // Size, seed and first day. The first day is left null, so the generator uses its own
        // default; the statement cases below query 2024-03-04 to 2024-03-12 and depend on that
        // default putting production there.
        o.demo = server::DemoOptions{server::DemoSize::Tiny, 7, {}};
        o.role = {QStringLiteral("KOVRA_USER"), rolePassword};
        server::createDatabase(tiny, o);
    }

    // ---- database files ----

    void createRefusesAnExistingFileAndLeavesNothingOnFailure()
    {
        // The refusal has to come before anything is written, so the check is on the old content
        // as well as on the exception: a file that was truncated and then refused would still
        // throw.
        const QString path = dir.filePath(QStringLiteral("existing.db"));
        writeFile(path, "not a database");
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, server::createDatabase(path, {}));
        QCOMPARE(readFile(path), QStringLiteral("not a database"));

        // A demo that cannot be generated (the tables already hold its rows) fails half-way.
        const QString sub = dir.filePath(QStringLiteral("fail"));
        QDir().mkpath(sub);
        const QString target = sub + QStringLiteral("/plant.db");
        // The first call with these options succeeds: a role whose password is empty counts as not
        // set and is left out. The same call again finds plant.db in place and must throw. Listing
        // the folder then shows that plant.db is the only file, so neither call left a temporary
        // part beside it.
        server::CreateOptions bad;
        bad.demo = server::DemoOptions{server::DemoSize::Tiny, 1, QDate(2024, 1, 1)};
        bad.role = {QStringLiteral("KOVRA_USER"), QString()}; // not set: skipped
        QVERIFY(!bad.role.isSet());
        server::createDatabase(target, bad);
        QVERIFY(QFileInfo::exists(target));
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, server::createDatabase(target, bad));
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{QStringLiteral("plant.db")});
    }

    void createRemovesOnlyItsStaleParts()
    {
        // Parts are named after the target, a process id, a random piece and ".part". Only one
        // whose target is this database and whose process is gone may be deleted. The live one
        // carries this test's own process id, so it must stay; "plant.db.notes.part" has no
        // process id, and the "other.db" one has a dead process but another target.
        const QString sub = dir.filePath(QStringLiteral("parts"));
        QDir().mkpath(sub);
        const QString dead = QStringLiteral("plant.db.2147483646.Ab12Cd.part"); // no such process
        const QString live = QStringLiteral("plant.db.%1.Ab12Cd.part").arg(QCoreApplication::applicationPid());
        const QStringList others{QStringLiteral("plant.db.notes.part"), QStringLiteral("other.db.2147483646.Ab12Cd.part")};
        for (const QString& name : QStringList{dead, live} + others)
            writeFile(sub + u'/' + name, "half a database");
        server::createDatabase(sub + QStringLiteral("/plant.db"), {});
        QStringList expected = QStringList{QStringLiteral("plant.db"), live} + others;
        // entryList returns the names sorted, so the expected list must be sorted too before the
        // two are compared. The comparison is exact, so it also fails if the new database's own
        // part is still there.
        expected.sort();
        QCOMPARE(QDir(sub).entryList(QDir::Files, QDir::Name), expected);
    }

    // What the module could never use is refused when the database is made, and nothing is left.
    void createRefusesWhatCouldNeverBeUsed_data()
    {
        // A null demo start means that no demo is asked for, which leaves the password as the only
        // possible reason for refusal. The last two rows sit on either side of the date limit: the
        // tiny demo needs seven days after its start, so 9999-12-24 reaches exactly 9999-12-31 and
        // is accepted, while 9999-12-25 would pass it.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QDate>("demoStart");
        QTest::addColumn<QString>("error"); // empty: created
        QTest::newRow("role password with a blank") << "Segredo 99" << QDate() << "The role's name and password";
        QTest::newRow("role password starting with a digit") << "9Segredo" << QDate() << "The role's name and password";
        QTest::newRow("role password with a quote") << "Seg'redo" << QDate() << "The role's name and password";
        QTest::newRow("demo running past 9999-12-31") << "Segredo99" << QDate(9999, 12, 25) << "The demo would run past";
        QTest::newRow("demo shipping on 9999-12-31") << "Segredo99" << QDate(9999, 12, 24) << "";
    }
    void createRefusesWhatCouldNeverBeUsed()
    {
        QFETCH(QString, password);
        QFETCH(QDate, demoStart);
        QFETCH(QString, error);
        // A fresh folder for each row, so that after a refusal the listing can be required to be
        // completely empty.
        QTemporaryDir sub;
        const QString path = sub.filePath(QStringLiteral("plant.db"));
        server::CreateOptions o;
        o.role = {QStringLiteral("KOVRA_USER"), password};
        if (demoStart.isValid())
            o.demo = server::DemoOptions{server::DemoSize::Tiny, 1, demoStart};
        try {
            server::createDatabase(path, o);
            // Reaching this line means the database was made, which is right only for a row
            // without an expected error.
            QVERIFY2(error.isEmpty(), "created");
        } catch (const db::DatabaseError& e) {
            // The emptiness test is needed beside startsWith: any message starts with an empty
            // string, so without it an unexpected refusal of the valid row would pass.
            QVERIFY2(!error.isEmpty() && e.message().startsWith(error), qPrintable(e.message()));
            // Such messages may end up on a terminal or in a log, so the refused password must not
            // be quoted in them.
            QVERIFY(!e.message().contains(password));
            QCOMPARE(QDir(sub.path()).entryList(QDir::Files), QStringList());
        }
    }

    void demoIsDeterministic()
    {
        // Builds a demo with the given seed and reduces it to one string made of three pieces: the
        // count of quarterings with a weighted total, the classifications run together, and the
        // total of the movement dates. A change in the amount of production, in the grading or in
        // the shipping days therefore shows up in the comparison.
        auto fingerprint = [&](const QString& name, quint64 seed) {
            const QString path = dir.filePath(name);
            server::CreateOptions o;
            o.demo = server::DemoOptions{server::DemoSize::Tiny, seed, {}};
            server::createDatabase(path, o);
            server::SqliteFile f(path, false);
            return f.scalar(QStringLiteral(
                "select group_concat(x, '|') from (select count(*) || ':' || total(id_registro_abate * banda) x "
                "from \"kovra_pcp.quarteio\" union all select group_concat(resultado_classificacao, '') from "
                "\"kovra_pec.historico_abertura_camara_item\" union all select total(data_movimentacao) from "
                "\"kovra_ven.item_pedido_lote\")")).toString();
        };
        // The same seed in two different files must give the same string. The other seed is there
        // to show that the seed has an effect at all, as a generator that ignored it would pass
        // the first comparison.
        const QString a = fingerprint(QStringLiteral("seed1a.db"), 1);
        QCOMPARE(fingerprint(QStringLiteral("seed1b.db"), 1), a);
        QVERIFY(fingerprint(QStringLiteral("seed2.db"), 2) != a);
    }

    void demoHasWhatTheReportDistinguishes()
    {
        // Opened directly, without the server's SQL dialect. In the file a schema and its table
        // form one name with a dot inside, such as kovra_pcp.quarteio, so the statements must put
        // it in double quotes; unquoted, SQLite would look for an attached database of that
        // schema's name.
        server::SqliteFile f(tiny, false);
        const struct {
            const char* what;
            const char* sql;
        } checks[] = {
            {"an inactive line with production",
             "select count(*) from \"kovra_pcp.quarteio\" q join \"kovra_pcp.linha_producao\" l using (id_linha_producao) "
             "where l.ativa = 0"},
            {"matured EX sides", "select count(*) from \"kovra_pec.historico_abertura_camara_item\" hi join "
                                 "\"kovra_pec.historico_abertura_camara\" h using (id_historico_abertura_camara) "
                                 "where h.maturacao = 1 and hi.resultado_classificacao = 'EX'"},
            {"other classes", "select count(distinct resultado_classificacao) - 1 from "
                              "\"kovra_pec.historico_abertura_camara_item\""},
            {"transfers with and without sanitary maturation",
             "select min(n) from (select count(*) n from \"kovra_ven.consistencia_item_recepcao\" group by "
             "ifnull(maturacao_sanitaria, 0) > 0)"},
            {"families outside the three cuts", "select count(*) from \"kovra_pcp.quarteio\" q join "
                                                "\"kovra_pcp.lote_entrada\" l using (id_lote_entrada) where "
                                                "l.sequencial_produto in (4001, 5001)"},
            {"products shipped through a composition",
             "select count(*) from \"kovra_pcp.lote_entrada\" where sequencial_produto in (9001, 9002) and "
             "id_item_pedido_lote is not null"},
            {"ages up to and over 36 months", "select min(n) from (select count(*) n from \"kovra_pec.registro_abate\" r "
                                              "join \"kovra_pec.idade\" i using (id_idade) group by i.meses_fim > 36)"},
            {"a company without a logo", "select count(*) from \"kovra_fis.empresa\" where logotipo is null"},
        };
        // The demo is only useful if it contains the cases the report treats differently, so a
        // count of zero fails and names the case. The query on other classes subtracts one: with
        // two classes present it gives 1 and passes, with a single class it gives 0.
        for (const auto& c : checks)
            QVERIFY2(f.scalar(QString::fromLatin1(c.sql)).toLongLong() > 0, c.what);
        // The bytes are copied into a QByteArray before the lambda ends, because SQLite's blob
        // pointer is valid only until the statement is stepped again or finalized.
        const QByteArray logo = [&] {
            server::Statement st(f, QStringLiteral("select logotipo from \"kovra_fis.empresa\" where codigo_empresa = 1"));
            st.step();
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(st.handle(), 0)),
                              sqlite3_column_bytes(st.handle(), 0));
        }();
        QVERIFY(logo.startsWith("BM"));
        // A BMP file stores its own total size as a little-endian 32-bit number at offset 2, after
        // the letters BM. Comparing that with the blob's length shows that the picture was stored
        // whole.
        QCOMPARE(qFromLittleEndian<quint32>(logo.constData() + 2), quint32(logo.size()));
    }

    // ---- session objects ----

    void sessionTableIsPrivateToEachSession()
    {
        // Both sessions open the same file as the same user, so a table that was shared would show
        // the first session's row in the second, giving 1 where the contract requires 0.
        contract::sessionTableIsPrivateToEachSession(connectTo(tiny), QStringLiteral("OPERADOR"));
    }

    void role_data() { contract::roleCases(); }
    void role()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, error);
        // The rows carry placeholders because the password is made up anew in each run; here they
        // turn into the real one or its lower-case form. The contract:: prefix is required, since
        // the member `rolePassword` hides the function of that name.
        password = contract::rolePassword(password, rolePassword);
        auto d = connect(tiny, QStringLiteral("OPERADOR"));
        // setRole records the failure itself, both when a wrong password enables the role and when
        // a right one is refused, so its result is not needed here. Each row has its own
        // connection and so starts with the role not yet enabled.
        contract::setRole(*d, role, password, error);
    }

    void roleHashIsSaltedAndNotThePassword()
    {
        // Reads the stored role record from the file itself, as the point is what someone opening
        // the file would find there: a 64-character hash and a 32-character salt, neither
        // containing the password.
        server::SqliteFile f(tiny, false);
        const QString hash = f.scalar(QStringLiteral("select hash from \"kovra.papel\"")).toString();
        const QString salt = f.scalar(QStringLiteral("select sal from \"kovra.papel\"")).toString();
        QCOMPARE(hash.size(), 64);
        QCOMPARE(salt.size(), 32);
        QVERIFY(!hash.contains(rolePassword) && !salt.contains(rolePassword));
        // The same password stored again gets another salt, so another hash.
        const auto again = server::hashRolePassword(rolePassword, 10);
        // Both calls get the same password and the same second argument, so a difference between
        // the hashes can only come from the salt.
        const auto other = server::hashRolePassword(rolePassword, 10);
        QVERIFY(again.salt != other.salt && again.hash != other.hash);
        QVERIFY(server::rolePasswordMatches(rolePassword, again));
        // With one character added, the password must no longer match, which would go unnoticed if
        // the comparison cut long passwords short.
        QVERIFY(!server::rolePasswordMatches(rolePassword + u'X', again));
    }

    void currentCompanyIsPerSession()
    {
        // Relies on the demo's companies: the contract sets company 2 in one session and 3 in the
        // other, then expects a logo for the first and none for the second. Setting both before
        // reading either is what would expose a value shared between sessions.
        contract::currentCompanyIsPerSession(connectTo(tiny), QStringLiteral("OPERADOR"));
    }

    void permittedCompanies_data()
    {
        // User names must match whatever their case, so "OPERADOR" and "operador" both see
        // companies 1 and 2. A user without any grant gets no rows, which joins to an empty
        // string, and is not an error.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("companies");
        QTest::newRow("stored in other cases") << "OPERADOR" << "1,2";
        QTest::newRow("logged in lower case") << "operador" << "1,2";
        QTest::newRow("all companies") << "Gerente" << "1,2,3";
        QTest::newRow("one company") << "VISITANTE" << "3";
        QTest::newRow("no grant") << "ESTRANHO" << "";
    }
    void permittedCompanies()
    {
        QFETCH(QString, user);
        QFETCH(QString, companies);
        auto d = connect(tiny, user);
        QCOMPARE(contract::permittedCompanies(*d), companies);
    }

    // ---- packages ----

    void errorWording_data()
    {
        // Each row pairs an engine's raw message with the text a user is shown. The same wording
        // is expected whether the message comes with an ORA code or in the embedded engine's own
        // form, as with "database is locked" and ORA-00054.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("wording");
        QTest::newRow("unique") << "ORA-00001: unique constraint (KOVRA_PEC.PK_REGISTRO_ABATE) violated"
                                << "Já existe um registro com estes dados. Verifique os valores informados.";
        QTest::newRow("unique, embedded engine") << "UNIQUE constraint failed: kovra_fis.empresa.codigo_empresa"
                                                 << "Já existe um registro com estes dados. Verifique os valores informados.";
        QTest::newRow("not null") << "ORA-01400: cannot insert NULL into (\"KOVRA_PEC\".\"REGISTRO_ABATE\".\"DATA_ABATE\")"
                                  << "Um campo obrigatório não foi preenchido.";
        QTest::newRow("parent missing") << "ORA-02291: integrity constraint (KOVRA.FK_X) violated - parent key not found"
                                        << "O registro informado não existe no cadastro relacionado.";
        QTest::newRow("children exist") << "ORA-02292: integrity constraint (KOVRA.FK_X) violated - child record found"
                                        << "Este registro não pode ser excluído: existem outros registros que dependem dele.";
        QTest::newRow("no data") << "ORA-01403: no data found" << "Nenhum registro encontrado.";
        QTest::newRow("deadlock") << "ORA-00060: deadlock detected while waiting for resource"
                                  << "Dois usuários tentaram alterar os mesmos registros ao mesmo tempo. Tente novamente.";
        QTest::newRow("locked") << "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"
                                << "O registro está sendo alterado por outro usuário. Aguarde um momento e tente novamente.";
        QTest::newRow("locked, embedded engine") << "database is locked"
                                                 << "O registro está sendo alterado por outro usuário. Aguarde um momento e tente novamente.";
        QTest::newRow("lost connection") << "ORA-03113: end-of-file on communication channel"
                                         << "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente.";
        QTest::newRow("privileges") << "ORA-01031: insufficient privileges"
                                    << "Você não tem permissão para executar esta operação. Procure o administrador do sistema.";
        // An application error already speaks to the user, so only its own text remains: the
        // ORA-20001 prefix goes, and so does the second line, which only says where in the package
        // it was raised.
        QTest::newRow("application error keeps its text")
            << "ORA-20001: Lote já expedido.\nORA-06512: at \"KOVRA_VEN.PKG_EXPEDICAO\", line 12" << "Lote já expedido.";
        // A message without a known wording is kept whole under a general heading, so that the
        // user can still report its code. In the next row there is nothing to show under the
        // heading, and the sentence ends with a full stop instead of a colon.
        QTest::newRow("unknown keeps the text") << "ORA-99999: algo estranho"
                                                << "Ocorreu um erro no banco de dados:\nORA-99999: algo estranho";
        QTest::newRow("empty") << "" << "Ocorreu um erro no banco de dados.";
    }
    void errorWording()
    {
        QFETCH(QString, raw);
        QFETCH(QString, wording);
        QCOMPARE(server::errorWording(raw), wording);
    }

    void errorWordingThroughTheServerFunction()
    {
        auto d = connect(tiny, QStringLiteral("OPERADOR"));
        db::Query q(*d);
        // The same wording, now reached through SQL as the module does it. The placeholder :1 is
        // bound by the name "1".
        q.setSqlText(QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.bindText(QStringLiteral("1"), QStringLiteral("ORA-01403: no data found"));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("mensagem")).asString(), QStringLiteral("Nenhum registro encontrado."));
    }

    void failedPostingRecordsAndResetsInconsistencies()
    {
        // Needs a file of its own: the contract expects exactly three pending inconsistencies at
        // the start and deletes them before it ends. A second pass over the same file would find
        // nothing pending, and the first posting would not fail as required.
        const QString path = dir.filePath(QStringLiteral("posting.db"));
        server::CreateOptions o;
        o.demo = server::DemoOptions{server::DemoSize::Tiny, 1, {}};
        server::createDatabase(path, o);
        auto d = connect(path, QStringLiteral("OPERADOR"));
        contract::failedPostingRecordsAndResetsInconsistencies(*d);
    }

    // ---- the module's statements on the demo ----

    void statementsRun_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("params"); // NAME=f:1 (number), NAME=d:2024-03-04 (date), NAME=t:text
        QTest::addColumn<int>("minRows");        // -1: a statement without rows
        // The statements are taken from the report's own code, joined into one text, so a change
        // made there is exercised here without copying any SQL.
        const QString lines = U_RMapeamentoExpedicaoSaida::Q_LinhaSql().join(u'\n');
        const QString master = U_RMapeamentoExpedicaoSaida::Q_RelatorioSql().join(u'\n');
        // Shared by the wider master rows. They pass 0 as the production line, where the one-line
        // row passes 1, and add the warehouse switch themselves.
        const QStringList range = {QStringLiteral("data_inicial=d:2024-03-04"), QStringLiteral("data_final=d:2024-03-12"),
                                   QStringLiteral("id_linha_producao=f:0")};
        QTest::newRow("lines") << lines << QStringList() << 5;
        // Puts the statement inside a derived table and adds a condition and an order outside it,
        // so it must stay valid when nested and expose the column DESCRICAO by that exact name. In
        // the template only %1 is filled in; QString::arg leaves %DESOSSA% alone, as no digit
        // follows the percent signs.
        QTest::newRow("lines, wrapped for a search and a sort")
            << QStringLiteral("SELECT * FROM (\n%1)\n/* Clausula WHERE */\nWHERE Upper(\"DESCRICAO\") LIKE '%DESOSSA%' \n"
                              "/* Clausula ORDER BY */\nORDER BY \"DESCRICAO\"").arg(lines)
            << QStringList() << 2;
        QTest::newRow("master, by warehouse") << master << (range + QStringList{QStringLiteral("quebrar_almoxarifado=f:1")}) << 10;
        QTest::newRow("master, one line") << master
                                          << QStringList{QStringLiteral("data_inicial=d:2024-03-05"),
                                                         QStringLiteral("data_final=d:2024-03-05"),
                                                         QStringLiteral("id_linha_producao=f:1"),
                                                         QStringLiteral("quebrar_almoxarifado=f:0")}
                                          << 1;
        QTest::newRow("master, wrapped and sorted")
            << QStringLiteral("SELECT * FROM (\n%1)\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"SIF\"").arg(master)
            << (range + QStringList{QStringLiteral("quebrar_almoxarifado=f:0")}) << 10;
        // A new session has no such rows, so zero is enough: the row only requires that the
        // statement is understood.
        QTest::newRow("session rows") << QStringLiteral("select * from kovra.kovra_session where name like '*BDE*%' order by n_value")
                                      << QStringList() << 0;
        QTest::newRow("session rows deleted") << QStringLiteral("delete kovra.kovra_session where name like '*BDE*%'")
                                              << QStringList() << -1;
        QTest::newRow("company") << QStringLiteral("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;")
                                 << QStringList{QStringLiteral("empresa=f:1")} << -1;
        QTest::newRow("language settings") << QStringLiteral("BEGIN KOVRA.SET_NLS_PARAMETERS; END;") << QStringList() << -1;
        QTest::newRow("company name") << QStringLiteral("select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")
                                      << QStringList{QStringLiteral("empresa=f:2")} << 1;
        QTest::newRow("current company") << QStringLiteral("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual") << QStringList() << 1;
        QTest::newRow("server time") << QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL") << QStringList() << 1;
        QTest::newRow("error wording") << QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual")
                                       << QStringList{QStringLiteral("1=t:ORA-00001: unique constraint (X) violated")} << 1;
    }
    void statementsRun()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, params);
        QFETCH(int, minRows);
        auto d = connect(tiny, QStringLiteral("OPERADOR"));
        db::Query q(*d);
        q.setSqlText(sql);
        for (const QString& p : params) {
            // Splits at the first equals sign, then takes two characters for the kind.
            // "data_inicial=d:2024-03-04" gives the name data_inicial, the kind "d:" and the value
            // 2024-03-04. The value runs to the end of the text, so further colons or equals signs
            // in it survive, as in "1=t:ORA-00001: unique constraint (X) violated".
            const QString name = p.section(u'=', 0, 0), kind = p.section(u'=', 1).left(2), value = p.section(u'=', 1).mid(2);
            if (kind == u"f:")
                q.bindFloat(name, value.toDouble());
            else if (kind == u"d:")
                q.bindDateTime(name, db::parseIsoDateTime(value));
            else
                q.bindText(name, value);
        }
        // A statement that returns no rows has to be run with execute; there is no result to open
        // or count.
        if (minRows < 0) {
            q.execute();
            return;
        }
        q.open();
        // The figures are lower bounds, so a demo with more rows still passes. On failure the
        // message gives the count that was found.
        QVERIFY2(q.rowCount() >= minRows, qPrintable(QString::number(q.rowCount())));
    }

    // The sequence list of every master row, with both switches on and off.
    void sequenceListsRunForEveryMasterRow_data()
    {
        QTest::addColumn<bool>("byWarehouse");
        QTest::addColumn<bool>("bySif");
        QTest::newRow("switches off") << false << false;
        QTest::newRow("switches on") << true << true;
    }
    void sequenceListsRunForEveryMasterRow()
    {
        QFETCH(bool, byWarehouse);
        QFETCH(bool, bySif);
        auto d = connect(tiny, QStringLiteral("OPERADOR"));
        // Both queries share one connection, as the master stays open on its current row while the
        // list runs for it.
        db::Query master(*d), list(*d);
        master.setSqlText(U_RMapeamentoExpedicaoSaida::Q_RelatorioSql().join(u'\n'));
        master.bindDateTime(QStringLiteral("data_inicial"), db::parseIsoDateTime(QStringLiteral("2024-03-04")));
        master.bindDateTime(QStringLiteral("data_final"), db::parseIsoDateTime(QStringLiteral("2024-03-12")));
        master.bindFloat(QStringLiteral("id_linha_producao"), 0);
        // Only the warehouse switch reaches the master, where it affects how rows are grouped. The
        // SIF switch is applied to the list alone, further down.
        master.bindFloat(QStringLiteral("quebrar_almoxarifado"), byWarehouse ? 1 : 0);
        master.open();
        const QString listSql = U_RMapeamentoExpedicaoSaida::Q_RelatorioItemSql().join(u'\n');
        int rows = 0, listed = 0;
        for (; !master.eof(); master.next(), ++rows) {
            auto f = [&](const char* name) { return master.fieldByName(QString::fromLatin1(name)); };
            list.setSqlText(listSql);
            list.bindText(QStringLiteral("classificacao"), f("RESULTADO_CLASSIFICACAO").asString());
            list.bindFloat(QStringLiteral("referencia"), f("REFERENCIA_RASTREABILIDADE").asFloat());
            // Date columns are read here as a number of days and turned back into a date before
            // they are bound, so the list compares dates with dates.
            list.bindDateTime(QStringLiteral("data_abate"), db::fromDays(f("DATA_ABATE").asFloat()));
            list.bindDateTime(QStringLiteral("data_movimentacao"), db::fromDays(f("DATA_MOVIMENTACAO").asFloat()));
            list.bindFloat(QStringLiteral("ID_LINHA_PRODUCAO"), f("ID_LINHA_PRODUCAO").asFloat());
            // With a switch off, the list gets 0, or the text "0" for the SIF code, in place of
            // the row's value. The warehouse value must follow the same switch as the master did,
            // or the list would be filtered by something the master did not split on.
            list.bindFloat(QStringLiteral("CODIGO_ALMOXARIFADO"), byWarehouse ? f("CODIGO_ALMOXARIFADO").asFloat() : 0);
            list.bindText(QStringLiteral("codigo_sif"), bySif ? f("CODIGO_SIF").asString() : QStringLiteral("0"));
            list.open();
            listed += list.rowCount();
        }
        // Keeps the next check meaningful: with an empty master it would compare 0 with 0 and
        // pass.
        QVERIFY(rows > 10);
        QVERIFY(listed >= rows);
    }

    // ---- CSV import ----

    // What the reader makes of a file's bytes, whatever the size of the blocks it reads them in:
    // a block may end inside any character.
    void csvReader_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("records"); // "line:field|field"
        QTest::addColumn<QString>("error");       // the refusal instead, when not empty
        const QString ox = QString::fromUtf8("\xF0\x9F\x90\x82"); // four bytes, two UTF-16 units
        QTest::newRow("plain") << QByteArray("a,b\nc,d\n") << QStringList{"1:a|b", "2:c|d"} << "";
        QTest::newRow("CRLF, the last line without one") << QByteArray("a,b\r\nc") << QStringList{"1:a|b", "2:c"} << "";
        // A blank line is a record with one empty field, hence "2:" and nothing after it. The
        // third line has two commas and so three empty fields, which join to "||"; the quoted
        // empty field counts like the others.
        QTest::newRow("a blank line, empty fields")
            << QByteArray("a\n\n,\"\",\n") << QStringList{"1:a", "2:", "3:||"} << "";
        QTest::newRow("doubled quotes inside quotes")
            << QByteArray("\"4\"\" x\",\"\"\"\"\n\"a\"\"\"\n") << QStringList{"1:4\" x|\"", "2:a\""} << "";
        QTest::newRow("line breaks and commas inside quotes")
            << QByteArray("\"a\nb,c\",d\r\ne\n") << QStringList{"1:a\nb,c|d", "3:e"} << "";
        QTest::newRow("a carriage return inside a field") << QByteArray("a\rb\n") << QStringList{"1:a\rb"} << "";
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFid,x\n") << QStringList{"1:id|x"} << "";
        QTest::newRow("four-byte characters") << QByteArray("\xF0\x9F\x90\x82,a\xF0\x9F\x90\x82\xF0\x9F\x90\x82\n")
                                              << QStringList{"1:" + ox + "|a" + ox + ox} << "";
        QTest::newRow("two and three bytes")
            << QByteArray("a\xC3\xA7\xE2\x82\xAC,\xE2\x82\xAC\n")
            << QStringList{QString::fromUtf8("1:a\xC3\xA7\xE2\x82\xAC|\xE2\x82\xAC")} << "";
        // An empty file has no records at all, unlike a blank line, which is one.
        QTest::newRow("nothing") << QByteArray() << QStringList{} << "";
        QTest::newRow("a quote never closed")
            << QByteArray("a\n\"b\nc\n") << QStringList{} << "line 2: a quoted field is never closed";
        QTest::newRow("text after a closing quote")
            << QByteArray("a\n\"b\"c\n") << QStringList{} << "line 2: text after a closing quote";
        QTest::newRow("a quote inside an unquoted field")
            << QByteArray("ab\"c\n") << QStringList{} << "line 1: a quote inside an unquoted field";
        QTest::newRow("a character cut at the end")
            << QByteArray("a,\xF0\x9F\x90") << QStringList{} << "the file is not UTF-8 text";
        // The literal is written in two pieces because a hexadecimal escape takes in every hex
        // digit that follows: "\x9Fb" in one piece would be read as a single escape. Here the
        // character has two of its four bytes when plain text follows, so the mistake is in the
        // middle and not at the end of the file.
        QTest::newRow("a lead byte before plain text")
            << QByteArray("a,\xF0\x9F") + "b\n" << QStringList{} << "the file is not UTF-8 text";
    }
    void csvReader()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, records);
        QFETCH(QString, error);
        // Blocks of one byte split every multi-byte character, every CRLF pair and every doubled
        // quote; sizes up to seven move the cuts to other places, and the last size takes each
        // sample in one read. The outcome must be the same for all of them.
        for (const qint64 block : {1, 2, 3, 4, 5, 6, 7, 64 * 1024}) {
            QBuffer buffer(&csv);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            server::CsvReader reader(buffer, block);
            QStringList read;
            QString refusal;
            try {
                server::CsvRecord r;
                while (reader.next(r))
                    read << QString::number(r.line) + u':' + r.fields.join(u'|');
            } catch (const db::DatabaseError& e) {
                refusal = e.message();
            }
            const QString at = QStringLiteral("blocks of %1: ").arg(block);
            QVERIFY2(refusal == error, qPrintable(at + refusal));
            // Records are compared only when no refusal is expected, since the reader may have
            // delivered good ones before it met the bad one, such as "1:a" before a quote that is
            // never closed.
            QVERIFY2(!error.isEmpty() || read == records, qPrintable(at + read.join(u';')));
        }
    }

    void import_data()
    {
        QTest::addColumn<QByteArray>("csv");   // for kovra_pec.registro_abate.csv
        QTest::addColumn<QString>("refusal");  // empty: loaded
        QTest::addColumn<QString>("rows");     // what the table holds afterwards

        // Mixed case on purpose: column names match in any case, while refusals give them in upper
        // case. This line ends in CRLF even where the rows after it end in a plain line feed, so
        // both must be accepted in one file.
        const QByteArray header = "ID_REGISTRO_ABATE,sequencia_abate,Data_Abate,codigo_empresa\r\n";
        // Dates are stored as day numbers: 2024-03-04 is 45355, and 06:30 adds 6.5 / 24 = 0.27083.
        // The last part is empty because id_idade is not in the file and so stays null.
        QTest::newRow("good, dates with and without time, id_idade left out")
            << header + "1,10,2024-03-04,1\r\n2,11,2024-03-04 06:30:00,1\r\n"
            << "" << "1|10|45355|1|;2|11|45355.27083|1|";
        QTest::newRow("empty field is null, quoted text") << QByteArray("id_registro_abate,sequencia_abate,data_abate,codigo_empresa,id_idade\n"
                                                                        "\"3\",12,2024-03-05,2,\n")
                                                          << "" << "3|12|45356|2|";
        QTest::newRow("bad date") << header + "1,10,2024-03-04,1\n2,11,2024-02-30,1\n"
                                  << "kovra_pec.registro_abate.csv, line 3, column DATA_ABATE:" << "";
        QTest::newRow("number with a comma") << header + "1,\"10,5\",2024-03-04,1\n"
                                             << "kovra_pec.registro_abate.csv, line 2, column SEQUENCIA_ABATE:" << "";
        QTest::newRow("unknown column") << QByteArray("id_registro_abate,peso\n1,2\n")
                                        << "kovra_pec.registro_abate.csv, line 1, column PESO:" << "";
        QTest::newRow("missing field") << header + "1,10,2024-03-04\n"
                                       << "kovra_pec.registro_abate.csv, line 2:" << "";
        QTest::newRow("unclosed quote") << header + "1,10,2024-03-04,1\n\"2,11,2024-03-04,1\n"
                                        << "kovra_pec.registro_abate.csv, line 3:" << "";
        QTest::newRow("duplicate key") << header + "1,10,2024-03-04,1\n1,11,2024-03-04,1\n"
                                       << "kovra_pec.registro_abate.csv, line 3, column "
                                          "KOVRA_PEC.REGISTRO_ABATE.ID_REGISTRO_ABATE:" << "";
        // This is 2^63 - 1, the largest 64-bit signed integer. Read through a double it would
        // become 9223372036854775808, so the digits show that integers are converted exactly. One
        // more, in the next row, no longer fits and is refused instead of rounded.
        QTest::newRow("largest integer kept whole") << header + "1,9223372036854775807,2024-03-04,1\n" << ""
                                                    << "1|9223372036854775807|45355|1|";
        QTest::newRow("integer beyond 2^63") << header + "1,9223372036854775808,2024-03-04,1\n"
                                             << "kovra_pec.registro_abate.csv, line 2, column SEQUENCIA_ABATE:" << "";
        // A number of this size is beyond the range of a double, which ends near 1.8e308, so it
        // must be refused and not stored as infinity.
        QTest::newRow("400 digits") << header + "1," + QByteArray(400, '9') + ".5,2024-03-04,1\n"
                                    << "kovra_pec.registro_abate.csv, line 2, column SEQUENCIA_ABATE:" << "";
        // The bytes EF BF BD are a valid U+FFFD, the same character that decoders put in for
        // broken input; the lone C3 after it is the real error. Looking for U+FFFD in the decoded
        // text could not tell the two apart.
        QTest::newRow("invalid UTF-8 beside a genuine U+FFFD") << header + "1,10,2024-03-04,1 \xEF\xBF\xBD \xC3\n"
                                                               << "kovra_pec.registro_abate.csv:" << "";
        QTest::newRow("identifier left out") << QByteArray("sequencia_abate,data_abate\n10,2024-03-04\n")
                                             << "kovra_pec.registro_abate.csv, line 2, column "
                                                "KOVRA_PEC.REGISTRO_ABATE.ID_REGISTRO_ABATE:" << "";
    }
    void import()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, refusal);
        QFETCH(QString, rows);
        // The slot runs once for each row, and each run needs a database name not used before, so
        // the counter has to outlive the call.
        static int n = 0;
        const QString db = emptyDatabase(QStringLiteral("import%1.db").arg(++n));
        QTemporaryDir csvDir;
        writeFile(csvDir.filePath(QStringLiteral("kovra_pec.registro_abate.csv")), csv);
        // Another file in the same folder loads whatever happens to this one.
        writeFile(csvDir.filePath(QStringLiteral("kovra_pcp.linha_producao.csv")),
                  "id_linha_producao,descricao,codigo_empresa,ativa\n7,\"LINHA, NOVA\",1,1\n");
        const auto report = server::importCsvFolder(db, csvDir.path());
        if (refusal.isEmpty()) {
            QVERIFY2(report.refused.isEmpty(), qPrintable(report.refused.join(u'\n')));
        } else {
            // Exactly one refusal: the slaughter file is reported once, and the production line
            // file next to it is not dragged along.
            QCOMPARE(report.refused.size(), 1);
            QVERIFY2(report.refused.first().startsWith(refusal), qPrintable(report.refused.first()));
        }
        server::SqliteFile f(db, false);
        // Joins the loaded rows in key order, with %.10g cutting a date to ten significant digits
        // so that rounding in the last places does not matter. In SQL a null makes the whole
        // joined text null, hence the ifnull around id_idade. A table without rows gives null,
        // which reads as the empty string expected after a refusal.
        QCOMPARE(f.scalar(QStringLiteral("select group_concat(id_registro_abate || '|' || sequencia_abate || '|' || "
                                         "printf('%.10g', data_abate) || '|' || codigo_empresa || '|' || "
                                         "ifnull(id_idade, ''), ';') from (select * from \"kovra_pec.registro_abate\" "
                                         "order by 1)")).toString(),
                 rows);
        QCOMPARE(f.scalar(QStringLiteral("select descricao from \"kovra_pcp.linha_producao\"")).toString(),
                 QStringLiteral("LINHA, NOVA"));
    }

    // The schema constrains only what identifies a row: extracts of a plant's tables load as
    // they are, NULLs, repeated warehouse codes, long texts and missing surrogate keys included.
    void importTakesWhatAPlantsTablesHold_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("refusal"); // empty: loaded
        QTest::addColumn<QString>("check");   // a statement on the file, and what it gives
        QTest::addColumn<QString>("expected");
        // A warehouse is identified by its code together with its company, so code 1 may occur in
        // both. The result "2/1" counts two rows but one name, as the second name is empty in the
        // file and is stored as null.
        QTest::newRow("a warehouse code in two companies")
            << "kovra_mat.almoxarifado" << QByteArray("codigo_almoxarifado,codigo_empresa,nome\n1,1,Câmara\n1,2,\n") << ""
            << "select count(*) || '/' || count(nome) from \"kovra_mat.almoxarifado\" where codigo_almoxarifado = 1" << "2/1";
        QTest::newRow("a warehouse twice in one company")
            << "kovra_mat.almoxarifado" << QByteArray("codigo_almoxarifado,codigo_empresa\n1,1\n1,1\n")
            << "kovra_mat.almoxarifado.csv, line 3" << "select count(*) from \"kovra_mat.almoxarifado\"" << "0";
        // With id_quarteio missing from the file the database numbers the rows from 1 in file
        // order, giving "1:1 2:2". The next case shows that an identifier that is present, 40, is
        // kept.
        QTest::newRow("quarterings numbered by the database")
            << "kovra_pcp.quarteio" << QByteArray("id_registro_abate,id_lote_entrada,id_linha_producao,banda\n1,1,1,1\n2,2,1,\n")
            << "" << "select group_concat(id_quarteio || ':' || id_registro_abate, ' ') from \"kovra_pcp.quarteio\"" << "1:1 2:2";
        QTest::newRow("a quartering with its own identifier keeps it")
            << "kovra_pcp.quarteio" << QByteArray("id_quarteio,id_registro_abate\n40,1\n")
            << "" << "select id_quarteio from \"kovra_pcp.quarteio\"" << "40";
        QTest::newRow("receptions numbered by the database")
            << "kovra_ven.consistencia_item_recepcao"
            << QByteArray("id_registro_abate,id_item_recepcao_produto,banda,resultado_classificacao\n1,1,1,EX\n1,1,2,\n") << ""
            << "select group_concat(id_consistencia_item_recepcao, ' ') from \"kovra_ven.consistencia_item_recepcao\"" << "1 2";
        QTest::newRow("a line with no name, company or state")
            << "kovra_pcp.linha_producao" << QByteArray("id_linha_producao,descricao,codigo_empresa,ativa\n7,,,\n") << ""
            << "select count(*) from \"kovra_pcp.linha_producao\" where descricao is null and ativa is null" << "1";
        QTest::newRow("a company with no name") << "kovra_fis.empresa" << QByteArray("codigo_empresa,razao_social\n9,\n") << ""
                                                << "select count(*) from \"kovra_fis.empresa\"" << "1";
        QTest::newRow("a product with no material or composition flag")
            << "kovra_ven.produto" << QByteArray("sequencial_produto,codigo_material,romaneio_composicao\n1,,\n") << ""
            << "select count(*) from \"kovra_ven.produto\"" << "1";
        QTest::newRow("an order item with no movement date")
            << "kovra_ven.item_pedido_lote" << QByteArray("id_item_pedido_lote,data_movimentacao\n1,\n") << ""
            << "select count(*) from \"kovra_ven.item_pedido_lote\"" << "1";
        QTest::newRow("a slaughter record with only its identifier")
            << "kovra_pec.registro_abate" << QByteArray("id_registro_abate\n1\n") << ""
            << "select count(*) from \"kovra_pec.registro_abate\" where data_abate is null and id_idade is null" << "1";
        QTest::newRow("a box lot with no box number")
            << "kovra_pcp.lote_entrada" << QByteArray("id_lote_entrada,numero_caixa,codigo_sif\n1,,SIF 1234/GO\n") << ""
            << "select codigo_sif from \"kovra_pcp.lote_entrada\"" << "SIF 1234/GO";
        QTest::newRow("a classification longer than five characters")
            << "kovra_pec.historico_abertura_camara_item"
            << QByteArray("id_historico_abertura_camara,id_registro_abate,banda,resultado_classificacao\n1,1,1,DESCLASSIFICADO\n") << ""
            << "select resultado_classificacao from \"kovra_pec.historico_abertura_camara_item\"" << "DESCLASSIFICADO";
    }
    void importTakesWhatAPlantsTablesHold()
    {
        QFETCH(QString, table);
        QFETCH(QByteArray, csv);
        QFETCH(QString, refusal);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        static int n = 0;
        const QString db = emptyDatabase(QStringLiteral("plant%1.db").arg(++n));
        QTemporaryDir csvDir;
        writeFile(csvDir.filePath(table + QStringLiteral(".csv")), csv);
        // Goes through the kovra command and not importCsvFolder, so the exit code and the
        // "refused" line on the error output are checked along with the load. A clean load must
        // leave the error output empty.
        const auto r = runKovra({QStringLiteral("db"), QStringLiteral("import"), db, csvDir.path()});
        QCOMPARE(r.code, refusal.isEmpty() ? 0 : 1);
        if (refusal.isEmpty())
            QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        else
            QVERIFY2(r.err.startsWith(QStringLiteral("refused ") + refusal), qPrintable(r.err));
        server::SqliteFile f(db, false);
        QCOMPARE(f.scalar(check).toString(), expected);
    }

    // A file of the earlier schema (a warehouse code unique across companies, NOT NULL columns)
    // is still read, but nothing is loaded into it: it says to recreate it.
    void importRefusesADatabaseOfAnEarlierSchema()
    {
        const QString db = emptyDatabase(QStringLiteral("earlier.db"));
        // Marks the file as having the earlier schema. The temporary object closes the file at the
        // end of this statement, before the kovra process opens it.
        server::SqliteFile(db, false).exec(QStringLiteral("pragma user_version = 1"));
        QTemporaryDir csvDir;
        writeFile(csvDir.filePath(QStringLiteral("kovra_pec.idade.csv")), "id_idade\n1\n");
        const auto r = runKovra({QStringLiteral("db"), QStringLiteral("import"), db, csvDir.path()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(u"Recreate it with kovra db create"), qPrintable(r.err));
        QCOMPARE(server::SqliteFile(db, false).scalar(QStringLiteral("select count(*) from \"kovra_pec.idade\"")).toInt(), 0);
        // Reading is still allowed on the same file that the import turned down. The unquoted
        // alias n is printed in upper case, hence the header N above the count.
        const auto read = runKovra({QStringLiteral("db"), QStringLiteral("sql"), db, QStringLiteral("select count(*) n from kovra_pec.idade")});
        QCOMPARE(read.code, 0);
        QCOMPARE(read.out, QStringLiteral("N\n0\n"));
    }

    void importRefusesFilesThatNameNoTable()
    {
        const QString db = emptyDatabase(QStringLiteral("import-names.db"));
        QTemporaryDir csvDir;
        writeFile(csvDir.filePath(QStringLiteral("kovra_pec.nada.csv")), "a\n1\n");
        writeFile(csvDir.filePath(QStringLiteral("Kovra_pec.idade.csv")), "id_idade\n1\n");
        writeFile(csvDir.filePath(QStringLiteral("leia-me.txt")), "ignored");
        const auto report = server::importCsvFolder(db, csvDir.path());
        // Two of the three files are refused: one names no known table, the other has a capital K,
        // and unlike column names a file's name must match in case. The text file is passed over
        // without a message, so it does not count.
        QCOMPARE(report.refused.size(), 2);
        QVERIFY(report.loaded.isEmpty());
    }

    // ---- kovra db ----

    void kovraDbSqlPrintsCsv()
    {
        // Plain SQL reaches the engine unchanged, so the output rules can be checked on any text.
        const auto r = runKovra({QStringLiteral("db"), QStringLiteral("sql"), tiny, QStringLiteral("--param"),
                                 QStringLiteral("D=2024-03-04 06:30:00"), QStringLiteral("--param"),
                                 QStringLiteral("N=0.5"), QStringLiteral("--param"), QStringLiteral("T=text:42"),
                                 QStringLiteral("--param"), QStringLiteral("W=a,\"b\""),
                                 QStringLiteral("select data_abate, :N half, :T as \"Texto\", :W w, null nada, 42 n, "
                                                "typeof(:T) tt, round(:D - date '2024-03-04', 4) frac from \"kovra_pec.registro_abate\" "
                                                "where id_registro_abate = 1")});
        QCOMPARE(r.code, 0);
        const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // The header is compared without regard to case, since here the statement names a table in
        // the engine's own form and only the values and their quoting are under test.
        QVERIFY2(lines[0].compare(u"DATA_ABATE,HALF,Texto,W,NADA,N,TT,FRAC", Qt::CaseInsensitive) == 0, qPrintable(lines[0]));
        // The value with quotes in it is enclosed and its quotes doubled, and a null prints as
        // nothing between two commas. "text:42" stays text, as typeof confirms, although it looks
        // like a number. The last value is 06:30 as part of a day, 6.5 / 24 = 0.2708, so D was
        // taken as a date with its time.
        QCOMPARE(lines[1], QStringLiteral("2024-03-04 00:00:00,0.5,42,\"a,\"\"b\"\"\",,42,text,0.2708"));
    }

    // kovra db sql speaks the server's types: dates print as dates, and values meet as they
    // meet on the server.
    void kovraDbSqlSpeaksTheServersTypes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // the first row (a pattern), or the start of the error
        const QString dateTime = QStringLiteral(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
        // Used where the time must have been cut off: a movement date that kept its hours would
        // match the other pattern but not this one.
        const QString day = QStringLiteral(R"(\d{4}-\d{2}-\d{2} 00:00:00)");
        QTest::newRow("SYSDATE") << "SELECT SYSDATE \"Data\" FROM DUAL" << dateTime;
        // The date passes through two inner selects and a grouping before it is printed. It must
        // still be known as a date at the end, or it would come out as a bare day number.
        QTest::newRow("trunc of a movement date through derived tables")
            << "select tmp.data_movimentacao, tmp.n from (select x.data_movimentacao, count(1) n from (select "
               "trunc(ipl.data_movimentacao) data_movimentacao from kovra_ven.item_pedido_lote ipl) x group by "
               "x.data_movimentacao) tmp order by 1"
            << day + QStringLiteral(",\\d+");
        // 0.99999 of a day is 86399.136 seconds, so the result falls within the last second of the
        // same day and must not be rounded up to the next midnight.
        QTest::newRow("date plus a fraction of a day") << "select trunc(sysdate) + 0.99999 from dual"
                                                       << QStringLiteral(R"(\d{4}-\d{2}-\d{2} 23:59:59)");
        QTest::newRow("number and quoted number") << "select count(*) from kovra_pec.registro_abate where id_registro_abate = '1'"
                                                  << "1";
        QTest::newRow("quoted text that is no number")
            << "select count(*) from kovra_pec.registro_abate where id_registro_abate = 'um'" << "ORA-01722";
        // Text is compared with a date by the session's format, day before month: 05/03/2024 is
        // the fifth of March. Upper likewise turns the date into text in that format.
        QTest::newRow("date and text by the session's format")
            << "select count(*) from dual where date '2024-03-05' = '05/03/2024' and upper(date '2024-03-05') like '%05/03%'"
            << "1";
    }
    void kovraDbSqlSpeaksTheServersTypes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const auto r = runKovra({QStringLiteral("db"), QStringLiteral("sql"), tiny, sql});
        if (expected.startsWith(u"ORA-")) {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.startsWith("kovra: " + expected), qPrintable(r.err));
            return;
        }
        QCOMPARE(r.code, 0);
        // Piece 0 of the output is the header, piece 1 the first row.
        const QString first = r.out.section(u'\n', 1, 1);
        // The pattern has to cover the whole row; unanchored, an expected "1" would also accept 10
        // or 21.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(first).hasMatch(), qPrintable(r.out));
    }

    void kovraDbCreateTakesTheRoleFromTheSettings()
    {
        const QString config = dir.filePath(QStringLiteral("mapeamento.ini"));
        const QString password = randomPassword();
        writeFile(config, "[database]\nrole=KOVRA_USER\nrole_password=" + password.toLatin1() + "\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both variables are taken out of the child's environment, so a role set on the machine
        // that runs the tests cannot stand in for the one in the settings file.
        env.remove(QStringLiteral("KOVRA_ROLE_NAME"));
        env.remove(QStringLiteral("KOVRA_ROLE_PASSWORD"));
        env.insert(QStringLiteral("MAPEAMENTO_CONFIG"), config);
        const QString path = dir.filePath(QStringLiteral("configured.db"));
        // Readable by every account, it is refused and nothing is made; private, it is read.
        QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        const auto open = runKovra({QStringLiteral("db"), QStringLiteral("create"), path}, env);
        QCOMPARE(open.code, 1);
        // The message must name the settings file and the command that corrects its permissions,
        // so the user can act on it.
        QVERIFY2(open.err.contains(config) && open.err.contains(u"chmod 600"), qPrintable(open.err));
        QVERIFY(!open.err.contains(password) && !QFile::exists(path));
        QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const auto r = runKovra({QStringLiteral("db"), QStringLiteral("create"), path}, env);
        QCOMPARE(r.code, 0);
        QVERIFY(!r.out.contains(password) && !r.err.contains(password));
        auto d = connect(path, QStringLiteral("OPERADOR"));
        // The proof that the password in the settings file became the role's: a refused SET ROLE
        // raises a DatabaseError, which nothing here catches, and the case fails.
        execute(*d, QStringLiteral("SET ROLE KOVRA_USER IDENTIFIED BY ") + password);
    }

    void kovraDbReportsErrors()
    {
        const auto bad = runKovra({QStringLiteral("db"), QStringLiteral("sql"), tiny, QStringLiteral("select * from nenhuma")});
        QCOMPARE(bad.code, 1);
        QVERIFY(bad.err.contains(u"nenhuma", Qt::CaseInsensitive));
        // An unknown demo size is wrong usage, found before any work begins: the code is 2 and no
        // file appears. A bad statement above and an existing database below are correct calls
        // that fail, so they give 1.
        const auto usage = runKovra({QStringLiteral("db"), QStringLiteral("create"), dir.filePath(QStringLiteral("u.db")),
                                     QStringLiteral("--demo"), QStringLiteral("huge")});
        QCOMPARE(usage.code, 2);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("u.db"))));
        const auto again = runKovra({QStringLiteral("db"), QStringLiteral("create"), tiny});
        QCOMPARE(again.code, 1);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The generated .moc is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstServer)
#include "tst_server.moc"
