#pragma once
#include "C_Consult_Form5.h"

#include <functional>
#include <vector>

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

class TF_RelatorioExportar;

// One entry of the dialog's "Formato" list: its text, the extension its files end in, whether
// the dialog holds what it writes, and the export itself (through the dialog's launcher).
struct TFormatoExportar {
    QString Texto;
    QString Extensao;
    std::function<bool(const TF_RelatorioExportar&)> Disponivel;
    std::function<void(TF_RelatorioExportar&, const QString& caminho)> Exportar;
};

// `caminho` ending in ".`extensao`" (in any case): as typed when it does already, else with it.
QString ComExtensao(const QString& caminho, const QString& extensao);

// The "Exportar" dialog: a format and a path, and "S&alvar" writes the query as a workbook or the
// report as a PDF through a hidden launcher of its own. Only the formats the caller gave the
// dialog something for are offered. Several saves may be made in one showing.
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

    // Every format the dialog knows, in the list's order.
    static const std::vector<TFormatoExportar>& Formatos();

    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;

protected:
    void FormCreate(QObject* Sender);
};

extern TF_RelatorioExportar* F_RelatorioExportar;
