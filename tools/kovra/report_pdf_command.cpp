// `kovra report pdf`: the report window and its report run headless, written to a PDF file. The
// same filter window, statements, layout and band events as on screen; no window is shown.
#include "command.h"
#include "report_options.h"

#include "U_Datamodule_Library.h"
#include "U_RMapeamentoExpedicaoSaida.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "report/devices.h"
#include "report/generator.h"
#include "report/report.h"
#include "ui/application.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <cmath>
#include <memory>
#include <optional>
#include <sys/resource.h>

using namespace kovra;

namespace {

// The report window over the plant database, as a host's module would have it after the
// handshake; not shown. `idioma`: the LANGUAGE the host hands over.
TF_RMapeamentoExpedicaoSaida* abrirJanela(kv::db::Database& host, const QString& path, const QString& user,
                                          std::optional<int> idioma)
{
    // As a host does: open the plant database, later handing the module its handle.
    openPlant(host, path, user);
    // Windows need a GUI application; without a display they are drawn off screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto& app = kv::ui::Application::instance();
    if (!app.ensureApplication())
        refuse(QStringLiteral("no windowing system available"));

    DefinirEmpresa(host, 1); // the host's session works for its current company, the demo's first
    if (!DataModule_Library)
        DataModule_Library = app.createForm<TDataModule_Library>();
    DataModule_Library->DBSync(host.handle(), [](QObject*, const std::exception& e) {
        err() << "kovra: " << oneLine(QString::fromUtf8(e.what())) << "\n";
    });
    if (idioma)
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(*idioma);
    return app.createForm<TF_RMapeamentoExpedicaoSaida>();
}

double ms(qint64 ns) { return double(ns) / 1e6; }

int reportPdf(const QStringList& argv)
{
    Args args(argv);
    const QString outPath = args.option(QStringLiteral("out"));
    const bool timing = args.flag(QStringLiteral("timing"));
    const ReportFilter filter = ReportFilter::take(args);
    args.done();
    if (outPath.isEmpty())
        throw UsageError("--out is required");

    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        checkOutput(QStringLiteral("out"), outPath, filter.path);
        const QDate dataInicial = filter.dataInicial();
        const QDate dataFinal = filter.dataFinal();
        const double idLinha = filter.idLinha();
        kv::db::Database host(QStringLiteral("kovra"));
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(abrirJanela(host, filter.path, filter.user, std::nullopt));
        janela->FormShow(janela.get());
        if (!janela->SelecionarLinha(idLinha))
            refuse(QStringLiteral("unknown line: %1").arg(filter.line));
        janela->dtDataInicio->setDate(dataInicial);
        janela->dtDataFim->setDate(dataFinal);
        janela->ChkQuebrarPorAlmoxarifado->setChecked(filter.quebrarAlmoxarifado);
        janela->chkExibirSIFOrigem->setChecked(filter.exibirSIFOrigem);

        QElapsedTimer t;
        t.start();
        janela->PrepararRelatorio();
        janela->ppRelatorio->deviceType = kv::report::DeviceType::PdfFile;
        janela->ppRelatorio->outputFileName = outPath;
        kv::report::Generator generator(*janela->ppRelatorio);
        generator.generateAll();
        const qint64 nsGeracao = t.nsecsElapsed();
        t.restart();
        kv::report::writePdf(*generator.document(), outPath);
        const qint64 nsPdf = t.nsecsElapsed();

        const auto& c = janela->contagem;
        out() << outPath << ": " << generator.pageCount() << " pages, " << c.linhasMestre << " master rows, "
              << c.bandas << " sides\n";
        if (timing) {
            rusage use{};
            getrusage(RUSAGE_SELF, &use);
            out() << QStringLiteral("statements %1 ms, layout %2 ms, pdf %3 ms, whole %4 ms, peak %5 MB\n")
                         .arg(ms(c.nsConsultas), 0, 'f', 1)
                         .arg(ms(nsGeracao - c.nsConsultas), 0, 'f', 1)
                         .arg(ms(nsPdf), 0, 'f', 1)
                         .arg(ms(whole.nsecsElapsed()), 0, 'f', 1)
                         .arg(double(use.ru_maxrss) / 1024.0, 0, 'f', 1);
        }
    });
}

int reportWindow(const QStringList& argv)
{
    Args args(argv);
    const QString user = args.option(QStringLiteral("user"));
    const QString language = args.option(QStringLiteral("language"));
    const QString pngPath = args.option(QStringLiteral("png"));
    const QString path = args.positional(QStringLiteral("DB"));
    args.done();
    if (pngPath.isEmpty())
        throw UsageError("--png is required");
    bool ok = true;
    const int idioma = language.isNull() ? 1 : language.toInt(&ok);
    if (!ok || idioma < 1 || idioma > 3)
        throw UsageError("--language: 1, 2 or 3");
    return runRefusable([&] {
        checkOutput(QStringLiteral("png"), pngPath, path);
        kv::db::Database host(QStringLiteral("kovra"));
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(abrirJanela(host, path, user, idioma));
        janela->setAttribute(Qt::WA_DontShowOnScreen);
        janela->show(); // runs the show handler: lines, today's date, "<Todas>"
        QCoreApplication::processEvents();
        kv::report::writeImage(janela->grab().toImage(), pngPath);
        out() << pngPath << ": " << janela->windowTitle() << ", " << janela->width() << " x " << janela->height()
              << "\n";
    });
}

const Registration windowCommand(
    {QStringLiteral("report"), QStringLiteral("window"),
     QStringLiteral("DB [--language 1|2|3] [--user NAME] --png FILE.png"),
     QStringLiteral("the report's filter window as the host would open it, drawn to a PNG file"), reportWindow});

const Registration pdfCommand(
    {QStringLiteral("report"), QStringLiteral("pdf"),
     QStringLiteral("DB --from YYYY-MM-DD --to YYYY-MM-DD [--line ID] [--warehouse-break] [--sif-origin] "
                    "[--user NAME] --out FILE.pdf [--timing]"),
     QStringLiteral("the report as the window prints it, written to a PDF file"), reportPdf});

} // namespace
