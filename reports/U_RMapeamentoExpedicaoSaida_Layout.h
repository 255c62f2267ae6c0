#pragma once
// The layout of the shipping-departure mapping report: bands, groups and elements in
// millimetres, with their fonts. The window adds the events that fill in captions and data.

namespace kv::report {
class Band;
class DataText;
class Image;
class Label;
class Pipeline;
class Report;
class SubReport;
} // namespace kv::report

namespace U_RMapeamentoExpedicaoSaida {

// The parts of the layout the window's events fill in, show or hide; they belong to the report.
struct Layout {
    kv::report::Image* ppImage1;                // the company's logo
    kv::report::Label* ppLabel20;               // "Linha de Produção: ..."
    kv::report::Label* ppLabel24;               // "Data Expedição: ... a ..."
    kv::report::Label* ppLblTotalClassificacao; // the classification's total
    kv::report::DataText* ppDBText10;           // the user in the page footer
    kv::report::Label* ppLblRelatorioVazio;     // in the summary: why a report without rows is empty
    kv::report::SubReport* ppSubReport1;        // the sequence grid
    kv::report::Band* ppDetailBand1;
    kv::report::Band* ppGroupHeaderBand5; // classification
    kv::report::Band* ppGroupHeaderBand6; // warehouse
    kv::report::Band* ppGroupFooterBand6;
    kv::report::Band* ppGroupHeaderBand7; // origin SIF
    kv::report::Band* ppGroupFooterBand7;
};

// Builds `ppRelatorio` over the master pipeline and the sequence-list pipeline. Elements and
// bands keep their designer names (report.element("ppLabel20"), report.band("ppDetailBand1")).
Layout CriarLayout(kv::report::Report& ppRelatorio, kv::report::Pipeline* PipelineRelatorio,
                   kv::report::Pipeline* ppBDEPipeline2);

} // namespace U_RMapeamentoExpedicaoSaida
