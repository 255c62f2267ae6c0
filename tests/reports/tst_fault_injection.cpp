// Every statement of the handshake and of a report run (preview, printer, PDF file) made to
// fail in turn, as a server that drops the session would: nothing crashes or leaks, the error is
// shown once, the run guard is released, no window stays open, nothing half-written is left, and
// the next run works.
#include "plant_data.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"
#include "tests/support/faulty_driver.h"
#include "tests/support/kovra_process.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"
#include "db/database.h"
#include "db/date_time.h"
#include "report/generator.h"
#include "framework/U_Preview.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/scripted_dialogs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace plant;

namespace {

const QString kUser = QStringLiteral("TESTE");

// Two lines, each with a side shipped on 02/12/2023: two master rows, two sequence lists.
Dataset twoSides()
{
    Dataset d;
    d.empresas = {{1, 1234, QStringLiteral("Goiânia"), QStringLiteral("GO")}};
    d.usuarios = {{kUser, 1}};
    d.linhas = {{10, QStringLiteral("Desossa"), 1, 1}, {12, QStringLiteral("Abate"), 1, 1}};
    d.almoxarifados = {{1, 1, QStringLiteral("Câmara")}};
    d.idades = {{1, 24}};
    d.materiais = {{1}};
    d.familias = {{1, 1}};
    d.familiasMp = {{1, 1}};
    d.produtos = {{1, 1, 1}};
    d.historicos = {{1, 0}};
    for (qint64 n = 1; n <= 2; ++n) {
        d.registros.push_back({n, n, day(2023, 12, 1), 1, 1});
        d.itens.push_back({n, day(2023, 12, 2, 10)});
        d.lotes.push_back({n, n, n, Int(), 1, QStringLiteral("1234"), 1});
        d.quarteios.push_back({n, n, n, n == 1 ? 10 : 12, 1});
        d.historicoItens.push_back({1, n, 1, QStringLiteral("B")});
    }
    return d;
}

// One line, thirty classifications shipped on each of 02, 03 and 04/12/2023: each day's master
// rows fill pages of their own.
Dataset threeDays()
{
    Dataset d = twoSides();
    d.registros.clear(), d.itens.clear(), d.lotes.clear(), d.quarteios.clear(), d.historicoItens.clear();
    for (qint64 n = 1; n <= 90; ++n) {
        d.registros.push_back({n, n, day(2023, 12, 1), 1, 1});
        d.itens.push_back({n, day(2023, 12, 2 + int((n - 1) / 30), 10)});
        d.lotes.push_back({n, n, n, Int(), 1, QStringLiteral("1234"), 1});
        d.quarteios.push_back({n, n, n, 10, 1});
        d.historicoItens.push_back({1, n, 1, QStringLiteral("C%1").arg(n % 30, 2, 10, QLatin1Char('0'))});
    }
    return d;
}

} // namespace

