#include "U_RMapeamentoExpedicaoSaida.h"
#include "U_RMapeamentoExpedicaoSaida_Statements.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"
#include "db/query.h"
#include "db/query_prefetch.h"
#include "U_RMapeamentoExpedicaoSaida_Planilha.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "report/query_pipeline.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/date_edit.h"
#include "ui/format_settings.h"
#include "ui/translator.h"
#include "ui/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QScopeGuard>
#include <QToolButton>

namespace stm = U_RMapeamentoExpedicaoSaida;
using kv::report::Band;

namespace {

QLabel* label(QWidget* parent, const char* name, const QString& caption, QRect geometry, Qt::Alignment alignment)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setAlignment(alignment | Qt::AlignVCenter);
    // A caption wider than its frame grows away from its aligned edge instead of being cut.
    const int falta = l->sizeHint().width() - geometry.width();
    if (falta > 0 && alignment == Qt::AlignRight)
        l->setGeometry(geometry.adjusted(-falta, 0, 0, 0));
    return l;
}

QDateEdit* dateEdit(QWidget* parent, const char* name, int left, int top)
{
    auto* d = new kv::ui::DateEdit(parent); // its calendar opens on Alt+Down and F4
    d->setObjectName(QLatin1String(name));
    d->setGeometry(left, top, 105, 21);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setDateRange(U_RMapeamentoExpedicaoSaida::PrimeiroDiaDoFiltro(), U_RMapeamentoExpedicaoSaida::UltimoDiaDoFiltro());
    return d;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, int top)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setGeometry(120, top, qMax(140, c->sizeHint().width()), 17);
    return c;
}

// Times the statements the run opens; the rest of a generation is layout.
class Cronometro {
public:
    explicit Cronometro(qint64& total) : total_(total) { timer_.start(); }
    ~Cronometro() { total_ += timer_.nsecsElapsed(); }

private:
    qint64& total_;
    QElapsedTimer timer_;
};

} // namespace

TF_RMapeamentoExpedicaoSaida::TF_RMapeamentoExpedicaoSaida(QWidget* parent) : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RMapeamentoExpedicaoSaida"));
    // The window's own caption reads the same in every language (only the toolbar is
    // translated): its entry comes after the launcher's and wins.
    setWindowTitle(QStringLiteral("Mapeamento de Expedição (Saída)"));
    siLang_F_Print_Form5->add(this, "windowTitle", QStringLiteral("Mapeamento de Expedição (Saída)"),
                              QStringLiteral("Mapeamento de Expedição (Saída)"),
                              QStringLiteral("Mapeamento de Expedição (Saída)"));
    setFixedSize(544, 234);
    Panel_ToolBar->setGeometry(0, 0, 544, 37);

    Label1 = label(this, "Label1", QStringLiteral("Linha de Produção"), {25, 90, 90, 13}, Qt::AlignRight);
    dblLinhaProducao = new QComboBox(this);
    dblLinhaProducao->setObjectName(QStringLiteral("dblLinhaProducao"));
    dblLinhaProducao->setGeometry(120, 88, 328, 21);
    Label4 = label(this, "Label4", QStringLiteral("Data Produção"), {43, 116, 72, 13}, Qt::AlignRight);
    dtDataInicio = dateEdit(this, "dtDataInicio", 120, 112);
    Label2 = label(this, "Label2", QStringLiteral("a"), {227, 116, 21, 13}, Qt::AlignHCenter);
    dtDataFim = dateEdit(this, "dtDataFim", 251, 112);
    ChkQuebrarPorAlmoxarifado = checkBox(this, "ChkQuebrarPorAlmoxarifado", QStringLiteral("Quebrar por Almoxarifado"), 148);
    chkExibirSIFOrigem = checkBox(this, "chkExibirSIFOrigem", QStringLiteral("Exibir SIF de Origem"), 166);
    setTabOrder(dblLinhaProducao, dtDataInicio);
    setTabOrder(dtDataInicio, dtDataFim);
    setTabOrder(dtDataFim, ChkQuebrarPorAlmoxarifado);
    setTabOrder(ChkQuebrarPorAlmoxarifado, chkExibirSIFOrigem);

    Q_Linha = std::make_unique<kv::db::Query>(Data_Base());
    stm::prepareQ_Linha(*Q_Linha);
    Q_Relatorio = std::make_unique<kv::db::Query>(Data_Base());
    stm::prepareQ_Relatorio(*Q_Relatorio);
    Q_RelatorioItem = std::make_unique<kv::db::Query>(Data_Base());
    stm::prepareQ_RelatorioItem(*Q_RelatorioItem);
    Q_RelatorioItemAdiante = std::make_unique<kv::db::Query>(Data_Base());
    stm::prepareQ_RelatorioItem(*Q_RelatorioItemAdiante);
    PipelineRelatorio = std::make_unique<kv::report::QueryPipeline>(*Q_Relatorio);
    ppBDEPipeline2 = std::make_unique<kv::report::QueryPipeline>(*Q_RelatorioItem);

    RelatorioProprio = std::make_unique<kv::report::Report>();
    partes = stm::CriarLayout(*RelatorioProprio, PipelineRelatorio.get(), ppBDEPipeline2.get());
    TF_Print_Form5::ppRelatorio = RelatorioProprio.get();

    CarregarLogotipo = LogotipoEmpresa;
    RelatorioProprio->beforePrint = [this](kv::report::Report& r) { ppRelatorioBeforePrint(r); };
    partes.ppDetailBand1->beforePrint = [this](Band& b) { ppDetailBand1BeforePrint(b); };
    partes.ppDetailBand1->afterPrint = [this](Band& b) { ppDetailBand1AfterPrint(b); };
    partes.ppGroupHeaderBand5->beforePrint = [this](Band& b) { ppGroupHeaderBand5BeforePrint(b); };
    RelatorioProprio->summary.beforePrint = [this](Band& b) { ppSummaryBand1BeforePrint(b); };
    // A side prints once in its classification, however many of the list's rows carry it.
    partes.ppSubReport1->child().detail.beforePrint = [this](Band& b) { b.visible = ContarLado(); };

    // Offered here: the report's rows and its sides are what a plant office takes to a spreadsheet.
    TituloPlanilha = stm::TituloDaPlanilha();
    ColunasInteirasPlanilha = stm::ColunasInteirasDoMestre();
    B_Exportar->show();
    connect(B_Exportar, &QToolButton::clicked, this, kv::ui::guard(this, [this] {
                runGuarded(B_Exportar, [this](QObject* sender) { B_ExportarClick(sender); });
            }));
}

