#include "scripted_dialogs.h"

#include <QPrinter>

#include <QDialog>

namespace kv::ui {


ScriptedDialogs::ScriptedDialogs() : previous_(setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() { setDialogs(previous_); }

QStringList ScriptedDialogs::messageTexts() const
{
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    return texts;
}

QMessageBox::StandardButton ScriptedDialogs::message(QMessageBox::Icon icon, const QString& text,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton, QWidget*)
{
    messages.append({icon, messageTitle(icon), text, buttons});
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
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

bool ScriptedDialogs::print(QPrinter& printer, QWidget*, PrintOptions& options)
{
    ++printDialogs;
    printOffered = options;
    if (printAnswer && !printToFile.isEmpty())
        printer.setOutputFileName(printToFile);
    options.archive = printAnswer ? printToArchive : QString();
    return printAnswer;
}

int ScriptedDialogs::exec(QDialog& dialog)
{
    executed << QString::fromLatin1(dialog.metaObject()->className());
    return onExec ? onExec(dialog) : int(QDialog::Rejected);
}

void ScriptedDialogs::setClipboardText(const QString& text) { clipboard = text; }

void ScriptedDialogs::beep() { ++beeps; }

QDateTime ScriptedDialogs::now() { return clock.isValid() ? clock : QDateTime::currentDateTime(); }

} // namespace kv::ui
