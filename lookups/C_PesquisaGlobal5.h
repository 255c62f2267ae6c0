#pragma once
#include "C_PesquisaCampos.h"

class QFrame;

// The general lookup: any SELECT statement in, the value of one field of the row the user picks
// out (null on cancel). Searching and sorting run on the server. A search that finds exactly
// one row closes the dialog with that row. ROWID fields are hidden, yet can be returned.
class TF_PesquisaGlobal5 : public TPesquisaCampos {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    QToolButton* B_Localiza;
    QFrame* ToolButton2;
    QFrame* Panel2;
    QMenu* PopupMenu2;
    QAction* Localizar1;
    // 1 while the current call is in word-search style; FormShow reads it.
    int Tag = 0;

    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void Pesquisar() override; // B_LocalizaClick
    virtual void B_LocalizaClick(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    void FormShow(QObject* Sender);

protected:
    void QueryAfterOpen() override;
    void showEvent(QShowEvent* e) override;
};

extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
