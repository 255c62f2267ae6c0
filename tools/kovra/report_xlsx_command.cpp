// `kovra report xlsx`: the report's master rows written headless to a workbook, as the launcher's
// spreadsheet export writes a query.
#include "command.h"
#include "report_options.h"

#include "C_Print_Form5.h"
#include "U_RMapeamentoExpedicaoSaida_Statements.h"
#include "db/database.h"
#include "db/query.h"
#include "report/query_xlsx.h"

#include <QElapsedTimer>
#include <sys/resource.h>

using namespace kovra;
namespace stm = U_RMapeamentoExpedicaoSaida;

namespace {

int reportXlsx(const QStringList& argv)
{
    Args args(argv);
    const QString outPath = args.option(QStringLiteral("out"));
    const bool timing = args.flag(QStringLiteral("timing"));
    const ReportFilter filter = ReportFilter::take(args);
    args.done();
    if (outPath.isEmpty())
        throw UsageError("--out is required");
    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        const QDate dataInicial = filter.dataInicial();
        const QDate dataFinal = filter.dataFinal();
        const double idLinha = filter.idLinha();
        kv::db::Database db(QStringLiteral("Data_Base"));
        openPlant(db, filter.path, filter.user);
        refuseUnknownLine(db, idLinha, filter.line);

        kv::db::Query master(db);
        stm::prepareQ_Relatorio(master);
        stm::setQ_RelatorioParams(master, dataInicial, dataFinal, idLinha, filter.quebrarAlmoxarifado);
        master.setUnidirectional(true); // written as it is read: memory stays flat however many rows
        master.open();
        const qint64 rows = kv::report::writeQueryXlsx(master, outPath, FolhaExportarExcel2());
        out() << outPath << ": " << rows << " master rows\n";
        if (timing) {
            rusage use{};
            getrusage(RUSAGE_SELF, &use);
            out() << QStringLiteral("whole %1 ms, peak %2 MB\n")
                         .arg(double(whole.nsecsElapsed()) / 1e6, 0, 'f', 1)
                         .arg(double(use.ru_maxrss) / 1024.0, 0, 'f', 1);
        }
    });
}

const Registration xlsxCommand(
    {QStringLiteral("report"), QStringLiteral("xlsx"),
     QStringLiteral("DB --from YYYY-MM-DD --to YYYY-MM-DD [--line ID] [--warehouse-break] [--sif-origin] "
                    "[--user NAME] --out FILE.xlsx [--timing]"),
     QStringLiteral("the report's master rows written to a workbook, as the spreadsheet export writes them"),
     reportXlsx});

} // namespace
