/*
 * Runs a modal lookup over a statement that the caller has already put in the query. Showing the
 * window opens the query, and each search binds a new pattern to the same parameter and reopens
 * it, leaving the statement's text alone. A title click does the opposite: it rewrites the text
 * and binds nothing. When the dialog closes with OK, the chosen row is copied out before the query
 * is closed, so its fields can still be read afterwards.
 */
#include "C_PesquisaGlobal.h"
#include "pesquisa_sql.h"

#include "ui/data_grid.h"
#include "ui/query_table_model.h"
#include "ui/dialogs.h"
#include "ui/wait_cursor.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent)
    : TPesquisaBase({.enterEmTodoOPainel = true, .escF3SoNaGrade = true}, QSize(426, 336), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    B_OK->resize(76, 26);
    B_Cancela->setGeometry(76, 2, 76, 26);
    Pesquisar1->setText(QStringLiteral("&Pesquisar"));

    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont modo(QStringLiteral("Times New Roman"));
    modo.setItalic(true);
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        r->setFont(modo);
    RadioButton1->setChecked(true);
    Word_Search->setFixedWidth(311);
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    Panel1->setFixedHeight(62);
    auto* grade = new QGridLayout(Panel1);
    grade->setContentsMargins(6, 2, 6, 2);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(RadioButton1, 0, 1);
    grade->addWidget(RadioButton2, 0, 2);
    grade->addWidget(RadioButton3, 0, 3);
    grade->addWidget(Word_Search, 1, 0, 1, 3);
    grade->addWidget(B_Pesquisa, 1, 3);

    PopupMenu2 = menuDe(Panel1, "PopupMenu2");
    Pesquisar2 = acaoDeMenu(PopupMenu2, "Pesquisar2", QStringLiteral("&Localizar"), Qt::Key_Return);

    connect(B_Pesquisa, &QPushButton::clicked, this, kv::ui::guard(this, [this] { B_PesquisaClick(B_Pesquisa); }));
    connect(Pesquisar2, &QAction::triggered, this, kv::ui::guard(this, [this] { Pesquisar2Click(Pesquisar2); }));
}

// Typing " ana " gives "%ANA%", "ANA%" or "%ANA", depending on the mode. Empty text leaves only
// the wildcards, "%" or "%%", which is how the first listing is made without a filter.
QString TF_PesquisaGlobal::padrao(const QString& digitado) const
{
    const QString texto = digitado.toUpper().trimmed();
    if (RadioButton2->isChecked())
        return texto + u'%';
    if (RadioButton3->isChecked())
        return u'%' + texto;
    return u'%' + texto + u'%';
}

void TF_PesquisaGlobal::FormShow(QObject*)
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->setText(ultimaBusca_);
    kv::db::Query& q = consulta();
    q.close();
    Panel1->setVisible(WordSearch);
    // The parameter is bound only in this mode, so the caller's statement should contain
    // :WordSearch only when the flag is set. The flag must therefore be set before the window is
    // shown.
    if (WordSearch) {
        Word_Search->setFocus(Qt::OtherFocusReason);
        Word_Search->selectAll(); // typing replaces it; Enter searches it again
        q.bindText(QStringLiteral("WordSearch"), padrao({}));
    }
    reabrir();
}

// The query opens here and not in Open, so each show runs the statement again.
void TF_PesquisaGlobal::showEvent(QShowEvent* e)
{
    TPesquisaBase::showEvent(e);
    FormShow(this);
}

void TF_PesquisaGlobal::Pesquisar() { B_PesquisaClick(B_Pesquisa); }

void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    kv::db::Query& q = consulta();
    // Keeps the text as typed, not the pattern, since it goes back into the box at the next show.
    ultimaBusca_ = Word_Search->text();
    q.bindText(QStringLiteral("WordSearch"), padrao(ultimaBusca_));
    reabrir();
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject*)
{
    B_PesquisaClick(Pesquisar2);
    moverFocoParaAGrade();
}

// ResultField is 1-based, so 1 reads field 0. The values are read before fecharConsulta because
// that call drops the rows. Cancelling returns null and leaves Results holding the row of the
// previous OK. OK on an empty grid gives row -1, which yields null values.
QVariant TF_PesquisaGlobal::Open()
{
    QVariant resultado;
    if (executar()) {
        const int linha = linhaAtual();
        resultado = valor(linha, ResultField - 1);
        Results.clear();
        for (int i = 0; i < modelo()->columnCount(); ++i)
            Results << valor(linha, i);
    }
    fecharConsulta();
    return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Index 1 is the first stored field; 0, or a number past the last field, gives null.
    return index >= 1 && index <= Results.size() ? Results[index - 1] : QVariant();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int coluna) { OrdenarGrid(coluna); }


void TF_PesquisaGlobal::OrdenarGrid(int coluna)
{
    kv::ui::WaitCursor ampulheta;
    if (!Query || coluna < 0 || coluna >= Query->fieldCount())
        return;
    kv::db::Query& q = *Query;
    // Kept so that the catch block can put back exactly the statement that was running before the
    // click.
    const QStringList anterior = q.sql();
    QString texto;
    for (const QString& linha : anterior)
        texto += linha + u'\n';
    // The column name is taken while the result is still open, before fecharConsulta. The lines
    // are joined into one text for the rewrite and split again afterwards.
    const QString novo = Pesquisa::OrdenarTexto(texto, q.columns()[coluna].name);
    fecharConsulta();
    q.replaceSql(novo.split(u'\n'));
    try {
        reabrir();
    } catch (const std::exception&) {
        kv::ui::dialogs().message(QMessageBox::Critical, QStringLiteral("Erro no filtro!"), QMessageBox::Ok, QMessageBox::Ok,
                                  this);
        // The old lines go back only after the user has closed the message. This second reabrir is
        // outside the try, so if it fails too, the error passes on to the caller.
        q.replaceSql(anterior);
        reabrir();
    }
}
