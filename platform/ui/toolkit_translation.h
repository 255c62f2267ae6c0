#pragma once
#include <QLocale>
#include <QObject>
#include <QTranslator>

namespace kv::ui {

class LanguageDispatcher;

// The toolkit's own texts (print and file dialogs, standard buttons, context menus, the
// calendar of a date edit) in the module's language: Qt's translation for that language is
// installed on the application and the language's locale becomes the default one. Follows the
// linked dispatcher; a language outside 1 to 3 changes nothing.
class ToolkitTranslation : public QObject {
    Q_OBJECT
public:
    explicit ToolkitTranslation(QObject* parent = nullptr);
    ~ToolkitTranslation() override;

    // Links to `dispatcher` and applies its active language at once.
    void setDispatcher(LanguageDispatcher* dispatcher);
    void setLanguage(int language);
    int language() const { return language_; }

    // The locale of a language number (1 Portuguese of Brazil, 2 Spanish, 3 English).
    static QLocale locale(int language);
    // Where Qt's translations are read from.
    static QString folder();

private:
    QTranslator qt_;
    bool installed_ = false;
    int language_ = 0;
    QMetaObject::Connection link_;
};

} // namespace kv::ui
