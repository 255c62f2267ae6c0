/*
 * Runs the lookup dialog of a report: it wraps the caller's SELECT, shows its rows in a grid and
 * turns the user's choice into a list of texts. The caller fills parametrosPesquisa and calls
 * Open, which opens the query once to learn its fields, sets up panels, combo boxes and grid from
 * them, and then runs the dialog; showing it starts the first search. Rows pass from the query's
 * model through colunas_, which adds the marks, and ordem_, which sorts them, so a grid row must
 * be mapped back before it is used on the result. The parameters last for one call.
 */
#include "C_PesquisaGlobal5Report.h"
#include "modelo_pesquisa_report.h"

#include "db/error.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/query_table_model.h"
#include "ui/suite_localizer.h"
#include "ui/wait_cursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// The grid's own title sort: the rows not fetched yet come first, so none is left out. Over a
// long list both take a while: the hourglass shows.
class OrdemDaGrade final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void sort(int column, Qt::SortOrder order) override
    {
        kv::ui::WaitCursor ampulheta;
        // Column -1 restores the result's own order, which needs no further rows. The cast relies
        // on the constructor giving this proxy a TModeloPesquisaReport as its source.
        if (column >= 0)
            static_cast<TModeloPesquisaReport*>(sourceModel())->buscarTudo();
        QSortFilterProxyModel::sort(column, order);
    }
};

// The button takes no focus, so the keyboard stays where it was, in the grid or the search box,
// while marks are changed with the mouse.
QToolButton* botaoDeMarca(QWidget* pai, const char* nome, const QString& dica, QStyle::StandardPixmap figura)
{
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setToolTip(dica);
    b->setAutoRaise(true);
    b->setFixedSize(28, 27);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(pai->style()->standardIcon(figura));
    return b;
}

} // namespace

