/*
 * Stands in for the dialogs service, answering from queues, preset values or callbacks instead of
 * opening windows. Each dialog call is recorded first and answered afterwards, so a callback
 * already finds its own call in the records. Queued answers are used up from the front, with open
 * and save dialogs drawing on the same queue.
 */
#include "scripted_dialogs.h"

#include <QDialog>
#include <QFileInfo>

namespace kv::ui {


// Keeps the service that was active before, to put it back on destruction; nested instances must
// therefore be destroyed in reverse order.
ScriptedDialogs::ScriptedDialogs() : previous_(setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() { setDialogs(previous_); }

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    return texts;
}

QMessageBox::StandardButton ScriptedDialogs::captionedMessage(QMessageBox::Icon icon, const QString& caption,
                                                              const QString& text, QMessageBox::StandardButtons buttons,
                                                              QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    messages.append({icon, caption, text, buttons, parent});
    // The callback runs before the queue is read, so it can still append the answer for this very
    // box.
    if (onMessage)
        onMessage(messages.constLast());
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // Reached only without a queued answer or a default button: a Yes/No box then gives Yes, and a
    // box with neither OK nor Yes gives NoButton.
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok
           : buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes
                                                : QMessageBox::NoButton;
}

QString ScriptedDialogs::openFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    fileCaptions << caption;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString& caption, const QString&, const QString&)
{
    fileCaptions << caption;
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::saveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir,
                                                const QString& filter, const QString& defaultSuffix)
{
    const QString typed = saveFileName(parent, caption, dir, filter);
    // With the suffix "pdf", "report" becomes "report.pdf", while "report.txt" stays as typed. A
    // cancelled dialog stays empty instead of turning into ".pdf".
    if (typed.isEmpty() || defaultSuffix.isEmpty() || !QFileInfo(typed).suffix().isEmpty())
        return typed;
    return typed + u'.' + defaultSuffix;
}

bool ScriptedDialogs::openDocument(const QString& path)
{
    openedDocuments << path;
    return openDocumentAnswer;
}

bool ScriptedDialogs::print(QPrinter& printer, QWidget*, PrintOptions& options)
{
    ++printDialogs;
    return onPrint ? onPrint(printer, options) : printAnswer;
}

int ScriptedDialogs::exec(QDialog& dialog)
{
    // The name comes from the meta-object, so a class without Q_OBJECT is recorded under its
    // nearest base that has it.
    executed << QString::fromLatin1(dialog.metaObject()->className());
    return onExec ? onExec(dialog) : int(QDialog::Rejected);
}

void ScriptedDialogs::setClipboardText(const QString& text) { clipboard = text; }

void ScriptedDialogs::beep() { ++beeps; }

QDateTime ScriptedDialogs::now() { return clock.isValid() ? clock : QDateTime::currentDateTime(); }

} // namespace kv::ui
