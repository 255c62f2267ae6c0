#include "print_run.h"
#include "archive.h"
#include "generation_run.h"
#include "printing.h"
#include "display_list.h"
#include "files/output_target.h"
#include "report.h"
#include "ui/dialogs.h"
#include "ui/wait_cursor.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <functional>
#include <memory>
#include <optional>

namespace kv::report {

namespace {

using kv::ui::dialogs;

// What the person chose in the print dialog: the printer's own output file is the PDF.
struct Choice {
    QString pdf;
    QString archive;
    bool paper() const { return pdf.isEmpty(); }
};

// Why no file can be written at `path`; empty when its folder exists and takes files.
QString folderProblem(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("A pasta %1 não existe.\r\nEscolha outra pasta para o arquivo %2.")
            .arg(folder.filePath(), file.fileName());
    if (file.isDir())
        return QStringLiteral("%1 é uma pasta.\r\nEscolha um nome de arquivo.").arg(file.filePath());
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("Não é possível gravar o arquivo %1 na pasta %2.\r\nEscolha outra pasta.")
            .arg(file.fileName(), folder.filePath());
    return {};
}

// Why `path` may not be written (kv::files::checkTarget: the database or archive being read, a
// pipe, a device); empty when it may, or when no file was chosen.
QString targetProblem(const QString& path)
{
    try {
        if (!path.isEmpty())
            kv::files::checkTarget(path);
        return {};
    } catch (const kv::files::TargetRefused& refused) {
        return refused.message();
    }
}

// Shows the print dialog until what it chose can be done: the files' folders exist and take
// files, and paper has a printer to go to (without one, the PDF file is offered instead).
// Nothing when the person gives up.
std::optional<Choice> choose(QPrinter& printer, kv::ui::PrintOptions options)
{
    QWidget* parent = QApplication::activeWindow();
    for (;;) {
        if (!dialogs().print(printer, parent, options))
            return std::nullopt;
        const Choice choice{printer.outputFileName(), options.archive};
        if (choice.paper() && (printer.printerName().isEmpty() || !printer.isValid())) {
            const QString pdf = options.printFileName;
            if (dialogs().message(QMessageBox::Question,
                                  QStringLiteral("Nenhuma impressora está instalada neste computador.\r\n"
                                                 "Deseja gravar o relatório no arquivo PDF %1?").arg(pdf),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                != QMessageBox::Yes)
                return std::nullopt;
            printer.setOutputFileName(pdf); // the dialog again, with the file chosen
            continue;
        }
        QString problem = folderProblem(choice.pdf);
        if (problem.isEmpty())
            problem = folderProblem(choice.archive);
        if (problem.isEmpty())
            problem = targetProblem(choice.pdf);
        if (problem.isEmpty())
            problem = targetProblem(choice.archive);
        if (problem.isEmpty() && !choice.pdf.isEmpty()
            && QFileInfo(choice.pdf).absoluteFilePath() == QFileInfo(choice.archive).absoluteFilePath())
            problem = QStringLiteral("O arquivo PDF e o arquivo de relatório devem ter nomes diferentes.");
        if (problem.isEmpty())
            return choice;
        dialogs().message(QMessageBox::Warning, problem);
    }
}

bool running = false;

// Marks a print as running for its lifetime; false when another one runs already.
class Running {
public:
    Running() : mine_(!running) { running = true; }
    ~Running()
    {
        if (mine_)
            running = false;
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    explicit operator bool() const { return mine_; }

private:
    bool mine_;
};

// The window that counts the pages while they are made, with Cancel, and the busy cursor
// meanwhile. Each page lets the window repaint and hear the Cancel. It shows at once and is
// modal, so what the person does meanwhile reaches no other window (a print asked for again).
class Progress {
public:
    Progress(int expectedPages, std::function<void()> onCancel) : expected_(expectedPages)
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        dialog_ = new QProgressDialog(QApplication::activeWindow());
        dialog_->setWindowTitle(QStringLiteral("Impressão"));
        dialog_->setCancelButtonText(QStringLiteral("Cancelar"));
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoReset(false);
        dialog_->setAutoClose(false);
        dialog_->setMinimumDuration(0);
        dialog_->setRange(0, expected_);
        dialog_->setLabelText(text(1));
        QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this, onCancel] {
            cancelled_ = true;
            onCancel();
        });
        dialog_->setValue(0);
        dialog_->show();
    }
    ~Progress() { delete dialog_; }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Pages are counted against `expected` from now on (0: not known).
    void expect(int expected)
    {
        expected_ = expected;
        if (dialog_)
            dialog_->setRange(0, expected_);
    }
    // Page `done` is complete; false once the person cancelled.
    bool pageDone(int done)
    {
        if (dialog_) {
            dialog_->setLabelText(text(done + 1));
            dialog_->setValue(expected_ > 0 ? qMin(done, expected_) : done);
        }
        QCoreApplication::processEvents();
        return !cancelled_;
    }
private:
    QString text(int page) const
    {
        if (expected_ <= 0)
            return generatingText(page);
        return QStringLiteral("Gerando página %1 de %2...").arg(qMin(page, expected_)).arg(expected_);
    }

