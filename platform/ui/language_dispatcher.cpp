/*
 * Keeps the active language number and signals every set, storing it first so receivers read the
 * new one.
 */
#include "language_dispatcher.h"

namespace kv::ui {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent),
      names_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")}
{
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    active_ = language;
    emit activeLanguageChanged(language);
}

} // namespace kv::ui
