#include "desktop_opener.h"

#include "wait_cursor.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace kv::ui {

DesktopOpener::DesktopOpener(QStringList fallbacks) : fallbacks_(std::move(fallbacks)) {}

bool DesktopOpener::started(const QString& program, const QStringList& arguments) const
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    auto* process = new QProcess;
    process->setProgram(found);
    process->setArguments(arguments);
    // Its messages go where ours go; a pipe nobody reads could stop a program that stays.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The verdict is awaited with the windows still painting (not answering input meanwhile).
    QEventLoop wait;
    QTimer timeUp;
    timeUp.setSingleShot(true);
    QObject::connect(&timeUp, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(process, &QProcess::finished, &wait, &QEventLoop::quit);
    QObject::connect(process, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
    process->start();
    timeUp.start(verdictTimeout_);
    if (process->state() != QProcess::NotRunning)
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    if (process->state() != QProcess::NotRunning) {
        // Still running: it has the file. It lives on by itself and is forgotten when it ends.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool ok = process->error() != QProcess::FailedToStart && process->exitStatus() == QProcess::NormalExit
                    && process->exitCode() == 0;
    delete process;
    return ok;
}

bool DesktopOpener::open(const QString& path) const
{
    const QString file = QFileInfo(path).absoluteFilePath();
    {
        WaitCursor hourglass;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        // The desktop's opener reports by its exit status whether a program took the file.
        if (started(QStringLiteral("xdg-open"), {file}))
            return true;
#else
        // Elsewhere the system's own call says whether a program took the file.
        if (QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            return true;
#endif
        for (const QString& program : fallbacks_)
            if (started(program, {file}))
                return true;
    }
    return false;
}

} // namespace kv::ui
