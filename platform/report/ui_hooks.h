#pragma once
#include "ui/print_options.h"

#include <exception>
#include <functional>

class QPrinter;

namespace kv::report {

// What the report platform asks of the person at the machine. Each has a standard behaviour and
// can be replaced (tests script them so that nothing modal waits for a person).

using PrintDialogOptions = kv::ui::PrintOptions;
// Returns false when the user cancels. May set the printer's page range and output file, and the
// archive the pages go to instead.
using PrintDialogFn = std::function<bool(QPrinter&, PrintDialogOptions&)>;
void setPrintDialog(PrintDialogFn fn); // empty: the dialogs service's print dialog
bool runPrintDialog(QPrinter& printer, PrintDialogOptions& options);

using BeepFn = std::function<void()>;
void setBeep(BeepFn fn); // empty: the system beep
void beep();

// Errors raised inside a window's event handler end here instead of in Qt's event loop.
using ErrorFn = std::function<void(const std::exception&)>;
void setErrorHandler(ErrorFn fn); // empty: a warning message box with the error's text
void reportError(const std::exception& e);

} // namespace kv::report
