#pragma once
#include <QString>
#include <QStringList>

class QPrinter;

namespace kv::report {

class Document;
class Report;

// Where a print run put the report.
struct PrintOutcome {
    bool done = false; // printed or written whole; false when cancelled or dismissed
    QString printer;   // the printer it went to, when it went to paper
    QString pdf;       // the PDF file written
    QString archive;   // the report archive written
    // The absolute paths of the PDF and the archive written, in that order.
    QStringList files() const;
    // What a status line says of it ("Relatório gravado em ..."); empty when nothing was done.
    QString statusText() const;
};

// The one way a report window prints: the print dialog offering the printers, a PDF file and a
// report archive (the PDF and the archive may go together), asked again until the files chosen
// can be written; the pages made with a progress window whose Cancel leaves no file behind; then
// a message saying where the files went, offering to open the PDF. The report is generated
// anew; `expectedPages` (0: not known) is how many pages it is expected to make.
PrintOutcome printAsChosen(Report& report, QPrinter& printer, int expectedPages = 0);
// The same for pages laid out earlier (an archive opened again).
PrintOutcome printAsChosen(const Document& doc, QPrinter& printer);

// True while a print runs: the progress window lets the application's events through, and a
// print asked for meanwhile is refused (the calls above return not done).
bool printRunning();

// Prints the report on a new high-resolution printer named after the report, through the print
// dialog as above when `ask`, else on the default printer at once.
PrintOutcome printOnPrinter(Report& report, bool ask, int expectedPages = 0);

} // namespace kv::report
