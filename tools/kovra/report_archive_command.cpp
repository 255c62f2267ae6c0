// `kovra report archive` and `kovra report view`: the report's pages kept in a report archive, and
// an archive shown again in the preview window.
#include "command.h"
#include "report_options.h"
#include "report_run.h"
#include "report_window.h"

#include "framework/U_Preview.h"
#include "report/archive.h"
#include "report/archive_output.h"
#include "report/image_output.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/application.h"

#include <memory>

using namespace kovra;

namespace {

// Supplies only what is specific to this format: the lambda that writes the laid-out report as an
// archive to the path it is handed.
int reportArchive(const QStringList& argv)
{
    Args args(argv);
    return writeLaidOutReport(
        args, [](kv::report::Report& report, const QString& path) { kv::report::archiveReport(report, path); },
        QStringLiteral("a report archive"));
}

// Everything shown comes from the archive, so no plant database is opened. Without --png the
// preview runs on the document. With it the same form is drawn off screen, and the line printed
// gives the picture's path and the viewer's status text.
int reportView(const QStringList& argv)
{
    Args args(argv);
    const QString pngPath = args.option(QStringLiteral("png"));
    const QString path = args.positional(QStringLiteral("FILE.raf"));
    args.done();
    return runRefusable([&] {
        if (pngPath.isEmpty())
            requireDisplay(QStringLiteral("the preview"));
        else
            checkOutput(QStringLiteral("png"), pngPath, path, false);
        // Started only after the check above, so a missing display or a refused picture file is
        // told before the archive is read. The `false` given to checkOutput makes its refusal
        // speak of an archive, not a database.
        auto& app = aplicacaoGrafica();
        const auto doc = kv::report::readArchive(path);
        const std::unique_ptr<TF_Preview> preview(app.createForm<TF_Preview>());
        if (pngPath.isEmpty()) {
            preview->Execute(doc);
        } else {
            // Drawn as a person would see it, then closed: for pictures and scripts.
            preview->resize(1000, 800);
            // Set on the viewer directly instead of through Execute. statusText() is read only
            // after shownOffScreen has let queued events run.
            preview->ppViewer1->setDocument(doc);
            kv::report::writeImage(shownOffScreen(*preview), pngPath);
            out() << pngPath << ": " << preview->ppViewer1->statusText() << "\n";
        }
    });
}

// Built during static initialization, so the command is in commands() by the time main searches
// it.
const Registration
    archiveCommand({QStringLiteral("report"), QStringLiteral("archive"),
                    ReportFilter::usage(QStringLiteral("--out FILE.raf [--timing]")),
                    QStringLiteral("the report's pages as the window prints them, kept in a report archive"),
                    reportArchive, ReportOutput::options(QStringLiteral("report archive"))});

const Registration viewCommand(
    {QStringLiteral("report"),
     QStringLiteral("view"),
     QStringLiteral("FILE.raf [--png FILE.png]"),
     QStringLiteral("a report archive in the preview window (--png: drawn to a picture instead)"),
     reportView,
     {{QStringLiteral("FILE.raf"), QStringLiteral("the report archive to show")},
      {QStringLiteral("--png FILE.png"), QStringLiteral("draw it to this picture, headless, instead of showing it")}}});

} // namespace
