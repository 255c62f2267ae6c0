#pragma once
#include "ui/print_options.h"

#include <QString>
#include <functional>

class QIODevice;
class QImage;
class QPrinter;

namespace kv::report {

class Document;
class Report;

// What the status says while page `page` (1-based) is being laid out.
QString generatingText(int page);

// PDF with the fonts embedded. The file appears only when the last page is written: a cancelled
// (Report::cancel) or failed run leaves an existing file untouched. Returns false when cancelled.
bool writePdf(Report& report, const QString& path);
// The pages of a document already laid out (no generation); `pageWritten` hears of each page
// (1-based) once it is drawn.
void writePdf(const Document& doc, const QString& path, const std::function<void(int)>& pageWritten = {});

// One page (0-based) as a PNG image on a white page.
void writePng(const Document& doc, int page, const QString& path, int dpi = 150);

// An image as a PNG file, written beside `path` and renamed into place: a failure throws and
// leaves an existing file as it was.
void writeImage(const QImage& image, const QString& path);

// Generates the report onto a printer already set up (page range: the printer's from/to, 0 for
// all). Printing to a file goes through a part file as for PDF. Returns false when cancelled.
bool printReport(Report& report, QPrinter& printer);
// Prints pages already laid out onto a printer already set up (its page range as above).
bool printDocument(const Document& doc, QPrinter& printer);

// What the print dialog offers for `report`: printing to a file and to an archive as the report
// allows, with the files it proposes.
kv::ui::PrintOptions printOptions(const Report& report);

// Generates the whole report and writes its pages to a report archive at `path`. Returns false
// when cancelled (no file then).
bool archiveReport(Report& report, const QString& path);

// Offers the print dialog for `printer`, then prints there or writes the archive the user chose.
// False when the dialog or the printing is cancelled.
bool printAsChosen(Report& report, QPrinter& printer);
// The same for pages already laid out (an archive opened again): printing to a file and to an
// archive are offered with the usual proposals.
bool printAsChosen(const Document& doc, QPrinter& printer);

// Prints the report on a new high-resolution printer named after the report, first offering the
// print dialog when `ask` (printing to a file or to an archive as the report allows). False when
// the dialog or the printing is cancelled.
bool printOnPrinter(Report& report, bool ask);

} // namespace kv::report
