/*
 * Routes the print dialog, the beep and error messages through replaceable handlers, each kept in
 * one static function object that its setter overwrites; an empty handler falls back to the
 * standard dialog, sound or message box.
 */
#include "ui_hooks.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrinter>

namespace kv::report {

namespace {
// Function-local statics are built on first use, so a handler can be set even during static
// initialisation.
PrintDialogFn& printDialogFn() { static PrintDialogFn f; return f; }
BeepFn& beepFn() { static BeepFn f; return f; }
ErrorFn& errorFn() { static ErrorFn f; return f; }
}

void setPrintDialog(PrintDialogFn fn) { printDialogFn() = std::move(fn); }

bool runPrintDialog(QPrinter& printer, PrintDialogOptions& options)
{
    if (printDialogFn())
        return printDialogFn()(printer, options);
    return kv::ui::dialogs().print(printer, QApplication::activeWindow(), options);
}

void setBeep(BeepFn fn) { beepFn() = std::move(fn); }

void beep()
{
    if (beepFn())
        beepFn()();
    else
        QApplication::beep();
}

void setErrorHandler(ErrorFn fn) { errorFn() = std::move(fn); }

void reportError(const std::exception& e)
{
    if (errorFn())
        errorFn()(e);
    else
        QMessageBox::warning(QApplication::activeWindow(), QString(), QString::fromUtf8(e.what()));
}

} // namespace kv::report
