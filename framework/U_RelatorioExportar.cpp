/*
 * Offers the query or the report it was given as a file to save, and writes the chosen one to the
 * chosen path. The table from Formatos() drives each step: the constructor fills the combo box
 * from it, FormShow removes the entries that have no source, and B_LocalizaClick finds the picked
 * entry by its text and runs its export. The exports go through F_Print_Form5, which FormCreate
 * makes and FormDestroy releases.
 */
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

const std::vector<TFormatoExportar>& TF_RelatorioExportar::Formatos()
{
    // Built on the first call and shared by every dialog: the lambdas capture nothing and get the
    // dialog as an argument. Texto must be unique, because FormShow and B_LocalizaClick both look
    // entries up by it.
    static const std::vector<TFormatoExportar> formatos = {
        {QStringLiteral("Excel"), QStringLiteral("xlsx"), [](const TF_RelatorioExportar& d) { return d.Q_Registro != nullptr; },
         [](TF_RelatorioExportar& d, const QString& caminho) { d.F_Print_Form5->exportar_excel2(d.Q_Registro, caminho); }},
        {QStringLiteral("PDF"), QStringLiteral("pdf"), [](const TF_RelatorioExportar& d) { return d.ppRelatorio != nullptr; },
         [](TF_RelatorioExportar& d, const QString& caminho) { d.F_Print_Form5->exportar_pdf(d.ppRelatorio, caminho); }},
    };
    return formatos;
}

QString ComExtensao(const QString& caminho, const QString& extensao)
{
    // The dot is part of the test. With "xlsx", "vendas.XLSX" stays as typed, "vendas." becomes
    // "vendas.xlsx", and "vendas.pdf" becomes "vendas.pdf.xlsx", because another extension is kept
    // and not replaced.
    if (caminho.endsWith(u'.' + extensao, Qt::CaseInsensitive))
        return caminho;
    return caminho.endsWith(u'.') ? caminho + extensao : caminho + u'.' + extensao;
}

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    resize(489, 168);

    // Alt+S belongs to "&Sair": the save button answers to Alt+A.
    B_Localiza->setText(QStringLiteral("S&alvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    b_detalhe->hide();
    b_imprime->hide();

    // Each label is 60 wide and ends at left + width. Label1 gets 24 + 38 - 60 = 2, so it runs
    // from 2 to 62 and stops short of the combo box at 75.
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
    for (const TFormatoExportar& formato : Formatos())
        cxComboFormaExportar->addItem(formato.Texto);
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
    F_Print_Form5->donoDasMensagens = this;
}

// Entries are only removed here, so Q_Registro and ppRelatorio must be set before the first
// showing.
void TF_RelatorioExportar::FormShow(QObject* Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // What the caller gave the dialog nothing for is not offered.
    for (const TFormatoExportar& formato : Formatos())
        if (!formato.Disponivel(*this))
            cxComboFormaExportar->removeItem(cxComboFormaExportar->findText(formato.Texto));
    cxComboFormaExportar->setCurrentIndex(0);
    // With no source at all the list is empty, and there is nothing to save.
    B_Localiza->setEnabled(cxComboFormaExportar->count() > 0);
}

void TF_RelatorioExportar::FormDestroy(QObject* Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    // Clearing the pointer after the release keeps a second call from releasing the launcher
    // twice.
    if (F_Print_Form5)
        kv::ui::Application::release(F_Print_Form5);
    F_Print_Form5 = nullptr;
}

void TF_RelatorioExportar::b_arquivoClick(QObject*)
{
    const QString escolhido =
        kv::ui::dialogs().saveFileNameWithSuffix(this, QString(), caminho->text(), QString(), QStringLiteral("xlsx"));
    // An empty answer leaves the path already typed in place.
    if (!escolhido.isEmpty())
        caminho->setText(escolhido);
}

void TF_RelatorioExportar::B_LocalizaClick(QObject* Sender)
{
    TF_Consult_Form5::B_LocalizaClick(Sender);
    // Tested before ComExtensao(), which would turn an empty path into ".xlsx" and hide that
    // nothing was typed.
    if (caminho->text().isEmpty()) {
        kv::ui::dialogs().message(QMessageBox::Information,
                                  QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
                                  QMessageBox::Ok, QMessageBox::NoButton, this);
        caminho->setFocus();
        return;
    }
    // Matched by text, not by position: with only ppRelatorio set, PDF is row 0 of the combo box
    // but entry 1 of Formatos(). Disponivel is asked again so that no export starts with a null
    // source.
    for (const TFormatoExportar& formato : Formatos())
        if (formato.Texto == cxComboFormaExportar->currentText() && formato.Disponivel(*this)) {
            // The check and the export both use this completed name, while the box keeps what was
            // typed.
            const QString alvo = ComExtensao(caminho->text(), formato.Extensao);
            // A file that may not be written is said so, and the path is there to be typed again.
            if (!F_Print_Form5->alvoPermitido(alvo)) {
                caminho->setFocus();
                caminho->selectAll();
                return;
            }
            formato.Exportar(*this, alvo);
        }
}
