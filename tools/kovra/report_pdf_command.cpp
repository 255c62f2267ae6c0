// `kovra report pdf`: the report window and its report run headless, written to a PDF file. The
// same filter window, statements, layout and band events as on screen; no window is shown.
#include "command.h"
#include "progress.h"
#include "report_options.h"
#include "report_window.h"

#include "data/U_Datamodule_Library.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "report/archive.h"
#include "report/devices.h"
#include "report/navigation_panel.h"
#include "report/report.h"
#include "report/viewer.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"
#include "ui/application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <cmath>
#include <memory>
#include <optional>

using namespace kovra;

namespace {

double ms(qint64 ns) { return double(ns) / 1e6; }

// The preview shown to a person needs a screen; without one, a picture is what the command can give.
void requireDisplay()
{
    if (QGuiApplication::platformName() == u"offscreen")
        refuse(QStringLiteral("no display to show the preview on (--png FILE draws it to a picture)"));
}

// The pages of `doc` written to a PDF file, counted for a person watching.
void writePdfCounted(const kv::report::Document& doc, const QString& path)
{
    Progress progress(QStringLiteral("pages written"));
    kv::report::writePdf(doc, path, [&](int page) { progress.update(page, double(page) / double(doc.pages.size())); });
}

// The report laid out headless as the window prints it, from the command's filter options, and
// written by `write` (which lays it out page by page) to the output path. Prints pages, master
// rows and sides (and timings).
int writeLaidOutReport(Args& args, const std::function<void(kv::report::Report&, const QString&)>& write)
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
        kv::report::Report& relatorio = *janela->ppRelatorio;
        relatorio.deviceType = kv::report::DeviceType::PdfFile;
        relatorio.outputFileName = outPath;
        int paginas = 0;
        {
            Progress progress(QStringLiteral("pages laid out and written"));
            // The share done is the share of master rows laid out, so all of them are fetched
            // first; only for a person watching.
            const int linhas = progress.shown() ? janela->Q_Relatorio->rowCount() : 0;
            const QMetaObject::Connection contando =
                QObject::connect(&relatorio, &kv::report::Report::pageGenerated, [&](int pagina) {
                    paginas = std::max(paginas, pagina);
                    progress.update(pagina, linhas > 0 ? double(janela->contagem.linhasMestre) / linhas : -1);
                });
            write(relatorio, outPath);
            QObject::disconnect(contando);
        }
        const qint64 nsEscrita = t.nsecsElapsed();

