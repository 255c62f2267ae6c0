#pragma once
#include "framework/C_Print_Form5.h"

#include "U_RMapeamentoExpedicaoSaida_Layout.h"
#include "U_RMapeamentoExpedicaoSaida_Partes.h"
#include "U_RMapeamentoExpedicaoSaida_Statements.h"

#include <QImage>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;

namespace kv::db { class Query; class QueryPrefetch; }
namespace kv::report {
class Band;
class QueryPipeline;
class Report;
} // namespace kv::report

// The shipping-departure mapping report: a line, a range of shipping days and two layout
// switches, previewed or printed.
class TF_RMapeamentoExpedicaoSaida : public TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RMapeamentoExpedicaoSaida(QWidget* parent = nullptr);
    ~TF_RMapeamentoExpedicaoSaida() override;

    QLabel* Label1;
    QComboBox* dblLinhaProducao; // the rows of Q_Linha: DESCRICAO shown, ID_LINHA_PRODUCAO as data
    QLabel* Label4;
    QDateEdit* dtDataInicio;
    QLabel* Label2;
    QDateEdit* dtDataFim;
    QCheckBox* ChkQuebrarPorAlmoxarifado;
    QCheckBox* chkExibirSIFOrigem;

    std::unique_ptr<kv::db::Query> Q_Linha;
    std::unique_ptr<kv::db::Query> Q_Relatorio;
    std::unique_ptr<kv::db::Query> Q_RelatorioItem;
    std::unique_ptr<kv::report::QueryPipeline> PipelineRelatorio;
    std::unique_ptr<kv::report::QueryPipeline> ppBDEPipeline2;
    // The report this window owns; the launcher's ppRelatorio points at it.
    std::unique_ptr<kv::report::Report> RelatorioProprio;

    // Where the logo comes from (the company lookup); replaceable for a run without a session.
    std::function<QImage()> CarregarLogotipo;

    void FormShow(QObject* Sender) override;
    // The report run, for both buttons: "&Imprime" prints, anything else previews.
    void B_VisualizaClick(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender) override;
    // "E&xportar": the export dialog over this run's master rows and report, with its sides.
    void B_ExportarClick(QObject* Sender);

    void ppRelatorioBeforePrint(kv::report::Report& Sender);
    void ppDetailBand1BeforePrint(kv::report::Band& Sender);
    void ppDetailBand1AfterPrint(kv::report::Band& Sender);
    // A classification starts: its grids and its total start again.
    void ppGroupHeaderBand5BeforePrint(kv::report::Band& Sender);
    // After the last master row: a run that printed none says why.
    void ppSummaryBand1BeforePrint(kv::report::Band& Sender);

    // Steps of the run shared by the preview, the printer and a PDF file: reads the filter from
    // the controls, binds and opens the master and the first sequence list, and switches the
    // optional bands. The report reads TOTAL_GERAL in its summary only; whoever reads it in every
    // master row asks for it there (see TotalGeral). `listasAoMesmoTempo`: how many sequence lists
    // are fetched ahead at once.
    void PrepararRelatorio(U_RMapeamentoExpedicaoSaida::TotalGeral total = U_RMapeamentoExpedicaoSaida::TotalGeral::NasUltimas,
                           int listasAoMesmoTempo = 2);
    // Whether a run reads its master rows in parts (by line and shipping day, see
    // AbrirQ_Relatorio) where it can; off, in one run.
    bool LerEmPartes = true;

    // The totals the report prints: per classification, per warehouse (with the warehouse break)
    // and the general one.
    enum class NivelTotal { Classificacao, Almoxarifado, Geral };
    // The report's content as its pages would show it, without laying a page out: the run of
    // PrepararRelatorio, then its master rows in the report's order, each classification group's
    // sides and totals taken by the same steps as the bands that print them.
    struct Percurso {
        // A side of a sequence grid, once per classification group: its list row is current on
        // Q_RelatorioItem, the master row it prints under current on Q_Relatorio.
        std::function<void()> lado;
        // A total as a footer prints it, for the group that ends on master row `linhaMestre`.
        std::function<void(NivelTotal, int linhaMestre, qint64 total)> total;
        // After each master row: rows done and rows in all; false stops the walk (kv::Abort).
        std::function<bool(int feitas, int linhas)> progresso;
    };
    void PercorrerRelatorio(const Percurso& percurso, int listasAoMesmoTempo);
    // The filter and the line's name the last run read.
    const U_RMapeamentoExpedicaoSaida::Filtro& FiltroDaExecucao() const { return filtro; }
    const QString& LinhaDaExecucao() const { return descricaoLinha; }
    // Selects the line with this identifier in the combo box; false when it is not listed.
    bool SelecionarLinha(double idLinhaProducao);
    // The filter as the controls hold it now.
    U_RMapeamentoExpedicaoSaida::Filtro LerFiltro() const;
    // Sets the controls to `filtro`, as a person would, once the window has been shown; false,
    // with the controls untouched, when the line query does not offer its line.
    bool AplicarFiltro(const U_RMapeamentoExpedicaoSaida::Filtro& filtro);

    // Counters of the last generation, for the command line and the benchmark.
    struct Contagem {
        int linhasMestre = 0; // master rows (detail bands, printed or not)
        // Sides the sequence grids list, each counted once per classification group (a side
        // prints under each of its cuts).
        qint64 lados = 0;
        qint64 nsConsultas = 0; // time spent opening the statements
        int partesMestre = 1;   // the parts the master rows were read in
    };
    Contagem contagem;

private:
    // Counts the side on the open list's current row; false when its classification has it
    // already, so it does not print again.
    bool ContarLado();
    // Opens the sequence list of the master's current row, unless the classification printed
    // that very list last (rows that differ only in what the list does not read): false then,
    // and the row prints no grid.
    bool AbrirListaDaLinha();
    // The run is over: its master rows closed, its lists fetched ahead let go.
    void EncerrarExecucao();
    // Queues the sequence lists of the master rows ahead of the one being printed.
    void AnteciparListas();

    // What the current run reads: the controls once, as the run starts, with the name of its
    // line for the page header.
    U_RMapeamentoExpedicaoSaida::Filtro filtro;
    QString descricaoLinha;

    U_RMapeamentoExpedicaoSaida::Layout partes; // of RelatorioProprio, as its layout made them
    // The values of the last sequence grid printed in the current classification, and the
    // sides it has printed (sequence code, with the origin SIF when that is shown): its total.
    std::optional<U_RMapeamentoExpedicaoSaida::SequenceListValues> listaImpressa;
    QSet<QString> ladosDaClassificacao;
    // Where the open list holds a side's origin SIF and sequence code.
    int colunaSif = -1;
    int colunaSequencia = -1;
    // The sequence lists of the master rows to come, fetched on a second connection while the
    // pages are laid out (none where the driver cannot open one): the next master row to queue
    // the list of, the values last queued, and the query that binds them.
    std::unique_ptr<kv::db::QueryPrefetch> listasAdiante;
    int proximaLinhaAdiante = 0;
    std::optional<U_RMapeamentoExpedicaoSaida::SequenceListValues> ultimaListaAdiante;
    std::unique_ptr<kv::db::Query> Q_RelatorioItemAdiante;
};
