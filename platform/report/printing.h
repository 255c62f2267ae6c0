#pragma once
#include <functional>

class QPrinter;

namespace kv::report {

class Document;
class Report;

// The report on a printer already set up, within its page range (from/to, 0 for all). Printing
// to a file goes through a part file as for PDF: a cancelled or failed print leaves an existing
// file as it was.

// Generates the report onto the printer. Returns false when cancelled.
bool printReport(Report& report, QPrinter& printer);
// Prints pages already laid out; `pageDrawn` hears of each page (1-based) once it is drawn and
// returns false to cancel.
bool printDocument(const Document& doc, QPrinter& printer, const std::function<bool(int)>& pageDrawn = {});

} // namespace kv::report
