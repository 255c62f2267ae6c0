// A host's road to the preview: it loads the module by file name, hands over its session with
// DBSync, opens the report window non-modally and presses "&Visualiza".
#include "module/exports.h"
#include "tests/support/host_session.h"
#include "tests/support/module_library.h"

#include "db/c_api.h"
#include "ui/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <dlfcn.h>
#include <thread>

class TestHostLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void visualizaShowsPageOneInThePreview()
    {
        const QString db = dir.filePath("plant.db");
        const uint32_t host = kvtest::hostOnTinyPlant(db);
        QVERIFY2(host != 0, kvdb_last_error());

        const kvtest::ModuleLibrary module = kvtest::loadModuleLibrary();
        QVERIFY2(module.complete(), dlerror());
        const auto [lib, dbSync, open, libExit] = module;

        kv::ui::ScriptedDialogs script;
        dbSync(0, host, 0);
        open(0, 0);
        QToolButton* visualiza = kvtest::visualizaForDemoWeek();
        QVERIFY(visualiza);

        QString page;
        QString previewClass;
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            if (!preview)
                return;
            previewClass = QString::fromLatin1(preview->metaObject()->className());
            auto* number = preview->findChild<QLineEdit*>("NumEdit1");
            QTest::qWaitFor([&] { return number && number->text() == u"1"; });
            page = number ? number->text() : QString();
            preview->close();
        });
        visualiza->click();
        QCOMPARE(previewClass, QString("TF_Preview"));
        QCOMPARE(page, QString("1"));
        QVERIFY2(script.messages.isEmpty(), qPrintable(script.messageTexts().join('\n')));

        libExit();
        QCOMPARE(dlclose(lib), 0);
        QCOMPARE(kvdb_close(host), KVDB_OK);
    }

    // A host that calls the exports from a worker thread gets each call refused through the
    // module's error window on its own thread; nothing was created or destroyed under it, and
    // the module goes on there.
    void exportsFromAnotherThreadAreRefused()
    {
        const uint32_t host = kvtest::hostOnTinyPlant(dir.filePath("threads.db"));
        QVERIFY2(host != 0, kvdb_last_error());
        const kvtest::ModuleLibrary module = kvtest::loadModuleLibrary();
        QVERIFY2(module.complete(), dlerror());
        const auto [lib, dbSync, open, libExit] = module;
        kv::ui::ScriptedDialogs script;
        QStringList shown;
        kvtest::collectErrorWindowTexts(script, shown);
        dbSync(0, host, 0);
        std::thread worker([&] {
            libExit();
            open(0, 0);
            open(0, 1);
            dbSync(0, host, 0);
        });
        worker.join();
        QVERIFY(script.executed.isEmpty()); // nothing ran on the worker
        QTRY_COMPARE(shown.size(), 4);
        QCOMPARE(shown, (QStringList{
            "LibExit foi chamada fora da linha de execução das janelas do sistema e não foi executada.",
            "Ex_F_RMapeamentoExpedicaoSaida foi chamada fora da linha de execução das janelas do sistema e não foi executada.",
            "Ex_F_RMapeamentoExpedicaoSaida foi chamada fora da linha de execução das janelas do sistema e não foi executada.",
            "DBSync foi chamada fora da linha de execução das janelas do sistema e não foi executada."}));

        // On the host's thread: the window opens, the load-time instances are there to release.
        open(0, 0);
        QVERIFY(kvtest::visibleReportWindow());
        QCoreApplication::processEvents();
        libExit();
        QCOMPARE(dlclose(lib), 0);
        QCOMPARE(kvdb_close(host), KVDB_OK);
    }
};

QTEST_MAIN(TestHostLibrary)
#include "tst_host_library.moc"
