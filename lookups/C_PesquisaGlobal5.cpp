/*
 * Wraps the caller's SELECT as a subquery, with an optional first order, and runs the dialog over
 * it. Open prepares the result, the panel and Tag before the modal run, because showing the window
 * reads Tag to decide where the focus goes. A search that finds exactly one row accepts the dialog
 * by itself, and Open then returns that row's value as if OK had been pressed. ROWID columns stay
 * in the result but are kept out of the user's sight.
 */
#include "C_PesquisaGlobal5.h"

#include "framework/C_Form5.h"

#include "ui/data_grid.h"
#include "ui/query_table_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

// DefaultOperator is a 1-based position in this list, so the order must not change: 1 is
// "Iniciado", 3 is "Contendo", 4 is "=".
TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* parent)
    : TPesquisaCampos({}, {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                           QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                           QStringLiteral(">="), QStringLiteral("<>")},
                      QSize(540, 438), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    Panel_ToolBar->ToolBar1->setObjectName(QStringLiteral("ToolBar2"));
    B_Tabela->move(300, 2);
    ToolButton2 = new QFrame(Panel_ToolBar->ToolBar1);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setGeometry(144, 4, 2, 22);
    ToolButton2->setFrameShape(QFrame::VLine);
    Panel2 = new QFrame(Panel_ToolBar->ToolBar1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(148, 4, 1, 22);
    B_Localiza = Panel_ToolBar->addSpeedButton("B_Localiza", 152, QStringLiteral("&Localizar"),
                                                QStringLiteral("Localiza um registro"));
    B_Localiza->resize(70, 26);
    // The search box starts empty; Word_SearchChange enables the button once there is text.
    B_Localiza->setEnabled(false);
    legendaSimples(B_Localiza);

    Panel1->setFixedHeight(54);
    auto* linha = new QHBoxLayout(Panel1);
    linha->setContentsMargins(6, 4, 6, 4);
    linha->addWidget(ComboBox1);
    linha->addWidget(ComboBox2);
    linha->addWidget(Word_Search);
    linha->addStretch(1);
    auto* casos = new QVBoxLayout;
    casos->setSpacing(0);
    casos->addWidget(RadioMaiuscula);
    casos->addWidget(RadioMinuscula);
    casos->addWidget(RadioIdentico);
    linha->addLayout(casos);

    PopupMenu2 = menuDe(Word_Search, "PopupMenu2");
    Localizar1 = acaoDeMenu(PopupMenu2, "Localizar1", QStringLiteral("Localizar"), Qt::Key_Return);
    menuDe(this, "PopupMenu1", PopupMenu1);

    connect(B_Localiza, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_LocalizaClick(B_Localiza); }));
    connect(Localizar1, &QAction::triggered, this, kv::ui::guard(this, [this] { Localizar1Click(Localizar1); }));
    connect(Word_Search, &QLineEdit::textChanged, this, kv::ui::guard(this, [this] { Word_SearchChange(Word_Search); }));
}

QVariant TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    QStringList linhas = Pesquisa::Envolver(SQL, QStringLiteral("SELECT * FROM ("), QStringLiteral(")"));
    // The order goes outside the parentheses, so it sorts the wrapped result. Without OrderField
    // the rows come in whatever order the caller's statement gives.
    if (!OrderField.isEmpty())
        linhas << QStringLiteral("ORDER BY ") + Pesquisa::Identificador(OrderField.trimmed());
    abrir(linhas);

    const bool buscaPorPalavra = Style == pgWordSearch;
    B_Localiza->setVisible(buscaPorPalavra);
    Panel1->setVisible(buscaPorPalavra);
    Pesquisar1->setEnabled(buscaPorPalavra);
    if (buscaPorPalavra) {
        preencherCampos(DefaultField, DefaultOperator);
        // The ROWID entry goes after the selection, so DefaultField counts it.
        int rowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i)
            if (ComboBox1->itemText(i).toUpper() == u"ROWID")
                rowid = i;
        // Removing an earlier entry keeps the same field selected. With ROWID, COD, NOME and
        // DefaultField 2, COD is selected at index 1 and is still the current entry at index 0
        // afterwards.
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
    }
    // Must be set before executar, since FormShow reads it while the window is being shown.
    Tag = buscaPorPalavra ? 1 : 0;

    QVariant resultado;
    if (executar()) {
        // A search the server rejected leaves no open result: nothing was chosen.
        resultado = valor(linhaAtual(), ResultField - 1);
    }
    fecharConsulta();
    return resultado;
}

void TF_PesquisaGlobal5::Pesquisar() { B_LocalizaClick(B_Localiza); }

// No rows keeps the dialog open for another try, one row closes it with OK, and two or more leave
// the choice to the user. The empty case has to be tested first, because temSegundaLinha is false
// for an empty result as well and would lead to accept. Asking only for a second row avoids
// fetching the whole result to count it.
void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    buscar();
    if (modelo()->rowCount() == 0)
        return;
    if (!temSegundaLinha())
        accept();
}

void TF_PesquisaGlobal5::Localizar1Click(QObject*)
{
    B_LocalizaClick(Localizar1);
    // The search may have found a single row and closed the dialog; the focus moves only if the
    // window is still up.
    if (isVisible())
        moverFocoParaAGrade();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject*) { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    // With the search panel, typing replaces the text left from the last call; with the list
    // alone, the grid takes the keys at once.
    if (Tag == 1) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll();
    } else {
        moverFocoParaAGrade();
    }
}

void TF_PesquisaGlobal5::showEvent(QShowEvent* e)
{
    TPesquisaCampos::showEvent(e);
    FormShow(this);
}

// Runs after every open because the next statement may have other columns: each one is set both
// ways, so a column hidden for the previous result shows again. Hiding doesn't renumber the
// fields, so ResultField still counts ROWID.
void TF_PesquisaGlobal5::QueryAfterOpen()
{
    for (int i = 0; i < Query->fieldCount(); ++i)
        DBGrid1->setColumnHidden(i, Query->columns()[i].name.toUpper() == u"ROWID");
}
