/*
 * Fills the search panel with a field list, an operator list and three case modes, and turns them
 * into SQL for the derived lookups. The constructor only creates the controls; each derived dialog
 * lays them out in Panel1. A result must be open before the field list is filled, because the
 * names come from its columns. A search or a title click then edits a copy of the query's current
 * lines and opens the query again.
 */
#include "C_PesquisaCampos.h"

#include "ui/wait_cursor.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

TPesquisaCampos::TPesquisaCampos(const Teclas& teclas, const QStringList& operadores, QSize areaCliente, QWidget* parent)
    : TPesquisaBase(teclas, areaCliente, parent)
{
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setFixedWidth(145);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operadores);
    ComboBox2->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ajustarOperadores();
    Word_Search->setFixedWidth(196);

    QFont caixa(QStringLiteral("Tahoma"));
    caixa.setPointSize(7);
    caixa.setBold(true);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        r->setFont(caixa);
    RadioMaiuscula->setChecked(true);
}

namespace {

// `posicao` is 1-based and `reserva` 0-based: in a list of nine, position 9 selects index 8, while
// 0 or 10 falls back to `reserva`. In an empty list the fallback becomes -1, which means no
// selection.
void selecionar(QComboBox* lista, int posicao, int reserva)
{
    lista->setCurrentIndex(posicao >= 1 && posicao <= lista->count() ? posicao - 1 : qMin(reserva, lista->count() - 1));
}

} // namespace

// The size hint depends on the font, so a dialog that changes the font of ComboBox2 has to call
// this again.
void TPesquisaCampos::ajustarOperadores()
{
    ComboBox2->setFixedWidth(qMax(81, ComboBox2->sizeHint().width()));
}

void TPesquisaCampos::selecionarCampo(int posicao) { selecionar(ComboBox1, posicao, 0); }

void TPesquisaCampos::selecionarOperador(int posicao)
{
    // Looked up by text because its index varies with the order each dialog passes in.
    selecionar(ComboBox2, posicao, ComboBox2->findText(QStringLiteral("Contendo")));
}

QStringList TPesquisaCampos::nomesDosCampos() const
{
    QStringList nomes;
    // Before the first open there is no query, and the list stays empty.
    if (Query)
        for (const auto& c : Query->columns())
            nomes << c.name;
    return nomes;
}

void TPesquisaCampos::preencherCampos(int campoPadrao, int operadorPadrao)
{
    ComboBox1->clear();
    ComboBox1->addItems(nomesDosCampos());
    selecionarCampo(campoPadrao);
    selecionarOperador(operadorPadrao);
}

QString TPesquisaCampos::linhaWhere() const
{
    const Pesquisa::ModoCaixa modo = RadioMaiuscula->isChecked()   ? Pesquisa::ModoCaixa::Maiusculas
                                     : RadioMinuscula->isChecked() ? Pesquisa::ModoCaixa::Minusculas
                                                                   : Pesquisa::ModoCaixa::Identico;
    return Pesquisa::LinhaWhere(ComboBox1->currentText(), modo, ComboBox2->currentText(), Word_Search->text());
}

QStringList TPesquisaCampos::comBusca(QStringList linhas) const
{
    Pesquisa::EscreverWhere(linhas, linhaWhere());
    return linhas;
}

// Starts from the lines now in the query, not from the caller's SQL, so a sort written by a title
// click goes into the new search too.
void TPesquisaCampos::buscar()
{
    kv::ui::WaitCursor ampulheta;
    abrir(comBusca(consulta().sql()));
}

void TPesquisaCampos::DBGrid1TitleClick(int coluna)
{
    // Protects the column lookup below from an index outside the result.
    if (!Query || coluna < 0 || coluna >= Query->fieldCount())
        return;
    kv::ui::WaitCursor ampulheta;
    QStringList linhas = Query->sql();
    Pesquisa::EscreverOrderBy(linhas, Query->columns()[coluna].name);
    abrir(linhas);
}
