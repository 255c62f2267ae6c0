#pragma once
#include "generator.h"
#include "page_painter.h"
#include "report.h"

#include <QString>
#include <memory>

namespace kv::report {

// A run of the generator for an output: the report's progress signals and status texts as the
// pages come, and Report::cancel heard between pages.

// What the status says while page `page` (1-based) is being laid out, and once a run was cancelled.
QString generatingText(int page);
QString cancelledText();

// Generates the report and hands each page to draw(document, painter, index) as soon as it is
// complete, letting it go once drawn; stops after `lastPage` pages (0: all). Returns false when
// cancelled.
template <class Draw>
bool streamPages(Report& report, Draw draw, int lastPage = 0)
{
    Generator gen(report);
    std::shared_ptr<Document> doc = gen.document();
    PagePainter painter(*doc);
    int done = 0;
    while (!gen.isDone() && (lastPage <= 0 || done < lastPage)) {
        gen.generateUntil(done + 1);
        for (; done < gen.pageCount(); ++done) {
            if (lastPage > 0 && done >= lastPage)
                break;
            draw(*doc, painter, done);
            doc->releasePage(done);
            emit report.pageGenerated(done + 1);
            emit report.statusChanged(generatingText(done + 2));
            if (report.cancelRequested())
                return false;
        }
    }
    return true;
}

// Generates the whole report (Report::cancel stops it: nullptr then).
std::shared_ptr<Document> layOutAll(Report& report);

} // namespace kv::report
