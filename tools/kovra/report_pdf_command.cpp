// `kovra report pdf`: the report window and its report run headless, written to a PDF file. The
// same filter window, statements, layout and band events as on screen; no window is shown.
#include "command.h"
#include "progress.h"
#include "report_options.h"

#include "U_Datamodule_Library.h"
#include "U_RMapeamentoExpedicaoSaida.h"
#include "U_RelatorioExportar.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "U_Preview.h"
#include "report/archive.h"
#include "report/devices.h"
#include "report/generator.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cmath>
#include <memory>
#include <optional>

using namespace kovra;

namespace {

// Windows need a GUI application; without a display they are drawn off screen.
kv::ui::Application& aplicacaoGrafica() { return windowingApplication(!hasDisplay()); }

// The report window over the plant database, as a host's module would have it after the
// handshake; not shown. `idioma`: the LANGUAGE the host hands over.
TF_RMapeamentoExpedicaoSaida* abrirJanela(kv::db::Database& host, const QString& path, const QString& user,
                                          std::optional<int> idioma)
{
    // As a host does: open the plant database, later handing the module its handle.
    openPlant(host, path, user);
    auto& app = aplicacaoGrafica();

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

// The report window with its filters set as `filter` says, as a person would set them.
TF_RMapeamentoExpedicaoSaida* janelaFiltrada(kv::db::Database& host, const ReportFilter& filter)
{
    const auto filtro = filter.filtro();
    std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(abrirJanela(host, filter.path, filter.user, std::nullopt));
    janela->FormShow(janela.get());
    filter.requireOffered(janela->AplicarFiltro(filtro));
    return janela.release();
}

double ms(qint64 ns) { return double(ns) / 1e6; }

// The pages of `doc` written to a PDF file, counted for a person watching.
void writePdfCounted(const kv::report::Document& doc, const QString& path)
{
    Progress progress(QStringLiteral("pages written"));
    kv::report::writePdf(doc, path, [&](int page) { progress.update(page, double(page) / double(doc.pages.size())); });
}

// The report laid out headless as the window prints it, from the command's filter options, and
// handed to `write` with the output path. Prints pages, master rows and sides (and timings).
int writeLaidOutReport(Args& args, const std::function<void(const kv::report::Document&, const QString&)>& write)
{
    const ReportOutput output = ReportOutput::take(args);
    const QString& outPath = output.out;
    const bool timing = output.timing;
    const ReportFilter& filter = output.filter;

    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        checkOutput(QStringLiteral("out"), outPath, filter.path);
        kv::db::Database host(QStringLiteral("kovra"));
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, filter));

        QElapsedTimer t;
        t.start();
        janela->PrepararRelatorio();
        janela->ppRelatorio->deviceType = kv::report::DeviceType::PdfFile;
        janela->ppRelatorio->outputFileName = outPath;
        kv::report::Generator generator(*janela->ppRelatorio);
        {
            Progress progress(QStringLiteral("pages laid out"));
            // The share done is the share of master rows laid out, so all of them are fetched
            // first; only for a person watching.
            const int linhas = progress.shown() ? janela->Q_Relatorio->rowCount() : 0;
            generator.onPageComplete = [&](int pagina) {
                progress.update(pagina, linhas > 0 ? double(janela->contagem.linhasMestre) / linhas : -1);
            };
            generator.generateAll();
        }
        const qint64 nsGeracao = t.nsecsElapsed();
        t.restart();
        write(*generator.document(), outPath);
        const qint64 nsPdf = t.nsecsElapsed();

        const auto& c = janela->contagem;
        out() << outPath << ": " << generator.pageCount() << " pages, " << c.linhasMestre << " master rows, "
              << c.lados << " sides\n";
        if (timing) {
            out() << QStringLiteral("statements %1 ms, layout %2 ms, pdf %3 ms, whole %4 ms, peak %5 MB\n")
                         .arg(ms(c.nsConsultas), 0, 'f', 1)
                         .arg(ms(nsGeracao - c.nsConsultas), 0, 'f', 1)
                         .arg(ms(nsPdf), 0, 'f', 1)
                         .arg(ms(whole.nsecsElapsed()), 0, 'f', 1)
                         .arg(peakMemoryMb(), 0, 'f', 1);
        }
    });
}

