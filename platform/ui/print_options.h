#pragma once
#include <QString>

namespace kv::ui {

// What the print dialog offers besides the printers, and what the user chose there.
struct PrintOptions {
    bool allowPrintToFile = false; // printing to a PDF file...
    bool allowPageRange = true;
    QString printFileName;         // ...proposing this file
    bool allowArchive = false;     // printing to a report archive...
    QString archiveFileName;       // ...proposing this file
    QString archive;               // chosen: write the pages to this archive too
};

} // namespace kv::ui
