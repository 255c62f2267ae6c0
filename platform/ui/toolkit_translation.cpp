/*
 * Switches Qt's own texts and the default locale to a language number, either set directly or
 * received from a linked dispatcher. A single translator object is reused for the languages, so
 * each switch removes it from the application, loads it again and reinstalls it. The installed
 * flag records whether there is something to remove at the next switch or on destruction.
 */
#include "toolkit_translation.h"
#include "language_dispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kv::ui {

ToolkitTranslation::ToolkitTranslation(QObject* parent) : QObject(parent) {}

ToolkitTranslation::~ToolkitTranslation()
{
    if (installed_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(&qt_);
}

QLocale ToolkitTranslation::locale(int language)
{
    switch (language) {
    case LanguageDispatcher::Spanish: return QLocale(QLocale::Spanish, QLocale::Spain);
    case LanguageDispatcher::English: return QLocale(QLocale::English, QLocale::UnitedStates);
    // Other numbers also give Brazilian Portuguese, but setLanguage() turns them away before
    // asking.
    default: return QLocale(QLocale::Portuguese, QLocale::Brazil);
    }
}

QString ToolkitTranslation::folder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

void ToolkitTranslation::setDispatcher(LanguageDispatcher* dispatcher)
{
    // Dropping the old link first keeps a former dispatcher from still changing the language;
    // before the first link this does nothing.
    disconnect(link_);
    if (!dispatcher)
        return;
    link_ = connect(dispatcher, &LanguageDispatcher::activeLanguageChanged, this, &ToolkitTranslation::setLanguage);
    setLanguage(dispatcher->activeLanguage());
}

void ToolkitTranslation::setLanguage(int language)
{
    if (language < LanguageDispatcher::Portuguese || language > LanguageDispatcher::English)
        return;
    language_ = language;
    if (installed_)
        QCoreApplication::removeTranslator(&qt_);
    installed_ = false;
    QLocale::setDefault(locale(language));
    // The toolkit's texts are written in English: that language needs no translation. A missing
    // translation file leaves them in English as well.
    if (language != LanguageDispatcher::English && QCoreApplication::instance()
        && qt_.load(locale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder()))
        installed_ = QCoreApplication::installTranslator(&qt_);
}

} // namespace kv::ui
