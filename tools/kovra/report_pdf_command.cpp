// `kovra report pdf`: the report window and its report run headless, written to a PDF file. The
// same filter window, statements, layout and band events as on screen; no window is shown.
#include "command.h"
#include "progress.h"
#include "report_options.h"
#include "report_run.h"
#include "report_window.h"

#include "report/archive.h"
#include "report/pdf_output.h"
#include "report/report.h"

using namespace kovra;

namespace {

// The pages of `doc` written to a PDF file, counted for a person watching.
void writePdfCounted(const kv::report::Document& doc, const QString& path)
{
    Progress progress(QStringLiteral("pages written"));
    kv::report::writePdf(doc, path, [&](int page) { progress.update(page, double(page) / double(doc.pages.size())); });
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
        const OutputFile file(outPath);
        file.check(archive, false);
        aplicacaoGrafica();
        const auto doc = kv::report::readArchive(archive);
        writePdfCounted(*doc, file.path());
        file.deliver();
        file.said() << outPath << ": " << doc->pages.size() << " pages\n";
    });
}

const Registration pdfCommand(
    {QStringLiteral("report"), QStringLiteral("pdf"),
     ReportFilter::usage(QStringLiteral("--out FILE.pdf [--timing] | --from-archive FILE.raf --out FILE.pdf")),
     QStringLiteral("the report as the window prints it (or as an archive kept it), written to a PDF file"), reportPdf,
     ReportOutput::options(QStringLiteral("PDF (- for standard output)"),
                           {{QStringLiteral("--from-archive FILE.raf"),
                             QStringLiteral("the pages kept in this archive instead (no database, no filter)")}})});

} // namespace
