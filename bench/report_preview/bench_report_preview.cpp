// The preview of long reports on the month demo, as `kovra report preview --timing` measures it
// in a whole process: the master rows, page 1 after them, finding "Total Geral" (printed only on
// the last page, so every page is laid out first) and the memory peak, for a week of all lines
// (about 400 pages) and the whole month of all lines (about 1,500 pages). Then the month as a PDF
// and as the report's data alone, whose time the PDF and the preview should stay close to.
//
//   bench_report_preview [WORKDIR]   (the demo database is made there once, then reused)
#include "bench/support/demo_runs.h"

#include <QRegularExpression>

namespace {

struct Figures {
    double whole = 0, master = 0, firstPage = 0, find = 0, peak = 0;
};

// Median of three runs of the preview with its figures taken from the timing line.
Figures preview(const QString& db, QDate from, QDate to)
{
    const QStringList args{"report", "preview", db, "--from", from.toString(Qt::ISODate), "--to",
                           to.toString(Qt::ISODate), "--find", "Total Geral", "--timing"};
    static const QRegularExpression line(
        QStringLiteral("master rows ([0-9.]+) ms, page 1 ([0-9.]+) ms after them, find ([0-9.]+) ms, peak ([0-9.]+) MB"));
    std::vector<Figures> runs;
    QByteArray printed;
    for (int i = 0; i < 3; ++i) {
        Figures f;
        printed = kvbench::runKovra(args, &f.whole);
        const auto m = line.match(QString::fromUtf8(printed));
        if (!m.hasMatch()) {
            std::fprintf(stderr, "no timing line in: %s\n", printed.constData());
            std::exit(1);
        }
        f.master = m.captured(1).toDouble() / 1000;
        f.firstPage = m.captured(2).toDouble() / 1000;
        f.find = m.captured(3).toDouble() / 1000;
        f.peak = m.captured(4).toDouble();
        runs.push_back(f);
    }
    std::sort(runs.begin(), runs.end(), [](const Figures& a, const Figures& b) { return a.whole < b.whole; });
    std::printf("  %s", printed.constData());
    return runs[1];
}

void report(const char* name, const Figures& f)
{
    std::printf("%-22s master rows %.3f s, page 1 %.3f s after them (%.3f s from the click), find on the last "
                "page %.3f s, whole preview %.3f s, peak %.1f MB (median of 3 by whole command %.3f s)\n",
                name, f.master, f.firstPage, f.master + f.firstPage, f.find, f.master + f.firstPage + f.find,
                f.peak, f.whole);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = kvbench::workDir(argc, argv);
    const QString db = kvbench::demoDatabase(dir, QStringLiteral("month"));
    const kvbench::DemoSpan s = kvbench::demoSpan(db);
    std::printf("== month demo (%s), shipping %s..%s\n", qPrintable(db), qPrintable(s.first.toString(Qt::ISODate)),
                qPrintable(s.last.toString(Qt::ISODate)));

    const QDate weekStart = s.first.addDays(2);
    report("week, all lines", preview(db, weekStart, weekStart.addDays(6)));
    const Figures month = preview(db, s.first, s.last);
    report("month, all lines", month);

    const QString from = s.first.toString(Qt::ISODate), to = s.last.toString(Qt::ISODate);
    double data = 0, pdf = 0;
    kvbench::runKovraMedian({"report", "data", db, "--from", from, "--to", to}, &data);
    const QByteArray printed = kvbench::runKovraMedian(
        {"report", "pdf", db, "--from", from, "--to", to, "--out", QDir(dir).filePath("preview-month.pdf"), "--timing"},
        &pdf);
    std::printf("month, all lines: kovra report data %.3f s; kovra report pdf %.3f s (%.2fx); preview to the last "
                "page %.3f s (%.2fx)\n  %s",
                data, pdf, pdf / data, month.whole, month.whole / data, printed.constData());
    return 0;
}
