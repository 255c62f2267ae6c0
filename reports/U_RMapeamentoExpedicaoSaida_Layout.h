#pragma once
// The layout of the shipping-departure mapping report: bands, groups and elements in
// millimetres, with their fonts. The window adds the events that fill in captions and data.

namespace kv::report {
class Pipeline;
class Report;
} // namespace kv::report

namespace U_RMapeamentoExpedicaoSaida {

// Builds `ppRelatorio` over the master pipeline and the sequence-list pipeline. Elements and
// bands keep their designer names (report.element("ppLabel20"), report.band("ppDetailBand1")).
void CriarLayout(kv::report::Report& ppRelatorio, kv::report::Pipeline* PipelineRelatorio,
                 kv::report::Pipeline* ppBDEPipeline2);

} // namespace U_RMapeamentoExpedicaoSaida
