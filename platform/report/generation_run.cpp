/*
 * Lays out a whole report page by page, signalling progress and checking for cancellation between
 * pages.
 */
#include "generation_run.h"

namespace kv::report {

QString generatingText(int page) { return QStringLiteral("Gerando página %1...").arg(page); }

QString cancelledText() { return QStringLiteral("Cancelado."); }

std::shared_ptr<Document> layOutAll(Report& report)
{
    report.clearCancel();
    Generator gen(report);
    while (!gen.isDone()) {
        // One record can complete several pages, so the reported count may jump.
        gen.generateUntil(gen.pageCount() + 1);
        emit report.pageGenerated(gen.pageCount());
        emit report.statusChanged(generatingText(gen.pageCount() + 1));
        // A cancel during the last page still discards the document.
        if (report.cancelRequested()) {
            emit report.statusChanged(cancelledText());
            return nullptr;
        }
    }
    emit report.statusChanged(QString());
    return gen.document();
}

} // namespace kv::report
