#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QStringList>
#include <vector>

namespace kv::ui {

class LanguageDispatcher;

// Three texts (Portuguese, Spanish, English) per property of a window's components, applied
// when the linked dispatcher's language changes. A language outside 1 to 3 changes nothing.
class Translator : public QObject {
    Q_OBJECT
public:
    explicit Translator(QObject* parent = nullptr);

    void add(QObject* target, const char* property, const QString& portuguese, const QString& spanish,
             const QString& english);
    // Texts that are not properties (message captions, for instance), read with text().
    void addText(const QString& key, const QString& portuguese, const QString& spanish, const QString& english);

    // Links to `dispatcher` and applies its active language at once.
    void setDispatcher(LanguageDispatcher* dispatcher);

    int language() const { return language_; }
    void setLanguage(int language);
    // The key's text in the current language; the key itself when unknown.
    QString text(const QString& key) const;

signals:
    void languageApplied(int language);

private:
    struct Entry {
        QPointer<QObject> target;
        QByteArray property;
        QStringList texts;
    };
    std::vector<Entry> entries_;
    QHash<QString, QStringList> texts_;
    QMetaObject::Connection link_;
    int language_ = 1;
};

} // namespace kv::ui
