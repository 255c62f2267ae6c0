#include "output_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <optional>
#include <sys/stat.h>
#include <vector>

namespace kv::files {

namespace {

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

// The file a name reaches now, following links; none when nothing is there.
std::optional<Identity> identityOf(const QString& path)
{
    struct stat st{};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return Identity{st.st_dev, st.st_ino};
}

// `path` with its folder spelt one way (absolute, links and dots resolved) and its own name kept.
QString spelt(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

// The names a file goes by: as spelt, and where its links lead.
QStringList namesOf(const QString& path)
{
    QStringList names{spelt(path)};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (!canonical.isEmpty() && !names.contains(canonical))
        names << canonical;
    return names;
}

struct Entry {
    quint64 id;
    QString what;
    QStringList names;      // the file's names with each companion's suffix, the file's first
    std::optional<Identity> identity; // the file itself, as it was when reading began
};

struct Registry {
    QMutex mutex;
    std::vector<Entry> entries;
    quint64 next = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

[[noreturn]] void refuse(TargetRefused::Reason reason, const QString& path, const QString& text)
{
    throw TargetRefused(reason, path, text.arg(path));
}

} // namespace

TargetRefused::TargetRefused(Reason reason, const QString& path, const QString& message)
    : kv::Error(message), reason_(reason), path_(path)
{
}

ReadFile::ReadFile(const QString& path, const QString& what, const QStringList& companions)
{
    Entry e{0, what, {}, identityOf(path)};
    for (const QString& name : namesOf(path))
        for (const QString& suffix : QStringList{QString()} + companions)
            e.names << name + suffix;
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    e.id = id_ = r.next++;
    r.entries.push_back(std::move(e));
}

ReadFile::~ReadFile()
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    std::erase_if(r.entries, [&](const Entry& e) { return e.id == id_; });
}

QStringList databaseCompanions()
{
    return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

void checkTarget(const QString& path)
{
    using R = TargetRefused::Reason;
    const QFileInfo info(path);
    if (path.isEmpty() || info.fileName().isEmpty())
        refuse(R::NotRegular, path, QStringLiteral("\"%1\" não é o nome de um arquivo. Escolha outro arquivo."));
    if (info.isSymLink() && !info.exists())
        refuse(R::NotRegular, path, QStringLiteral("%1 é um atalho para um arquivo que não existe. Escolha outro arquivo."));
    if (info.isDir())
        refuse(R::Folder, path, QStringLiteral("%1 é uma pasta, não um arquivo. Escolha outro arquivo."));
    if (info.exists() && !info.isFile())
        refuse(R::NotRegular, path,
               QStringLiteral("%1 não é um arquivo comum (é um dispositivo, um pipe ou um socket). Escolha outro arquivo."));
    const QString written = info.exists() ? info.canonicalFilePath() : path;
    if (!QFileInfo(QFileInfo(written).absolutePath()).isDir())
        refuse(R::NoFolder, path, QStringLiteral("A pasta do arquivo %1 não existe. Escolha outro arquivo."));

    const QStringList targetNames = namesOf(path);
    const std::optional<Identity> target = identityOf(path);
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    for (const Entry& e : r.entries) {
        bool same = target && e.identity == target;
        for (const QString& name : e.names) {
            if (same)
                break;
            // By name for what may not exist yet (a journal), by identity for another link to it.
            same = targetNames.contains(name) || (target && identityOf(name) == target);
        }
        if (same)
            refuse(R::BeingRead, path,
                   QStringLiteral("O arquivo %1 não pode ser substituído: é %2. Escolha outro arquivo.")
                       .replace(QStringLiteral("%2"), e.what));
    }
}

} // namespace kv::files
