#pragma once
#include <QString>

namespace kv::report {

class Report;

// Generates the whole report and writes its pages to a report archive at `path` (archive.h).
// Returns false when cancelled (no file then).
bool archiveReport(Report& report, const QString& path);

} // namespace kv::report
