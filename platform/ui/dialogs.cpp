/*
 * Provides the replaceable service for everything asked of or shown to the user, and the captions
 * its message boxes carry. Callers reach it through dialogs(), which yields the installed service
 * or else the real one. A message gets its title from its icon, then goes to captionedMessage,
 * which also puts the translated texts on the buttons. Captions are looked up first among the
 * replacements and then in the built-in Portuguese table. The installed service and the
 * replacements are process-wide state with no locking.
 */
#include "dialogs.h"
#include "desktop_opener.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace kv::ui {

namespace {

// Not owned. Null means that the real dialogs are in use.
Dialogs* installed = nullptr;

QHash<QString, QString>& captions()
{
    // Built on first use, so captions may be set even while other static objects are being
    // initialized.
    static QHash<QString, QString> map;
    return map;
}

} // namespace

Dialogs::Dialogs() = default;
Dialogs::~Dialogs() = default;

QString builtInMessageCaption(const QString& key)
{
    static const QHash<QString, QString> portuguese = {
        {QStringLiteral("Warning"), QStringLiteral("Aviso")},
        {QStringLiteral("Error"), QStringLiteral("Erro")},
        {QStringLiteral("Information"), QStringLiteral("Informação")},
        {QStringLiteral("Confirm"), QStringLiteral("Confirmação")},
        {QStringLiteral("&Yes"), QStringLiteral("&Sim")},
        {QStringLiteral("&No"), QStringLiteral("&Não")},
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancelar")},
        {QStringLiteral("&Abort"), QStringLiteral("&Anular")},
        {QStringLiteral("&Retry"), QStringLiteral("&Tentar novamente")},
        {QStringLiteral("&Ignore"), QStringLiteral("&Ignorar")},
        {QStringLiteral("&All"), QStringLiteral("&Todos")},
        {QStringLiteral("N&o to All"), QStringLiteral("N&ão para todos")},
        {QStringLiteral("Yes to &All"), QStringLiteral("Sim para t&odos")},
        {QStringLiteral("&Help"), QStringLiteral("Aj&uda")},
    };
    // A key without a translation comes back unchanged, so an unknown caption shows its English
    // text.
    return portuguese.value(key, key);
}

// "Warning" reads "Aviso" until setMessageCaption stores another text for it. An empty replacement
// counts as a replacement too.
QString messageCaption(const QString& key) { return captions().value(key, builtInMessageCaption(key)); }

void setMessageCaption(const QString& key, const QString& text) { captions().insert(key, text); }

QString messageTitle(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning: return messageCaption(QStringLiteral("Warning"));
    case QMessageBox::Critical: return messageCaption(QStringLiteral("Error"));
    case QMessageBox::Information: return messageCaption(QStringLiteral("Information"));
    case QMessageBox::Question: return messageCaption(QStringLiteral("Confirm"));
    // A box without an icon has no caption key and takes the application's name.
    default: return QCoreApplication::applicationName();
    }
}

Dialogs& dialogs()
{
    static QtDialogs real;
    return installed ? *installed : real;
}

Dialogs* setDialogs(Dialogs* service)
{
    // The previous service is returned so that the caller can put it back later; a null one
    // restores the real dialogs in the same way.
    Dialogs* previous = installed;
    installed = service;
    return previous;
}

QMessageBox::StandardButton Dialogs::message(QMessageBox::Icon icon, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    // Passes through the virtual captionedMessage, so a service that implements just that one
    // receives both kinds of message.
    return captionedMessage(icon, messageTitle(icon), text, buttons, defaultButton, parent);
}

