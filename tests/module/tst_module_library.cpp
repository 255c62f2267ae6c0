// The module as a host sees it: loaded by file name, reached only through its three exports.
#include "fake_server.h"

#include "exports.h"

#include "ui/application.h"
#include "ui/scripted_dialogs.h"

#include <QDialog>
#include <QtTest>
#include <dlfcn.h>

class TstModuleLibrary : public QObject {
    Q_OBJECT

private slots:
    void hostCallsTheExports()
    {
        const QByteArray path = qgetenv("KV_BINARY_DIR") + "/lib/libmapeamento.so";
        void* lib = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        auto dbSync = reinterpret_cast<DBSync_fn>(dlsym(lib, "DBSync"));
        auto open = reinterpret_cast<Ex_F_RMapeamentoExpedicaoSaida_fn>(dlsym(lib, "Ex_F_RMapeamentoExpedicaoSaida"));
        auto libExit = reinterpret_cast<LibExit_fn>(dlsym(lib, "LibExit"));
        QVERIFY(dbSync && open && libExit);
        QVERIFY(!dlsym(lib, "_Z18CarregarBibliotecav")); // nothing else of the module is reachable

        FakeServer& server = FakeServer::instance();
        kv::ui::ScriptedDialogs script;
        script.clock = server.sysdate;
        script.onExec = [](QDialog& d) { return d.isModal() ? int(QDialog::Accepted) : -1; };
        server.session = {{"*BDE*USER NAME", "operador", 1}, {"*BDE*LANGUAGE", "3", 2}};
        const auto host = server.open();

        dbSync(0, host, 0);
        QVERIFY(server.session.isEmpty());
        open(0, 1);
        QCOMPARE(script.executed, QStringList{"TF_RMapeamentoExpedicaoSaida"});
        open(0, 0);
        QCOMPARE(kv::ui::Application::instance().owned().size(), 2); // the data module and the window

        // An error inside an export reaches the handler and the call returns.
        kv::db::Engine::instance().createSession(QStringLiteral("Other"));
        const auto other = server.open(QStringLiteral("Other"));
        dbSync(0, other, 0);
        QCOMPARE(script.messageTexts(), QStringList{"Database handle owned by a different session"});

        libExit();
        QCOMPARE(kv::ui::Application::instance().owned().size(), 1);
        QCOMPARE(dlclose(lib), 0);
        QVERIFY(kv::ui::Application::instance().owned().isEmpty()); // unload took the window along
        QVERIFY(kv::db::Engine::instance().isOpen(host));
        kv::db::Engine::instance().close(host);
        kv::db::Engine::instance().close(other);
    }
};

QTEST_MAIN(TstModuleLibrary)
#include "tst_module_library.moc"
