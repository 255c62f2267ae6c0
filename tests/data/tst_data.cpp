/*
 * Runs the library data module against the fake server, from reading its settings file to the free
 * functions that use the global DataModule_Library. Before each case, init() empties the server
 * and builds a new module, which picks up its configuration through MAPEAMENTO_CONFIG. A case then
 * either adopts a handle opened by the test, as a host program would lend one, or lets the module
 * connect by itself. Adopted handles belong to the test: it makes the module let go and then
 * closes them. Server state and the statement log show what the module did.
 */
#include "fake_server.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"

#include "db/error.h"
#include "db/query.h"
#include "ui/scripted_dialogs.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using Row = FakeServer::SessionRow;
// Lets a whole list of session rows travel as one test data column and come back through QFETCH.
Q_DECLARE_METATYPE(QList<FakeServer::SessionRow>)

class TstData : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Stays valid across server.reset(), which assigns into the same object.
    FakeServer& server = FakeServer::instance();
    std::unique_ptr<TDataModule_Library> dm;

    // Replaces the whole file, so keys from an earlier configuration don't linger. The owner-only
    // mode matters: a file with a password that others may access is refused, as
    // settingsFileWithAPasswordMustBePrivate shows.
    void writeConfig(const QByteArray& database)
    {
        QFile f(dir.filePath(QStringLiteral("mapeamento.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[database]\n" + database);
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner); // it holds passwords
    }

private slots:
    void initTestCase()
    {
        // Must be set before a module is constructed, since the settings are taken at
        // construction. init() runs after this, so the first module already sees the file.
        qputenv("MAPEAMENTO_CONFIG", dir.filePath(QStringLiteral("mapeamento.ini")).toLocal8Bit());
        writeConfig("driver=FAKE\nserver=plant\nuser=operador\npassword=segredo\nrole=KOVRA_USER\n"
                    "role_password=ABC123XYZ\n");
    }

    // Runs before each data row, not just each test function. Clearing the exception handler lets
    // a later hasExceptionHandler() prove that DBSync installed one in this very case.
    void init()
    {
        server.reset();
        kv::ui::Application::instance().clearExceptionHandler();
        dm = std::make_unique<TDataModule_Library>(nullptr, dir.path());
        DataModule_Library = dm.get();
    }

    // Also runs after a failed case. The global pointer is cleared before the module dies so that
    // it never dangles; a case that has already reset dm is fine, as resetting an empty pointer
    // does nothing.
    void cleanup()
    {
        DataModule_Library = nullptr;
        dm.reset();
    }

    // The positions are checked as well as the text, because the list is ordered: user and
    // password sit at 18 and 19 of 21 entries. The configuration names no company, so the last
    // entry shows the default of 1.
    void initialParametersComeFromSettings()
    {
        const QStringList p = dm->Database1.params();
        QCOMPARE(p.size(), 21);
        QCOMPARE(p.first(), QStringLiteral("SERVER NAME=plant"));
        QCOMPARE(p.at(18), QStringLiteral("USER NAME=operador"));
        QCOMPARE(p.at(19), QStringLiteral("PASSWORD=segredo"));
        QCOMPARE(p.last(), QStringLiteral("DEFAULT COMPANY=1"));
        QCOMPARE(dm->Database1.name(), QStringLiteral("Data_Base"));
        QCOMPARE(dm->Database1.driverName(), QStringLiteral("FAKE"));
        QVERIFY(!dm->Database1.isConnected());
        // Nothing is built in: without a configuration the secrets are empty.
        const QStringList bare = TDataModule_Library::parametrosIniciais(ModuleSettings());
        QVERIFY(bare.contains(QStringLiteral("PASSWORD=")));
        QVERIFY(bare.contains(QStringLiteral("SERVER NAME=")));
    }

    void sessionRowsBecomeParameters_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QStringList>("params");
        QTest::addColumn<int>("language");
        QTest::addColumn<double>("company"); // the session's afterwards; the host's own was 99
        // The row with n_value 1 was stored second but comes out first, so the parameters follow
        // the number and not the table's order.
        QTest::newRow("ordered by n_value")
            << QList<Row>{{"*BDE*USER NAME", "operador", 2}, {"*BDE*LANGUAGE", "3", 1}}
            << QStringList{"LANGUAGE=3", "USER NAME=operador"} << 3 << 99.0;
        // The marker goes wherever it stands in the name, not just at the start: "*BDE*A*BDE*B"
        // becomes "AB".
        QTest::newRow("every prefix removed") << QList<Row>{{"*BDE*A*BDE*B", "x", 1}} << QStringList{"AB=x"} << 1 << 99.0;
        QTest::newRow("null value") << QList<Row>{{"*BDE*SQLQRYMODE", QVariant(), 1}} << QStringList{"SQLQRYMODE="}
                                    << 1 << 99.0;
        // First means first after sorting: value 2 has n_value 4 and beats value 3 with n_value 5.
        // Both entries still reach the parameter list.
        QTest::newRow("first LANGUAGE wins")
            << QList<Row>{{"*BDE*LANGUAGE", "3", 5}, {"*BDE*LANGUAGE", "2", 4}}
            << QStringList{"LANGUAGE=2", "LANGUAGE=3"} << 2 << 99.0;
        QTest::newRow("no rows") << QList<Row>{} << QStringList{} << 1 << 99.0;
        // The text is passed on unchanged as a parameter, while the active language falls back to
        // 1.
        QTest::newRow("language not a number") << QList<Row>{{"*BDE*LANGUAGE", "en", 1}}
                                               << QStringList{"LANGUAGE=en"} << 1 << 99.0;
        QTest::newRow("the host's company")
            << QList<Row>{{"*BDE*LANGUAGE", "1", 1}, {"*BDE*DEFAULT COMPANY", "2", 2}}
            << QStringList{"LANGUAGE=1", "DEFAULT COMPANY=2"} << 1 << 2.0;
        QTest::newRow("a company that is not a number")
            << QList<Row>{{"*BDE*DEFAULT COMPANY", "dois", 1}} << QStringList{"DEFAULT COMPANY=dois"} << 1 << 99.0;
        // A name without the prefix is neither turned into a parameter nor deleted: of two rows,
        // one parameter results and one row remains.
        QTest::newRow("other rows ignored") << QList<Row>{{"OTHER", "1", 1}, {"*BDE*LANGUAGE", "2", 2}}
                                            << QStringList{"LANGUAGE=2"} << 2 << 99.0;
    }
    void sessionRowsBecomeParameters()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QStringList, params);
        QFETCH(int, language);
        QFETCH(double, company);
        server.session = rows;
        // 99 is a company no row asks for, so finding it afterwards proves that DBSync left the
        // session's company alone.
        server.company = 99;
        // Starts from language 3 so that an expected 1 can only come from DBSync resetting it, not
        // from an initial value.
        dm->siLangDispatcher_Main.setActiveLanguage(3);
        const auto h = server.open();
        bool handlerCalled = false;
        dm->DBSync(h, [&](QObject*, const std::exception&) { handlerCalled = true; });
        QCOMPARE(dm->Database1.params(), params);
        QCOMPARE(dm->siLangDispatcher_Main.activeLanguage(), language);
        QCOMPARE(dm->TraducaoToolkit.language(), language);
        QCOMPARE(server.company, company);
        QCOMPARE(dm->Database1.handle(), h);
        QVERIFY(dm->Database1.isBorrowed());
        QVERIFY(kv::ui::Application::instance().hasExceptionHandler());
        QVERIFY(!handlerCalled);
        // Reading the parameters also deletes them from the server. Each expected parameter stands
        // for one deleted row, which the size comparison below relies on.
        for (const Row& r : server.session)
            QVERIFY2(!r.name.startsWith(u"*BDE*"), qPrintable(r.name));
        QCOMPARE(server.session.size(), rows.size() - params.size());
        // The module is destroyed before the check, because the point is that its destructor must
        // not close a connection it has only borrowed.
        dm.reset(); // forgets the handle, leaves the host's connection open
        DataModule_Library = nullptr;
        QVERIFY(kv::db::Engine::instance().isOpen(h));
        kv::db::Engine::instance().close(h);
    }

    // The text can be read once: the first call returns the rows in n_value order and deletes
    // them, so the second finds none and returns an empty string. The handle has to be adopted
    // first, since the read goes through Database1.
    void sessionTextHasCrLfAfterEveryLine()
    {
        server.session = {{"*BDE*B", "2", 2}, {"*BDE*A", "1", 1}};
        const auto h = server.open();
        dm->Database1.adopt(h);
        QCOMPARE(dm->LerParametrosSessao(), QStringLiteral("A=1\r\nB=2\r\n"));
        QCOMPARE(dm->LerParametrosSessao(), QString());
        dm->Database1.adopt(0);
        kv::db::Engine::instance().close(h);
    }

    // The first call uses up the session rows, so the second one on the same handle sees an empty
    // table. It must then start afresh: parameters emptied and language back to 1, with nothing
    // kept from the first call, while the handle stays adopted.
    void dbSyncTwice()
    {
        server.session = {{"*BDE*LANGUAGE", "3", 1}, {"*BDE*USER NAME", "operador", 2}};
        const auto h = server.open();
        dm->DBSync(h, [](QObject*, const std::exception&) {});
        QCOMPARE(dm->siLangDispatcher_Main.activeLanguage(), 3);
        kv::db::Query open(Data_Base());
        open.setSqlText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
        open.open();
        dm->DBSync(h, [](QObject*, const std::exception&) {});
        QVERIFY(!open.isOpen()); // the window's queries are closed
        QVERIFY(dm->Database1.params().isEmpty());
        QCOMPARE(dm->siLangDispatcher_Main.activeLanguage(), 1);
        QCOMPARE(dm->Database1.handle(), h);
        kv::db::Engine::instance().close(h);
    }

    // Pins down how far DBSync gets before each failure, as the state left behind depends on the
    // order of its steps: exception handler, handle, then session parameters.
    void failingSteps()
    {
        auto& engine = kv::db::Engine::instance();
        // A handle of another session is refused after the handler is in place.
        const auto other = server.open(QStringLiteral("Other"));
        try {
            dm->DBSync(other, [](QObject*, const std::exception&) {});
            QFAIL("adopted a handle of another session");
        } catch (const kv::db::DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Database handle owned by a different session"));
        }
        QVERIFY(kv::ui::Application::instance().hasExceptionHandler());
        QVERIFY(!dm->Database1.isConnected());
        engine.close(other);

        // The session query failing leaves the handle adopted and the list as it was.
        const QStringList before = dm->Database1.params();
        server.session = {{"*BDE*LANGUAGE", "2", 1}};
        // The key is the statement's first word, so the rows are still read and it is the delete
        // that fails. The fake raises before removing anything, which is why the row is still
        // there afterwards.
        server.failures.insert(QStringLiteral("delete"), QStringLiteral("ORA-01031: insufficient privileges"));
        const auto h = server.open();
        QVERIFY_THROWS_EXCEPTION(kv::db::DatabaseError, dm->DBSync(h, [](QObject*, const std::exception&) {}));
        QCOMPARE(dm->Database1.handle(), h);
        QCOMPARE(dm->Database1.params(), before);
        QCOMPARE(server.session.size(), 1);
        engine.close(h);
    }

    void afterConnect_data()
    {
        QTest::addColumn<QString>("defaultCompany");
        QTest::addColumn<double>("company");
        QTest::newRow("number") << "DEFAULT COMPANY=7" << 7.0;
        // Numbers are read with a comma as the decimal sign: "2,5" gives 2.5, while "2.5" doesn't
        // parse and falls back to company 1, like text or a missing entry.
        QTest::newRow("decimal comma") << "DEFAULT COMPANY=2,5" << 2.5;
        QTest::newRow("full stop is not decimal") << "DEFAULT COMPANY=2.5" << 1.0;
        QTest::newRow("not a number") << "DEFAULT COMPANY=x" << 1.0;
        QTest::newRow("absent") << "" << 1.0;
    }
    void afterConnect()
    {
        QFETCH(QString, defaultCompany);
        QFETCH(double, company);
        // Differs from the fallback of 1, so a result of 1 proves that the company was really
        // sent.
        server.company = 99;
        dm->Database1.setParams({QStringLiteral("USER NAME=operador"), defaultCompany});
        // No handle was adopted, so this query makes Database1 connect through the driver and run
        // its after-connect steps.
        EmpresaAtual(); // opens Data_Base by itself
        QCOMPARE(server.company, company);
        QVERIFY(dm->Database1.isConnected() && !dm->Database1.isBorrowed());
        // The order is part of the contract: role, then NLS settings, then company, before the
        // query that caused the connection. For "2,5" the third entry ends in [EMPRESA=2.5].
        QCOMPARE(server.log.mid(0, 3),
                 (QStringList{"SET ROLE KOVRA_USER IDENTIFIED BY ABC123XYZ", "BEGIN KOVRA.SET_NLS_PARAMETERS; END;",
                              QStringLiteral("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:EMPRESA); END; [EMPRESA=%1]").arg(company)}));
    }

    // The statement count tells where the connection stopped. A failing SET is logged and ends it
    // at 1; a failing BEGIN lets SET ROLE through and ends it at 2. A missing or unacceptable role
    // password stops it at 0, before anything is sent.
    void afterConnectFailures_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("statementsRun");
        QTest::newRow("wrong role password") << QByteArray("role=KOVRA_USER\nrole_password=ABC123XYZ\n") << "SET" << 1;
        QTest::newRow("nls fails") << QByteArray("role=KOVRA_USER\nrole_password=ABC123XYZ\n") << "BEGIN" << 2;
        QTest::newRow("no role password") << QByteArray("role=KOVRA_USER\n") << "" << 0;
        QTest::newRow("password that would change the statement")
            << QByteArray("role=KOVRA_USER\nrole_password=\"X; DROP\"\n") << "" << 0;
    }
    // Whichever step fails, the caller must get a DatabaseError that doesn't reveal the role
    // password, and the database must not stay connected.
    void afterConnectFailures()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, failing);
        QFETCH(int, statementsRun);
        writeConfig("driver=FAKE\n" + config);
        // A second module is needed because dm took its settings in init(), before this
        // configuration was written.
        TDataModule_Library own(nullptr, dir.path());
        DataModule_Library = &own;
        if (!failing.isEmpty())
            server.failures.insert(failing, QStringLiteral("ORA-01979: missing or invalid password for role"));
        try {
            DataServidor();
            QFAIL("connected");
        } catch (const kv::db::DatabaseError& e) {
            QVERIFY2(!e.message().contains(u"ABC123XYZ") && !e.message().contains(u"DROP"), qPrintable(e.message()));
        }
        QCOMPARE(server.log.size(), statementsRun);
        QVERIFY(!own.Database1.isConnected());
        // The global must point back to dm before own goes out of scope at the end of this
        // function.
        DataModule_Library = dm.get();
        initTestCase(); // the configuration the other cases expect
    }

    // The company goes out as a bound parameter, so the logged statement text is the same for any
    // code and the 12 shows up only in the bracket. Reading it back yields a 32-bit integer,
    // although the server keeps a double.
    void setEmpresaBindsAFloat()
    {
        const auto h = server.open();
        dm->Database1.adopt(h);
        dm->SetEmpresa(12);
        QCOMPARE(server.log.last(), QStringLiteral("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:EMPRESA); END; [EMPRESA=12]"));
        QCOMPARE(EmpresaAtual(), QVariant(qint32(12)));
        dm->Database1.adopt(0);
        kv::db::Engine::instance().close(h);
    }

    void localizerFile_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 a file, 2 unreadable
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("boxes");
        QTest::newRow("no file: silent") << 0 << false << 0;
        QTest::newRow("file: second language") << 1 << true << 0;
        QTest::newRow("unreadable: error box, load goes on") << 2 << false << 1;
    }
    // The translation file is looked for in the directory given to the constructor, so each row
    // gets its own temporary one.
    void localizerFile()
    {
        QFETCH(int, kind);
        QFETCH(bool, active);
        QFETCH(int, boxes);
        QTemporaryDir host;
        const QString path = host.filePath(QStringLiteral("traducaodevexpress.ini"));
        if (kind == 1) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Both sections define the same key with different words, so "Hoy" below proves that
            // the second language was chosen.
            f.write("[Portugues]\nsToday=Hoje\n[Espanol]\nsToday=Hoy\n");
        } else if (kind == 2) {
            // A directory with the file's name exists but can't be read as a file, which forces
            // the error whatever account runs the test.
            QVERIFY(QDir(host.path()).mkdir(QStringLiteral("traducaodevexpress.ini")));
        }
        // Has to exist before the module is constructed, since the error box appears during
        // construction and is counted here.
        kv::ui::ScriptedDialogs script;
        TDataModule_Library own(nullptr, host.path());
        QCOMPARE(own.cxLocalizer.isActive(), active);
        QCOMPARE(script.messages.size(), boxes);
        if (active)
            QCOMPARE(own.cxLocalizer.text(QStringLiteral("sToday"), QString()), QStringLiteral("Hoy"));
    }

    // Codes of zero and below stand for all companies and are answered without asking the server,
    // hence no statements. Upper-casing touches a to z alone, so the é in "Comércio" stays small.
    // An unknown code costs one statement and gives an empty name.
    void nomeEmpresa_data()
    {
        QTest::addColumn<double>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("statements");
        QTest::newRow("zero") << 0.0 << "<Todas>" << 0;
        QTest::newRow("negative") << -1.0 << "<Todas>" << 0;
        QTest::newRow("a to z only") << 1.0 << "COMéRCIO MODELO LTDA" << 1;
        QTest::newRow("no such company") << 5.0 << "" << 1;
    }
    void nomeEmpresa()
    {
        QFETCH(double, code);
        QFETCH(QString, name);
        QFETCH(int, statements);
        server.companyNames.insert(1, QStringLiteral("Comércio Modelo Ltda"));
        const auto h = server.open();
        dm->Database1.adopt(h);
        QCOMPARE(NomeEmpresa(code), name);
        QCOMPARE(server.log.size(), statements);
        dm->Database1.adopt(0);
        kv::db::Engine::instance().close(h);
    }

    // Separates having no usable logo from failing to ask for it. A null value, a missing row or
    // bytes that aren't a bitmap give a null image without an error; a failing statement or
    // connection is raised to the caller.
    void logotipo_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("error"); // what the lookup raises; empty: it returns
        QTest::newRow("a bitmap") << 0 << true << QString();
        QTest::newRow("null logo") << 1 << false << QString();
        QTest::newRow("no company row") << 2 << false << QString();
        QTest::newRow("not a bitmap") << 3 << false << QString();
        QTest::newRow("a png is not a bitmap") << 4 << false << QString();
        QTest::newRow("statement fails") << 5 << false << QStringLiteral("ORA-03113: end-of-file");
        QTest::newRow("no connection") << 6 << false << QStringLiteral("ORA-12541: no listener");
    }
    void logotipo()
    {
        QFETCH(int, kind);
        QFETCH(bool, image);
        QFETCH(QString, error);
        QImage red(4, 3, QImage::Format_RGB32);
        red.fill(Qt::red);
        // Produces real image bytes in the given format, so the PNG row is a valid image that is
        // turned down for its format and not for damaged data.
        const auto encoded = [&](const char* format) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            red.save(&buffer, format);
            return bytes;
        };
        server.company = 1;
        // Kinds 2 and 6 have no case here: the logo table stays empty, which for kind 2 means no
        // row for company 1.
        switch (kind) {
        case 0: server.logos.insert(1, encoded("BMP")); break;
        case 1: server.logos.insert(1, QVariant()); break;
        case 3: server.logos.insert(1, QByteArray("BM not really")); break;
        case 4: server.logos.insert(1, encoded("PNG")); break;
        case 5: server.failures.insert(QStringLiteral("SELECT"), QStringLiteral("ORA-03113: end-of-file")); break;
        }
        kv::db::Handle h = 0;
        // With no handle adopted, LogotipoEmpresa has to connect by itself and meets this failure.
        // The other kinds borrow a handle that is already open.
        if (kind == 6)
            server.failures.insert(QStringLiteral("CONNECT"), QStringLiteral("ORA-12541: no listener"));
        else
            dm->Database1.adopt(h = server.open());
        QImage logo;
        QString raised;
        try {
            logo = LogotipoEmpresa();
        } catch (const kv::db::DatabaseError& e) {
            raised = e.message();
        }
        QCOMPARE(raised, error);
        QCOMPARE(!logo.isNull(), image);
        if (image)
            QCOMPARE(logo.size(), QSize(4, 3));
        dm->Database1.adopt(0);
        // h is still 0 when the connection was meant to fail, so there is nothing to close.
        if (h)
            kv::db::Engine::instance().close(h);
    }

    void serverTimeAndErrors()
    {
        const auto h = server.open();
        dm->Database1.adopt(h);
        server.sysdate = QDateTime(QDate(2031, 1, 2), QTime(23, 59, 58));
        QCOMPARE(DataServidor(), server.sysdate);
        // The lower-case key matches the statements of EmpresaAtual and NomeEmpresa by their first
        // word.
        server.failures.insert(QStringLiteral("select"), QStringLiteral("ORA-01031: insufficient privileges"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DatabaseError, EmpresaAtual());
        QVERIFY_THROWS_EXCEPTION(kv::db::DatabaseError, NomeEmpresa(1));
        dm->Database1.adopt(0);
        kv::db::Engine::instance().close(h);
        // Without a module there is no database to ask, and the free functions must report that as
        // a DatabaseError like any other failure.
        DataModule_Library = nullptr;
        QVERIFY_THROWS_EXCEPTION(kv::db::DatabaseError, DataServidor());
    }

    // Files are read one over another into the same settings. A later file replaces just the keys
    // it contains: user becomes u2 from b.ini, while server and role keep their values from a.ini.
    // A missing file changes nothing, and an unset driver keeps its default.
    void settingsFiles()
    {
        QTemporaryDir d;
        const auto write = [&](const char* name, const QByteArray& text) {
            QFile f(d.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write("a.ini", "[database]\nserver=one\nuser=u1\nrole=R\n");
        write("b.ini", "[database]\nuser=u2\n");
        ModuleSettings s;
        ModuleSettings::read(d.filePath(QStringLiteral("a.ini")), s);
        ModuleSettings::read(d.filePath(QStringLiteral("b.ini")), s);
        ModuleSettings::read(d.filePath(QStringLiteral("missing.ini")), s);
        QCOMPARE(s.serverName, QStringLiteral("one"));
        QCOMPARE(s.userName, QStringLiteral("u2"));
        QCOMPARE(s.roleName, QStringLiteral("R"));
        QCOMPARE(s.driver, QStringLiteral("SQLITE"));
        QVERIFY(s.password.isEmpty());
        QVERIFY(ModuleSettings::besideModule().endsWith(u"/mapeamento.ini"));
    }

    // A file with a password is read only when no other account may read or write it; one
    // without secrets is read whatever its mode.
    void settingsFileWithAPasswordMustBePrivate_data()
    {
        // Modes are octal. One read or write bit for group or others is enough to refuse a file
        // with a secret, and a password inside the server address counts too, whether before the @
        // or as a query parameter. A user name alone in the address doesn't count.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("read");
        const QByteArray login = "[database]\nserver=s\npassword=segredo\n";
        const QByteArray role = "[database]\nserver=s\nrole=R\nrole_password=ABC\n";
        QTest::newRow("0600") << login << 0600 << true;
        QTest::newRow("0400") << role << 0400 << true;
        QTest::newRow("0640: the group reads it") << login << 0640 << false;
        QTest::newRow("0620: the group writes it") << role << 0620 << false;
        QTest::newRow("0604: everyone reads it") << role << 0604 << false;
        QTest::newRow("0602: everyone writes it") << login << 0602 << false;
        QTest::newRow("0644: a password in the server's address")
            << QByteArray("[database]\nserver=postgresql://ana:segredo@h/plant\n") << 0644 << false;
        QTest::newRow("0640: a password parameter in the address")
            << QByteArray("[database]\nserver=\"postgresql://h/plant?user=ana&password=segredo\"\n") << 0640 << false;
        QTest::newRow("0644: a login but no password in the address")
            << QByteArray("[database]\nserver=postgresql://ana@h/plant?sslmode=require\n") << 0644 << true;
        QTest::newRow("0644 without a password") << QByteArray("[database]\nserver=s\nrole=R\n") << 0644 << true;
    }
    void settingsFileWithAPasswordMustBePrivate()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, mode);
        QFETCH(bool, read);
        QTemporaryDir d;
        const QString path = d.filePath(QStringLiteral("mapeamento.ini"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // Sets the exact mode after writing, independent of the umask under which the file was
        // created.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        ModuleSettings s;
        ModuleSettings::read(path, s);
        // Each row sets a server, so an empty server name means that nothing was taken from the
        // file, not merely that the password was left out.
        QCOMPARE(s.serverName.isEmpty(), !read);
        QCOMPARE(s.refused.isEmpty(), read);
        if (!read) {
            // The refusal has to help the user, naming the file and the command that puts it
            // right, without repeating the secret it found.
            QVERIFY(s.refused.contains(path) && s.refused.contains(u"chmod 600"));
            QVERIFY(!s.refused.contains(u"segredo") && !s.refused.contains(u"ABC"));
        }
    }
};

QTEST_MAIN(TstData)
#include "tst_data.moc"