// The parent's constructor has already built Panel1, the combo boxes, the search box and the case
// buttons. They are moved into new panels here, not created again, so pointers and connections to
// them stay valid.
TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);

    // The search panel: fields, operator and search box over the active-flag boxes on the left,
    // the case modes on the right.
    delete Panel1->layout();
    Panel1->setFixedHeight(57);
    Panel4 = new QWidget(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel5 = new QWidget(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* linha = new QHBoxLayout(Panel5);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(2);
    linha->addWidget(ComboBox1);
    linha->addWidget(ComboBox2);
    linha->addWidget(Word_Search);
    pnlAtivo = new QWidget(Panel4);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto* situacoes = new QHBoxLayout(pnlAtivo);
    situacoes->setContentsMargins(0, 0, 0, 0);
    situacoes->addWidget(chkAtivos);
    situacoes->addWidget(chkInativos);
    situacoes->addStretch(1);
    auto* esquerda = new QVBoxLayout(Panel4);
    esquerda->setContentsMargins(0, 0, 0, 0);
    esquerda->setSpacing(2);
    esquerda->addWidget(Panel5);
    esquerda->addWidget(pnlAtivo);
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* casos = new QVBoxLayout(Panel3);
    casos->setContentsMargins(0, 0, 0, 0);
    casos->setSpacing(0);
    casos->addWidget(RadioMaiuscula);
    casos->addWidget(RadioMinuscula);
    casos->addWidget(RadioIdentico);
    auto* painel = new QHBoxLayout(Panel1);
    painel->setContentsMargins(3, 3, 3, 3);
    painel->setSpacing(2);
    painel->addWidget(Panel4);
    painel->addStretch(1);
    painel->addWidget(Panel3);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    b_SelecionarTodos = botaoDeMarca(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                                     QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = botaoDeMarca(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                    QStyle::SP_DialogCancelButton);
    b_InverterSelecao = botaoDeMarca(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                                     QStyle::SP_BrowserReload);
    auto* marcas = new QHBoxLayout(pnlMultiplasSelecao);
    marcas->setContentsMargins(2, 0, 2, 0);
    marcas->setSpacing(0);
    marcas->addWidget(b_SelecionarTodos);
    marcas->addWidget(b_DesmarcarTodos);
    marcas->addWidget(b_InverterSelecao);
    marcas->addStretch(1);
    layoutPrincipal()->addWidget(pnlMultiplasSelecao);

    // The grid: eleven fixed columns over the query's rows, its own title sort, the selected row
    // white on dark blue.
    colunas_ = new TModeloPesquisaReport(this);
    ordem_ = new OrdemDaGrade(this);
    // The grid keeps these two models for the dialog's whole life. Each new query is put
    // underneath them by colunas_->configurar, so the grid's own model is not replaced between
    // searches.
    ordem_->setSourceModel(colunas_);
    ordem_->setSortRole(Qt::EditRole); // numbers and dates by value, not by their text
    DBGrid1->setObjectName(QStringLiteral("cxGrid1"));
    DBGrid1->setModel(ordem_);
    // Turning sorting on sorts at once by the indicator's column. Setting it to -1 first means
    // that no column is sorted until the user clicks a title.
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    DBGrid1->setSortingEnabled(true);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette cores = DBGrid1->palette();
    cores.setColor(QPalette::Highlight, QColor(10, 36, 106));
    cores.setColor(QPalette::HighlightedText, Qt::white);
    cores.setColor(QPalette::Inactive, QPalette::Highlight, QColor(10, 36, 106));
    cores.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    DBGrid1->setPalette(cores);
    DBGrid1->setColumnWidth(TModeloPesquisaReport::ColunaMarca, 41);

    // The current row keeps its place in the new order, in sight.
    connect(ordem_, &QAbstractItemModel::layoutChanged, this, [this] {
        DBGrid1->doItemsLayout(); // the scroll range for every row first
        DBGrid1->scrollTo(DBGrid1->currentIndex());
    });

    // This removes every connection from the grid's double click to this dialog, so it has to come
    // before the new one is made. With an inherited handler left in place, one double click would
    // be handled twice.
    disconnect(DBGrid1, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            kv::ui::guard(this, [this] { cxGrid1DBTableView1DblClick(DBGrid1); }));
    connect(chkAtivos, &QCheckBox::clicked, this, kv::ui::guard(this, [this] { chkAtivosClick(chkAtivos); }));
    connect(chkInativos, &QCheckBox::clicked, this, kv::ui::guard(this, [this] { chkInativosClick(chkInativos); }));
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            kv::ui::guard(this, [this] { b_SelecionarTodosClick(b_SelecionarTodos); }));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            kv::ui::guard(this, [this] { b_DesmarcarTodosClick(b_DesmarcarTodos); }));
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            kv::ui::guard(this, [this] { b_InverterSelecaoClick(b_InverterSelecao); }));

    LimparParametros(); // FormCreate
}

// The child models outlive this body, since Qt deletes children only in the base destructors.
// Detaching the grid and the query's model now keeps them from following a query that is being
// torn down.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    DBGrid1->setModel(nullptr);
    colunas_->configurar(nullptr, false, -1);
}

// Nothing of one call carries over to the next: statement, flag column name and the several-rows
// switch all return to their defaults, so a caller sets them anew before each Open.
void TF_PesquisaGlobal5Report::LimparParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

// Opens the statement with neither search text nor flag condition, so that Open can read the field
// names. As a subquery named T, the caller's SELECT can take further conditions from outside
// without being changed.
void TF_PesquisaGlobal5Report::MontarConsulta()
{
    abrir(Pesquisa::Envolver(parametrosPesquisa.Sql, QStringLiteral("SELECT T.*  FROM ("), QStringLiteral(") T ")));
}

