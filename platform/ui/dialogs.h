#pragma once
#include <QDateTime>
#include <QHash>
#include <QMessageBox>
#include <QString>

#include "print_options.h"

class QDialog;
class QPrinter;
class QWidget;

namespace kv::ui {

// Everything a person answers or notices goes through here: message boxes, file, print and
// save dialogs, modal runs of windows, the clipboard, the beep and the clock. Tests install a
// scripted service (ScriptedDialogs) and drive modal flows without anyone at the screen.
class Dialogs {
public:
    Dialogs();
    virtual ~Dialogs();

    // A message box with the icon's title; returns the button pressed.
    virtual QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                QWidget* parent = nullptr);
    // A message box with a title of its own.
    virtual QMessageBox::StandardButton captionedMessage(QMessageBox::Icon icon, const QString& caption,
                                                         const QString& text,
                                                         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                                         QWidget* parent = nullptr) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) = 0;
    // A save dialog that adds `defaultSuffix` to a name typed without one and leaves the question
    // of replacing an existing file to the caller. Empty when the user cancels.
    virtual QString saveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir,
                                           const QString& filter, const QString& defaultSuffix) = 0;
    // Opens a file for the user in the program the desktop has for it, else in LibreOffice when
    // installed. False when nothing could open it.
    virtual bool openDocument(const QString& path) = 0;
    // The print dialog for `printer`; true when the user confirms. `options` says what it offers
    // and receives the archive the user chose, if any.
    virtual bool print(QPrinter& printer, QWidget* parent, PrintOptions& options) = 0;
    // Shows `dialog` modally; returns its result.
    virtual int exec(QDialog& dialog) = 0;
    virtual void setClipboardText(const QString& text) = 0;
    virtual void beep() = 0;
    virtual QDateTime now() = 0;

};

// The service in use; real dialogs unless a test installed another.
Dialogs& dialogs();
// Installs `service`, which the caller keeps alive (nullptr: real dialogs again); returns the
// previous one.
Dialogs* setDialogs(Dialogs* service);

// Titles and button texts of message boxes, by their English text ("Warning", "Error",
// "Information", "Confirm", "OK", "Cancel", "&Yes", "&No"...). A translator may replace them;
// until one does, they read in Portuguese (builtInMessageCaption).
QString messageCaption(const QString& key);
QString builtInMessageCaption(const QString& key);
void setMessageCaption(const QString& key, const QString& text);
QString messageTitle(QMessageBox::Icon icon);

// Real dialogs, clipboard and clock.
class QtDialogs : public Dialogs {
public:
    QMessageBox::StandardButton captionedMessage(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, QWidget* parent) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                   const QString& defaultSuffix) override;
    bool openDocument(const QString& path) override;
    bool print(QPrinter& printer, QWidget* parent, PrintOptions& options) override;
    int exec(QDialog& dialog) override;
    void setClipboardText(const QString& text) override;
    void beep() override;
    QDateTime now() override;
};

} // namespace kv::ui
