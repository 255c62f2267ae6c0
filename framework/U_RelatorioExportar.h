#pragma once
#include "C_Consult_Form5.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_Print_Form5;

namespace kv::db {
class Query;
}
namespace kv::report {
class Report;
}

// The "Exportar" dialog: a format and a path, and "&Salvar" writes the query as a workbook or the
// report as a PDF through a hidden launcher of its own. Several saves may be made in one showing.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* cxComboFormaExportar;
    QLabel* Label11;
    QLineEdit* caminho;
    QToolButton* b_arquivo;

    // Filled by the caller before showing.
    kv::db::Query* Q_Registro = nullptr;
    kv::report::Report* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0; // kept; the exports write every field

    TF_Print_Form5* F_Print_Form5 = nullptr;

    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;

protected:
    void FormCreate(QObject* Sender);
};

extern TF_RelatorioExportar* F_RelatorioExportar;
