// A host's road to the preview: it loads the module by file name, hands over its session with
// DBSync, opens the report window non-modally and presses "&Visualiza".
#include "module/exports.h"
#include "tests/support/host_session.h"
#include "tests/support/faulty_driver.h"
#include "tests/support/module_library.h"

#include "db/c_api.h"
#include "report/archive.h"
#include "ui/scripted_dialogs.h"

#include <QPlainTextEdit>
#include <QPrinter>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <dlfcn.h>
#include <thread>

// Whether a page of `doc` carries a picture.
bool pagesCarryAPicture(const kv::report::Document& doc)
{
    for (const kv::report::Page& page : doc.pages)
        for (const kv::report::Item& item : page.items)
            if (item.kind == kv::report::Item::Kind::Image)
                return true;
    return false;
}

class TestHostLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // The host's road to printed pages: the module loaded, the handshake on `host`, the report
    // window opened and "&Imprime" pressed for the demo's week, the pages kept in an archive.
    // Returns them; `script` answers for the person and records the windows shown.
    std::shared_ptr<kv::report::Document> printedThroughTheExports(uint32_t host, kv::ui::ScriptedDialogs& script)
    {
        const kvtest::ModuleLibrary module = kvtest::loadModuleLibrary();
        if (!module.complete())
            return nullptr;
        const QString archive = dir.filePath("pages.raf");
        QFile::remove(archive);
        script.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions& options) {
            printer.setOutputFileName(dir.filePath("pages.pdf"));
            options.archive = archive;
            return true;
        };
        module.dbSync(0, host, 0);
        module.open(0, 0);
        QToolButton* imprime = nullptr;
        if (kvtest::visualizaForDemoWeek())
            imprime = kvtest::visibleReportWindow()->findChild<QToolButton*>("B_Imprime");
        if (imprime)
            imprime->click();
        module.libExit();
        dlclose(module.lib);
        return QFileInfo::exists(archive) ? kv::report::readArchive(archive) : nullptr;
    }

private slots:
    // The session a host lends works for the company the host names: the logo its pages carry is
    // that company's, as on a PDF made by kovra (the demo's third company has no logo).
    void pagesCarryTheLogoOfTheCompanyTheHostNames_data()
    {
        QTest::addColumn<QByteArray>("company");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a company with a logo") << QByteArray("2") << true;
        QTest::newRow("a company without one") << QByteArray("3") << false;
    }
    void pagesCarryTheLogoOfTheCompanyTheHostNames()
    {
        QFETCH(QByteArray, company);
        QFETCH(bool, picture);
        const uint32_t host = kvtest::hostOnTinyPlant(dir.filePath("plant.db"), "SQLITE", company.constData());
        QVERIFY2(host != 0, kvdb_last_error());
        kv::ui::ScriptedDialogs script;
        const auto pages = printedThroughTheExports(host, script);
        QVERIFY2(pages, dlerror());
        QVERIFY(!pages->pages.empty());
        QCOMPARE(pagesCarryAPicture(*pages), picture);
        QVERIFY2(script.executed.isEmpty(), qPrintable(script.executed.join(' ')));
        QCOMPARE(kvdb_close(host), KVDB_OK);
    }

    // A logo lookup that fails is shown in the error window, and the pages print without it.
    void aFailingLogoLookupReachesTheErrorWindow()
    {
        kvtest::registerFaultyDriver();
        const uint32_t host = kvtest::hostOnTinyPlant(dir.filePath("plant.db"), "FAULTY", "1");
        QVERIFY2(host != 0, kvdb_last_error());
        kvtest::faultPlan().reset(0);
        kvtest::faultPlan().failOn = QStringLiteral("LOGOTIPO");
        kv::ui::ScriptedDialogs script;
        QString shown;
        script.onExec = [&](QDialog& d) {
            if (auto* memo = d.findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
                shown = memo->toPlainText();
            return int(QDialog::Accepted);
        };
        const auto pages = printedThroughTheExports(host, script);
        kvtest::faultPlan().reset(0);
        QVERIFY2(pages, dlerror());
        QCOMPARE(script.executed, QStringList{"TF_Erro"});
        QCOMPARE(shown, QStringLiteral("A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."));
        QVERIFY(!pages->pages.empty());
        QVERIFY(!pagesCarryAPicture(*pages));
        QCOMPARE(kvdb_close(host), KVDB_OK);
    }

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
            const bool shown = QTest::qWaitFor([&] { return number && number->text() == u"1"; });
            page = shown ? number->text() : QString();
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
        std::thread worker([&, libExit = libExit, open = open, dbSync = dbSync] {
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