        const auto& c = janela->contagem;
        out() << outPath << ": " << paginas << " pages, " << c.linhasMestre << " master rows, " << c.lados
              << " sides\n";
        noteEmptyReport(c.linhasMestre, janela->LerFiltro());
        if (timing) {
            out() << QStringLiteral("statements %1 ms, layout and writing %2 ms, whole %3 ms, peak %4 MB\n")
                         .arg(ms(c.nsConsultas), 0, 'f', 1)
                         .arg(ms(nsEscrita - c.nsConsultas), 0, 'f', 1)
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
        return writeLaidOutReport(args, [](kv::report::Report& report, const QString& path) {
            kv::report::writePdf(report, path);
        });
    // Pages printed earlier, kept in an archive: no database.
    const QString outPath = args.option(QStringLiteral("out"));
    args.done();
    if (outPath.isEmpty())
        throw UsageError("--out is required");
    return runRefusable([&] {
        checkOutput(QStringLiteral("out"), outPath, archive, false);
        aplicacaoGrafica();
        const auto doc = kv::report::readArchive(archive);
        writePdfCounted(*doc, outPath);
        out() << outPath << ": " << doc->pages.size() << " pages\n";
    });
}

int reportArchive(const QStringList& argv)
{
    Args args(argv);
    return writeLaidOutReport(args, [](kv::report::Report& report, const QString& path) {
        kv::report::archiveReport(report, path);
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
            checkOutput(QStringLiteral("png"), pngPath, path, false);
        auto& app = aplicacaoGrafica();
        if (pngPath.isEmpty())
            requireDisplay();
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

// The report in the preview window, as "&Visualiza" shows it: interactive on a display, or drawn
// to a picture once page 1 shows, after finding a text (--find) and with the side panel showing the
// outline (--outline) or the pages in miniature (--thumbnails).
int reportPreview(const QStringList& argv)
{
    Args args(argv);
    const QString pngPath = args.option(QStringLiteral("png"));
    const QString findText = args.option(QStringLiteral("find"));
    const bool outline = args.flag(QStringLiteral("outline"));
    const bool thumbnails = args.flag(QStringLiteral("thumbnails"));
    const bool timing = args.flag(QStringLiteral("timing"));
    const QString scale = args.option(QStringLiteral("scale"));
    const ReportFilter filter = ReportFilter::take(args);
    args.done();
    bool ok = true;
    const double pixelRatio = scale.isNull() ? 1 : scale.toDouble(&ok);
    if (!ok || pixelRatio < 1 || pixelRatio > 4)
        throw UsageError("--scale: a screen pixel ratio from 1 to 4");
    if (!scale.isNull()) // read when the application starts
        qputenv("QT_SCALE_FACTOR", QByteArray::number(pixelRatio));
    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        if (!pngPath.isEmpty())
            checkOutput(QStringLiteral("png"), pngPath, filter.path);
        kv::db::Database host(QStringLiteral("kovra"));
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, filter));
        if (pngPath.isEmpty() && !timing) {
            requireDisplay();
            janela->B_Visualiza->click();
            return;
        }
        QElapsedTimer t;
        t.start();
        janela->PrepararRelatorio();
        const qint64 nsMaster = t.nsecsElapsed();
        kv::report::Report& relatorio = *janela->ppRelatorio;
        relatorio.deviceType = kv::report::DeviceType::Screen;
        TF_Preview preview;
        preview.resize(1000, 800);
        preview.setAttribute(Qt::WA_DontShowOnScreen);
        preview.show();
        kv::report::Viewer& viewer = *preview.ppViewer1;
        viewer.setReport(&relatorio);
        const qint64 nsFirstPage = t.nsecsElapsed();
        if (outline || thumbnails) {
            preview.B_Indice->setChecked(true);
            preview.PainelNavegacao->setCurrentIndex(thumbnails ? 1 : 0);
        }
        qint64 nsFind = 0;
        if (!findText.isNull()) {
            t.restart();
            preview.Localizar1Click();
            preview.EdLocalizar->setText(findText);
            preview.Localizar(false);
            nsFind = t.nsecsElapsed();
        }
        QCoreApplication::processEvents();
        out() << QStringLiteral("page %1 of %2%3").arg(viewer.currentPage()).arg(viewer.pageCount())
                     .arg(viewer.isGenerating() ? QStringLiteral(" laid out so far") : QString());
        if (!findText.isNull())
            out() << ", " << findText << ": " << preview.L_Localizar->text();
        out() << "\n";
        if (timing)
            out() << QStringLiteral("master rows %1 ms, page 1 %2 ms after them, find %3 ms, peak %4 MB\n")
                         .arg(ms(nsMaster), 0, 'f', 1)
                         .arg(ms(nsFirstPage - nsMaster), 0, 'f', 1)
                         .arg(ms(nsFind), 0, 'f', 1)
                         .arg(peakMemoryMb(), 0, 'f', 1);
        if (!pngPath.isEmpty())
            kv::report::writeImage(preview.grab().toImage(), pngPath);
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
        if (pngPath.isEmpty()) {
            janela->B_ExportarClick(janela.get()); // as "E&xportar" opens it, with the sides
            return;
        }
        // Every master row is exported, each with the whole run's TOTAL_GERAL.
        janela->PrepararRelatorio(U_RMapeamentoExpedicaoSaida::TotalGeral::EmTodas);
        kv::db::Query* mestre = janela->Q_Relatorio.get();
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
     QStringLiteral("the Exportar dialog as the window's E&xportar opens it, over the report's rows, sides and pages "
                    "(--png: drawn, headless)"),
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

const Registration previewCommand(
    {QStringLiteral("report"), QStringLiteral("preview"),
     ReportFilter::usage(QStringLiteral("[--find TEXT] [--outline|--thumbnails] [--scale RATIO] [--png FILE.png] [--timing]")),
     QStringLiteral("the report in the preview window (--png: drawn once page 1 shows, after --find; --timing: "
                    "how long page 1 and the find took)"),
     reportPreview});

const Registration viewCommand(
    {QStringLiteral("report"), QStringLiteral("view"), QStringLiteral("FILE.raf [--png FILE.png]"),
     QStringLiteral("a report archive in the preview window (--png: drawn to a picture instead)"), reportView});

} // namespace
