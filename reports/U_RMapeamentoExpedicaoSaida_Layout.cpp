/*
 * Builds the fixed structure of the mapping report on a Report the caller supplies, and returns
 * pointers to the few elements whose content or visibility is decided at run time. Master rows
 * drive the nested groups and the detail band, and inside each detail a child report lays out that
 * row's sequence list from a second pipeline. Nothing is queried here: the window creates both
 * pipelines first, calls CriarLayout once, then hangs its beforePrint and afterPrint handlers on
 * the returned parts. Those handlers fill in captions, the logo and the classification total while
 * pages are generated, so several texts set here are only initial values.
 */
#include "U_RMapeamentoExpedicaoSaida_Layout.h"

#include "report/report.h"

namespace U_RMapeamentoExpedicaoSaida {

using namespace kv::report;

namespace {

const QColor Silver(192, 192, 192);
constexpr double LineWidth = 184.944;
// The printable width in millimetres: A4's 210 less two margins of 12.7 leaves 184.6. Changing the
// page setup means changing this too.
constexpr double BandWidth = 184.6;

Font arial(double size, bool bold = false, bool italic = false)
{
    return Font{QStringLiteral("Arial"), size, bold, italic};
}

void line(Band& band, const char* name, QRectF geometry)
{
    auto* l = band.add<Line>(QLatin1String(name), geometry);
    l->weight = 0.75;
}

// Callers add the box before the texts of its band; keep that order, since the box is filled. It
// is returned so that a caller can also make it stretch with the band.
Shape* silverBox(Band& band, const char* name, QRectF geometry)
{
    auto* s = band.add<Shape>(QLatin1String(name), geometry);
    s->fill = Silver;
    s->outline = Qt::white;
    s->outlineWeight = 0.75;
    return s;
}

// `outline`: the caption of the group in the preview's outline; null: not in the outline.
Group* group(Report& r, const char* name, const char* field, bool newPage, bool repeat, int number,
             double headerHeight, double footerHeight, const char* outline)
{
    Group* g = r.addGroup(QLatin1String(name), QLatin1String(field));
    g->newPage = newPage;
    g->reprintHeader = repeat;
    // The bands take their names from `number`, so 3 gives ppGroupHeaderBand3 and
    // ppGroupFooterBand3; the number has no effect on nesting.
    g->header.name = QStringLiteral("ppGroupHeaderBand%1").arg(number);
    g->header.height = headerHeight;
    g->footer.name = QStringLiteral("ppGroupFooterBand%1").arg(number);
    g->footer.height = footerHeight;
    g->inOutline = outline != nullptr;
    // Decoded as UTF-8 because captions such as "Expedição:" carry accents, while the names and
    // fields are plain ASCII and go through QLatin1String. A null pointer is accepted here and
    // gives a null string.
    g->outlineCaption = QString::fromUtf8(outline);
    // Dates are recognised by the field's prefix alone: DATA_MOVIMENTACAO and DATA_ABATE match. A
    // date column named otherwise would keep the default outline format.
    if (QByteArrayView(field).startsWith("DATA_"))
        g->outlineFormat = QStringLiteral("dd/mm/yyyy");
    return g;
}

} // namespace

// The returned pointers refer to elements inside `r` and are good only as long as it lives. The
// pipelines are kept as plain pointers, so they must outlive the report's use of them; the window
// declares them before its report, which therefore is destroyed first.
Layout CriarLayout(Report& r, Pipeline* PipelineRelatorio, Pipeline* ppBDEPipeline2)
{
    Layout feito{};
    r.pipeline = PipelineRelatorio;
    r.documentName = QStringLiteral("Report");
    r.page = PageSetup{}; // A4 portrait, 12.7 mm margins

    // Page header.
    Band& ph = r.pageHeader;
    ph.name = QStringLiteral("ppHeaderBand1");
    ph.height = 37.306;
    ph.canGrow = true;
    ph.addLabel(QStringLiteral("ppLabel9"), {56.092, 2.381, 128.323, 5.821},
                QStringLiteral("Rastreabilidade - Mapeamento de Expedição (Saída)"), arial(14, true), HAlign::Right);
    auto* logo = feito.ppImage1 = ph.add<Image>(QStringLiteral("ppImage1"), {2.117, 2.117, 47.890, 22.754});
    // The logo fills its frame whatever its own proportions: 47.890 by 22.754, about 2.1 to 1. The
    // picture itself is loaded by ppRelatorioBeforePrint, before the first generation.
    logo->stretch = true;
    logo->keepAspect = false;
    logo->center = true;
    // ppRelatorioBeforePrint replaces this caption and the one of ppLabel24 whole, prefix
    // included, so a change of wording has to be made there as well.
    feito.ppLabel20 = ph.addLabel(QStringLiteral("ppLabel20"), {2.117, 25.929, 30.692, 3.969},
                                  QStringLiteral("Linha de Produção:"), arial(10));
    feito.ppLabel24 = ph.addLabel(QStringLiteral("ppLabel24"), {2.117, 30.427, 30.692, 4.233},
                                  QStringLiteral("Data Expedição:"), arial(10));
    line(ph, "ppLine12", {0, 35.983, LineWidth, 0.529});

    // Groups, outermost first. The SIF-origin group breaks on the master row's code, which is the
    // code of that row's sequence list whenever the group is shown.
    Group* g1 = group(r, "ppGroup1", "DESCRICAO_LINHA", true, true, 1, 7.938, 0, "Linha:");
    g1->header.canGrow = true;
    // Reads the column SIF, which is not the CODIGO_SIF that group 7 breaks on.
    g1->header.addDataText(QStringLiteral("ppDBText13"), {0, 0.529, 85.461, 3.175}, QStringLiteral("SIF"),
                           arial(8, false, true));
    g1->header.addLabel(QStringLiteral("ppLabel14"), {0, 4.498, 24.606, 3.175}, QStringLiteral("Linha de Produção:"),
                        arial(8, false, true));
    g1->header.addDataText(QStringLiteral("ppDBText1"), {25.665, 4.498, 128.323, 3.175},
                           QStringLiteral("DESCRICAO_LINHA"), arial(8, false, true));

    Group* g3 = group(r, "ppGroup3", "DATA_MOVIMENTACAO", true, true, 3, 4.233, 0, "Expedição:");
    line(g3->header, "ppLine3", {0, 0, LineWidth, 0.265});
    g3->header.addLabel(QStringLiteral("ppLabel2"), {0.794, 0.794, 29.633, 4.233}, QStringLiteral("Data de Expedição:"),
                        arial(8, true, true), HAlign::Right);
    // The format is set on the text as well, because the group's outlineFormat is a separate
    // setting for the outline caption.
    g3->header.addDataText(QStringLiteral("ppDBText5"), {32.015, 0.794, 32.279, 3.175},
                           QStringLiteral("DATA_MOVIMENTACAO"), arial(8, true, true))
        ->displayFormat = QStringLiteral("dd/mm/yyyy");

    Group* g2 = group(r, "ppGroup2", "DATA_ABATE", true, true, 2, 4.498, 0, "Abate:");
    line(g2->header, "ppLine2", {0, 0, LineWidth, 0.265});
    g2->header.addLabel(QStringLiteral("ppLabel45"), {6.350, 0.794, 17.992, 3.440}, QStringLiteral("Data Abate:"),
                        arial(8, true, true), HAlign::Right);
    g2->header.addDataText(QStringLiteral("ppDBText4"), {26.458, 0.794, 32.279, 3.528}, QStringLiteral("DATA_ABATE"),
                           arial(8, true, true))
        ->displayFormat = QStringLiteral("dd/mm/yyyy");

    Group* g6 = group(r, "ppGroup6", "ALMOXARIFADO", true, true, 6, 3.969, 7.673, "Almoxarifado:");
    // PrepararRelatorio shows or hides both bands with the warehouse check box on every run. The
    // group itself stays in the report either way.
    feito.ppGroupHeaderBand6 = &g6->header;
    feito.ppGroupFooterBand6 = &g6->footer;
    g6->header.addLabel(QStringLiteral("ppLabel3"), {3.274, 0, 20.902, 3.440}, QStringLiteral("Almoxarifado:"),
                        arial(8, true, true), HAlign::Right);
    g6->header.addDataText(QStringLiteral("ppDBText6"), {26.329, 0, 128.323, 3.439}, QStringLiteral("ALMOXARIFADO"),
                           arial(8, true, true));
    silverBox(g6->footer, "ppShape4", {0, 0, BandWidth, 7.408});
    g6->footer.addLabel(QStringLiteral("ppLabel6"), {106.627, 1.588, 39.159, 4.233},
                        QStringLiteral("Total por Almoxarifado:"), arial(10, true, true), HAlign::Right);
    // This total comes ready from the master row, unlike the classification total, which the
    // window counts as sides print.
    g6->footer.addDataText(QStringLiteral("ppDBText7"), {147.373, 1.588, 21.167, 4.498},
                           QStringLiteral("TOTAL_ALMOXARIFADO"), arial(10, true));

    Group* g4 = group(r, "ppGroup4", "DESCRICAO", true, false, 4, 4.498, 0, "");
    g4->header.addDataText(QStringLiteral("ppDBText3"), {2.646, 0.529, 71.438, 3.175}, QStringLiteral("DESCRICAO"),
                           arial(8, true, true));

    // Starting this group's header empties the window's set of counted sides. Group 7 has to stay
    // inside it: a change of origin SIF then leaves the count running, and the footer covers all
    // origins of the classification.
    Group* g5 = group(r, "ppGroup5", "RESULTADO_CLASSIFICACAO", false, false, 5, 3.175, 7.408, nullptr);
    feito.ppGroupHeaderBand5 = &g5->header;
    silverBox(g5->header, "ppShape1", {0, 0, BandWidth, 3.175})->stretchWithBand = true;
    g5->header.addDataText(QStringLiteral("ppDBText8"), {2.646, 0, 41.010, 3.175},
                           QStringLiteral("RESULTADO_CLASSIFICACAO"), arial(8, true, true));
    silverBox(g5->footer, "ppShape2", {0, 0, BandWidth, 7.408});
    g5->footer.addLabel(QStringLiteral("ppLabel4"), {105.834, 1.588, 39.963, 4.149},
                        QStringLiteral("Total por Classificação:"), arial(10, true, true), HAlign::Right);
    // Placeholder text: the header handler sets "0" and each detail row then writes the number of
    // distinct sides so far. Lists with sides A, B and B, C give 3; with the origin shown and a
    // different SIF for each list, B counts under both and the total is 4.
    feito.ppLblTotalClassificacao =
        g5->footer.addLabel(QStringLiteral("ppLblTotalClassificacao"), {147.393, 1.588, 19.554, 4.233},
                            QStringLiteral("LblTotalClassificacao"), arial(10, true));

    Group* g7 = group(r, "ppGroup7", "CODIGO_SIF", false, false, 7, 4.233, 2.117, nullptr);
    // Both bands follow the "Exibir SIF de Origem" check box. With it off, consecutive rows that
    // differ only in origin share one list, and the window hides the detail band of the repeats.
    feito.ppGroupHeaderBand7 = &g7->header;
    feito.ppGroupFooterBand7 = &g7->footer;
    g7->header.addLabel(QStringLiteral("ppLabel7"), {2.646, 0, 17.198, 3.440}, QStringLiteral("SIF Origem:"),
                        arial(8, true, true));
    g7->header.addDataText(QStringLiteral("ppDBText12"), {21.163, 0, 41.010, 3.175}, QStringLiteral("CODIGO_SIF"),
                           arial(8, true, true));

    // Detail: the sequence grid of the master row, 17 columns.
    Band& d = r.detail;
    d.name = QStringLiteral("ppDetailBand1");
    d.height = 8.202;
    d.canGrow = true;
    feito.ppDetailBand1 = &d;
    // The grid starts at 4.233 high in a band that can grow, leaving room for lists of many rows.
    // The window opens the row's list in this band's beforePrint, before the child report reads
    // it.
    auto* sub = feito.ppSubReport1 = d.add<SubReport>(QStringLiteral("ppSubReport1"), {0, 0, BandWidth, 4.233});
    ChildReport& c = sub->child();
    c.pipeline = ppBDEPipeline2;
    // Columns are 10.16 apart, except the second and third, which are 12.7 apart. Each text is
    // 7.938 wide, so the last column ends at 165.1 + 7.938 = 173.038, within the band's 184.6.
    c.columnLefts = {0, 10.16, 22.86, 33.02, 43.18, 53.34, 63.5, 73.66, 83.82,
                     93.98, 104.14, 114.3, 124.46, 134.62, 144.78, 154.94, 165.1};
    c.columnHeader.name = QStringLiteral("ppColumnHeaderBand1");
    c.columnHeader.height = 6.615;
    c.columnHeader.addLabel(QStringLiteral("ppLabel1"), {0, 1.323, 7.938, 4.233}, QStringLiteral("Seq."),
                            arial(8, true, true), HAlign::Right);
    c.detail.name = QStringLiteral("ppDetailBand2");
    c.detail.height = 4.498;
    // The pipeline is passed explicitly because SEQUENCIA belongs to the list row; the other data
    // texts name none and show master fields. The window's handler on this band hides a side its
    // classification has already counted.
    c.detail.addDataText(QStringLiteral("ppDBText2"), {0, 0, 7.938, 4.233}, QStringLiteral("SEQUENCIA"),
                         arial(8, false, true), HAlign::Right, ppBDEPipeline2);
    c.columnFooter.name = QStringLiteral("ppColumnFooterBand1");
    c.columnFooter.height = 0;

    // Page footer.
    Band& pf = r.pageFooter;
    pf.name = QStringLiteral("ppFooterBand1");
    pf.height = 8.467;
    line(pf, "ppLine1", {0, 0, LineWidth, 0.265});
    pf.addLabel(QStringLiteral("ppLabel21"), {0, 1.588, 29.633, 3.725}, QStringLiteral("MIROVELL Software"), arial(9));
    pf.addLabel(QStringLiteral("ppNomeUsuario"), {46.831, 1.588, 13.494, 3.704}, QStringLiteral("Usuário:"), arial(9),
                HAlign::Right);
    // Handed back so the window can set its nullText: the session's user when the master query is
    // empty, otherwise nothing.
    feito.ppDBText10 = pf.addDataText(QStringLiteral("ppDBText10"), {60.854, 1.588, 0.794, 3.968},
                                      QStringLiteral("NOME_USUARIO"), arial(9));
    pf.addLabel(QStringLiteral("ppLabel22"), {121.444, 1.588, 13.229, 3.704}, QStringLiteral("Emissão:"), arial(9));
    auto* now = pf.add<SystemVariable>(QStringLiteral("ppSystemVariable1"), {135.202, 1.588, 25.061, 3.725});
    now->variable = SystemVariable::Variable::DateTime;
    now->displayFormat = QStringLiteral("dd/mm/yyyy hh:mm");
    now->font = arial(9);
    pf.addLabel(QStringLiteral("ppLabel23"), {166.019, 1.256, 10.922, 3.725}, QStringLiteral("Página:"), arial(9));
    auto* page = pf.add<SystemVariable>(QStringLiteral("ppSystemVariable2"), {179.123, 1.256, 1.852, 3.704});
    page->variable = SystemVariable::Variable::PageNumber;
    page->font = arial(9);
    page->alignment = HAlign::Left; // a number of three digits or more grows away from "Página:"

    // Summary.
    Band& s = r.summary;
    s.name = QStringLiteral("ppSummaryBand1");
    s.height = 7.408;
    silverBox(s, "ppShape3", {0, 0, BandWidth, 7.408})->stretchWithBand = true;
    s.addLabel(QStringLiteral("ppLabel5"), {124.090, 1.323, 21.696, 4.233}, QStringLiteral("Total Geral:"),
               arial(10, true, true), HAlign::Right);
    // The one element that reads TOTAL_GERAL, which is why a normal run can ask for it with
    // TotalGeral::NasUltimas. Reading it in a header or detail band would call for EmTodas, as the
    // export does.
    s.addDataText(QStringLiteral("ppDBText9"), {147.393, 1.588, 17.992, 4.233}, QStringLiteral("TOTAL_GERAL"),
                  arial(10, true))
        ->nullText = QStringLiteral("0"); // a report without rows
    // Left of the total, where a report with rows has nothing: shown only when it has none.
    feito.ppLblRelatorioVazio = s.addLabel(QStringLiteral("ppLblRelatorioVazio"), {2.646, 1.323, 110.0, 4.233},
                                           QString(), arial(10, true, true));
    // ppSummaryBand1BeforePrint decides this again in each generation, from the number of master
    // rows printed, and supplies the text. The frame ends at 2.646 + 110.0 = 112.646, short of
    // "Total Geral:" at 124.090.
    feito.ppLblRelatorioVazio->visible = false;
    return feito;
}

} // namespace U_RMapeamentoExpedicaoSaida
