#pragma once
// A writer in another process that holds a database file locked (an exclusive transaction left
// open) until released or destroyed, as a long write on the floor would.
#include <QProcess>
#include <QString>

namespace kvtest {

class LockHolder {
public:
    // True once the lock is held.
    bool hold(const QString& databaseFile)
    {
        writer_.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral("-c"),
                       QStringLiteral("import sqlite3, sys\n"
                                      "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                      "c.execute('begin exclusive')\n"
                                      "print('locked', flush=True)\n"
                                      "sys.stdin.readline()\n"
                                      "c.execute('rollback')\n"),
                       databaseFile});
        return writer_.waitForReadyRead(30000) && writer_.readLine().trimmed() == "locked";
    }
    void release()
    {
        if (writer_.state() == QProcess::NotRunning)
            return;
        writer_.write("\n");
        writer_.closeWriteChannel();
        if (!writer_.waitForFinished(30000))
            writer_.kill();
    }
    ~LockHolder() { release(); }

private:
    QProcess writer_;
};

} // namespace kvtest