TF_RMapeamentoExpedicaoSaida::~TF_RMapeamentoExpedicaoSaida() = default;

void TF_RMapeamentoExpedicaoSaida::FormShow(QObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    kv::ui::WaitCursor ampulheta;
    Q_Linha->close();
    Q_Linha->open();
    {
        const QSignalBlocker bloqueio(dblLinhaProducao);
        dblLinhaProducao->clear();
        for (Q_Linha->first(); !Q_Linha->eof(); Q_Linha->next())
            dblLinhaProducao->addItem(Q_Linha->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                      Q_Linha->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat());
    }
    dtDataInicio->setDate(DataServidor().date());
    dtDataFim->setDate(DataServidor().date());
    SelecionarLinha(0);
    chkExibirSIFOrigem->setChecked(false);
}

bool TF_RMapeamentoExpedicaoSaida::SelecionarLinha(double idLinhaProducao)
{
    const int i = dblLinhaProducao->findData(idLinhaProducao);
    dblLinhaProducao->setCurrentIndex(i);
    return i >= 0;
}

stm::Filtro TF_RMapeamentoExpedicaoSaida::LerFiltro() const
{
    stm::Filtro f;
    f.dataInicial = dtDataInicio->date();
    f.dataFinal = dtDataFim->date();
    // No row chosen reads as the query's empty field: 0, every line.
    f.idLinhaProducao = dblLinhaProducao->currentIndex() < 0 ? 0 : dblLinhaProducao->currentData().toDouble();
    f.quebrarAlmoxarifado = ChkQuebrarPorAlmoxarifado->isChecked();
    f.exibirSIFOrigem = chkExibirSIFOrigem->isChecked();
    return f;
}

bool TF_RMapeamentoExpedicaoSaida::AplicarFiltro(const stm::Filtro& f)
{
    if (!Q_Linha->isOpen() || !stm::LinhaOferecida(*Q_Linha, f.idLinhaProducao))
        return false;
    SelecionarLinha(f.idLinhaProducao);
    dtDataInicio->setDate(f.dataInicial);
    dtDataFim->setDate(f.dataFinal);
    ChkQuebrarPorAlmoxarifado->setChecked(f.quebrarAlmoxarifado);
    chkExibirSIFOrigem->setChecked(f.exibirSIFOrigem);
    return true;
}

