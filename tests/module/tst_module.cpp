/*
 * Drives the module from inside the test program, calling its load, release and exported functions
 * directly and inspecting its global window pointers, with a fake server in place of a database.
 * One connection, opened by the first test, is lent to the module again each time init reloads it
 * and is closed only at the end. Tests share that connection, the fake server and the
 * application's list of owned objects, so init resets the server and cleanup empties the module
 * after each one. Qt Test runs the slots in the order written, and loadRunsOnFirstUse has to stay
 * first because it needs a module that was never loaded.
 */
#include "tests/data/fake_server.h"

#include "data/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "lookups/C_PesquisaGlobal.h"
#include "lookups/C_PesquisaGlobal2.h"
#include "lookups/C_PesquisaGlobal5.h"
#include "lookups/C_PesquisaGlobal5Report.h"
#include "module/exports.h"
#include "module/U_Mapeamento.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include "ui/format_settings.h"
#include "ui/scripted_dialogs.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString clockWarning = QStringLiteral("Data/hora do servidor é muito diferente do computador local.");
const QString reportClass = QStringLiteral("TF_RMapeamentoExpedicaoSaida");

// Looks through the objects the application owns rather than the global pointer, which holds only
// the latest window. A window that has been destroyed no longer counts.
QList<TF_RMapeamentoExpedicaoSaida*> reportWindows()
{
    QList<TF_RMapeamentoExpedicaoSaida*> found;
    for (QObject* o : kv::ui::Application::instance().owned())
        if (auto* w = qobject_cast<TF_RMapeamentoExpedicaoSaida*>(o))
            found << w;
    return found;
}
} // namespace

class TstModule : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    FakeServer& server = FakeServer::instance();
    // Zero until loadRunsOnFirstUse opens it; init passes the same handle to DBSync after every
    // reload.
    kv::db::Handle host = 0;

