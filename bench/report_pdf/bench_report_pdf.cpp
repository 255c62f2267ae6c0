// `kovra report pdf` on the month demo in the two workloads people run (one line on one
// shipping day; every line over the whole month): whole-command time, pages, the split between
// statements, layout and PDF writing, and the memory peak. Then, in process, the time from a
// click on "&Visualiza" to page 1 in the preview, for the typical workload.
//
//   bench_report_pdf [WORKDIR]   (the demo database is made there once, then reused)
#include "bench/support/demo_runs.h"
#include "data/U_Datamodule_Library.h"
#include "db/database.h"
#include "db/query.h"
#include "framework/U_Preview.h"
#include "report/report.h"
#include "report/viewer.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"
#include "ui/application.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace {

void workload(const char* name, const QString& db, const QString& pdf, QDate from, QDate to, double line)
{
    QStringList args{"report", "pdf", db, "--from", from.toString(Qt::ISODate), "--to", to.toString(Qt::ISODate),
                     "--out", pdf, "--timing"};
    if (line != 0)
        args << "--line" << QString::number(line);
    double median = 0;
    QByteArray out = kvbench::runKovraMedian(args, &median);
    std::printf("%-26s %s..%s line %s: whole command %.3f s (median of 3)\n  %s", name,
                qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                line == 0 ? "all" : qPrintable(QString::number(line)), median,
                out.replace("\n", "\n  ").chopped(2).constData());
    std::fflush(stdout);
}

// Seconds from the click on "&Visualiza" to page 1 showing in the preview.
double firstPreviewPage(const QString& db, QDate day, double line)
{
    auto& app = kv::ui::Application::instance();
    kv::db::Database host(QStringLiteral("host"));
    host.setParams({"SERVER NAME=" + db, "USER NAME=" + kvbench::kUser});
    host.open();
    DefinirEmpresa(host, 1);
    DataModule_Library = app.createForm<TDataModule_Library>();
    DataModule_Library->DBSync(host.handle(), [](QObject*, const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
    });
    auto* w = app.createForm<TF_RMapeamentoExpedicaoSaida>();
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    w->SelecionarLinha(line);
    w->dtDataInicio->setDate(day);
    w->dtDataFim->setDate(day);
    QElapsedTimer t;
    double seconds = -1;
    QTimer::singleShot(0, [&] {
        while (!F_Preview || F_Preview->ppViewer1->currentPage() != 1)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        seconds = t.nsecsElapsed() / 1e9;
        F_Preview->close();
    });
    t.start();
    w->B_Visualiza->click();
    delete w;
    delete DataModule_Library;
    DataModule_Library = nullptr;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const QString dir = kvbench::workDir(argc, argv);
    const QString db = kvbench::demoDatabase(dir, QStringLiteral("month"));
    const kvbench::DemoSpan s = kvbench::demoSpan(db);
    const QDate day = s.first.addDays(s.first.daysTo(s.last) / 2);
    std::printf("== month demo (%s), shipping %s..%s\n", qPrintable(db), qPrintable(s.first.toString(Qt::ISODate)),
                qPrintable(s.last.toString(Qt::ISODate)));
    workload("typical: one line, 1 day", db, QDir(dir).filePath("typical.pdf"), day, day, s.line);
    workload("stress: all lines, month", db, QDir(dir).filePath("stress.pdf"), s.first, s.last, 0);
    std::vector<double> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(firstPreviewPage(db, day, s.line));
    std::sort(first.begin(), first.end());
    std::printf("typical: \"&Visualiza\" to page 1 in the preview %.3f s (median of 3)\n", first[1]);
    return 0;
}
