#pragma once
#include <QObject>
#include <QStringList>

namespace kv::ui {

// The module's interface language, counted from 1: 1 Portuguese, 2 Spanish, 3 English.
// Translators link to a dispatcher and follow every change of its active language.
class LanguageDispatcher : public QObject {
    Q_OBJECT
public:
    enum Language { Portuguese = 1, Spanish = 2, English = 3 };

    explicit LanguageDispatcher(QObject* parent = nullptr);

    QStringList languageNames() const { return names_; }
    int activeLanguage() const { return active_; }
    // Passed on to every linked translator, also when it is the language already active.
    void setActiveLanguage(int language);

signals:
    void activeLanguageChanged(int language);

private:
    QStringList names_;
    int active_ = Portuguese;
};

} // namespace kv::ui
