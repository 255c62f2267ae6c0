#pragma once
#include "dialogs.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace kv::ui {

// A dialogs service for tests: it installs itself for its lifetime, answers from scripts and
// records what a person would have seen.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QWidget* parent; // the window it would open over
    };
    QList<Message> messages;
    // Answers to message boxes, taken in order; when none is left, the default button (or
    // the first of OK, Yes) is pressed.
    QList<QMessageBox::StandardButton> answers;
    // Runs as each message box comes up, before it is answered.
    std::function<void(const Message&)> onMessage;

    QStringList fileAnswers;   // open and save dialogs, in order; empty = cancelled
    QStringList fileCaptions;  // captions of the file dialogs shown
    // Documents handed to the desktop to open, and whether opening them succeeds.
    QStringList openedDocuments;
    bool openDocumentAnswer = true;
    bool printAnswer = true;
    // Answers the print dialog instead of printAnswer when set: may choose a page range, an
    // output file or the archive, as a person would in the dialog.
    std::function<bool(QPrinter&, PrintOptions&)> onPrint;
    int printDialogs = 0;

    // Modal runs: the class names of the windows shown, and what runs instead of the loop
    // (by default the window is rejected at once).
    QStringList executed;
    std::function<int(QDialog&)> onExec;

    QString clipboard;
    int beeps = 0;
    QDateTime clock; // now(); the real time while invalid

    QStringList messageTexts() const;

    QMessageBox::StandardButton captionedMessage(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, QWidget* parent) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    // The answer as a person would have typed it; the suffix is added as the real dialog adds it.
    QString saveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                   const QString& defaultSuffix) override;
    bool openDocument(const QString& path) override;
    bool print(QPrinter& printer, QWidget* parent, PrintOptions& options) override;
    int exec(QDialog& dialog) override;
    void setClipboardText(const QString& text) override;
    void beep() override;
    QDateTime now() override;

private:
    Dialogs* previous_;
};

} // namespace kv::ui
