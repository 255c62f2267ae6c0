/*
 * Parses language sections into one name-to-text table each and answers lookups from the selected
 * table, falling back to the caller's text. Loading builds a complete new list before swapping it
 * in, then fits the selected index to it. The free functions reach a localizer through a plain
 * pointer that does not own it, so it must be cleared or replaced before that localizer is
 * destroyed.
 */
#include "suite_localizer.h"
#include "db/error.h"

#include <QFile>
#include <QStringDecoder>

namespace kv::ui {

void SuiteLocalizer::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw kv::Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString content = utf8.decode(bytes);
    if (utf8.hasError())
        content = QString::fromLatin1(bytes);

    std::vector<Language> loaded;
    for (QString line : content.split(QChar(u'\n'))) {
        // Trimming also removes the carriage return left by Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            loaded.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines with no name before the sign, and entries above the first section. Only the
        // first sign splits, so "A=b=c" gives A the text "b=c".
        if (eq <= 0 || loaded.empty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Quotes let a text keep its outer spaces; the size check stops a lone quote from counting
        // as a pair.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        loaded.back().texts.insert(line.left(eq).trimmed(), value);
    }
    languages_ = std::move(loaded);
    setLanguageIndex(index_);
}

QStringList SuiteLocalizer::languages() const
{
    QStringList names;
    for (const auto& l : languages_)
        names << l.name;
    return names;
}

void SuiteLocalizer::setLanguageIndex(int index)
{
    const int last = int(languages_.size()) - 1;
    // With no languages, last is -1 and the outer max brings the index back to 0; text() checks
    // for an empty list before using it.
    index_ = std::max(0, std::min(index, last));
}

QString SuiteLocalizer::text(const QString& name, const QString& builtIn) const
{
    if (!active_ || languages_.empty())
        return builtIn;
    return languages_[size_t(index_)].texts.value(name, builtIn);
}

namespace {
SuiteLocalizer* current = nullptr;
} // namespace

SuiteLocalizer* suiteLocalizer() { return current; }
void setSuiteLocalizer(SuiteLocalizer* localizer) { current = localizer; }

QString suiteText(const QString& name, const QString& builtIn)
{
    return current ? current->text(name, builtIn) : builtIn;
}

} // namespace kv::ui
