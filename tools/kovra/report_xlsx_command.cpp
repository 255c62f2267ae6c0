// `kovra report xlsx`: the report written headless to a spreadsheet: its master rows, as the
// launcher's spreadsheet export writes a query, or (--sides) its sides, totals and filter, as the
// report window's "Excel (lados)" writes them; --csv writes the same rows as CSV.
#include "command.h"
#include "interrupt.h"
#include "progress.h"
#include "report_options.h"
#include "report_run.h"
#include "report_window.h"

#include "db/database.h"
#include "db/query.h"
#include "framework/C_Print_Form5.h"
#include "report/query_xlsx.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Planilha.h"
#include "ui/abort.h"

#include <QElapsedTimer>
#include <memory>
#include <optional>

using namespace kovra;
namespace stm = U_RMapeamentoExpedicaoSaida;

namespace {

// "120 of 2000 rows" on a terminal, and whether to go on: Ctrl+C stops the export.
class TerminalProgress {
public:
    bool shown() const { return probe_.shown(); }
    bool step(qint64 done, qint64 total)
    {
        if (!line_)
            line_.emplace(QStringLiteral("of %1 rows").arg(total), QStringLiteral("Ctrl+C cancels"));
        line_->update(done, total > 0 ? double(done) / double(total) : -1);
        return !InterruptRequest::requested();
    }

private:
    Progress probe_{QString()}; // draws nothing until updated: only asked whether it would
    std::optional<Progress> line_;
};

kv::report::QueryXlsxResult masterRows(const ReportOutput& output, const QString& path, bool csv,
                                       TerminalProgress& progress)
{
    kv::db::Database db(QStringLiteral("Data_Base"));
    kv::db::Query master(db);
    const auto filtro = prepareMaster(db, master, output.filter);
    // Written as it is read, so memory stays flat however many rows; a person watching is told
    // how many there are, which takes holding them.
    master.setUnidirectional(!progress.shown());
    {
        // The parts read one view of the data, as one run does.
        kv::db::SnapshotScope vista(db);
        openMaster(master, filtro, output.filter);
    }
    const qint64 total = progress.shown() ? master.rowCount() : 0;
    const kv::report::RowProgress step = [&](qint64 rows) { return progress.step(rows, total); };
    kv::report::QuerySheet sheet = FolhaExportarExcel2(stm::TituloDaPlanilha(), stm::sessionUser(db));
    sheet.integerColumns = stm::ColunasInteirasDoMestre();
    const kv::report::QueryXlsxResult written = csv
        ? kv::report::QueryXlsxResult{kv::report::writeQueryCsv(master, path, step), {}}
        : kv::report::writeQueryXlsx(master, path, sheet, step);
    noteEmptyReport(written.records, filtro);
    return written;
}

qint64 sides(const ReportOutput& output, const QString& path, bool csv, TerminalProgress& progress, int& masterCount)
{
    kv::db::Database host(QStringLiteral("kovra"));
    const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, output.filter));
    const stm::ProgressoExportacao step = [&](qint64 done, qint64 total) { return progress.step(done, total); };
    const qint64 n = csv ? stm::GravarCsvLados(*janela, path, step) : stm::GravarPlanilhaLados(*janela, path, step);
    masterCount = janela->contagem.linhasMestre;
    noteEmptyReport(masterCount, janela->FiltroDaExecucao());
    return n;
}

int reportXlsx(const QStringList& argv)
{
    Args args(argv);
    const bool withSides = args.flag(QStringLiteral("sides"));
    const bool csv = args.flag(QStringLiteral("csv"));
    const ReportOutput output = ReportOutput::take(args, csv ? QString() : QStringLiteral("a workbook"));
    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        const OutputFile file(output.out);
        file.check(output.filter.path);
        const InterruptRequest interrupt;
        TerminalProgress progress;
        try {
            if (withSides) {
                int master = 0;
                const qint64 n = sides(output, file.path(), csv, progress, master);
                file.deliver();
                file.said() << output.out << ": " << n << " sides, " << master << " master rows\n";
            } else {
                const auto written = masterRows(output, file.path(), csv, progress); // before anything is said
                file.deliver();
                file.said() << output.out << ": " << written.records << " master rows";
                if (written.adjusted.count > 0)
                    file.said() << ", " << written.adjusted.count
                                << " cells adjusted to fit the sheet (the first at row " << written.adjusted.row + 1
                                << ", column " << written.adjusted.column + 1 << ")";
                file.said() << "\n";
            }
        } catch (const kv::Abort&) {
            refuse(QStringLiteral("cancelled; %1 is as it was").arg(output.out));
        }
        if (output.timing)
            file.said() << QStringLiteral("whole %1 ms, peak %2 MB\n")
                               .arg(ms(whole.nsecsElapsed()), 0, 'f', 1)
                               .arg(peakMemoryMb(), 0, 'f', 1);
    });
}
const Registration xlsxCommand(
    {QStringLiteral("report"), QStringLiteral("xlsx"),
     ReportFilter::usage(QStringLiteral("[--sides] [--csv] --out FILE [--timing]")),
     QStringLiteral("the report's master rows written to a workbook, as the spreadsheet export writes them; --sides: "
                    "its sides, totals and filter, as \"Excel (lados)\" writes them; --csv: the same rows as CSV"),
     reportXlsx,
     ReportOutput::options(QStringLiteral("workbook (with --csv: the CSV file, - for standard output)"),
                           {{QStringLiteral("--sides"),
                             QStringLiteral("the sides, totals and filter instead of the master rows")},
                            {QStringLiteral("--csv"), QStringLiteral("CSV instead of a workbook")}})});

} // namespace
