/*
 * Gives the consult windows their toolbar and re-sorts a grid's query by a chosen column. The
 * constructor adds the buttons to the base window's strip and connects the search button alone.
 * CliqueTitulo edits the statement held by the grid's query, reopens it and reloads the model, so
 * the server does the sorting.
 */
#include "C_Consult_Form5.h"

#include "db/query.h"
#include "ui/data_grid.h"
#include "ui/query_table_model.h"
#include "ui/wait_cursor.h"

#include <QPrinter>
#include <QStyle>
#include <QToolButton>

namespace {

const QString marcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString marcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget* parent) : TF_Single_Form5(parent), PrintDialog1(std::make_unique<QPrinter>())
{
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setGeometry(66, 2, 8, 26);
    B_Localiza = Panel_ToolBar->addSpeedButton("B_Localiza", 74, "&Localizar", "Localiza um registro", QStyle::SP_FileDialogContentsView);
    b_detalhe = Panel_ToolBar->addSpeedButton("b_detalhe", 139, "&Detalhes", "Exibir detalhes do item selecionado",
                       QStyle::SP_FileDialogDetailedView);
    b_imprime = Panel_ToolBar->addSpeedButton("b_imprime", 204, "&Imprime", "Imprimir os dados da consulta", QStyle::SP_DialogSaveButton);
    b_grafico = Panel_ToolBar->addSpeedButton("b_grafico", 269, "&Gráfico", "Exibir o gráfico da consulta", QStyle::SP_FileDialogInfoView);
    b_grafico->hide();
    connect(B_Localiza, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_LocalizaClick(B_Localiza); }));
}

TF_Consult_Form5::~TF_Consult_Form5() = default;

void TF_Consult_Form5::showEvent(QShowEvent* e)
{
    // Must come before the base's showEvent, which calls FormShow. With just the chart button
    // hidden, the others land where they were built: 1, 66, 74, 139 and 204.
    Panel_ToolBar->closeUp(B_Sair->x(), {B_Sair, ToolButton1, B_Localiza, b_detalhe, b_imprime, b_grafico});
    TF_Single_Form5::showEvent(e);
}

void TF_Consult_Form5::B_LocalizaClick(QObject*)
{
    // The speed buttons take no focus, so clicking one does not make the current editor lose it;
    // that is forced here.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(kv::ui::DataGrid* grid, int Column)
{
    kv::ui::WaitCursor ampulheta;
    auto* model = grid ? qobject_cast<kv::ui::QueryTableModel*>(grid->model()) : nullptr;
    kv::db::Query* query = model ? model->query() : nullptr;
    if (!query || Column < 0 || Column >= query->fieldCount())
        return;
    const QString campo = query->columns()[Column].name;

    const QStringList anterior = query->sql();
    QStringList linhas = anterior;
    int o = 0;
    // The last marked line counts. With the marker on index 2 of 4 lines, indexes 2 and 3 go and
    // two lines are appended below, so repeated clicks do not lengthen the statement.
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains(marcadorOrderBy))
            o = i;
    if (o != 0)
        linhas.erase(linhas.begin() + o, linhas.end());
    else
        linhas << marcadorWhere;
    linhas << marcadorOrderBy;
    // Quoting keeps the field name exactly as the query reports it, with inner quotes doubled.
    linhas << QStringLiteral("ORDER BY \"%1\"").arg(QString(campo).replace(u'"', QStringLiteral("\"\"")));

    query->replaceSql(linhas);
    try {
        query->open();
    } catch (...) {
        // The grid goes on showing the rows it had, in their order, and the error is reported.
        query->replaceSql(anterior);
        // A second failure is dropped here so that the throw below passes on the first error.
        try {
            query->open();
        } catch (...) {
        }
        model->reload();
        throw;
    }
    model->reload();
}
