// `kovra report data` on the demo plants: whole-process times of the two workloads people run
// (one line on one shipping day; every line over a month), and, in process, the master query and
// the median sequence-list query behind them.
//
//   bench_report_data [WORKDIR]   (the demo databases are made there once, then reused)
#include "bench/support/demo_runs.h"
#include "db/database.h"
#include "db/date_time.h"
#include "db/query.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

namespace stm = U_RMapeamentoExpedicaoSaida;

namespace {

struct InProcess {
    int masterRows = 0, listsKept = 0;
    qint64 itemRows = 0;
    double masterSeconds = 0, itemsSeconds = 0, medianItemMs = 0, p90ItemMs = 0;
};

InProcess inProcess(kv::db::Database& db, QDate from, QDate to, double line)
{
    InProcess r;
    kv::db::Query master(db), item(db);
    stm::prepareQ_Relatorio(master);
    stm::prepareQ_RelatorioItem(item);
    stm::setQ_RelatorioParams(master, {.dataInicial = from, .dataFinal = to, .idLinhaProducao = line});
    QElapsedTimer t;
    t.start();
    master.open();
    r.masterRows = master.rowCount();
    r.masterSeconds = t.nsecsElapsed() / 1e9;
    std::vector<double> each;
    QElapsedTimer total;
    total.start();
    for (master.first(); !master.eof(); master.next()) {
        QElapsedTimer one;
        one.start();
        stm::bindQ_RelatorioItem(item, master, {});
        // Still open: the row binds what the last one did, and the list it has is kept.
        const bool kept = item.isOpen();
        item.open();
        r.itemRows += item.rowCount();
        if (kept)
            ++r.listsKept;
        else
            each.push_back(one.nsecsElapsed() / 1e6);
    }
    r.itemsSeconds = total.nsecsElapsed() / 1e9;
    if (!each.empty()) {
        std::sort(each.begin(), each.end());
        r.medianItemMs = each[each.size() / 2];
        r.p90ItemMs = each[each.size() * 9 / 10];
    }
    return r;
}

void workload(const char* name, const QString& dbPath, kv::db::Database& db, QDate from, QDate to, double line)
{
    QStringList args{QStringLiteral("report"), QStringLiteral("data"), dbPath, QStringLiteral("--from"),
                     from.toString(Qt::ISODate), QStringLiteral("--to"), to.toString(Qt::ISODate)};
    if (line != 0)
        args << QStringLiteral("--line") << QString::number(line);
    // Three runs, the median quoted: a shared machine's noise comes and goes.
    const int runs = 3;
    std::vector<double> times;
    QByteArray out;
    for (int i = 0; i < runs; ++i) {
        double s = 0;
        out = kvbench::runKovra(args, &s);
        times.push_back(s);
    }
    std::sort(times.begin(), times.end());
    const QJsonArray master = QJsonDocument::fromJson(out).object().value(QStringLiteral("master")).toArray();
    qint64 items = 0;
    for (const auto& m : master)
        items += m.toObject().value(QStringLiteral("itens")).toArray().size();
    const InProcess ip = inProcess(db, from, to, line);
    std::printf("%-24s %s..%s line %-3s  kovra %.3f s (median of %d)  master rows %lld  sequence rows %lld\n"
                "%-24s in process: master query %.3f s, %d rows' lists in %.3f s: %d run (median %.3f ms, p90 %.3f ms), "
                "%d kept from the row before\n",
                name, qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                line == 0 ? "all" : qPrintable(QString::number(line)), times[times.size() / 2], runs, qint64(master.size()), items, "",
                ip.masterSeconds, ip.masterRows, ip.itemsSeconds, ip.masterRows - ip.listsKept, ip.medianItemMs, ip.p90ItemMs,
                ip.listsKept);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = kvbench::workDir(argc, argv);
    for (const QString& size : {QStringLiteral("month"), QStringLiteral("year")}) {
        const QString path = kvbench::demoDatabase(dir, size);
        kv::db::Database db(QStringLiteral("Data_Base"));
        db.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + kvbench::kUser});
        db.open();
        const kvbench::DemoSpan s = kvbench::demoSpan(path);
        const QDate day = s.first.addDays(s.first.daysTo(s.last) / 2);
        // One month of shipping: the whole demo for `month`, its middle month for `year`.
        QDate from = s.first, to = s.last;
        if (size == u"year") {
            from = QDate(day.year(), day.month(), 1);
            to = from.addMonths(1).addDays(-1);
        }
        std::printf("== %s demo (%s), shipping %s..%s\n", qPrintable(size), qPrintable(path),
                    qPrintable(s.first.toString(Qt::ISODate)), qPrintable(s.last.toString(Qt::ISODate)));
        workload("typical: one line, 1 day", path, db, day, day, s.line);
        workload("stress: all lines, month", path, db, from, to, 0);
    }
    return 0;
}
