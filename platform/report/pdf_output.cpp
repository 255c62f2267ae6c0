#include "pdf_output.h"
#include "files/part_file.h"
#include "generation_run.h"
#include "page_painter.h"
#include "report.h"

#include <QPainter>
#include <QPdfWriter>

namespace kv::report {

namespace {

// A PDF file at `path`, written whole or not at all: `draw` paints each page with `paint`,
// which starts a new PDF page before every page after the first; `draw` returns false to
// give up, and then the file is left as it was.
template <class Draw>
bool writePdfFile(const QString& path, const QString& title, QSizeF pageMm, Draw draw)
{
    kv::files::PartFile file(path);
    bool ok;
    {
        QPdfWriter writer(&file.file());
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kovra"));
        writer.setPageLayout(pageLayoutFor(pageMm));
        QPainter p(&writer);
        const double pxPerMm = writer.resolution() / 25.4;
        ok = draw([&](PagePainter& pp, int i) {
            if (i > 0)
                writer.newPage();
            pp.paint(p, i, QPointF(0, 0), pxPerMm);
        });
        p.end();
    }
    if (!ok)
        return false; // the part goes with `file`
    file.commit();
    return true;
}

} // namespace

bool writePdf(Report& report, const QString& path)
{
    report.clearCancel();
    const bool ok = writePdfFile(path, report.documentName, report.page.pageSize(), [&](const auto& paint) {
        return streamPages(report, [&](Document&, PagePainter& pp, int i) { paint(pp, i); });
    });
    emit report.statusChanged(ok ? QString() : cancelledText());
    return ok;
}

void writePdf(const Document& doc, const QString& path, const std::function<void(int)>& pageWritten)
{
    writePdfFile(path, doc.title, doc.pageSize, [&](const auto& paint) {
        PagePainter pp(doc);
        for (int i = 0; i < int(doc.pages.size()); ++i) {
            paint(pp, i);
            if (pageWritten)
                pageWritten(i + 1);
        }
        return true;
    });
}

} // namespace kv::report
