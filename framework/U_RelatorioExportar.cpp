#include "U_RelatorioExportar.h"
#include "C_Print_Form5.h"

#include "ui/application.h"
#include "ui/dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

TF_RelatorioExportar* F_RelatorioExportar = nullptr;

namespace {
enum { Excel, Pdf, ExcelLados, Csv }; // the rows of Formatos()
}

const QList<TF_RelatorioExportar::Formato>& TF_RelatorioExportar::Formatos()
{
    static const QList<Formato> formatos{{QStringLiteral("Excel"), QStringLiteral("xlsx")},
                                         {QStringLiteral("PDF"), QStringLiteral("pdf")},
                                         {QStringLiteral("Excel (lados)"), QStringLiteral("xlsx")},
                                         {QStringLiteral("CSV"), QStringLiteral("csv")}};
    return formatos;
}

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    b_detalhe->hide();
    b_imprime->hide();

    const auto rotulo = [this](const char* name, const char* text, int left, int top, int width) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Right-aligned: the right edge stays where it is, whatever room the font's text needs.
        l->setGeometry(left + width - 60, top, 60, 13);
        return l;
    };
    Label1 = rotulo("Label1", "Formato", 24, 78, 38);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    cxComboFormaExportar->setEditable(true);
    cxComboFormaExportar->setInsertPolicy(QComboBox::NoInsert);
    for (const Formato& f : Formatos())
        cxComboFormaExportar->addItem(f.nome);
    cxComboFormaExportar->setGeometry(75, 74, 219, 21);
    Label11 = rotulo("Label11", "Caminho", 23, 108, 41);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setGeometry(75, 104, 331, 21);
    b_arquivo = new QToolButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setFocusPolicy(Qt::NoFocus);
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setGeometry(412, 103, 20, 22);
    connect(b_arquivo, &QToolButton::clicked, this, kv::ui::guard(this, [this] { b_arquivoClick(b_arquivo); }));
    setTabOrder(cxComboFormaExportar, caminho);

    FormCreate(this);
}

void TF_RelatorioExportar::FormCreate(QObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    F_Print_Form5 = kv::ui::Application::instance().createForm<TF_Print_Form5>();
}

void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    if (F_Print_Form5)
        kv::ui::Application::release(F_Print_Form5);
    F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    // Excel and PDF keep the save dialog's "xlsx" (a PDF's path gains ".pdf" as it is saved); the others
    // propose their own.
    const int formato = cxComboFormaExportar->findText(cxComboFormaExportar->currentText(), Qt::MatchExactly);
    const QString extensao = formato == ExcelLados || formato == Csv ? Formatos()[formato].extensao : QStringLiteral("xlsx");
    const QString escolhido =
        kv::ui::dialogs().saveFileNameWithSuffix(this, QString(), caminho->text(), QString(), extensao);
    if (!escolhido.isEmpty())
        caminho->setText(escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        kv::ui::dialogs().message(QMessageBox::Information,
                                  QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                                  QMessageBox::Ok, QMessageBox::NoButton, this);
        caminho->setFocus();
        return;
    }
    // A typed format that is not one of the items counts as the second.
    switch (cxComboFormaExportar->findText(cxComboFormaExportar->currentText(), Qt::MatchExactly)) {
    case Excel: F_Print_Form5->exportar_excel2(Q_Registro, caminho->text()); break;
    case ExcelLados:
        if (!GravarLados) {
            kv::ui::dialogs().message(QMessageBox::Information, QStringLiteral("Este relatório não tem lados para exportar."),
                                      QMessageBox::Ok, QMessageBox::NoButton, this);
            break;
        }
        F_Print_Form5->exportar_planilha(caminho->text(),
                                         [&](const auto& progresso) { GravarLados(caminho->text(), progresso); });
        break;
    case Csv: F_Print_Form5->exportar_csv(Q_Registro, caminho->text()); break;
    default: F_Print_Form5->exportar_pdf(ppRelatorio, caminho->text() + QStringLiteral(".pdf")); break;
    }
}
