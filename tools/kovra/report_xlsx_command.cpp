// `kovra report xlsx`: the report's master rows written headless to a workbook, as the launcher's
// spreadsheet export writes a query.
#include "command.h"
#include "report_options.h"

#include "db/database.h"
#include "db/query.h"
#include "framework/C_Print_Form5.h"
#include "report/query_xlsx.h"

#include <QElapsedTimer>

using namespace kovra;

namespace {

int reportXlsx(const QStringList& argv)
{
    Args args(argv);
    const ReportOutput output = ReportOutput::take(args);
    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        checkOutput(QStringLiteral("out"), output.out, output.filter.path);
        kv::db::Database db(QStringLiteral("Data_Base"));
        kv::db::Query master(db);
        const auto filtro = prepareMaster(db, master, output.filter);
        master.setUnidirectional(true); // written as it is read: the rows are held only while parts are read
        {
            // The parts read one view of the data, as one run does.
            kv::db::SnapshotScope vista(db);
            openMaster(master, filtro, output.filter);
        }
        const auto written = kv::report::writeQueryXlsx(master, output.out, FolhaExportarExcel2());
        out() << output.out << ": " << written.records << " master rows";
        if (written.adjusted.count > 0)
            out() << ", " << written.adjusted.count << " cells adjusted to fit the sheet (the first at row "
                  << written.adjusted.row + 1 << ", column " << written.adjusted.column + 1 << ")";
        out() << "\n";
        noteEmptyReport(written.records, filtro);
        if (output.timing)
            out() << QStringLiteral("whole %1 ms, peak %2 MB\n")
                         .arg(double(whole.nsecsElapsed()) / 1e6, 0, 'f', 1)
                         .arg(peakMemoryMb(), 0, 'f', 1);
    });
}
const Registration xlsxCommand(
    {QStringLiteral("report"), QStringLiteral("xlsx"),
     ReportFilter::usage(QStringLiteral("--out FILE.xlsx [--timing]")),
     QStringLiteral("the report's master rows written to a workbook, as the spreadsheet export writes them"),
     reportXlsx});

} // namespace
