#pragma once
#include <QString>

class QImage;
class QPrinter;

namespace kv::report {

class Document;
class Report;

// PDF with the fonts embedded. The file appears only when the last page is written: a cancelled
// (Report::cancel) or failed run leaves an existing file untouched. Returns false when cancelled.
bool writePdf(Report& report, const QString& path);
// The pages of a document already laid out (no generation).
void writePdf(const Document& doc, const QString& path);

// One page (0-based) as a PNG image on a white page.
void writePng(const Document& doc, int page, const QString& path, int dpi = 150);

// An image as a PNG file, written beside `path` and renamed into place: a failure throws and
// leaves an existing file as it was.
void writeImage(const QImage& image, const QString& path);

// Generates the report onto a printer already set up (page range: the printer's from/to, 0 for
// all). Printing to a file goes through a temporary file as for PDF. Returns false when cancelled.
bool printReport(Report& report, QPrinter& printer);

// Prints the report on a new high-resolution printer named after the report, first offering the
// print dialog when `ask` (printing to a file as the report allows). False when the dialog or the
// printing is cancelled.
bool printOnPrinter(Report& report, bool ask);

} // namespace kv::report
