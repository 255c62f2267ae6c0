// `kovra report preview`: the report in the preview window, as the report window shows it.
#include "command.h"
#include "report_options.h"
#include "report_run.h"
#include "report_window.h"

#include "db/database.h"
#include "framework/U_Preview.h"
#include "report/image_output.h"
#include "report/navigation_panel.h"
#include "report/report.h"
#include "report/viewer.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

using namespace kovra;

namespace {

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
    // This has to come before janelaFiltrada, which reaches aplicacaoGrafica through abrirJanela;
    // a factor set later would change nothing. Without --scale the variable keeps what the
    // environment gave it.
    if (!scale.isNull()) // read when the application starts
        qputenv("QT_SCALE_FACTOR", QByteArray::number(pixelRatio));
    return runRefusable([&] {
        // Either --png or --timing selects the headless path, so a display is demanded only when
        // both are absent.
        if (pngPath.isEmpty() && !timing)
            requireDisplay(QStringLiteral("the preview"));
        if (!pngPath.isEmpty())
            checkOutput(QStringLiteral("png"), pngPath, filter.path);
        kv::db::Database host(QStringLiteral("kovra"));
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, filter));
        // The interactive path goes through the button's own click and ends here; the find text
        // and the side panel are applied further down, on the headless path.
        if (pngPath.isEmpty() && !timing) {
            janela->B_Visualiza->click();
            return;
        }
        QElapsedTimer t;
        t.start();
        janela->PrepararRelatorio();
        const qint64 nsMaster = t.nsecsElapsed();
        kv::report::Report& relatorio = *janela->RelatorioProprio;
        relatorio.deviceType = kv::report::DeviceType::Screen;
        // Declared after `janela`, so it is destroyed first and its viewer is gone before the
        // window that the report was reached through.
        TF_Preview preview;
        preview.resize(1000, 800);
        // Set before show(): the window then counts as shown and lays itself out without appearing
        // on a screen.
        preview.setAttribute(Qt::WA_DontShowOnScreen);
        preview.show();
        kv::report::Viewer& viewer = *preview.ppViewer1;
        viewer.setReport(&relatorio);
        // Counted from the same start as nsMaster, so the timing line subtracts: 200 ms here with
        // 120 ms for the master prints 80 ms for page 1, building the preview window included.
        const qint64 nsFirstPage = t.nsecsElapsed();
        if (outline || thumbnails) {
            preview.B_Indice->setChecked(true);
            // Index 0 is the outline and 1 the miniatures; with both flags given, the miniatures
            // win.
            preview.PainelNavegacao->setCurrentIndex(thumbnails ? 1 : 0);
        }
        qint64 nsFind = 0;
        if (!findText.isNull()) {
            // Restarted so that the find is timed alone; nsFind stays 0 without --find.
            t.restart();
            preview.Localizar1Click();
            preview.EdLocalizar->setText(findText);
            preview.Localizar(false);
            nsFind = t.nsecsElapsed();
        }
        // This path runs no event loop of its own, so pending events are handled here, before the
        // page state is read and the window grabbed.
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

// The usage text and the option list repeat the names read at the top of reportPreview, so a new
// option belongs in all three places.
const Registration previewCommand(
    {QStringLiteral("report"), QStringLiteral("preview"),
     ReportFilter::usage(
         QStringLiteral("[--find TEXT] [--outline|--thumbnails] [--scale RATIO] [--png FILE.png] [--timing]")),
     QStringLiteral("the report in the preview window (--png: drawn once page 1 shows, after --find; --timing: "
                    "how long page 1 and the find took)"),
     reportPreview,
     ReportFilter::options(
         {{QStringLiteral("--find TEXT"), QStringLiteral("find this text first, as the preview's find bar does")},
          {QStringLiteral("--outline"), QStringLiteral("show the side panel with the report's outline")},
          {QStringLiteral("--thumbnails"), QStringLiteral("show the side panel with the pages in miniature")},
          {QStringLiteral("--scale RATIO"), QStringLiteral("draw as on a screen of this pixel ratio (1 to 4)")},
          {QStringLiteral("--png FILE.png"),
           QStringLiteral("draw the preview to this picture once page 1 shows, headless")},
          {QStringLiteral("--timing"),
           QStringLiteral("lay out page 1 headless and print how long it and the find took")}})});

} // namespace
