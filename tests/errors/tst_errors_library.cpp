// The error handling as a host meets it: the real shared library loaded by file name, DBSync,
// then a report run on a plant database that fails under it.
#include "module/exports.h"
#include "tests/support/host_session.h"
#include "tests/support/module_library.h"

#include "server/error_wording.h"

#include "db/c_api.h"
#include "ui/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <dlfcn.h>
#include <sqlite3.h>

class TstErrorsLibrary : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Changes the plant's file behind the module's back, as another program would.
    static void alter(const QString& file, const char* sql)
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        const QByteArray message = sqlite3_errmsg(db);
        sqlite3_close(db);
        QVERIFY2(rc == SQLITE_OK, message.constData());
    }

private slots:
    void failingRunShowsTheServersWording()
    {
        const QString db = dir.filePath("plant.db");
        const uint32_t host = kvtest::hostOnTinyPlant(db);
        QVERIFY2(host != 0, kvdb_last_error());

        const kvtest::ModuleLibrary module = kvtest::loadModuleLibrary();
        QVERIFY2(module.complete(), dlerror());
        const auto [lib, dbSync, open, libExit] = module;

        kv::ui::ScriptedDialogs script;
        QStringList shown;
        script.onExec = [&](QDialog& d) {
            if (auto* memo = d.findChild<QPlainTextEdit*>("Memo1"))
                shown << memo->toPlainText();
            if (auto* copy = d.findChild<QAction*>("Copiarinformaestcnicas1"))
                copy->trigger();
            return int(QDialog::Accepted);
        };
        dbSync(0, host, 0);
        open(0, 0);
        QToolButton* visualiza = kvtest::visualizaForDemoWeek();
        QVERIFY(visualiza);
        QWidget* window = visualiza->window();

        // The shipping lots disappear: the run fails on the server.
        alter(db, R"(alter table "kovra_ven.item_pedido_lote" rename to "item_pedido_lote_fora")");
        visualiza->click();
        QCOMPARE(script.executed, QStringList{"TF_Erro"});
        QVERIFY(script.messages.isEmpty());
        const QStringList copied = script.clipboard.split(QStringLiteral("\r\n"));
        QVERIFY2(copied.size() >= 6, qPrintable(script.clipboard));
        const QString raw = script.clipboard.section(QStringLiteral("****** Mensagem Técnica ******\r\n"), 1).chopped(2);
        QVERIFY2(raw.contains("ITEM_PEDIDO_LOTE", Qt::CaseInsensitive), qPrintable(raw));
        QCOMPARE(shown, QStringList{kv::server::errorWording(raw)});
        QVERIFY(shown.first() != raw); // the server's words, not the raw text

        // The window goes on working: once the table is back the same button previews.
        alter(db, R"(alter table "item_pedido_lote_fora" rename to "kovra_ven.item_pedido_lote")");
        QVERIFY(kvtest::visibleReportWindow() == window);
        QString previewClass;
        QTimer::singleShot(0, [&] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                previewClass = QString::fromLatin1(preview->metaObject()->className());
                preview->close();
            }
        });
        visualiza->click();
        QCOMPARE(previewClass, QString("TF_Preview"));
        QCOMPARE(script.executed, QStringList{"TF_Erro"});
        QVERIFY(script.messages.isEmpty());

        libExit();
        QCOMPARE(dlclose(lib), 0);
        QCOMPARE(kvdb_close(host), KVDB_OK);
    }
};

QTEST_MAIN(TstErrorsLibrary)
#include "tst_errors_library.moc"