// Builds the statement of a search: the parent's search lines around the wrapped SELECT, then the
// flag condition when the panel is on. isVisibleTo asks whether the panel is hidden within the
// dialog, so the answer does not depend on the dialog itself being on screen.
QStringList TF_PesquisaGlobal5Report::consultaComBusca() const
{
    QStringList linhas = comBusca(
        Pesquisa::Envolver(parametrosPesquisa.Sql, QStringLiteral("SELECT T.*  FROM ("), QStringLiteral(") T ")));
    if (pnlAtivo->isVisibleTo(this)) {
        // No ORDER BY line is ever written, so this line goes on with the WHERE clause.
        const QString coluna = Pesquisa::Identificador(campoAtivo_);
        // Only "Ativos" ticked keeps the rows with flag 1, only "Inativos" those with 0, and both
        // together add no condition. A null flag equals neither number, so such rows appear only
        // with both boxes ticked.
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            linhas << QStringLiteral(" AND ") + coluna + QStringLiteral(" = 1 ");
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            linhas << QStringLiteral(" AND ") + coluna + QStringLiteral(" = 0 ");
        else
            linhas << QString();
    }
    return linhas;
}

// Looks the flag's position up again for the newly opened result and hands the query's model to
// colunas_. That also drops all marks, so a selection does not survive a new search. The sort
// indicator returns to none, and the new rows show in the server's order.
void TF_PesquisaGlobal5Report::QueryAfterOpen()
{
    const int ativo = campoAtivo_.isEmpty() ? -1 : Query->fieldIndex(campoAtivo_);
    colunas_->configurar(modelo(), parametrosPesquisa.utilizaMultiplasSelecao, ativo);
    DBGrid1->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

// Must run while ComboBox1 no longer has the flag but still has "SEL". Example: "SEL", four data
// fields and the flag leave 5 entries, so n is 5 and columns 1 to 4 show. Without marks, four
// fields and the flag leave 4 entries, and the added 1 gives the same n.
void TF_PesquisaGlobal5Report::configurarGrade()
{
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    // Columns 1 to 9 are shown below n: with the active flag last, exactly the data fields.
    const int n = ComboBox1->count() + (multipla ? 0 : 1);
    DBGrid1->setColumnHidden(TModeloPesquisaReport::ColunaMarca, !multipla);
    for (int coluna = 1; coluna < TModeloPesquisaReport::ColunaAtivo; ++coluna)
        DBGrid1->setColumnHidden(coluna, coluna >= n);
    DBGrid1->setColumnHidden(TModeloPesquisaReport::ColunaAtivo, true);
    QHeaderView* titulos = DBGrid1->horizontalHeader();
    titulos->setMinimumSectionSize(20);
    // Many fields: each fitted to its content (once the first screen has come); few: they share
    // the grid's width.
    const bool ajustar = ComboBox1->count() > 3;
    DBGrid1->setFitsFirstScreen(ajustar);
    titulos->setSectionResizeMode(ajustar ? QHeaderView::Interactive : QHeaderView::Stretch);
    // The call above sets the mode of every column, so the mark column gets its fixed width only
    // afterwards; in the other order it would stretch with the rest.
    if (multipla) {
        titulos->setSectionResizeMode(TModeloPesquisaReport::ColunaMarca, QHeaderView::Fixed);
        DBGrid1->setColumnWidth(TModeloPesquisaReport::ColunaMarca, 41);
    }
    // The columns shown have changed: the current cell moves onto one of them.
    DBGrid1->setCurrentRow(qMax(0, DBGrid1->currentIndex().row()));
}

// Serves one call from start to end. The steps depend on each other: the query must be open before
// its fields are known, and the fields decide the flag panel, the combo box and the grid before
// the dialog runs.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> lista;
    try {
        const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);
        DBGrid1->setEmptyText(kv::ui::suiteText(QStringLiteral("scxGridNoDataInfoText"),
                                                QStringLiteral("<Sem dados para exibir>")));
        // The previous call's flag column must be forgotten before the new query opens, because
        // QueryAfterOpen looks that name up in the new result.
        campoAtivo_.clear();
        pnlAtivo->setVisible(false);
        MontarConsulta();

        // The active-flag panel only for a result that has the column, named as the result names it.
        const QString procurado = parametrosPesquisa.nomeCampoAtivo.isEmpty() ? QStringLiteral("ATIVO")
                                                                             : parametrosPesquisa.nomeCampoAtivo;
        const int ativo = Query->fieldIndex(procurado);
        // A flag column named by the caller has to exist, or the call fails. The default "ATIVO"
        // may be missing; the panel then stays hidden and no flag condition is added.
        if (ativo >= 0)
            campoAtivo_ = Query->columns()[ativo].name;
        else if (!parametrosPesquisa.nomeCampoAtivo.isEmpty())
            throw kv::Error(QStringLiteral("Campo \"%1\" não encontrado na consulta").arg(procurado));
        pnlAtivo->setVisible(!campoAtivo_.isEmpty());
        // Gives the column model the flag's field, which was not yet known when the query opened.
        QueryAfterOpen();

        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        Tag = 1;

        const QStringList campos = nomesDosCampos();
        // Without marks, column 0 holds no field, so the limit is 10 fields; with marks, "SEL"
        // fills it and the limit is 11.
        if (campos.size() > (multipla ? TModeloPesquisaReport::Colunas : TModeloPesquisaReport::Colunas - 1))
            throw kv::Error(QStringLiteral("A consulta tem %1 campos; a grade mostra até %2")
                                    .arg(campos.size())
                                    .arg(multipla ? TModeloPesquisaReport::Colunas : TModeloPesquisaReport::Colunas - 1));
        if (multipla && (campos.isEmpty() || campos.first().toUpper() != u"SEL"))
            throw kv::Error(QStringLiteral("Campo \"SEL\" não encontrado na consulta"));
        ComboBox1->clear();
        ComboBox1->addItems(campos);
        if (!campoAtivo_.isEmpty())
            ComboBox1->removeItem(ComboBox1->findText(campoAtivo_, Qt::MatchFixedString));
        configurarGrade();
        // "SEL" is no field to search in. It leaves the list only now because configurarGrade
        // counts it.
        if (multipla)
            ComboBox1->removeItem(0);
        selecionarCampo(parametrosPesquisa.DefaultField.toInt());
        selecionarOperador(parametrosPesquisa.DefaultOperator.toInt());

        // resultado needs both the open query and the parameters, so the list is taken before they
        // are dropped. Accepting with no row marked gives an empty list, which differs from the
        // null pointer of a cancel.
        if (executar())
            lista = std::make_unique<QStringList>(resultado());
        LimparParametros();
        fecharConsulta();
    } catch (...) {
        // Never a partial list taken for the user's choice: the error is shown, nothing returned.
        LimparParametros();
        fecharConsulta();
        kv::ui::Application::instance().handleException(this, std::current_exception());
        lista.reset();
    }
    return lista;
}

