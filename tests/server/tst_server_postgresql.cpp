// The plant server's objects on the database server: what every connection relies on, with the
// server's own users, and the report's data the same as on a database file.
#include "db/database.h"
#include "db/error.h"
#include "db/postgresql/pg_session.h"
#include "db/query.h"
#include "server/database_file.h"
#include "server/error_wording.h"
#include "server/server_database.h"
#include "server_contract.h"
#include "tests/support/kovra_process.h"
#include "tests/support/pg_cluster.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using contract::execute;
using contract::scalar;

namespace {

QString randomPassword()
{
    QString p = QStringLiteral("P");
    for (int i = 0; i < 15; ++i)
        p += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return p;
}

} // namespace

class TstServerPostgresql : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString address;      // the demo database, as its administrator
    QString userPassword; // every demo user's login
    QString rolePassword;

    // A connection as one of the server's users, the password from the settings.
    std::unique_ptr<db::Database> connect(const QString& user)
    {
        auto d = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        d->setAddress(kvtest::pgAddressAs(address, {}), {QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + userPassword});
        d->open();
        return d;
    }

    contract::Connect connector()
    {
        return [this](const QString& user) { return connect(user); };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        address = kvtest::pgCreateDatabase(QStringLiteral("plant_"));
        rolePassword = randomPassword();
        userPassword = randomPassword();
        server::CreateOptions o;
        o.demo = server::DemoOptions{server::DemoSize::Tiny, 7, {}};
        o.role = {QStringLiteral("KOVRA_USER"), rolePassword};
        server::createServerDatabase(address, o);
        // The administrator gives the demo's users their logins; a user the plant never granted a
        // company to logs in too.
        db::Database admin;
        kvtest::pgConnect(admin, address);
        auto& s = *db::postgresql::serverSession(admin.connection());
        s.query(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = 'estranho') then "
                               "create role estranho; end if; end $$"));
        for (const char* user : {"operador", "gerente", "visitante", "estranho"})
            s.query(QStringLiteral("alter role %1 login password '%2'").arg(QLatin1String(user), userPassword));
    }

    void createRefusesADatabaseWithTheSchemas()
    {
        try {
            server::createServerDatabase(address, {});
            QFAIL("created twice");
        } catch (const db::Error& e) {
            QVERIFY2(e.message().contains(u"left as it is"), qPrintable(e.message()));
        }
    }

    void sessionTableIsPrivateToEachSession()
    {
        contract::sessionTableIsPrivateToEachSession(connector(), QStringLiteral("operador"));
    }

    void role_data() { contract::roleCases(); }
    void role()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, error);
        password = contract::rolePassword(password, rolePassword);
        auto d = connect(QStringLiteral("operador"));
        if (!contract::setRole(*d, role, password, error))
            return;
        // A real role of the server: the session now acts as it, and its own table is still its own.
        QCOMPARE(scalar(*d, QStringLiteral("select current_user from dual")).toString(), QStringLiteral("kovra_user"));
        execute(*d, QStringLiteral("insert into kovra.kovra_session (name) values ('*BDE*LANGUAGE')"));
    }

    void currentCompanyIsPerSession()
    {
        contract::currentCompanyIsPerSession(connector(), QStringLiteral("operador"));
    }

    void permittedCompanies_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("companies");
        QTest::newRow("two companies") << "operador" << "1,2";
        QTest::newRow("all companies") << "gerente" << "1,2,3";
        QTest::newRow("one company") << "visitante" << "3";
        QTest::newRow("no grant") << "estranho" << "";
    }
    void permittedCompanies()
    {
        QFETCH(QString, user);
        QFETCH(QString, companies);
        auto d = connect(user);
        QCOMPARE(contract::permittedCompanies(*d), companies);
    }

    // The server words errors as the module's own wording does, rule for rule.
    void errorWording_data()
    {
        QTest::addColumn<QString>("raw");
        for (const char* raw :
             {"ORA-00001: unique constraint (KOVRA_PEC.PK_REGISTRO_ABATE) violated", "ORA-01403: no data found",
              "ORA-00054: resource busy and acquire with NOWAIT specified", "database is locked",
              "ORA-01031: insufficient privileges", "ORA-00904: \"X\": invalid identifier",
              "ORA-018 43: not quite a date code", "ORA-01843: not a valid month",
              "ORA-20001: Lote já expedido.\nORA-06512: at \"KOVRA_VEN.PKG_EXPEDICAO\", line 12",
              "ORA-99999: algo estranho", "", "  ORA-01476: divisor is equal to zero  "})
            QTest::newRow(raw) << QString::fromUtf8(raw);
    }
    void errorWording()
    {
        QFETCH(QString, raw);
        auto d = connect(QStringLiteral("operador"));
        db::Query q(*d);
        q.setSqlText(QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.setText(QStringLiteral("1"), raw);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("mensagem")).asString(), server::errorWording(raw));
    }

    void failedPostingRecordsAndResetsInconsistencies()
    {
        contract::failedPostingRecordsAndResetsInconsistencies(*connect(QStringLiteral("operador")));
    }

    // `kovra db import` into a server, file by file: a file the checks refuse and one whose key
    // the server holds already are refused whole; the others load; surrogate keys the extract
    // leaves out are numbered after the highest one loaded; a database without the schemas is
    // refused with nothing loaded.
    void importIntoTheServer()
    {
        const QString plant = kvtest::pgCreateDatabase(QStringLiteral("import_"));
        QVERIFY(kvtest::runKovra({"db", "create", plant}).code == 0);
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(QStringLiteral("csv/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), qint64(text.size()));
        };
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("csv")));
        write("kovra_pcp.linha_producao.csv", "id_linha_producao,codigo_empresa,descricao,ativa\n7,1,SETE,1\n");
        write("kovra_pcp.lote_entrada.csv", "id_lote_entrada,numero_caixa\n1,abc\n");
        write("kovra_pcp.quarteio.csv", "id_quarteio,id_registro_abate,banda\n40,1,1\n");
        const QString csv = dir.filePath(QStringLiteral("csv"));
        auto first = kvtest::runKovra({"db", "import", plant, csv});
        QCOMPARE(first.code, 1);
        QCOMPARE(first.out, QByteArray("loaded kovra_pcp.linha_producao.csv: 1 rows\nloaded kovra_pcp.quarteio.csv: 1 rows\n"));
        QVERIFY2(first.err.contains("refused kovra_pcp.lote_entrada.csv, line 2, column NUMERO_CAIXA"), first.err.constData());

        // Again: the line is there already; the cut, its key left out this time, goes on from 40.
        QFile::remove(dir.filePath(QStringLiteral("csv/kovra_pcp.lote_entrada.csv")));
        write("kovra_pcp.quarteio.csv", "id_registro_abate,banda\n2,2\n");
        auto second = kvtest::runKovra({"db", "import", plant, csv});
        QCOMPARE(second.code, 1);
        QCOMPARE(second.out, QByteArray("loaded kovra_pcp.quarteio.csv: 1 rows\n"));
        QVERIFY2(second.err.contains("refused kovra_pcp.linha_producao.csv: duplicate key value")
                     && second.err.contains("(id_linha_producao)=(7) already exists. (nothing of this file was loaded)"),
                 second.err.constData());
        db::Database admin;
        kvtest::pgConnect(admin, plant);
        auto& s = *db::postgresql::serverSession(admin.connection());
        const auto cuts = s.query(QStringLiteral("select id_quarteio, id_registro_abate from kovra_pcp.quarteio order by 1"));
        QCOMPARE(cuts.size(), 2);
        QCOMPARE(cuts[1][0].toLongLong(), 41);
        QCOMPARE(s.query(QStringLiteral("select count(*) from kovra_pcp.linha_producao"))[0][0].toLongLong(), 1);

        const auto none = kvtest::runKovra({"db", "import", kvtest::pgCreateDatabase(QStringLiteral("bare_")), csv});
        QCOMPARE(none.code, 1);
        QVERIFY2(none.err.contains("holds no plant's schemas"), none.err.constData());
    }

    // Dates are the server's own timestamps, to the second, so its indexes and comparisons serve
    // them directly; a database an earlier kovra made with day counts is refused for import.
    void datesAreTimestamps()
    {
        db::Database admin;
        kvtest::pgConnect(admin, address);
        auto& s = *db::postgresql::serverSession(admin.connection());
        const auto type = s.query(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute where "
                                                 "attrelid = 'kovra_ven.item_pedido_lote'::regclass and "
                                                 "attname = 'data_movimentacao'"));
        QCOMPARE(type.value(0).value(0).toString(), QStringLiteral("timestamp(0) without time zone"));

        const QString older = kvtest::pgCreateDatabase(QStringLiteral("older_"));
        QVERIFY(kvtest::runKovra({"db", "create", older}).code == 0);
        db::Database olderAdmin;
        kvtest::pgConnect(olderAdmin, older);
        auto& o = *db::postgresql::serverSession(olderAdmin.connection());
        o.query(QStringLiteral("create domain date_days as double precision"));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("older")));
        QFile f(dir.filePath(QStringLiteral("older/kovra_pcp.linha_producao.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("id_linha_producao,codigo_empresa,descricao,ativa\n7,1,SETE,1\n");
        f.close();
        const auto refused = kvtest::runKovra({"db", "import", older, dir.filePath(QStringLiteral("older"))});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("Recreate it with kovra db create"), refused.err.constData());
        QCOMPARE(o.query(QStringLiteral("select count(*) from kovra_pcp.linha_producao"))[0][0].toLongLong(), 0);
    }

    // `kovra report data` on the same demo in a file and on the server: the same bytes.
    void reportDataIsTheSameOnBothDrivers_data()
    {
        QTest::addColumn<QStringList>("filter");
        QTest::newRow("one line, one day") << QStringList{"--from", "2024-03-05", "--to", "2024-03-05", "--line", "1"};
        QTest::newRow("every line, the demo, both switches")
            << QStringList{"--from", "2024-03-01", "--to", "2024-03-31", "--warehouse-break", "--sif-origin"};
    }
    void reportDataIsTheSameOnBothDrivers()
    {
        QFETCH(QStringList, filter);
        const QString file = dir.filePath(QStringLiteral("tiny.db"));
        if (!QFile::exists(file)) {
            server::CreateOptions o;
            o.demo = server::DemoOptions{server::DemoSize::Tiny, 7, {}};
            server::createDatabase(file, o);
        }
        const QString operador = kvtest::pgAddressAs(address, QStringLiteral("operador"));
        const QProcessEnvironment env = kvtest::pgLoginEnvironment(userPassword);
        const auto onFile = kvtest::runKovra(QStringList{"report", "data", file} + filter, env);
        const auto onServer = kvtest::runKovra(QStringList{"report", "data", operador} + filter, env);
        QVERIFY2(onFile.code == 0, onFile.err.constData());
        QVERIFY2(onServer.code == 0, onServer.err.constData());
        QVERIFY(onFile.out.size() > 1000);
        QVERIFY(onFile.out == onServer.out);
        QVERIFY(!onServer.err.contains(userPassword.toUtf8()));
    }
};

QTEST_GUILESS_MAIN(TstServerPostgresql)
#include "tst_server_postgresql.moc"
