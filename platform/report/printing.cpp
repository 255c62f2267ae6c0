#include "printing.h"
#include "db/error.h"
#include "files/part_file.h"
#include "generation_run.h"
#include "page_painter.h"
#include "report.h"

#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>

#include <optional>

namespace kv::report {

namespace {

[[noreturn]] void fail(const QString& text) { throw kv::Error(text); }

// Prints pages onto `printer`, within its page range (from/to, 0 for all). `pages(draw, last)`
// hands each page up to `last` (0: all) to draw(painter, index) and returns false when cancelled.
// Printing to a file goes through a part file, as for PDF.
template <class Pages>
bool printPages(QPrinter& printer, const QString& docName, QSizeF pageMm, Pages pages)
{
    const QString target = printer.outputFileName();
    std::optional<kv::files::PartFile> part;
    if (!target.isEmpty()) {
        part.emplace(target);
        part->file().close(); // the printer opens it by name
        printer.setOutputFileName(part->path());
    }
    // The printer names its file again whatever happens next.
    const auto restore = qScopeGuard([&] { printer.setOutputFileName(target); });
    printer.setDocName(docName);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(pageMm));
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? printer.toPage() : 0;
    QPainter p;
    bool begun = false;
    bool ok = pages([&](PagePainter& pp, int i) {
        if (i + 1 < from)
            return;
        if (!begun) {
            if (!p.begin(&printer))
                fail(QStringLiteral("Não foi possível iniciar a impressão."));
            begun = true;
        } else {
            printer.newPage();
        }
        const double pxPerMm = printer.resolution() / 25.4;
        // Full-page mode: the painter's origin is the paper's corner.
        pp.paint(p, i, QPointF(0, 0), pxPerMm);
    }, to);
    if (begun)
        p.end();
    if (part && printer.printerState() == QPrinter::Error)
        kv::files::failWriting(target);
    if (part && ok && begun)
        part->commit();
    return ok;
}

} // namespace

bool printReport(Report& report, QPrinter& printer)
{
    report.clearCancel();
    return printPages(printer, report.documentName, report.page.pageSize(), [&](auto draw, int last) {
        return streamPages(report, [&](Document&, PagePainter& pp, int i) { draw(pp, i); }, last);
    });
}

bool printDocument(const Document& doc, QPrinter& printer, const std::function<bool(int)>& pageDrawn)
{
    return printPages(printer, doc.title, doc.pageSize, [&](auto draw, int last) {
        PagePainter pp(doc);
        const int count = int(doc.pages.size());
        for (int i = 0; i < (last > 0 ? qMin(last, count) : count); ++i) {
            draw(pp, i);
            if (pageDrawn && !pageDrawn(i + 1))
                return false;
        }
        return true;
    });
}

} // namespace kv::report
