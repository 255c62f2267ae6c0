/*
 * Runs the filtered report headless and hands it to the caller's `write`, which both lays out and
 * writes the pages. The window prepares the report first; while `write` runs, a signal connection
 * counts pages and feeds the progress line. The output file is delivered only after `write`
 * returns, and the summary and timings follow from the counts the window kept in `contagem`.
 */
#include "report_run.h"
#include "progress.h"
#include "report_options.h"
#include "report_window.h"

#include "report/report.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include <QElapsedTimer>
#include <memory>

namespace kovra {

double ms(qint64 ns) { return double(ns) / 1e6; }

int writeLaidOutReport(Args& args, const std::function<void(kv::report::Report&, const QString&)>& write,
                       const QString& fileOnly)
{
    const ReportOutput output = ReportOutput::take(args, fileOnly);
    const QString& outPath = output.out;
    const bool timing = output.timing;
    const ReportFilter& filter = output.filter;

    QElapsedTimer whole;
    whole.start();
    return runRefusable([&] {
        const OutputFile file(outPath);
        file.check(filter.path);
        kv::db::Database host(QStringLiteral("kovra"));
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, filter));

        QElapsedTimer t;
        t.start();
        janela->PrepararRelatorio();
        kv::report::Report& relatorio = *janela->RelatorioProprio;
        relatorio.deviceType = kv::report::DeviceType::PdfFile;
        relatorio.outputFileName = file.path();
        int paginas = 0;
        {
            Progress progress(QStringLiteral("pages laid out and written"));
            // The share done is the share of master rows laid out, so all of them are fetched
            // first; only for a person watching.
            const int linhas = progress.shown() ? janela->Q_Relatorio->rowCount() : 0;
            const QMetaObject::Connection contando =
                QObject::connect(&relatorio, &kv::report::Report::pageGenerated, [&](int pagina) {
                    // Keeps the highest page number signalled, so a lower or repeated number
                    // cannot reduce the total.
                    paginas = std::max(paginas, pagina);
                    progress.update(pagina, linhas > 0 ? double(janela->contagem.linhasMestre) / linhas : -1);
                });
            write(relatorio, file.path());
            // The lambda holds `progress` by reference, so it is disconnected before that object
            // leaves this scope.
            QObject::disconnect(contando);
        }
        const qint64 nsEscrita = t.nsecsElapsed();

        // An exception from `write` skips this step and the summary.
        file.deliver();
        const auto& c = janela->contagem;
        file.said() << outPath << ": " << paginas << " pages, " << c.linhasMestre << " master rows, " << c.lados
                    << " sides\n";
        noteEmptyReport(c.linhasMestre, janela->LerFiltro());
        if (timing) {
            file.said() << QStringLiteral("statements %1 ms, layout and writing %2 ms, whole %3 ms, peak %4 MB\n")
                               .arg(ms(c.nsConsultas), 0, 'f', 1)
                               .arg(ms(nsEscrita - c.nsConsultas), 0, 'f', 1)
                               .arg(ms(whole.nsecsElapsed()), 0, 'f', 1)
                               .arg(peakMemoryMb(), 0, 'f', 1);
        }
    });
}

} // namespace kovra