void TF_RMapeamentoExpedicaoSaida::PrepararRelatorio(stm::TotalGeral total, int listasAoMesmoTempo)
{
    kv::ui::WaitCursor ampulheta;
    contagem = {};
    filtro = LerFiltro();
    descricaoLinha = dblLinhaProducao->currentText();
    Q_Relatorio->close();
    stm::setQ_RelatorioParams(*Q_Relatorio, filtro);
    {
        Cronometro c(contagem.nsConsultas);
        // The whole run reads the data as it stands now, whatever the floor writes while its
        // pages are laid out: the master rows, and every list on the connections that fetch them
        // ahead, which join this view (the host's session holds it only until they have).
        kv::db::SnapshotScope vista(Data_Base());
        contagem.partesMestre = stm::AbrirQ_Relatorio(*Q_Relatorio, filtro, total, LerEmPartes);
        Q_RelatorioItem->close(); // a new run never keeps the last run's list
        stm::bindQ_RelatorioItem(*Q_RelatorioItem, *Q_Relatorio, filtro);
        Q_RelatorioItem->open();
        listasAdiante.reset();
        // A list costs more to fetch than its lines cost to lay out and draw.
        listasAdiante = kv::db::QueryPrefetch::start(Data_Base(), 64, listasAoMesmoTempo);
        vista.end();
    }
    // Both buttons print the same way, proposing files named after the report and its range.
    const QString nome = QStringLiteral("Mapeamento_Expedicao_%1_a_%2")
                             .arg(filtro.dataInicial.toString(Qt::ISODate), filtro.dataFinal.toString(Qt::ISODate));
    RelatorioProprio->allowPrintToFile = true;
    RelatorioProprio->printFileName = kv::report::documentsFile(nome + QStringLiteral(".pdf"));
    RelatorioProprio->allowArchive = true;
    RelatorioProprio->archiveFileName = kv::report::documentsFile(nome + QStringLiteral(".raf"));
    partes.ppGroupHeaderBand6->visible = filtro.quebrarAlmoxarifado;
    partes.ppGroupFooterBand6->visible = filtro.quebrarAlmoxarifado;
    partes.ppGroupHeaderBand7->visible = filtro.exibirSIFOrigem;
    partes.ppGroupFooterBand7->visible = filtro.exibirSIFOrigem;
}

void TF_RMapeamentoExpedicaoSaida::B_ImprimeClick(QObject* Sender)
{
    // Bound to the same run as "&Visualiza", which tells the buttons apart by the sender.
    B_VisualizaClick(Sender);
}

void TF_RMapeamentoExpedicaoSaida::B_VisualizaClick(QObject* Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    PrepararRelatorio();
    if (Sender == B_Imprime) {
        RelatorioProprio->deviceType = kv::report::DeviceType::Printer;
        RelatorioProprio->print();
        return;
    }
    RelatorioProprio->deviceType = kv::report::DeviceType::Screen;
    // The master rows are closed with the preview, also when making or showing it fails.
    const auto encerrar = qScopeGuard([this] { EncerrarExecucao(); });
    Preview(Sender, RelatorioProprio.get());
}

void TF_RMapeamentoExpedicaoSaida::EncerrarExecucao()
{
    Q_Relatorio->close();
    listasAdiante.reset();
}

void TF_RMapeamentoExpedicaoSaida::B_ExportarClick(QObject*)
{
    // Every master row is exported, each with the whole run's TOTAL_GERAL.
    PrepararRelatorio(stm::TotalGeral::EmTodas);
    AutorPlanilha = stm::sessionUser(Data_Base());
    const auto encerrar = qScopeGuard([this] { EncerrarExecucao(); });
    exportar_relatorio(
        Q_Relatorio.get(), RelatorioProprio.get(), Q_Relatorio->fieldCount(), [this](TF_RelatorioExportar& d) {
            d.GravarLados = [this](const QString& caminho, const std::function<bool(qint64, qint64)>& progresso) {
                stm::GravarPlanilhaLados(*this, caminho, progresso);
            };
        });
}

void TF_RMapeamentoExpedicaoSaida::ppRelatorioBeforePrint(kv::report::Report&)
{
    if (partes.ppImage1->visible && partes.ppImage1->tag == 0) {
        // Marked first: a failed fetch is not tried again by this window.
        partes.ppImage1->tag = 1;
        try {
            partes.ppImage1->picture = CarregarLogotipo ? CarregarLogotipo() : QImage();
        } catch (...) {
            // The person learns why the logo is missing; the pages print without it.
            kv::ui::Application::instance().handleException(this, std::current_exception());
        }
    }
    partes.ppLabel20->caption = QStringLiteral("Linha de Produção: ") + descricaoLinha;
    const kv::ui::FormatSettings& formato = kv::ui::moduleFormat();
    partes.ppLabel24->caption = QStringLiteral("Data Expedição: ") + formato.formatDate(filtro.dataInicial)
                                + QStringLiteral(" a ") + formato.formatDate(filtro.dataFinal);
    // Without master rows the footer has no row to read the user from; it is the session's.
    partes.ppDBText10->nullText =
        Q_Relatorio->isOpen() && Q_Relatorio->isEmpty() ? stm::sessionUser(Data_Base()) : QString();
    contagem.linhasMestre = 0;
    contagem.lados = 0;
    RelatorioProprio->statusNote.clear();
    listaImpressa.reset();
    // Every generation walks the master rows from the first.
    if (listasAdiante)
        listasAdiante->clear();
    proximaLinhaAdiante = 0;
    ultimaListaAdiante.reset();
}

