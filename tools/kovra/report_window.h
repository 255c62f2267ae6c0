#pragma once
// The report window run headless, as the `kovra report` commands that go through it open it.
#include "report_options.h"

#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include <optional>

namespace kovra {

// Windows need a GUI application; without a display they are drawn off screen.
kv::ui::Application& aplicacaoGrafica();

// The report window over the plant database, as a host's module would have it after the
// handshake; not shown. `idioma`: the LANGUAGE the host hands over.
TF_RMapeamentoExpedicaoSaida* abrirJanela(kv::db::Database& host, const QString& path, const QString& user,
                                          std::optional<int> idioma);

// The report window with its filters set as `filter` says, as a person would set them.
TF_RMapeamentoExpedicaoSaida* janelaFiltrada(kv::db::Database& host, const ReportFilter& filter);

} // namespace kovra
