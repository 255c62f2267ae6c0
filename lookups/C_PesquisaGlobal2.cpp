/*
 * Wraps the caller's SELECT as a subquery, opens it, and runs the dialog over the result. The
 * statement opens before the window is shown, because the field list is filled from its columns.
 * Later searches go through the shared buscar, which writes the condition and reopens the query
 * while the dialog stays up. The chosen value is read after the modal run and before the query is
 * closed.
 */
#include "C_PesquisaGlobal2.h"

#include "framework/C_Form5.h"
#include "ui/query_table_model.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

// The order of the operators is part of the contract with callers, since DefaultOperator is a
// 1-based position in it: 1 is "Contendo" and 4 is "=". TF_PesquisaGlobal5 uses another order,
// where 1 is "Iniciado", so the numbers can't be carried from one dialog to the other.
TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : TPesquisaCampos({.enterEmTodoOPainel = true, .escF3SoNaGrade = false},
                      {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                       QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                       QStringLiteral(">="), QStringLiteral("<>")},
                      QSize(705, 440), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    Panel_ToolBar->ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    B_OK->resize(76, 26);
    B_Cancela->setGeometry(76, 2, 76, 26);
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));
    QFont negrito = ComboBox2->font();
    negrito.setBold(true);
    ComboBox2->setFont(negrito);
    // The base constructor measured the list in its normal font; the bold set above may need more
    // width.
    ajustarOperadores();

    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setFixedSize(81, 21);
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    Panel1->setFixedHeight(51);
    auto* grade = new QGridLayout(Panel1);
    grade->setContentsMargins(6, 2, 6, 2);
    grade->setVerticalSpacing(2);
    grade->addWidget(ComboBox1, 0, 0);
    grade->addWidget(ComboBox2, 0, 1);
    grade->addWidget(Word_Search, 0, 2, 1, 2);
    grade->addWidget(RadioMaiuscula, 1, 0);
    grade->addWidget(RadioMinuscula, 1, 1);
    grade->addWidget(RadioIdentico, 1, 2);
    grade->addWidget(B_Pesquisa, 1, 3);
    // The empty fifth column takes the spare width, which keeps the controls together on the left.
    grade->setColumnStretch(4, 1);

    PopupMenu2 = menuDe(Panel1, "PopupMenu2");
    Localizar1 = acaoDeMenu(PopupMenu2, "Localizar1", QStringLiteral("&Localizar"), Qt::Key_Return);
    menuDe(this, "PopupMenu1", PopupMenu1);

    connect(B_Pesquisa, &QPushButton::clicked, this, kv::ui::guard(this, [this] { B_PesquisaClick(B_Pesquisa); }));
    connect(Localizar1, &QAction::triggered, this, kv::ui::guard(this, [this] { Localizar1Click(Localizar1); }));
}

// ResultField and DefaultField are 1-based: ResultField 2 reads field 1 of the current row. If the
// statement fails to open, the error leaves from abrir and the window never appears. Cancelling,
// or OK on an empty result, returns null.
QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    abrir(Pesquisa::Envolver(SQL, QStringLiteral("SELECT * FROM ("), QStringLiteral(")")));
    const bool buscaPorPalavra = Style == pgWordSearch;
    B_Pesquisa->setVisible(buscaPorPalavra);
    Panel1->setVisible(buscaPorPalavra);
    Pesquisar1->setEnabled(buscaPorPalavra);
    // Needs the result opened above. With pgSingle the panel is hidden and its lists are left as
    // they were.
    if (buscaPorPalavra)
        preencherCampos(DefaultField, DefaultOperator);

    QVariant resultado;
    if (executar())
        resultado = valor(linhaAtual(), ResultField - 1);
    fecharConsulta();
    return resultado;
}

void TF_PesquisaGlobal2::Pesquisar() { B_PesquisaClick(B_Pesquisa); }

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) { buscar(); }

// Unlike the button, this also moves the focus to the grid, so the user can go straight on to
// choosing a row.
void TF_PesquisaGlobal2::Localizar1Click(QObject*)
{
    buscar();
    moverFocoParaAGrade();
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    // Open hides the whole panel for pgSingle, which makes this false, and the focus is then left
    // where it was.
    if (Word_Search->isVisibleTo(this))
        Word_Search->setFocus(Qt::OtherFocusReason);
}

void TF_PesquisaGlobal2::showEvent(QShowEvent* e)
{
    TPesquisaCampos::showEvent(e);
    FormShow(this);
}
