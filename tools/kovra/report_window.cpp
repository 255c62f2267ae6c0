#include "report_window.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"

#include <memory>

namespace kovra {

kv::ui::Application& aplicacaoGrafica() { return windowingApplication(!hasDisplay()); }

TF_RMapeamentoExpedicaoSaida* abrirJanela(kv::db::Database& host, const QString& path, const QString& user,
                                          std::optional<int> idioma)
{
    // As a host does: open the plant database, later handing the module its handle.
    openReportPlant(host, path, user);
    auto& app = aplicacaoGrafica();

    DefinirEmpresa(host, 1); // the host's session works for its current company, the demo's first
    if (!DataModule_Library)
        DataModule_Library = app.createForm<TDataModule_Library>();
    DataModule_Library->DBSync(host.handle(), [](QObject*, const std::exception& e) {
        err() << "kovra: " << oneLine(QString::fromUtf8(e.what())) << "\n";
    });
    if (idioma)
        DataModule_Library->siLangDispatcher_Main.setActiveLanguage(*idioma);
    return app.createForm<TF_RMapeamentoExpedicaoSaida>();
}

TF_RMapeamentoExpedicaoSaida* janelaFiltrada(kv::db::Database& host, const ReportFilter& filter)
{
    const auto filtro = filter.filtro();
    std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(abrirJanela(host, filter.path, filter.user, std::nullopt));
    janela->FormShow(janela.get());
    filter.requireOffered(janela->AplicarFiltro(filtro));
    janela->LerEmPartes = !filter.umaLeitura;
    return janela.release();
}

} // namespace kovra
