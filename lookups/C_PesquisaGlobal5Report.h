#pragma once
#include "C_PesquisaGlobal5.h"

#include <QStringList>
#include <QVariant>
#include <memory>

class QCheckBox;
class QSortFilterProxyModel;
class TModeloPesquisaReport;

// The search parameters of a report lookup call; every call starts from these defaults.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The lookup for reports: TF_PesquisaGlobal5 with its parameters in a record, a list of texts
// as its result, a check-box column for picking several rows, and the active/inactive filter
// with inactive rows in red when the result has an active-flag column. It searches as soon as
// it is shown. Titles sort the fetched rows in the grid itself, after fetching them all.
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    QWidget* Panel3;
    QWidget* Panel4;
    QWidget* Panel5;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QWidget* pnlMultiplasSelecao;
    QToolButton* b_SelecionarTodos;
    QToolButton* b_DesmarcarTodos;
    QToolButton* b_InverterSelecao;

    // The chosen values as texts, in the result's order; none (nullptr) on cancel or failure.
    // The caller owns the list.
    std::unique_ptr<QStringList> Open();

    void B_LocalizaClick(QObject* Sender) override;
    void FormShow(QObject* Sender);
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void DBGrid1TitleClick(int coluna) override;

    TModeloPesquisaReport* colunas() const { return colunas_; }
    // The row of the result under the grid's current row (the grid may show them sorted).
    int linhaAtualDoResultado() const;
    // The active-flag column of the result; empty when the panel is off.
    QString campoAtivo() const { return campoAtivo_; }

protected:
    void showEvent(QShowEvent* e) override;
    void QueryAfterOpen() override;
    void done(int r) override;

private:
    void LimparParametros();
    void MontarConsulta();
    QStringList consultaComBusca() const;
    void configurarGrade();
    // Sets every fetched row's mark from its current one, after fetching them all.
    void marcarTodas(const std::function<bool(bool)>& marca);
    QStringList resultado();

    TModeloPesquisaReport* colunas_;
    QSortFilterProxyModel* ordem_;
    QString campoAtivo_;
    bool mostrando_ = false;
};

extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
