#pragma once
#include "C_Form5.h"

#include <memory>

class QPrinter;
class QToolButton;

namespace kv::ui {
class DataGrid;
}

// The base of the consult windows: the plain window with a search, detail, print and chart
// toolbar, and a title-click sort for a grid over a query.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    QFrame* ToolButton1;
    QToolButton* B_Localiza;
    QToolButton* b_detalhe;
    QToolButton* b_imprime;
    QToolButton* b_grafico;
    std::unique_ptr<QPrinter> PrintDialog1;

    // Commits what the focused control holds; descendants call it first.
    virtual void B_LocalizaClick(QObject* Sender);
    // Re-sorts the query behind `grid` (a QueryTableModel) by the field of `Column`, ascending,
    // through the statement's ORDER BY marker. A statement the server refuses is put back as it
    // was, reopened, and the error passed on.
    void CliqueTitulo(kv::ui::DataGrid* grid, int Column);

protected:
    void showEvent(QShowEvent* e) override; // the visible buttons close up
};
