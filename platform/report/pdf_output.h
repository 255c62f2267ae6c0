#pragma once
#include <QString>
#include <functional>

namespace kv::report {

class Document;
class Report;

// The report as a PDF file, with the fonts embedded. The file appears only when the last page is
// written: a cancelled (Report::cancel) or failed run leaves an existing file untouched.

// Generates the report page by page into the file. Returns false when cancelled.
bool writePdf(Report& report, const QString& path);
// The pages of a document already laid out (no generation); `pageWritten` hears of each page
// (1-based) once it is drawn.
void writePdf(const Document& doc, const QString& path, const std::function<void(int)>& pageWritten = {});

} // namespace kv::report
