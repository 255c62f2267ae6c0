/*
 * Keeps three texts per target property and writes the one for the current language whenever that
 * language is set. Keyed texts are looked up on request instead. The language number stays within
 * 1 to 3, which keeps the list indexes valid.
 */
#include "translator.h"
#include "language_dispatcher.h"

namespace kv::ui {

namespace {
bool known(int language) { return language >= 1 && language <= 3; }
} // namespace

Translator::Translator(QObject* parent) : QObject(parent) {}

void Translator::add(QObject* target, const char* property, const QString& portuguese, const QString& spanish,
                     const QString& english)
{
    entries_.push_back({target, QByteArray(property), {portuguese, spanish, english}});
    // In language 1 nothing is written, so the target keeps the text it already has; an entry
    // added later under language 2 gets texts[1] at once.
    if (language_ != 1 && known(language_) && target)
        target->setProperty(property, entries_.back().texts.at(language_ - 1));
}

void Translator::addText(const QString& key, const QString& portuguese, const QString& spanish, const QString& english)
{
    texts_.insert(key, {portuguese, spanish, english});
}

void Translator::setDispatcher(LanguageDispatcher* dispatcher)
{
    disconnect(link_);
    if (!dispatcher)
        return;
    link_ = connect(dispatcher, &LanguageDispatcher::activeLanguageChanged, this, &Translator::setLanguage);
    setLanguage(dispatcher->activeLanguage());
}

void Translator::setLanguage(int language)
{
    if (!known(language))
        return;
    language_ = language;
    // Targets destroyed since they were added have become null and are passed over.
    for (const Entry& e : entries_)
        if (e.target)
            e.target->setProperty(e.property.constData(), e.texts.at(language - 1));
    // Sent after the properties are written, so receivers see the new texts.
    emit languageApplied(language);
}

QString Translator::text(const QString& key) const
{
    const auto it = texts_.find(key);
    return it == texts_.end() ? key : it->at(language_ - 1);
}

} // namespace kv::ui
