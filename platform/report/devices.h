#pragma once
#include "generation_run.h"
#include "image_output.h"
#include "pdf_output.h"
#include "printing.h"

#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace kv::report {

class Document;
class Report;

// Generates the whole report and writes its pages to a report archive at `path`. Returns false
// when cancelled (no file then).
bool archiveReport(Report& report, const QString& path);

} // namespace kv::report
