/*
 * Lays out the whole report before anything is written, so a cancelled run, which gives a null
 * document, never touches `path`.
 */
#include "archive_output.h"
#include "archive.h"
#include "generation_run.h"

namespace kv::report {

bool archiveReport(Report& report, const QString& path)
{
    const std::shared_ptr<Document> doc = layOutAll(report);
    if (!doc)
        return false;
    writeArchive(*doc, path);
    return true;
}

} // namespace kv::report
