// The spreadsheet export and the consult grid at size:
//  1. `kovra report xlsx` over the month demo's master rows, every line, the whole month;
//  2. a statement of 100,000 and then 1,000,000 rows written to a workbook in this process, with
//     the process's peak memory after each (flat when the writer and the query hold one row);
//  3. `kovra db browse` over a 1,000,000-row table: the time to its first screen.
//
//   bench_export [WORKDIR]   (the demo database is made there once, then reused)
#include "bench/support/demo_runs.h"
#include "db/database.h"
#include "db/query.h"
#include "report/query_xlsx.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMb()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

void monthMasterRows(const QString& dir)
{
    const QString db = kvbench::demoDatabase(dir, QStringLiteral("month"));
    const kvbench::DemoSpan s = kvbench::demoSpan(db);
    const QStringList args{"report", "xlsx", db, "--from", s.first.toString(Qt::ISODate), "--to",
                           s.last.toString(Qt::ISODate), "--out", QDir(dir).filePath("month.xlsx"), "--timing"};
    double median = 0;
    QByteArray out = kvbench::runKovraMedian(args, &median);
    std::printf("month demo, all lines %s..%s: whole command %.3f s (median of 3)\n  %s",
                qPrintable(s.first.toString(Qt::ISODate)), qPrintable(s.last.toString(Qt::ISODate)), median,
                out.replace("\n", "\n  ").chopped(2).constData());
}

void rowsToWorkbook(const QString& dir, int rows)
{
    kv::db::Database db(QStringLiteral("bench"));
    db.setParams({"SERVER NAME=" + QDir(dir).filePath("rows.db"), QStringLiteral("CREATE=TRUE")});
    kv::db::Query q(db);
    q.setSqlText(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                             "select x id, 'linha ' || x nome, x * 1.5 valor, 45000 + x / 100.0 dia from c")
                  .arg(rows));
    q.setDeclaredTypes({{QStringLiteral("DIA"), kv::db::FieldType::DateTime}});
    q.setUnidirectional(true);
    QElapsedTimer t;
    t.start();
    q.open();
    kv::report::QuerySheet sheet;
    sheet.sheetName = QStringLiteral("Relatório");
    const qint64 written = kv::report::writeQueryXlsx(q, QDir(dir).filePath("rows.xlsx"), sheet).records;
    std::printf("%lld rows x 4 columns to a workbook: %.2f s, process peak %.1f MB\n", written, t.nsecsElapsed() / 1e9,
                peakMb());
}

void browseFirstScreen(const QString& dir)
{
    const QString db = QDir(dir).filePath("browse.db");
    double s = 0;
    if (!QFile::exists(db)) {
        kvbench::runKovra({"db", "create", db}, &s);
        kvbench::runKovra({"db", "sql", db, "create table linhas (id integer primary key, nome varchar2(30), valor number)"},
                          &s);
        kvbench::runKovra({"db", "sql", db,
                           "insert into linhas with recursive c(x) as (select 1 union all select x + 1 from c "
                           "where x < 1000000) select x, 'linha ' || x, x * 1.5 from c"},
                          &s);
    }
    const QByteArray out = kvbench::runKovraMedian(
        {"db", "browse", db, "--sql", "select * from linhas", "--png", QDir(dir).filePath("browse.png")}, &s);
    std::printf("kovra db browse, 1,000,000-row table: whole command %.3f s (median of 3)\n  %s", s, out.constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString dir = kvbench::workDir(argc, argv);
    monthMasterRows(dir);
    rowsToWorkbook(dir, 100000);
    rowsToWorkbook(dir, 1000000);
    browseFirstScreen(dir);
    return 0;
}
