/*
 * Adds a translator to the application that answers one shortcut text and leaves other lookups to
 * the translators after it.
 */
#include "key_names.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

namespace kv::ui {

namespace {

class SuiteKeyNames final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No translation file is loaded, so the base class would report this translator as empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "QShortcut") == 0 && qstrcmp(sourceText, "Return") == 0)
            return QStringLiteral("Enter");
        return {};
    }
};

} // namespace

void useSuiteKeyNames()
{
    // Clears itself when the application deletes its child translator, so a later application gets
    // a new one.
    static QPointer<QTranslator> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new SuiteKeyNames(QCoreApplication::instance());
    QCoreApplication::installTranslator(installed);
}

} // namespace kv::ui
