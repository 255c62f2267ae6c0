#pragma once
#include "framework/C_Form5.h"

#include "db/query.h"

#include <QPointer>
#include <memory>

class QAbstractTableModel;
class QLabel;
class QPrinter;
class QTableView;
class QToolButton;

namespace kv::report { class Label; class QueryPipeline; class Report; }

// Lists the inconsistencies of a failed online accounting posting, recorded in
// KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO, in a grid and as a printed report. The error window
// creates it for each such error, shows it when there are rows and releases it afterwards.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil; // company line of the report heading
    QString sPeriodoContabil; // period line of the report heading

    QToolButton* B_Imprime;
    QTableView* cxGrid1DBTableView1;
    QLabel* L_Total; // the footer's count under "Empresa"
    kv::db::Query Q_Inconsistencia;
    QAbstractTableModel* DS_Inconsistencia;
    std::unique_ptr<kv::report::QueryPipeline> Q_Relatorio;
    std::unique_ptr<kv::report::Report> Relatorio;
    kv::report::Label* pplbEmpresa;
    kv::report::Label* pplbPeriodo;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender) override;
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(QObject* Sender);

    // Reads Q_Inconsistencia again into the grid and its footer, after it was (re)opened.
    void AtualizarGrade();
    // The print dialog on `printer`, then every row of Q_Inconsistencia; false when cancelled.
    bool Imprimir(QPrinter& printer);

    // The statement of Q_Inconsistencia, line by line.
    static QStringList textoInconsistencia();

private:
    void montarRelatorio();
    void atualizarTotal();
};

// The window while the error window lists inconsistencies; null otherwise.
extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;
