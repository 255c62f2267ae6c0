#pragma once
#include "generation_run.h"
#include "image_output.h"
#include "pdf_output.h"

#include <QString>
#include <functional>
#include <memory>

class QIODevice;
class QPrinter;

namespace kv::report {

class Document;
class Report;

// Generates the report onto a printer already set up (page range: the printer's from/to, 0 for
// all). Printing to a file goes through a part file as for PDF. Returns false when cancelled.
bool printReport(Report& report, QPrinter& printer);
// Prints pages already laid out onto a printer already set up (its page range as above);
// `pageDrawn` hears of each page (1-based) once it is drawn and returns false to cancel.
bool printDocument(const Document& doc, QPrinter& printer, const std::function<bool(int)>& pageDrawn = {});

// Generates the whole report and writes its pages to a report archive at `path`. Returns false
// when cancelled (no file then).
bool archiveReport(Report& report, const QString& path);

} // namespace kv::report
