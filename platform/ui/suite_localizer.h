#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv::ui {

// Texts of the standard controls (date edits, grids...) in the suite's languages, from an
// ini file: each [section] is one language, in file order; each line NAME=text replaces one
// built-in text. Inactive, it answers every lookup with the built-in text.
class SuiteLocalizer {
public:
    // Reads the file (UTF-8, or Latin-1 when it is not valid UTF-8). Throws when it cannot
    // be read; what was loaded before is replaced only on success.
    void loadFromFile(const QString& path);

    QStringList languages() const;
    // Counted from 0; clamped to the languages the file defines.
    void setLanguageIndex(int index);

    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

    QString text(const QString& name, const QString& builtIn) const;

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    std::vector<Language> languages_;
    int index_ = 0;
    bool active_ = false;
};

// The localizer the standard controls read (the data module's, while it exists).
SuiteLocalizer* suiteLocalizer();
void setSuiteLocalizer(SuiteLocalizer* localizer);
// A standard control's text: the suite localizer's entry `name`, or `builtIn`.
QString suiteText(const QString& name, const QString& builtIn);

} // namespace kv::ui
