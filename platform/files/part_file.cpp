#include "part_file.h"
#include "output_target.h"

#include "db/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::files {

namespace {

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

[[noreturn]] void failWritingBecause(const QString& path, const QString& why)
{
    throw kv::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(path, why));
}

// Where the bytes go: the file a link leads to, so that the link stays a link.
QString destinationOf(const QString& target)
{
    const QFileInfo info(target);
    return info.isSymLink() && info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

QString partSuffix()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return s;
}

} // namespace

QString partFileTemplate(const QString& target)
{
    return destinationOf(target) + QStringLiteral(".%1.XXXXXX.part").arg(QCoreApplication::applicationPid());
}

void failWriting(const QString& path)
{
    throw kv::Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(path));
}

bool syncToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

void removeDeadParts(const QString& target)
{
    const QFileInfo info(destinationOf(target));
    const QDir dir = info.absoluteDir();
    const QString name = info.fileName();
    // Each part's name carries the process that made it: TARGET.PID.XXXXXX.part.
    const QRegularExpression part(u'^' + QRegularExpression::escape(name) + QStringLiteral(R"(\.(\d+)\.\w{6}\.part$)"));
    for (const QString& entry : dir.entryList({name + QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const auto m = part.match(entry);
        bool ok = false;
        const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        if (ok && pid > 0 && pid <= INT_MAX && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            QFile::remove(dir.filePath(entry));
    }
}

PartFile::PartFile(const QString& target) : target_(target)
{
    checkTarget(target);
    removeDeadParts(target);
    const QString pattern = partFileTemplate(target);
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        part_ = pattern.chopped(int(sizeof "XXXXXX.part") - 1) + partSuffix() + QStringLiteral(".part");
        // 0666 as any new file: the process's umask decides, as it would for the file itself.
        fd = ::open(QFile::encodeName(part_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            failWritingBecause(target, systemError());
    }
    if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(part_);
        failWritingBecause(target, file_.errorString());
    }
}

PartFile::~PartFile()
{
    if (!committed_) {
        file_.close();
        QFile::remove(part_);
    }
}

void PartFile::commit()
{
    // The flush comes first: a write that fails while the buffer empties must not be renamed in.
    bool synced;
    if (file_.isOpen()) {
        synced = file_.flush() && ::fsync(file_.handle()) == 0;
        file_.close();
        synced = synced && file_.error() == QFileDevice::NoError;
    } else {
        synced = syncToDisk(part_);
    }
    if (!synced)
        failWritingBecause(target_, file_.error() != QFileDevice::NoError ? file_.errorString() : systemError());
    // What the target is may have changed while the part was written.
    checkTarget(target_);
    const QString destination = destinationOf(target_);
    struct stat old{};
    if (::stat(QFile::encodeName(destination).constData(), &old) == 0
        && ::chmod(QFile::encodeName(part_).constData(), old.st_mode & 07777) != 0)
        failWritingBecause(target_, systemError());
    // rename() replaces the old file in one step: it is there whole until the new one is.
    if (std::rename(QFile::encodeName(part_).constData(), QFile::encodeName(destination).constData()) != 0)
        failWritingBecause(target_, systemError());
    committed_ = true;
    syncToDisk(QFileInfo(destination).absolutePath()); // the new name; the file itself is whole either way
}

void writeWhole(const QString& path, const std::function<bool(QIODevice&)>& write)
{
    PartFile part(path);
    if (!write(part.file()))
        failWriting(path);
    part.commit();
}

} // namespace kv::files