void TF_RMapeamentoExpedicaoSaida::ppGroupHeaderBand5BeforePrint(Band&)
{
    listaImpressa.reset();
    ladosDaClassificacao.clear();
    partes.ppLblTotalClassificacao->caption = QStringLiteral("0");
}

void TF_RMapeamentoExpedicaoSaida::ppSummaryBand1BeforePrint(Band&)
{
    // Counted as the rows were printed, however the master statement was read.
    const bool vazio = contagem.linhasMestre == 0;
    partes.ppLblRelatorioVazio->visible = vazio;
    partes.ppLblRelatorioVazio->caption = vazio ? stm::AvisoRelatorioVazio(filtro) : QString();
    RelatorioProprio->statusNote = partes.ppLblRelatorioVazio->caption;
}

void TF_RMapeamentoExpedicaoSaida::ppDetailBand1BeforePrint(Band& Sender)
{
    ++contagem.linhasMestre;
    Cronometro c(contagem.nsConsultas);
    Sender.visible = AbrirListaDaLinha();
}

bool TF_RMapeamentoExpedicaoSaida::AbrirListaDaLinha()
{
    const stm::SequenceListValues valores = stm::sequenceListValues(*Q_Relatorio, filtro);
    // Master rows that differ only in what the list does not read (the origin SIF with "Exibir SIF
    // de Origem" unticked, the company) share one list: it prints under the first of them only.
    if (listaImpressa && stm::sameSequenceListValues(*listaImpressa, valores))
        return false;
    stm::bindQ_RelatorioItem(*Q_RelatorioItem, valores);
    if (!Q_RelatorioItem->isOpen()) { // not the list already open
        AnteciparListas();
        if (!listasAdiante || !listasAdiante->openAhead(*Q_RelatorioItem))
            Q_RelatorioItem->open();
    }
    listaImpressa = valores;
    colunaSif = Q_RelatorioItem->fieldIndex(QStringLiteral("CODIGO_SIF"));
    colunaSequencia = Q_RelatorioItem->fieldIndex(QStringLiteral("SEQUENCIA"));
    return true;
}

void TF_RMapeamentoExpedicaoSaida::AnteciparListas()
{
    if (!listasAdiante)
        return;
    kv::db::Query& mestre = *Q_Relatorio;
    // Lists behind the row being printed are wanted no more.
    if (proximaLinhaAdiante < mestre.recNo()) {
        proximaLinhaAdiante = mestre.recNo();
        ultimaListaAdiante.reset();
    }
    while (listasAdiante->wantsMore()) {
        // Only rows that are in: the master may still be reading the parts further on.
        if (proximaLinhaAdiante >= mestre.fetchedCount() && mestre.fetchReady(64) == 0)
            return;
        const stm::SequenceListValues valores =
            stm::sequenceListValues(mestre, proximaLinhaAdiante++, filtro);
        // Rows that share a list print it once.
        if (ultimaListaAdiante && stm::sameSequenceListValues(*ultimaListaAdiante, valores))
            continue;
        stm::bindQ_RelatorioItem(*Q_RelatorioItemAdiante, valores);
        listasAdiante->enqueue(*Q_RelatorioItemAdiante);
        ultimaListaAdiante = valores;
    }
}

bool TF_RMapeamentoExpedicaoSaida::ContarLado()
{
    // A list holds a side once per lot that carries it: a box in lots of two warehouses, or of
    // two origins when the origin SIF is not shown, is still one side. With the origin shown, a
    // side is listed under each origin that sent it.
    const kv::db::Query& item = *Q_RelatorioItem;
    QString lado = item.field(colunaSequencia).asString();
    if (filtro.exibirSIFOrigem)
        lado = item.field(colunaSif).asString() + u'|' + lado;
    const qsizetype antes = ladosDaClassificacao.size();
    ladosDaClassificacao.insert(lado);
    if (ladosDaClassificacao.size() == antes)
        return false;
    ++contagem.lados;
    return true;
}

void TF_RMapeamentoExpedicaoSaida::ppDetailBand1AfterPrint(Band&)
{
    // Every list of the classification counts, not only the last SIF code's; each side once.
    partes.ppLblTotalClassificacao->caption = QString::number(ladosDaClassificacao.size());
}
