#pragma once
// The `kovra` command of this build, run as a separate process the way people and scripts run it.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace kvtest {

inline QString kovraPath() { return qEnvironmentVariable("KV_BINARY_DIR") + QStringLiteral("/bin/kovra"); }

struct KovraRun {
    int code = -1; // -1: it crashed or did not end within two minutes
    QByteArray out, err;
};

inline KovraRun runKovra(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(kovraPath(), args);
    KovraRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace kvtest
