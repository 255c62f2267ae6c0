#pragma once
#include "C_PesquisaCampos.h"

class QPushButton;

// The second generation of the lookup: the statement wrapped as in TF_PesquisaGlobal5, no first
// order, ROWID fields shown and offered, and a search that never closes the dialog by itself.
// Enter searches from any control of the search panel; Esc and F3 act everywhere.
class TF_PesquisaGlobal2 : public TPesquisaCampos {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    QPushButton* B_Pesquisa;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void Pesquisar() override; // B_PesquisaClick
    void B_PesquisaClick(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void FormShow(QObject* Sender);

protected:
    void showEvent(QShowEvent* e) override;
};

extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
