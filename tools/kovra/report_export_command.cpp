// `kovra report export`: the Exportar dialog as the report window's "E&xportar" opens it.
#include "command.h"
#include "report_options.h"
#include "report_window.h"

#include "db/database.h"
#include "db/query.h"
#include "framework/U_RelatorioExportar.h"
#include "report/image_output.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include <memory>

using namespace kovra;

namespace {

int reportExport(const QStringList& argv)
{
    Args args(argv);
    const QString pngPath = args.option(QStringLiteral("png"));
    const ReportFilter filter = ReportFilter::take(args);
    args.done();
    return runRefusable([&] {
        if (pngPath.isEmpty())
            requireDisplay(QStringLiteral("the Exportar dialog"));
        else
            checkOutput(QStringLiteral("png"), pngPath, filter.path);
        kv::db::Database host(QStringLiteral("kovra"));
        std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(janelaFiltrada(host, filter));
        if (pngPath.isEmpty()) {
            janela->B_ExportarClick(janela.get()); // as "E&xportar" opens it, with the sides
            return;
        }
        // Every master row is exported, each with the whole run's TOTAL_GERAL.
        janela->PrepararRelatorio(U_RMapeamentoExpedicaoSaida::TotalGeral::EmTodas);
        kv::db::Query* mestre = janela->Q_Relatorio.get();
        // Drawn as it opens, without waiting for anyone.
        TF_RelatorioExportar dialogo;
        dialogo.Q_Registro = mestre;
        dialogo.ppRelatorio = janela->RelatorioProprio.get();
        kv::report::writeImage(shownOffScreen(dialogo), pngPath);
        out() << pngPath << ": " << dialogo.windowTitle() << ", " << dialogo.width() << " x " << dialogo.height()
              << "\n";
    });
}

const Registration exportCommand(
    {QStringLiteral("report"), QStringLiteral("export"), ReportFilter::usage(QStringLiteral("[--png FILE.png]")),
     QStringLiteral("the Exportar dialog as the window's E&xportar opens it, over the report's rows, sides and pages "
                    "(--png: drawn, headless)"),
     reportExport,
     ReportFilter::options({{QStringLiteral("--png FILE.png"),
                             QStringLiteral("draw it to this picture, headless, instead of showing it")}})});

} // namespace