int reportPdf(const QStringList& argv)
{
    Args args(argv);
    const QString archive = args.option(QStringLiteral("from-archive"));
    if (archive.isNull())
        return writeLaidOutReport(args, writePdfCounted);
    // Pages printed earlier, kept in an archive: no database.
    const QString outPath = args.option(QStringLiteral("out"));
    args.done();
    if (outPath.isEmpty())
        throw UsageError("--out is required");
    return runRefusable([&] {
        checkOutput(QStringLiteral("out"), outPath, archive);
        aplicacaoGrafica();
        const auto doc = kv::report::readArchive(archive);
        writePdfCounted(*doc, outPath);
        out() << outPath << ": " << doc->pages.size() << " pages\n";
    });
}

int reportArchive(const QStringList& argv)
{
    Args args(argv);
    return writeLaidOutReport(args, [](const kv::report::Document& doc, const QString& path) {
        kv::report::writeArchive(doc, path);
    });
}

int reportView(const QStringList& argv)
{
    Args args(argv);
    const QString pngPath = args.option(QStringLiteral("png"));
    const QString path = args.positional(QStringLiteral("FILE.raf"));
    args.done();
    return runRefusable([&] {
        if (!pngPath.isEmpty())
            checkOutput(QStringLiteral("png"), pngPath, path);
        auto& app = aplicacaoGrafica();
        if (pngPath.isEmpty() && QGuiApplication::platformName() == u"offscreen")
            refuse(QStringLiteral("no display to show the preview on (--png FILE draws it to a picture)"));
        const auto doc = kv::report::readArchive(path);
        const std::unique_ptr<TF_Preview> preview(app.createForm<TF_Preview>());
        if (pngPath.isEmpty()) {
            preview->Execute(doc);
        } else {
            // Drawn as a person would see it, then closed: for pictures and scripts.
            preview->resize(1000, 800);
            preview->ppViewer1->setDocument(doc);
            kv::report::writeImage(shownOffScreen(*preview), pngPath);
            out() << pngPath << ": " << preview->ppViewer1->statusText() << "\n";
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
        // Showing runs the show handler: lines, today's date, "<Todas>".
        kv::report::writeImage(shownOffScreen(*janela), pngPath);
        out() << pngPath << ": " << janela->windowTitle() << ", " << janela->width() << " x " << janela->height()
              << "\n";
    });
}

int reportExport(const QStringList& argv)
{
    Args args(argv);
    const QString pngPath = args.option(QStringLiteral("png"));
    const ReportFilter filter = ReportFilter::take(args);
    args.done();
    return runRefusable([&] {
        if (!pngPath.isEmpty())
            checkOutput(QStringLiteral("png"), pngPath, filter.path);
        kv::db::Database host(QStringLiteral("kovra"));
        std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, filter));
        janela->PrepararRelatorio();
        kv::db::Query* mestre = janela->Q_Relatorio.get();
        if (pngPath.isEmpty()) {
            janela->exportar_relatorio(mestre, janela->ppRelatorio.get(), mestre->fieldCount());
            return;
        }
        // Drawn as it opens, without waiting for anyone.
        TF_RelatorioExportar dialogo;
        dialogo.Q_Registro = mestre;
        dialogo.ppRelatorio = janela->ppRelatorio.get();
        kv::report::writeImage(shownOffScreen(dialogo), pngPath);
        out() << pngPath << ": " << dialogo.windowTitle() << ", " << dialogo.width() << " x " << dialogo.height()
              << "\n";
    });
}

const Registration exportCommand(
    {QStringLiteral("report"), QStringLiteral("export"),
     ReportFilter::usage(QStringLiteral("[--png FILE.png]")),
     QStringLiteral("the Exportar dialog over the report's master rows and the report (--png: drawn, headless)"),
     reportExport});

const Registration windowCommand(
    {QStringLiteral("report"), QStringLiteral("window"),
     QStringLiteral("DB [--language 1|2|3] [--user NAME] --png FILE.png"),
     QStringLiteral("the report's filter window as the host would open it, drawn to a PNG file"), reportWindow});

const Registration pdfCommand(
    {QStringLiteral("report"), QStringLiteral("pdf"),
     ReportFilter::usage(QStringLiteral("--out FILE.pdf [--timing] | --from-archive FILE.raf --out FILE.pdf")),
     QStringLiteral("the report as the window prints it (or as an archive kept it), written to a PDF file"),
     reportPdf});

const Registration archiveCommand(
    {QStringLiteral("report"), QStringLiteral("archive"),
     ReportFilter::usage(QStringLiteral("--out FILE.raf [--timing]")),
     QStringLiteral("the report's pages as the window prints them, kept in a report archive"), reportArchive});

const Registration viewCommand(
    {QStringLiteral("report"), QStringLiteral("view"), QStringLiteral("FILE.raf [--png FILE.png]"),
     QStringLiteral("a report archive in the preview window (--png: drawn to a picture instead)"), reportView});

} // namespace