QStringList TF_PesquisaGlobal5Report::resultado()
{
    QStringList valores;
    if (!Query || !Query->isOpen())
        return valores;
    // ResultField counts the data fields from 1. Without marks, 1 means field 0; with marks, "SEL"
    // is field 0 and 1 already means field 1.
    const int campo = parametrosPesquisa.ResultField.toInt() - (parametrosPesquisa.utilizaMultiplasSelecao ? 0 : 1);
    if (campo < 0 || campo >= Query->fieldCount())
        throw kv::Error(QStringLiteral("ResultField fora dos campos da consulta: %1").arg(parametrosPesquisa.ResultField.toInt()));
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        const int linha = linhaAtualDoResultado();
        if (linha >= 0)
            valores << TextoDoValor(valor(linha, campo));
        return valores;
    }
    if (modelo()->rowCount() == 0)
        return valores;
    // A result of exactly one row is the choice itself, marked or not; this also covers a search
    // that closed the dialog on its single row.
    if (!temSegundaLinha())
        return {TextoDoValor(valor(0, campo))};
    // Rows not fetched yet may come from the server with "SEL" at 1, so all are needed before the
    // marks are read. The loop follows the result's order, whatever the grid is sorted by.
    colunas_->buscarTudo();
    for (int linha = 0; linha < colunas_->rowCount(); ++linha)
        if (colunas_->marcada(linha))
            valores << TextoDoValor(valor(linha, campo));
    return valores;
}

