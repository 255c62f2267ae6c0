#pragma once
// What the report benches share: `kovra` (built beside them) run as a whole process, the demo
// databases made once in the work folder, and a demo's shipping days and first line.
#include "db/database.h"
#include "db/query.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <vector>
#include <cstdio>
#include <cstdlib>

namespace kvbench {

// The demo's operator: the user people at the plant run the report as.
inline const QString kUser = QStringLiteral("OPERADOR");

// Runs `kovra` with `args` and returns what it printed; a failure ends the bench.
inline QByteArray runKovra(const QStringList& args, double* seconds)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kovra"), args);
    p.waitForFinished(-1);
    *seconds = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "kovra %s failed: %s\n", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
        std::exit(1);
    }
    return p.readAllStandardOutput();
}

// Runs `kovra` three times; the median time, and what the last run printed.
inline QByteArray runKovraMedian(const QStringList& args, double* medianSeconds)
{
    std::vector<double> times;
    QByteArray out;
    for (int i = 0; i < 3; ++i) {
        double s = 0;
        out = runKovra(args, &s);
        times.push_back(s);
    }
    std::sort(times.begin(), times.end());
    *medianSeconds = times[1];
    return out;
}

// The folder the bench works in: its first argument, or one in the temporary folder.
inline QString workDir(int argc, char** argv)
{
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::temp().filePath(QStringLiteral("kv_bench_report"));
    QDir().mkpath(dir);
    return dir;
}

// The `size` demo database in `dir`, made there on first use.
inline QString demoDatabase(const QString& dir, const QString& size)
{
    const QString db = QDir(dir).filePath(size + QStringLiteral(".db"));
    if (!QFile::exists(db)) {
        double s = 0;
        runKovra({QStringLiteral("db"), QStringLiteral("create"), db, QStringLiteral("--demo"), size}, &s);
        std::printf("created the %s demo in %.1f s\n", qPrintable(size), s);
    }
    return db;
}

struct DemoSpan {
    QDate first, last;
    double line = 0;
};

// The demo's shipping days and the first production line the filter offers.
inline DemoSpan demoSpan(const QString& path)
{
    kv::db::Database db(QStringLiteral("probe"));
    db.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + kUser});
    db.open();
    DemoSpan s;
    kv::db::Query q(db);
    q.setSqlText(QStringLiteral("select min(data_movimentacao) a, max(data_movimentacao) b from kovra_ven.item_pedido_lote"));
    q.open();
    s.first = q.field(0).asDateTime().date();
    s.last = q.field(1).asDateTime().date();
    kv::db::Query l(db);
    U_RMapeamentoExpedicaoSaida::prepareQ_Linha(l);
    l.open();
    l.next(); // past "<Todas>"
    s.line = l.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    return s;
}

} // namespace kvbench