class TestFaultInjection : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString plantDb;
    QString threeDaysDb;
    std::unique_ptr<kv::db::Database> host;
    std::unique_ptr<TF_RMapeamentoExpedicaoSaida> w;
    QStringList errors; // what the module's error handler was given

    // The host's side, with nothing failing: its own session over the faulty driver, its rows in
    // the session table, the handshake and a report window with the filter set.
    void setUp(bool handshake = true, const QString& db = {})
    {
        kvtest::faultPlan().reset(0);
        w.reset();
        host = std::make_unique<kv::db::Database>(QStringLiteral("host"));
        host->setDriverName(QStringLiteral("FAULTY"));
        host->setParams({"SERVER NAME=" + (db.isEmpty() ? plantDb : db), "USER NAME=" + kUser});
        host->open();
        DefinirEmpresa(*host, 1);
        if (!handshake)
            return;
        handshakeRun();
        w = std::make_unique<TF_RMapeamentoExpedicaoSaida>();
        w->CarregarLogotipo = [] { return QImage(); };
        w->FormShow(w.get());
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
    }

    void handshakeRun()
    {
        DataModule_Library->DBSync(host->handle(), [this](QObject*, const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        });
    }

    // Presses `button`; a preview that opens is closed as soon as its first page shows.
    void click(QToolButton* button)
    {
        QTimer closer;
        closer.setInterval(0);
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget())) {
                closer.stop();
                (void)QTest::qWaitFor([&] { return preview->ppViewer1->currentPage() == 1 || !preview->isVisible(); }, 10000);
                preview->close();
            }
        });
        closer.start();
        button->click();
        closer.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString pdfPath() const { return tmp.filePath(QStringLiteral("out/report.pdf")); }

    // One run of `scenario`; errors that reach the caller directly join those the handler shows.
    void run(const QString& scenario)
    {
        try {
            if (scenario == u"handshake") {
                handshakeRun();
            } else if (scenario == u"preview") {
                click(w->B_Visualiza);
            } else if (scenario == u"printer") {
                kv::ui::ScriptedDialogs d;
                d.onPrint = [this](QPrinter& printer, const kv::ui::PrintOptions&) {
                    printer.setOutputFileName(pdfPath());
                    return true;
                };
                click(w->B_Imprime);
            } else if (scenario == u"pdf file") {
                w->PrepararRelatorio();
                w->RelatorioProprio->deviceType = kv::report::DeviceType::PdfFile;
                w->RelatorioProprio->outputFileName = pdfPath();
                w->RelatorioProprio->print();
            }
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        QVERIFY(QDir().mkpath(tmp.filePath(QStringLiteral("out"))));
        const QString emptyDb = tmp.filePath(QStringLiteral("empty.db"));
        const kvtest::KovraRun created = kvtest::runKovra({"db", "create", emptyDb});
        QVERIFY2(created.code == 0, created.err.constData());
        QString error;
        plantDb = twoSides().load(emptyDb, tmp.filePath(QStringLiteral("plant")), &error);
        QVERIFY2(!plantDb.isEmpty(), qPrintable(error));
        threeDaysDb = threeDays().load(emptyDb, tmp.filePath(QStringLiteral("three days")), &error);
        QVERIFY2(!threeDaysDb.isEmpty(), qPrintable(error));
        kvtest::registerFaultyDriver();
        DataModule_Library = kv::ui::Application::instance().createForm<TDataModule_Library>();
    }
    void cleanupTestCase()
    {
        w.reset();
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }

    void everyStatementFails_data()
    {
        QTest::addColumn<QString>("scenario");
        for (const char* s : {"handshake", "preview", "printer", "pdf file"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void everyStatementFails()
    {
        QFETCH(QString, scenario);
        const bool handshake = scenario == u"handshake";
        // A clean run counts the statements.
        setUp(!handshake);
        errors.clear();
        kvtest::faultPlan().reset(0);
        run(scenario);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        const int statements = kvtest::faultPlan().statements;
        QVERIFY(statements > 0);

        for (int n = 1; n <= statements; ++n) {
            const QString at = QStringLiteral("statement %1 of %2").arg(n).arg(statements);
            setUp(!handshake);
            QFile::remove(pdfPath());
            errors.clear();
            kvtest::faultPlan().reset(n);
            run(scenario);
            QVERIFY2(errors.size() == 1 && errors.first().contains(kvtest::injectedError()),
                     qPrintable(at + QStringLiteral(": ") + errors.join(u" | ")));
            QVERIFY2(!QApplication::activeModalWidget(), qPrintable(at));
            for (QWidget* top : QApplication::topLevelWidgets())
                QVERIFY2(!qobject_cast<TF_Preview*>(top) || !top->isVisible(), qPrintable(at));
            if (w)
                QVERIFY2(!w->BotaoClicado, qPrintable(at));
            QCOMPARE(QDir(tmp.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList());

            // The next run, with nothing failing, goes through.
            errors.clear();
            kvtest::faultPlan().reset(0);
            run(scenario);
            QVERIFY2(errors.isEmpty(), qPrintable(at + QStringLiteral(", then: ") + errors.join(u" | ")));
        }
    }

    // The master rows read by shipping day on connections of their own, and the third day's part
    // failing: the first days' pages show and stay readable, the error reaches the handler once,
    // and the next run reads every day.
    void aFailingPartReachesTheWindowOnce()
    {
        setUp(true, threeDaysDb);
        errors.clear();
        kvtest::FaultPlan& plan = kvtest::faultPlan();
        plan.readers = true;
        const double third = kv::db::toDays(kv::db::calendarDateTime(QDate(2023, 12, 4)));
        plan.failWhen = [third](const QString& sql, const kv::db::ParamMap& params) {
            return sql.contains(u"TOTAL_GERAL", Qt::CaseInsensitive) && params.value(QStringLiteral("DATA_INICIAL")).value == third;
        };
        int pages = 0;
        bool generating = true;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            kv::report::Viewer& viewer = *preview->ppViewer1;
            (void)QTest::qWaitFor([&] { return !viewer.isGenerating(); }, 20000);
            generating = viewer.isGenerating();
            viewer.lastPage();
            pages = viewer.currentPage();
            preview->close();
        });
        w->B_Visualiza->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w->contagem.partesMestre == 3);
        QVERIFY(!generating);
        QVERIFY2(errors.size() == 1 && errors.first().contains(kvtest::injectedError()), qPrintable(errors.join(u" | ")));
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QVERIFY(!w->BotaoClicado);

        errors.clear();
        plan.failWhen = nullptr;
        w->PrepararRelatorio();
        kv::report::Generator g(*w->RelatorioProprio);
        g.generateAll();
        QVERIFY(errors.isEmpty());
        QCOMPARE(w->contagem.linhasMestre, 90);
        QVERIFY(g.pageCount() > pages);
    }
};

QTEST_MAIN(TestFaultInjection)
#include "tst_fault_injection.moc"