// Gives -1 for an empty result and row 0 when the grid has no current cell. Otherwise the proxy's
// row is mapped back: if sorting has put result row 7 at the top, the top grid row gives 7.
int TF_PesquisaGlobal5Report::linhaAtualDoResultado() const
{
    if (colunas_->rowCount() == 0)
        return -1;
    const QModelIndex atual = DBGrid1->currentIndex();
    return atual.isValid() ? ordem_->mapToSource(atual).row() : 0;
}

// On OK the parameters must survive the closing, because Open still reads ResultField and the
// several-rows switch in resultado afterwards.
void TF_PesquisaGlobal5Report::done(int r)
{
    if (r != QDialog::Accepted)
        LimparParametros(); // FormCloseQuery: every way out but OK
    TF_PesquisaGlobal5::done(r);
}

void TF_PesquisaGlobal5Report::FormShow(QObject* Sender)
{
    TF_PesquisaGlobal5::FormShow(Sender);
    // setChecked does not emit clicked, so resetting the boxes starts no search of its own; the
    // single one is made below.
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    // While this is set, a first search with one row leaves the dialog open. Fim clears it even if
    // the search throws; left set, it would keep later one-row searches from closing the dialog.
    mostrando_ = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{mostrando_};
    B_LocalizaClick(this);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* e)
{
    // Past the parent's showEvent, which would run FormShow a second time.
    TPesquisaCampos::showEvent(e); // NOLINT(bugprone-parent-virtual-call)
    FormShow(this);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject*)
{
    // With neither situation chosen there is nothing to ask the server, so the grid keeps its
    // present rows.
    if (pnlAtivo->isVisibleTo(this) && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        kv::ui::dialogs().message(QMessageBox::Information,
                                  QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), QMessageBox::Ok,
                                  QMessageBox::Ok, this);
        return;
    }
    {
        kv::ui::WaitCursor ampulheta;
        abrir(consultaComBusca());
    }
    // rowCount covers only the rows fetched so far, hence the separate question about a second
    // row. The hourglass has ended with its block before the dialog closes.
    if (!mostrando_ && modelo()->rowCount() > 0 && !temSegundaLinha())
        accept();
}

// A click on either box searches at once, and so it too can close the dialog when exactly one row
// is found.
void TF_PesquisaGlobal5Report::chkAtivosClick(QObject*) { B_LocalizaClick(chkAtivos); }
void TF_PesquisaGlobal5Report::chkInativosClick(QObject*) { B_LocalizaClick(chkInativos); }

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject*)
{
    if (colunas_->rowCount() == 0)
        return;
    // With several rows allowed, the double-clicked row joins those already marked, and the dialog
    // returns them all.
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        colunas_->marcar(linhaAtualDoResultado(), true);
    accept();
}

void TF_PesquisaGlobal5Report::marcarTodas(const std::function<bool(bool)>& marca)
{
    if (colunas_->rowCount() == 0)
        return;
    const QModelIndex atual = DBGrid1->currentIndex();
    colunas_->marcarTodas(marca);
    DBGrid1->setCurrentIndex(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject*)
{
    marcarTodas([](bool) { return true; });
}
void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject*)
{
    marcarTodas([](bool) { return false; });
}
void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject*)
{
    marcarTodas([](bool marcada) { return !marcada; });
}

// The grid's own sorting already answers a title click through OrdemDaGrade, so nothing is left to
// do here.
void TF_PesquisaGlobal5Report::DBGrid1TitleClick(int) {}
