#pragma once
#include "C_PesquisaBase.h"

class QLabel;
class QPushButton;
class QRadioButton;

// The first generation of the lookup. The caller writes the statement into `Query` itself
// (with a parameter :WordSearch when it is meant for searching), sets ResultField and
// WordSearch, and calls Open. The search fills the parameter with an upper-case pattern; a title
// click rewrites the statement's own WHERE and ORDER BY, ascending and descending in turn.
// Each show lists the statement unfiltered, with the last search's text in the box, selected.
class TF_PesquisaGlobal : public TPesquisaBase {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    QLabel* Label1;
    QRadioButton* RadioButton1; // "Conteúdo"
    QRadioButton* RadioButton2; // "Iniciado por"
    QRadioButton* RadioButton3; // "Finalizado por"
    QPushButton* B_Pesquisa;
    QMenu* PopupMenu2;
    QAction* Pesquisar2;

    int ResultField = 1;
    bool WordSearch = false;

    QVariant Open();
    // Field `index` (1-based) of the row chosen at the last OK; null before any OK or outside
    // the fields.
    QVariant GetResults(int index) const;

    void Pesquisar() override; // B_PesquisaClick
    void B_PesquisaClick(QObject* Sender);
    void Pesquisar2Click(QObject* Sender);
    void FormShow(QObject* Sender);
    void DBGrid1TitleClick(int coluna) override;
    // Sorts by `coluna`: the statement's text rewritten, its parameter values kept; when the
    // server rejects it, "Erro no filtro!" and the previous statement back.
    void OrdenarGrid(int coluna);

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The pattern the search mode makes of `texto`.
    QString padrao(const QString& texto) const;
    QVariantList Results;
    QString ultimaBusca_; // offered again at the next show
};

extern TF_PesquisaGlobal* F_PesquisaGlobal;