private slots:
    // The configuration file and the variable naming it are in place before any test can load the
    // module. The file lives in the temporary directory, so it goes away with the test object.
    void initTestCase()
    {
        QFile f(dir.filePath(QStringLiteral("mapeamento.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[database]\ndriver=FAKE\nrole=KOVRA_USER\nrole_password=ABC123XYZ\n");
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.close();
        qputenv("MAPEAMENTO_CONFIG", f.fileName().toLocal8Bit());
    }

    void loadRunsOnFirstUse()
    {
        // NaoCarregada holds only before the first load; after a release the state is Liberada, so
        // no later test could check this.
        QCOMPARE(estadoBiblioteca(), EstadoBiblioteca::NaoCarregada);
        QVERIFY(!DataModule_Library);
        // The date format and the default locale are both set to American order, so the 05/03/2024
        // expected below for 5 March can come only from the module setting its own format.
        kv::ui::moduleFormat().shortDateFormat = QStringLiteral("m/d/yy"); // as a host might have left it
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        kv::ui::ScriptedDialogs script;
        // The value "2" in this session row is what the dispatcher's active language is compared
        // with after DBSync.
        server.session = {{"*BDE*LANGUAGE", "2", 1}};
        host = server.open();
        DBSync(0, host, 0);
        QCOMPARE(estadoBiblioteca(), EstadoBiblioteca::Carregada);
        QVERIFY(DataModule_Library);
        QCOMPARE(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 2);
        QCOMPARE(kv::ui::moduleFormat().formatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
        QVERIFY(script.messages.isEmpty());
        // The default locale is global to the process, so it is put back before the other tests
        // run.
        QLocale::setDefault(QLocale::c());
    }

    void init()
    {
        if (estadoBiblioteca() == EstadoBiblioteca::Liberada) { // the first test loads on first use
            CarregarBiblioteca();
            DBSync(0, host, 0);
        }
        // Cleared after DBSync, so that a test comparing the whole log sees only the statements it
        // caused itself.
        server.log.clear();
        server.failures.clear();
        server.sysdate = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
    }

    // Releasing the module leaves report windows alive, so the owned objects are destroyed
    // separately. Some tests have already released the module when this runs, so a second release
    // must do no harm.
    void cleanup()
    {
        LiberarBiblioteca();
        kv::ui::Application::instance().destroyOwned();
    }

    // The limit is three hours in either direction and is inclusive: 180 minutes still opens the
    // window, 181 does not.
    void clockCheck_data()
    {
        QTest::addColumn<int>("minutes"); // local minus server
        QTest::addColumn<bool>("opens");
        for (int sign : {1, -1}) {
            const char* way = sign > 0 ? "ahead" : "behind";
            QTest::addRow("2:59 %s", way) << sign * 179 << true;
            QTest::addRow("3:00 %s", way) << sign * 180 << true;
            QTest::addRow("3:01 %s", way) << sign * 181 << false;
        }
        QTest::newRow("same time") << 0 << true;
    }
    void clockCheck()
    {
        QFETCH(int, minutes);
        QFETCH(bool, opens);
        kv::ui::ScriptedDialogs script;
        // With the server fixed at 10:00, the row of 181 minutes puts the local clock at 13:01, or
        // at 06:59 when behind.
        script.clock = server.sysdate.addSecs(minutes * 60);
        bool visible = false;
        // Runs only if a dialog is executed, so the flag stays false when the clock check turns
        // the window away.
        script.onExec = [&](QDialog& d) {
            visible = d.objectName() == u"F_RMapeamentoExpedicaoSaida";
            return int(QDialog::Accepted);
        };
        Ex_F_RMapeamentoExpedicaoSaida(0, 1);
        QCOMPARE(script.executed, opens ? QStringList{reportClass} : QStringList{});
        QCOMPARE(visible, opens);
        QCOMPARE(script.messageTexts(), opens ? QStringList{} : QStringList{clockWarning});
        if (!opens) {
            QCOMPARE(script.messages.first().icon, QMessageBox::Warning);
            QCOMPARE(script.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // The server's time is asked for exactly once, whether or not the window then opens.
        QCOMPARE(server.log, QStringList{"SELECT SYSDATE \"Data\" FROM DUAL"});
        QVERIFY(!F_RMapeamentoExpedicaoSaida); // destroyed in both cases
        QVERIFY(reportWindows().isEmpty());
    }

    void nonModalWindows()
    {
        kv::ui::ScriptedDialogs script;
        script.clock = server.sysdate.addDays(1); // ignored without a modal run
        Ex_F_RMapeamentoExpedicaoSaida(0, 0);
        // The second call overwrites the global, so each window is kept in a QPointer, which also
        // turns null when the window is deleted.
        QPointer<TF_RMapeamentoExpedicaoSaida> first = F_RMapeamentoExpedicaoSaida;
        Ex_F_RMapeamentoExpedicaoSaida(0, 0);
        QPointer<TF_RMapeamentoExpedicaoSaida> second = F_RMapeamentoExpedicaoSaida;
        QVERIFY(first && second && first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        QCOMPARE(reportWindows().size(), 2);
        QVERIFY(script.messages.isEmpty() && script.executed.isEmpty());

        // LibExit releases the load-time instances, not the report windows.
        LibExit();
        QVERIFY(!DataModule_Library);
        QCOMPARE(estadoBiblioteca(), EstadoBiblioteca::Liberada);
        QVERIFY(first && second && second->isVisible());
        QVERIFY(kv::db::Engine::instance().isOpen(host)); // the host's connection stays

        // Closed, a window is released with its queries; the other stays.
        first->close();
        // Deferred deletions normally wait for the event loop, which is not running here, so they
        // are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(second && second->isVisible());
        QCOMPARE(reportWindows().size(), 1);
    }

    // In every window of the module, no two buttons a person can see answer to the same
    // Alt+letter (two would cancel each other out: the key would do nothing). The accounting
    // window, which reads the server as it is made, has "&Imprime" and "&Sair" only.
    void acceleratorsAreUniqueInEveryWindow()
    {
        kv::ui::ScriptedDialogs script;
        Ex_F_RMapeamentoExpedicaoSaida(0, 0);
        QPointer<QWidget> relatorio = F_RMapeamentoExpedicaoSaida.data();
        TF_RelatorioExportar exportar;
        TF_Consult_Form5 consulta;
        TF_Print_Form5 lancador;
        TF_Preview previa;
        // The report window comes from the export, the next four are locals of this test, and the
        // rest are the instances made at load.
        const QList<QWidget*> janelas = {relatorio.data(), &exportar, &consulta, &lancador, &previa,
                                         F_Erro, F_PesquisaGlobal5, F_PesquisaGlobal5Report, F_PesquisaGlobal2,
                                         F_PesquisaGlobal};
        for (QWidget* janela : janelas) {
            QVERIFY(janela);
            QHash<QChar, QString> donos;
            for (QAbstractButton* b : janela->findChildren<QAbstractButton*>()) {
                // isVisibleTo asks whether the button would show if its window did, so windows
                // that were never shown can be checked too. The second condition leaves out
                // buttons belonging to a nested window.
                if (!b->isVisibleTo(janela) || b->window() != janela)
                    continue;
                const QString texto = b->text();
                // Finds the first single ampersand. A doubled one is a literal character and is
                // skipped whole: in "A && &B" the search goes from index 2 to index 5 and yields
                // b. An ampersand at the very end has no letter and ends the loop.
                for (qsizetype i = texto.indexOf(u'&'); i >= 0 && i + 1 < texto.size(); i = texto.indexOf(u'&', i + 2)) {
                    if (texto[i + 1] == u'&')
                        continue;
                    const QChar letra = texto[i + 1].toLower();
                    QVERIFY2(!donos.contains(letra), qPrintable(QStringLiteral("%1: \"%2\" and \"%3\"")
                                                                    .arg(janela->objectName(), donos.value(letra), texto)));
                    donos.insert(letra, texto);
                    break;
                }
            }
            // A window where no accelerator was found fails, so the uniqueness check cannot pass
            // by having nothing to compare.
            QVERIFY2(!donos.isEmpty(), qPrintable(janela->objectName()));
        }
        if (relatorio)
            relatorio->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void errorsStopAtTheExportBoundary()
    {
        kv::ui::ScriptedDialogs script;
        // No session adopted and no server to connect to: the server-time query fails.
        DataModule_Library->Database1.adopt(0);
        server.failures.insert(QStringLiteral("CONNECT"), QStringLiteral("ORA-12541: TNS:no listener"));
        QStringList shown; // the error window's text: without a server, the raw message
        // The memo is read while the error window is being executed, and each text is appended, so
        // the second error below can be read with last().
        script.onExec = [&](QDialog&) {
            shown << F_Erro->memoText();
            return int(QDialog::Accepted);
        };
        Ex_F_RMapeamentoExpedicaoSaida(0, 1);
        QCOMPARE(script.executed, QStringList{"TF_Erro"});
        QCOMPARE(shown, QStringList{"ORA-12541: TNS:no listener"});
        QVERIFY(F_RMapeamentoExpedicaoSaida); // created before the failure, not destroyed
        QVERIFY(!F_RMapeamentoExpedicaoSaida->isVisible());

        // A handle of another session: the handler DBSync installs is already in place.
        kv::ui::Application::instance().clearExceptionHandler();
        server.failures.clear();
        const auto other = server.open(QStringLiteral("Other"));
        DBSync(0, other, 0);
        QVERIFY(kv::ui::Application::instance().hasExceptionHandler());
        QCOMPARE(shown.last(), QStringLiteral("Database handle owned by a different session"));
        QVERIFY(script.messages.isEmpty());
        // This handle belongs to the test alone; cleanupTestCase closes only the shared one.
        kv::db::Engine::instance().close(other);
    }

    // The load-time instances are made hidden in their order, each in its variable, and released
    // by LibExit in the same order, none of them touching the database before it is used.
    void loadAndReleaseOrder()
    {
        const QStringList ordem = {"TF_PesquisaGlobal", "TF_PesquisaGlobal2", "TF_PesquisaGlobal5",
                                   "TF_PesquisaGlobal5Report", "TF_Erro", "TDataModule_Library"};
        // Undoes the load made by init, so that the owned list compared below holds the objects of
        // this one load and nothing else.
        LiberarBiblioteca();
        kv::ui::Application::instance().destroyOwned();
        server.log.clear();
        CarregarBiblioteca();
        QStringList criadas;
        for (QObject* o : kv::ui::Application::instance().owned())
            criadas << QString::fromLatin1(o->metaObject()->className());
        QCOMPARE(criadas, ordem);
        const QList<QObject*> instancias = {F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                            F_PesquisaGlobal5Report, F_Erro, DataModule_Library};
        // Compares the pointers themselves, proving that each global refers to the very object the
        // application owns at that position.
        QCOMPARE(instancias, kv::ui::Application::instance().owned());
        for (QObject* o : instancias)
            if (o->isWidgetType())
                QVERIFY(!static_cast<QWidget*>(o)->isVisible());
        QVERIFY(!F_PesquisaGlobal5->Query); // made at the first Open, on the data module's connection
        QVERIFY(server.log.isEmpty());

        QStringList liberadas;
        // The class name is taken now because destroyed is emitted from the QObject destructor,
        // when the object no longer reports its derived class. The lambda writes to a local list,
        // so the release must happen before this test returns.
        for (QObject* o : instancias)
            connect(o, &QObject::destroyed, this,
                    [&liberadas, nome = QString::fromLatin1(o->metaObject()->className())] { liberadas << nome; });
        LiberarBiblioteca();
        QCOMPARE(liberadas, ordem);
        QVERIFY(!F_PesquisaGlobal && !F_PesquisaGlobal2 && !F_PesquisaGlobal5 && !F_PesquisaGlobal5Report);
        QVERIFY(kv::ui::Application::instance().owned().isEmpty());
    }

    // Load and release a hundred times; the leak checker of the sanitized build sees what stays.
    void loadReleaseCycles()
    {
        // Init has already loaded the module, so it is released first and each cycle starts from
        // the released state.
        LiberarBiblioteca();
        for (int i = 0; i < 100; ++i) {
            CarregarBiblioteca();
            LiberarBiblioteca();
        }
        QVERIFY(kv::ui::Application::instance().owned().isEmpty());
    }

    // The module never closes the lent connection, so the test does, and only if the first test
    // got as far as opening it.
    void cleanupTestCase()
    {
        if (host)
            kv::db::Engine::instance().close(host);
    }
};

QTEST_MAIN(TstModule)
#include "tst_module.moc"