QMessageBox::StandardButton QtDialogs::captionedMessage(QMessageBox::Icon icon, const QString& caption,
                                                        const QString& text, QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton, QWidget* parent)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets are possible in this process; the message must not be lost.
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
        // Answers as if the default button had been pressed: a Yes/No question whose default is No
        // gives No. Without a default the answer is Ok.
        return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Ok;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // Pairs each button with its caption key. The keys, ampersands included, must match those of
    // builtInMessageCaption, or the button shows the English text.
    static const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, "OK"},       {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "&Yes"},
        {QMessageBox::No, "&No"},      {QMessageBox::Abort, "&Abort"},  {QMessageBox::Retry, "&Retry"},
        {QMessageBox::Ignore, "&Ignore"}, {QMessageBox::YesToAll, "Yes to &All"},
        {QMessageBox::NoToAll, "N&o to All"}, {QMessageBox::Help, "&Help"}};
    // button() gives null for a button the box does not have, so the whole table can be tried on
    // any box.
    for (const auto& [which, key] : texts)
        if (QAbstractButton* b = box.button(which))
            b->setText(messageCaption(QString::fromLatin1(key)));
    return QMessageBox::StandardButton(box.exec());
}

QString QtDialogs::openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString QtDialogs::saveFileNameWithSuffix(QWidget* parent, const QString& caption, const QString& dir,
                                          const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, as saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    // With the suffix "pdf", a typed "lista" comes back as "lista.pdf".
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool QtDialogs::openDocument(const QString& path)
{
    // The fallbacks are tried in this order, after the desktop's own opener has failed; soffice
    // has its turn only if libreoffice could not take the file.
    return DesktopOpener({QStringLiteral("libreoffice"), QStringLiteral("soffice")}).open(path);
}

// Runs the toolkit's print dialog, which writes the confirmed settings into the printer, and adds
// a tab for the report archive when the options allow it. On return options.archive holds the
// chosen name, or is empty if no archive is wanted.
bool QtDialogs::print(QPrinter& printer, QWidget* parent, PrintOptions& options)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, options.allowPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, options.allowPrintToFile);
    // The toolkit proposes a file of its own when it shows the dialog; the report's proposal
    // replaces it once the dialog is up (the printer stays the default destination).
    if (options.allowPrintToFile && !options.printFileName.isEmpty() && printer.outputFileName().isEmpty()) {
        // A zero timer fires once the dialog's event loop runs, after the toolkit has filled in
        // its own name. The lookup depends on the object name of the toolkit's line edit; where no
        // such child exists, nothing is changed.
        QTimer::singleShot(0, &dialog, [&dialog, name = options.printFileName] {
            if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
                edit->setText(name);
        });
    }
    // Both stay null when no archive is offered, and the check after the dialog relies on that.
    QCheckBox* toArchive = nullptr;
    QLineEdit* archiveName = nullptr;
    if (options.allowArchive) {
        auto* tab = new QWidget;
        // The window title serves as the tab's label.
        tab->setWindowTitle(QStringLiteral("Arquivo de relatório"));
        toArchive = new QCheckBox(QStringLiteral("Gravar também as páginas num arquivo de relatório"), tab);
        archiveName = new QLineEdit(options.archiveFileName, tab);
        toArchive->setObjectName(QStringLiteral("toArchive"));
        archiveName->setObjectName(QStringLiteral("archiveName"));
        auto* layout = new QVBoxLayout(tab);
        layout->addWidget(toArchive);
        layout->addWidget(archiveName);
        layout->addStretch();
        dialog.setOptionTabs({tab});
    }
    // Cleared before the dialog runs, so a cancelled one does not leave the archive name of an
    // earlier run behind.
    options.archive.clear();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The controls are read while the dialog still exists. A ticked box with a blank name trims to
    // an empty text, which means no archive, the same as an unticked box.
    if (toArchive && toArchive->isChecked())
        options.archive = archiveName->text().trimmed();
    return true;
}

int QtDialogs::exec(QDialog& dialog) { return dialog.exec(); }

void QtDialogs::setClipboardText(const QString& text)
{
    // Without a clipboard object the text is dropped silently.
    if (auto* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void QtDialogs::beep() { QApplication::beep(); }

QDateTime QtDialogs::now() { return QDateTime::currentDateTime(); }

} // namespace kv::ui
