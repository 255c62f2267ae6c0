// The report archive beside the PDF for the month demo of all lines: time to write each (whole
// `kovra` command, same laying out), their sizes, time to open the archive again and to turn it
// into a PDF. Usage: bench_report_archive [WORKDIR]
#include "bench/support/demo_runs.h"
#include "report/archive.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>

using namespace kvbench;

// Runs the kovra command three times, to print the PDF, to write the archive and to turn that
// archive into a second PDF, then opens the archive in this process. The archive has to be written
// before the last two steps, which read it. Each command is run once, and only opening the archive
// is repeated for a median.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = workDir(argc, argv);
    const QString db = demoDatabase(dir, QStringLiteral("month"));
    const DemoSpan span = demoSpan(db);
    // Shared by both report commands, so the PDF and the archive cover the same database and days
    // and their times and sizes can be compared.
    const QStringList filter{db, QStringLiteral("--from"), span.first.toString(Qt::ISODate), QStringLiteral("--to"),
                             span.last.toString(Qt::ISODate)};
    const QString pdf = QDir(dir).filePath(QStringLiteral("month.pdf"));
    const QString raf = QDir(dir).filePath(QStringLiteral("month.raf"));
    const QString again = QDir(dir).filePath(QStringLiteral("month-from-archive.pdf"));

    double pdfSeconds = 0, rafSeconds = 0, convertSeconds = 0;
    // Only this run's output is kept, for the first line of the results.
    const QByteArray printed = runKovra(QStringList{QStringLiteral("report"), QStringLiteral("pdf")} + filter
                                            + QStringList{QStringLiteral("--out"), pdf},
                                        &pdfSeconds);
    runKovra(QStringList{QStringLiteral("report"), QStringLiteral("archive")} + filter
                 + QStringList{QStringLiteral("--out"), raf},
             &rafSeconds);
    runKovra({QStringLiteral("report"), QStringLiteral("pdf"), QStringLiteral("--from-archive"), raf,
              QStringLiteral("--out"), again},
             &convertSeconds);

    std::vector<double> opens;
    size_t pages = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        // The timing spans the whole read; the page count of the last pass is the one printed.
        pages = kv::report::readArchive(raf)->pages.size();
        opens.push_back(t.nsecsElapsed() / 1e9);
    }
    // Sorted so that opens[1] below is the median: 0.30, 0.21 and 0.24 give 0.24. That index holds
    // only for three passes.
    std::sort(opens.begin(), opens.end());

    std::printf("month demo, all lines, %s to %s: %s", qPrintable(span.first.toString(Qt::ISODate)),
                qPrintable(span.last.toString(Qt::ISODate)), printed.constData());
    std::printf("PDF:     written in %.2f s (whole command), %.1f MB\n", pdfSeconds, QFileInfo(pdf).size() / 1e6);
    // Starting with 100.0 makes the division floating point; dividing the two integer sizes first
    // would cut the fraction off. An archive of 3 MB beside a PDF of 12 MB prints 25%.
    std::printf("archive: written in %.2f s (whole command), %.1f MB (%.0f%% of the PDF)\n", rafSeconds,
                QFileInfo(raf).size() / 1e6, 100.0 * QFileInfo(raf).size() / QFileInfo(pdf).size());
    std::printf("archive: opened (read, checked, %zu pages decoded) in %.3f s (median of 3)\n", pages, opens[1]);
    std::printf("archive to PDF: %.2f s (whole command)\n", convertSeconds);
    return 0;
}
