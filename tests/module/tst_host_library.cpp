// A host's road to the preview: it loads the module by file name, hands over its session with
// DBSync, opens the report window non-modally and presses "&Visualiza".
#include "module/exports.h"
#include "tests/support/host_session.h"
#include "tests/support/kovra_process.h"
#include "tests/support/module_library.h"

#include "db/c_api.h"
#include "ui/scripted_dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <dlfcn.h>

class TestHostLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void visualizaShowsPageOneInThePreview()
    {
        const QString db = dir.filePath("plant.db");
        QCOMPARE(kvtest::runKovra({"db", "create", db, "--demo", "tiny"}).code, 0);
        uint32_t host = 0;
        const QByteArray params = "SERVER NAME=" + db.toUtf8() + "\nUSER NAME=OPERADOR\n";
        QVERIFY2(kvdb_open("SQLITE", params.constData(), nullptr, &host) == KVDB_OK, kvdb_last_error());
        kvtest::sessionRow(host, "*BDE*USER NAME", "OPERADOR", 1);
        kvtest::sessionRow(host, "*BDE*LANGUAGE", "1", 2);

        const kvtest::ModuleLibrary module = kvtest::loadModuleLibrary();
        QVERIFY2(module.complete(), dlerror());
        const auto [lib, dbSync, open, libExit] = module;

        kv::ui::ScriptedDialogs script;
        dbSync(0, host, 0);
        open(0, 0);
        QWidget* window = kvtest::visibleReportWindow();
        QVERIFY(window);
        auto* from = window->findChild<QDateEdit*>("dtDataInicio");
        auto* to = window->findChild<QDateEdit*>("dtDataFim");
        auto* visualiza = window->findChild<QToolButton*>("B_Visualiza");
        QVERIFY(from && to && visualiza);
        from->setDate(QDate(2024, 3, 4));
        to->setDate(QDate(2024, 3, 10));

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
};

QTEST_MAIN(TestHostLibrary)
#include "tst_host_library.moc"
