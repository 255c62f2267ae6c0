// The module as a host sees it: loaded by file name, reached only through its three exports,
// over a plant database made by `kovra db create`.
#include "module/exports.h"
#include "tests/support/host_session.h"
#include "tests/support/kovra_process.h"
#include "tests/support/module_library.h"

#include "db/c_api.h"
#include "db/database.h"
#include "db/query.h"
#include "ui/application.h"
#include "ui/scripted_dialogs.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>

class TstModuleLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void hostCallsTheExports()
    {
        const QString db = dir.filePath(QStringLiteral("plant.db"));
        QCOMPARE(kvtest::runKovra({QStringLiteral("db"), QStringLiteral("create"), db}).code, 0);
        uint32_t host = 0;
        const QByteArray params = "SERVER NAME=" + db.toUtf8() + "\nUSER NAME=kovra\n";
        QVERIFY2(kvdb_open("SQLITE", params.constData(), nullptr, &host) == KVDB_OK, kvdb_last_error());
        kvtest::sessionRow(host, "*BDE*USER NAME", "kovra", 2);
        kvtest::sessionRow(host, "*BDE*LANGUAGE", "3", 1);
        kvtest::sessionRow(host, "*BDE*PASSWORD", nullptr, 3);
        kvtest::sessionRow(host, "OTHER ROW", "x", 0);

        const kvtest::ModuleLibrary module = kvtest::loadModuleLibrary();
        QVERIFY2(module.complete(), dlerror());
        const auto [lib, dbSync, open, libExit] = module;
        QVERIFY(!dlsym(lib, "_Z18CarregarBibliotecav")); // nothing else of the module is reachable

        kv::ui::ScriptedDialogs script; // the module and this host share the window platform
        script.onExec = [](QDialog& d) { return d.isModal() ? int(QDialog::Accepted) : -1; };

        dbSync(0, host, 0);
        QVERIFY(script.messages.isEmpty());
        {
            kv::db::Database session(QStringLiteral("host"));
            session.adopt(host);
            kv::db::Query q(session);
            q.setSqlText(QStringLiteral("select name from kovra.kovra_session"));
            q.open();
            QCOMPARE(q.field(0).asString(), QStringLiteral("OTHER ROW")); // only the *BDE* rows went
            q.next();
            QVERIFY(q.eof());
        }
        open(0, 1); // the server's clock and this computer's agree
        QCOMPARE(script.executed, QStringList{"TF_RMapeamentoExpedicaoSaida"});
        QVERIFY(script.messages.isEmpty());
        open(0, 0);
        QCOMPARE(kv::ui::Application::instance().owned().size(), 7); // four lookups, error window, data module, report window

        // An error inside an export reaches the handler and the call returns.
        kv::db::Engine::instance().createSession(QStringLiteral("Other"));
        uint32_t other = 0;
        QVERIFY(kvdb_open("SQLITE", params.constData(), "Other", &other) == KVDB_OK);
        QString shown;
        script.onExec = [&](QDialog& d) {
            if (auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                shown = memo->toPlainText();
            return int(QDialog::Accepted);
        };
        dbSync(0, other, 0);
        QCOMPARE(script.executed.last(), QStringLiteral("TF_Erro"));
        QCOMPARE(shown, QStringLiteral("Database handle owned by a different session"));

        libExit();
        QCOMPARE(kv::ui::Application::instance().owned().size(), 1);
        QCOMPARE(dlclose(lib), 0);
        QVERIFY(kv::ui::Application::instance().owned().isEmpty()); // unload took the window along
        QCOMPARE(kvdb_close(host), KVDB_OK); // still the host's, still open
        QCOMPARE(kvdb_close(other), KVDB_OK);
    }
};

QTEST_MAIN(TstModuleLibrary)
#include "tst_module_library.moc"
