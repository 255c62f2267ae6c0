#include "ui_hooks.h"

#include <QApplication>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace kv::report {

namespace {
PrintDialogFn& printDialogFn() { static PrintDialogFn f; return f; }
BeepFn& beepFn() { static BeepFn f; return f; }
ErrorFn& errorFn() { static ErrorFn f; return f; }
}

void setPrintDialog(PrintDialogFn fn) { printDialogFn() = std::move(fn); }

bool runPrintDialog(QPrinter& printer, const PrintDialogOptions& options)
{
    if (printDialogFn())
        return printDialogFn()(printer, options);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.allowPrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.allowPageRange);
    return dialog.exec() == QDialog::Accepted;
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
