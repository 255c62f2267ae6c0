#pragma once
#include "C_Consult_Form5.h"

#include <QList>
#include <functional>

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
    // The report's sides as a workbook at the path, for "Excel (lados)": filled by a report window
    // that has them. It reports its progress through the function it is handed.
    std::function<void(const QString& caminho, const std::function<bool(qint64, qint64)>& progresso)> GravarLados;

    // The formats offered, in the list's order: what each is called and the extension its files take.
    struct Formato {
        QString nome, extensao;
    };
    static const QList<Formato>& Formatos();

    TF_Print_Form5* F_Print_Form5 = nullptr;

    void FormShow(QObject* Sender) override;
    void FormDestroy(QObject* Sender) override;
    void b_arquivoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;

protected:
    void FormCreate(QObject* Sender);
};

extern TF_RelatorioExportar* F_RelatorioExportar;
