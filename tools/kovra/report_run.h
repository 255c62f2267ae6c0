#pragma once
// What the `kovra report` commands that lay the report out share.
#include "command.h"

#include <QtGlobal>
#include <functional>

namespace kv::report {
class Report;
}

namespace kovra {

// Nanoseconds as the milliseconds the --timing lines print.
double ms(qint64 ns);

// The report laid out headless as the window prints it, from the command's filter options, and
// written by `write` (which lays it out page by page) to the output path. Prints pages, master
// rows and sides (and timings). `fileOnly`: as ReportOutput::take takes it.
int writeLaidOutReport(Args& args, const std::function<void(kv::report::Report&, const QString&)>& write,
                       const QString& fileOnly = {});

} // namespace kovra
