// The master rows read by shipping day, in whole processes on the month demo: page 1 of the
// preview from the click for every line over the month against one line on one day (the
// ratio), and `kovra report pdf` and `report data` of the month, each against another build's
// kovra (--vs, today's build) in pairs run alternately. All of it on the cores given (taskset -c)
// and on every core.
//
//   bench_report_parts [WORKDIR] [--vs OTHER_KOVRA] [--cores LIST] [--runs N]
#include "bench/support/demo_runs.h"

#include <QRegularExpression>
#include <QThread>

namespace {

struct Options {
    QString dir, other, cores = QStringLiteral("0,1");
    int runs = 5;
};

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == u"--vs")
            o.other = next, ++i;
        else if (a == u"--cores")
            o.cores = next, ++i;
        else if (a == u"--runs")
            o.runs = std::max(1, next.toInt()), ++i;
        else
            o.dir = a;
    }
    if (o.dir.isEmpty())
        o.dir = QDir::temp().filePath(QStringLiteral("kv_bench_report"));
    QDir().mkpath(o.dir);
    return o;
}

// One whole process of `kovra` (this build's, or `program`), on `cores` when not empty; seconds,
// and what it printed.
QByteArray runOn(const QString& program, const QString& cores, const QStringList& args, double* seconds)
{
    QProcess p;
    QStringList all = args;
    QString exe = program;
    if (!cores.isEmpty()) {
        all = QStringList{QStringLiteral("-c"), cores, program} + args;
        exe = QStringLiteral("taskset");
    }
    QElapsedTimer t;
    t.start();
    p.start(exe, all);
    p.waitForFinished(-1);
    *seconds = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(exe), qPrintable(all.join(u' ')), p.readAllStandardError().constData());
        std::exit(1);
    }
    return p.readAllStandardOutput();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Seconds from the click to page 1, as `kovra report preview --timing` measures it in process.
double firstPage(const QString& kovra, const QString& cores, const QStringList& args)
{
    static const QRegularExpression line(QStringLiteral("master rows ([0-9.]+) ms, page 1 ([0-9.]+) ms after them"));
    double whole = 0;
    const QByteArray printed = runOn(kovra, cores, QStringList{"report", "preview"} + args + QStringList{"--timing"}, &whole);
    const auto m = line.match(QString::fromUtf8(printed));
    if (!m.hasMatch()) {
        std::fprintf(stderr, "no timing line in: %s\n", printed.constData());
        std::exit(1);
    }
    return (m.captured(1).toDouble() + m.captured(2).toDouble()) / 1000;
}

void pageOneRatio(const Options& o, const QString& kovra, const char* build, const QString& cores, const QString& db,
                  const kvbench::DemoSpan& s)
{
    const QDate day = s.first.addDays(s.first.daysTo(s.last) / 2);
    const QStringList oneDay{db, "--from", day.toString(Qt::ISODate), "--to", day.toString(Qt::ISODate), "--line",
                             QString::number(s.line)};
    const QStringList month{db, "--from", s.first.toString(Qt::ISODate), "--to", s.last.toString(Qt::ISODate)};
    std::vector<double> d, m;
    for (int i = 0; i < o.runs; ++i) { // alternately, so that the machine's noise falls on both
        d.push_back(firstPage(kovra, cores, oneDay));
        m.push_back(firstPage(kovra, cores, month));
    }
    const double md = median(d), mm = median(m);
    std::printf("  %-6s page 1 from the click: one line, one day %.3f s; all lines, the month %.3f s; ratio %.1fx\n", build,
                md, mm, mm / md);
    std::fflush(stdout);
}

void ab(const Options& o, const QString& kovra, const QString& cores, const char* name, const QStringList& args)
{
    std::vector<double> a, b;
    for (int i = 0; i < o.runs; ++i) {
        double s = 0;
        runOn(kovra, cores, args, &s);
        a.push_back(s);
        if (!o.other.isEmpty()) {
            runOn(o.other, cores, args, &s);
            b.push_back(s);
        }
    }
    if (b.empty()) {
        std::printf("  %-34s %.3f s (median of %d)\n", name, median(a), o.runs);
    } else {
        std::printf("  %-34s this build %.3f s, the other %.3f s: %.2fx (medians of %d pairs run alternately)\n", name,
                    median(a), median(b), median(a) / median(b), o.runs);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const Options o = parse(argc, argv);
    const QString kovra = QCoreApplication::applicationDirPath() + QStringLiteral("/kovra");
    const QString db = kvbench::demoDatabase(o.dir, QStringLiteral("month"));
    const kvbench::DemoSpan s = kvbench::demoSpan(db);
    const QString from = s.first.toString(Qt::ISODate), to = s.last.toString(Qt::ISODate);
    std::printf("== month demo (%s), shipping %s..%s; this build %s%s%s\n", qPrintable(db), qPrintable(from), qPrintable(to),
                qPrintable(kovra), o.other.isEmpty() ? "" : ", the other ", qPrintable(o.other));
    for (const QString& cores : {o.cores, QString()}) {
        std::printf("-- on %s\n", cores.isEmpty() ? qPrintable(QStringLiteral("every core (%1)").arg(QThread::idealThreadCount()))
                                                  : qPrintable(QStringLiteral("cores %1").arg(cores)));
        pageOneRatio(o, kovra, "this", cores, db, s);
        if (!o.other.isEmpty())
            pageOneRatio(o, o.other, "other", cores, db, s);
        const QString pdf = QDir(o.dir).filePath(QStringLiteral("parts-month.pdf"));
        ab(o, kovra, cores, "kovra report pdf, all lines, month", {"report", "pdf", db, "--from", from, "--to", to, "--out", pdf});
        ab(o, kovra, cores, "kovra report data, all lines, month", {"report", "data", db, "--from", from, "--to", to});
        const QDate day = s.first.addDays(s.first.daysTo(s.last) / 2);
        ab(o, kovra, cores, "kovra report pdf, one line, one day",
           {"report", "pdf", db, "--from", day.toString(Qt::ISODate), "--to", day.toString(Qt::ISODate), "--line",
            QString::number(s.line), "--out", pdf});
    }
    return 0;
}