    kv::ui::WaitCursor busy_;
    QPointer<QProgressDialog> dialog_;
    int expected_;
    bool cancelled_ = false;
};

// The pages the printer's page range keeps of `count` (0: not known).
int pagesInRange(const QPrinter& printer, int count)
{
    if (count <= 0)
        return 0;
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = printer.toPage() > 0 ? qMin(printer.toPage(), count) : count;
    return qMax(0, to - from + 1);
}

// Tells where the files went and offers to open the PDF.
void tellWhere(const PrintOutcome& outcome)
{
    const QStringList files = outcome.files();
    if (files.isEmpty())
        return;
    const QString written = QStringLiteral("Relatório gravado em:\r\n%1").arg(files.join(QStringLiteral("\r\n")));
    if (outcome.pdf.isEmpty()) {
        dialogs().message(QMessageBox::Information, written);
        return;
    }
    if (dialogs().message(QMessageBox::Question, written + QStringLiteral("\r\n\r\nDeseja abrir o arquivo PDF?"),
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // Only the desktop's program for PDF files: the office programs would import it as a drawing.
    if (!dialogs().openDocument(files.constFirst(), {}))
        dialogs().message(QMessageBox::Warning,
                          QStringLiteral("Nenhum programa deste computador abriu o arquivo %1.").arg(files.constFirst()));
}

PrintOutcome outcomeOf(const Choice& choice, const QPrinter& printer)
{
    PrintOutcome outcome;
    outcome.done = true;
    if (choice.paper())
        outcome.printer = printer.printerName();
    outcome.pdf = choice.pdf;
    outcome.archive = choice.archive;
    return outcome;
}

// Prints `doc` as chosen, the archive last: a cancel while the pages are drawn writes nothing.
bool printChosen(const Document& doc, QPrinter& printer, const Choice& choice, Progress& progress)
{
    progress.expect(pagesInRange(printer, int(doc.pages.size())));
    if (!printDocument(doc, printer, [&](int page) { return progress.pageDone(page); }))
        return false;
    if (!choice.archive.isEmpty())
        writeArchive(doc, choice.archive);
    return true;
}

// Prints the report as chosen, counting its pages in the progress window, which is gone by the
// time this returns. False when cancelled.
bool makePages(Report& report, QPrinter& printer, const Choice& choice, int expectedPages)
{
    Progress progress(pagesInRange(printer, expectedPages), [&report] { report.cancel(); });
    QObject listening;
    QObject::connect(&report, &Report::pageGenerated, &listening, [&](int page) { progress.pageDone(page); });
    if (choice.archive.isEmpty()) {
        // Straight onto the printer or into the PDF, each page let go once drawn.
        return printReport(report, printer);
    }
    // The archive keeps every page: they are laid out whole first (how many is not known until
    // then), then drawn.
    progress.expect(0);
    const std::shared_ptr<Document> doc = layOutAll(report);
    return doc && printChosen(*doc, printer, choice, progress);
}

kv::ui::PrintOptions optionsFor(const Report& report)
{
    kv::ui::PrintOptions options;
    options.allowPrintToFile = report.allowPrintToFile;
    options.printFileName = report.printFileName;
    options.allowArchive = report.allowArchive;
    options.archiveFileName = report.archiveFileName;
    return options;
}

} // namespace

bool printRunning() { return running; }

QStringList PrintOutcome::files() const
{
    QStringList paths;
    for (const QString& f : {pdf, archive})
        if (!f.isEmpty())
            paths << QFileInfo(f).absoluteFilePath();
    return paths;
}

QString PrintOutcome::statusText() const
{
    if (!done)
        return {};
    if (const QStringList files = this->files(); !files.isEmpty())
        return QStringLiteral("Relatório gravado em %1.").arg(files.join(QStringLiteral(" e ")));
    return QStringLiteral("Relatório enviado para a impressora %1.").arg(printer);
}

PrintOutcome printAsChosen(Report& report, QPrinter& printer, int expectedPages)
{
    const Running run;
    if (!run)
        return {};
    printer.setDocName(report.documentName);
    const std::optional<Choice> choice = choose(printer, optionsFor(report));
    if (!choice)
        return {};
    if (!makePages(report, printer, *choice, expectedPages)) {
        emit report.statusChanged(cancelledText());
        return {};
    }
    const PrintOutcome outcome = outcomeOf(*choice, printer);
    emit report.statusChanged(outcome.statusText());
    tellWhere(outcome);
    return outcome;
}

PrintOutcome printAsChosen(const Document& doc, QPrinter& printer)
{
    const Running run;
    if (!run)
        return {};
    printer.setDocName(doc.title);
    kv::ui::PrintOptions options;
    options.allowPrintToFile = true;
    // Named after the archive the pages came from, when they came from one; a new archive is a
    // copy, since the one shown may not be written over.
    const QString base = QFileInfo(doc.fileName).completeBaseName();
    options.printFileName = documentsFile((base.isEmpty() ? QStringLiteral("Report") : base) + QStringLiteral(".pdf"));
    options.allowArchive = true;
    options.archiveFileName =
        documentsFile(base.isEmpty() ? QStringLiteral("ReportArchive.raf") : base + QStringLiteral("_copia.raf"));
    const std::optional<Choice> choice = choose(printer, options);
    if (!choice)
        return {};
    bool done;
    {
        Progress progress(0, [] {});
        done = printChosen(doc, printer, *choice, progress);
    }
    if (!done)
        return {};
    const PrintOutcome outcome = outcomeOf(*choice, printer);
    tellWhere(outcome);
    return outcome;
}

PrintOutcome printOnPrinter(Report& report, bool ask, int expectedPages)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report.documentName);
    if (ask)
        return printAsChosen(report, printer, expectedPages);
    const Running run;
    if (!run)
        return {};
    PrintOutcome outcome;
    outcome.done = printReport(report, printer);
    outcome.printer = printer.printerName();
    return outcome;
}

} // namespace kv::report
