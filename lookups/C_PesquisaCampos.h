#pragma once
#include "C_PesquisaBase.h"
#include "pesquisa_sql.h"

class QComboBox;
class QRadioButton;

// The lookups that search by a field of the result, written as a WHERE line after the WHERE
// marker of the wrapped statement, and sort by a title as an ORDER BY line after the ORDER BY
// marker: the field list, the operator list (its order is the generation's), the search box and
// the three case modes. The search text and the case mode carry over from call to call.
class TPesquisaCampos : public TPesquisaBase {
    Q_OBJECT
public:
    TPesquisaCampos(const Teclas& teclas, const QStringList& operadores, QSize areaCliente, QWidget* parent = nullptr);

    QComboBox* ComboBox1; // fields
    QComboBox* ComboBox2; // operators
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

    void DBGrid1TitleClick(int coluna) override;

    // The WHERE line of the panel as it stands.
    QString linhaWhere() const;

protected:
    // Fills the field list with the result's field names and selects `campoPadrao` and
    // `operadorPadrao` (1-based).
    void preencherCampos(int campoPadrao, int operadorPadrao);
    // Select entry `posicao` (1-based) of the field list and of the operator list. A position
    // outside its list selects the first field and "Contendo": a search always names a column
    // and an operator the server knows.
    void selecionarCampo(int posicao);
    void selecionarOperador(int posicao);
    // The operator list 81 wide, unless its font needs more for the longest operator.
    void ajustarOperadores();
    // The statement with this search's WHERE line in place of the previous one.
    QStringList comBusca(QStringList linhas) const;
    // Steps of a search shared by the generations: the new WHERE line written and the query
    // reopened under the hourglass.
    void buscar();
    // Field names of the open result, in order.
    QStringList nomesDosCampos() const;
};
