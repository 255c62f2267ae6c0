// The launcher's exports: spreadsheet and PDF files from a query or a report.
#include "C_Print_Form5.h"
#include "U_RelatorioExportar.h"
#include "motivo_da_falha.h"

#include "db/error.h"
#include "db/field.h"
#include "db/query.h"
#include "files/output_target.h"
#include "report/query_xlsx.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/format_settings.h"
#include "ui/wait_cursor.h"

#include <QFileInfo>

namespace {

using kv::ui::dialogs;

// Both workbook exports take their sheet name from here, so the two files agree on it.
const QString planilha = QStringLiteral("Relatório");

// A field's text as a number or a date, when that number or date writes back as the same text
// in the module's formats; otherwise the text itself. "00123" and long digit strings stay text.
QVariant celulaPorTexto(const kv::db::Field& field)
{
    // Tested before the text is read, so a null field gives an empty cell instead of whatever
    // asString makes of it.
    if (field.isNull())
        return {};
    // Fields that already hold a number or a date go by their type. The round trip below is for
    // the remaining types.
    if (field.type() == kv::db::FieldType::Float || field.type() == kv::db::FieldType::Integer
        || field.type() == kv::db::FieldType::DateTime)
        return kv::report::cellByFieldType(field);
    const QString texto = field.asString();
    const kv::ui::FormatSettings& formato = kv::ui::moduleFormat();
    // Parsing alone is not enough: "00123" parses as 123 and comes back as "123", which differs,
    // so the cell keeps its zeros as text. The full stop written by numberText becomes the
    // module's decimal separator first, or no fraction could match.
    if (const auto numero = formato.toFloat(texto)) {
        QString deVolta = kv::db::numberText(*numero);
        deVolta.replace(u'.', formato.decimalSeparator);
        if (deVolta == texto)
            return *numero;
    }
    // The pattern d/M/yyyy accepts one or two digits for day and month. Comparing with formatDate
    // then admits just the module's own way of writing that date.
    const QDate data = QDate::fromString(texto, QStringLiteral("d/M/yyyy"));
    if (data.isValid() && formato.formatDate(data) == texto)
        return QDateTime(data, QTime(0, 0));
    return texto;
}

} // namespace

kv::report::QuerySheet FolhaExportarExcel2()
{
    // Only the sheet name is set. Column count, cell conversion and widths stay at the defaults of
    // QuerySheet, while exportar_excel overrides them.
    kv::report::QuerySheet folha;
    folha.sheetName = planilha;
    return folha;
}

QWidget* TF_Print_Form5::janelaDasMensagens()
{
    // The QPointer turns null when its window is destroyed, so a box then opens over the launcher
    // and not over a dangling pointer.
    return donoDasMensagens ? donoDasMensagens.data() : this;
}

// A folder that does not exist is the export's own failure, told with its cause.
bool TF_Print_Form5::avisarRecusa(const kv::files::TargetRefused& recusa)
{
    // The false return makes alvoPermitido let the export go on, and makes exportar_excel2 fall
    // through to its general failure message.
    if (recusa.reason() == kv::files::TargetRefused::Reason::NoFolder)
        return false;
    dialogs().message(QMessageBox::Warning, recusa.message(), QMessageBox::Ok, QMessageBox::NoButton,
                      janelaDasMensagens());
    return true;
}

bool TF_Print_Form5::alvoPermitido(const QString& caminho)
{
    try {
        kv::files::checkTarget(caminho);
    } catch (const kv::files::TargetRefused& recusa) {
        // The result is inverted: a refusal already told to the user stops the export, while an
        // unannounced one (no folder) lets it continue.
        return !avisarRecusa(recusa);
    }
    return true;
}

bool TF_Print_Form5::podeGravar(const QString& caminho)
{
    // Before the question: a file that may not be replaced is not offered to be.
    if (!alvoPermitido(caminho))
        return false;
    if (!QFileInfo::exists(caminho))
        return true;
    // Anything but Yes, including closing the box, counts as a refusal to overwrite.
    return dialogs().message(QMessageBox::Warning,
                             QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?"),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, janelaDasMensagens())
           == QMessageBox::Yes;
}

// Failures while writing are told here and become false. The other two exports let their
// exceptions reach the caller.
bool TF_Print_Form5::exportar_excel2(kv::db::Query* Q_Registro, const QString& caminho)
{
    if (!podeGravar(caminho))
        return false;
    kv::report::QueryXlsxResult gravado;
    try {
        // Thrown inside the try on purpose, so a missing query is told through the same message
        // box as a failed write.
        if (!Q_Registro)
            throw kv::Error(QStringLiteral("Não há consulta para exportar."));
        gravado = kv::report::writeQueryXlsx(*Q_Registro, caminho, FolhaExportarExcel2());
    } catch (const std::exception& e) {
        // A target that became one that may not be written while the rows went: nothing was put there.
        if (const auto* recusa = dynamic_cast<const kv::files::TargetRefused*>(&e); recusa && avisarRecusa(*recusa))
            return false;
        // The suite's sentence, then what really stood in the way.
        dialogs().message(QMessageBox::Information,
                          QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: "
                                         "Office ou OpenOffice.\r\n")
                              + MotivoDaFalhaAoGravar(caminho, kv::ui::errorMessage(e)),
                          QMessageBox::Ok, QMessageBox::NoButton, janelaDasMensagens());
        return false;
    }
    // The text about adjusted cells may be empty, and then the closing question leaves out its
    // line.
    const QString ajustes = kv::report::adjustedCellsText(gravado.adjusted);
    const QString concluida = ajustes.isEmpty()
                                  ? QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?")
                                  : QStringLiteral("Exportação concluída! \r\n%1\r\nDeseja visualizar a planilha?")
                                        .arg(ajustes);
    // The file is already in place at this point. The answer decides only whether it is opened,
    // and the method returns true either way.
    if (dialogs().captionedMessage(QMessageBox::Question, QStringLiteral(".:: Processo Concluído ::."), concluida,
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton, janelaDasMensagens())
        == QMessageBox::Yes)
        abrir_planilha(caminho);
    return true;
}

bool TF_Print_Form5::exportar_excel(kv::db::Query* Q_Registro, const QString& caminho, int NumeroTotalColunas)
{
    if (!podeGravar(caminho))
        return false;
    if (!Q_Registro)
        throw kv::Error(QStringLiteral("Não há consulta para exportar."));
    // Zero means all fields. A query of 5 fields accepts 0 to 5, and 6 throws before the writer is
    // called, leaving an existing file untouched.
    if (NumeroTotalColunas < 0 || NumeroTotalColunas > Q_Registro->fieldCount())
        throw kv::Error(QStringLiteral("Número de colunas fora do intervalo: %1").arg(NumeroTotalColunas));
    kv::report::QuerySheet folha;
    folha.sheetName = planilha;
    folha.columns = NumeroTotalColunas;
    // Each cell goes through celulaPorTexto, which is where this export differs most from
    // exportar_excel2.
    folha.cell = celulaPorTexto;
    folha.headerWithFirstRow = true;
    folha.fitColumnWidths = true;
    kv::report::QueryXlsxResult gravado;
    {
        // The inner block ends the wait cursor before the message box opens, and also when the
        // writer throws.
        kv::ui::WaitCursor ampulheta;
        gravado = kv::report::writeQueryXlsx(*Q_Registro, caminho, folha);
    }
    const QString ajustes = kv::report::adjustedCellsText(gravado.adjusted);
    dialogs().message(QMessageBox::Information,
                      ajustes.isEmpty() ? QStringLiteral("Relatório exportado com sucesso")
                                        : QStringLiteral("Relatório exportado com sucesso\r\n") + ajustes,
                      QMessageBox::Ok, QMessageBox::NoButton, janelaDasMensagens());
    return true;
}

bool TF_Print_Form5::exportar_pdf(kv::report::Report* ppRelatorio, const QString& caminho)
{
    if (!podeGravar(caminho))
        return false;
    if (!ppRelatorio)
        throw kv::Error(QStringLiteral("Não há relatório para exportar."));
    // These settings stay on the report after the call, whether it succeeds or not. A caller that
    // shows or prints the same report later must set its device again.
    ppRelatorio->deviceType = kv::report::DeviceType::PdfFile;
    ppRelatorio->outputFileName = caminho;
    ppRelatorio->showPrintDialog = false;
    if (!ppRelatorio->print())
        return false; // cancelled: the device wrote nothing
    dialogs().message(QMessageBox::Information, QStringLiteral("Relatório exportado com sucesso"), QMessageBox::Ok,
                      QMessageBox::NoButton, janelaDasMensagens());
    return true;
}

void TF_Print_Form5::exportar_relatorio(kv::db::Query* Q_Registro, kv::report::Report* ppRelatorio,
                                        int NumeroTotalColunas)
{
    F_RelatorioExportar = kv::ui::Application::instance().createForm<TF_RelatorioExportar>();
    // The local copy keeps this call working on its own dialog even if the global pointer is
    // reassigned while the dialog is open.
    TF_RelatorioExportar* dialogo = F_RelatorioExportar;
    // The dialog receives plain pointers: the query and the report must live until exec returns.
    dialogo->Q_Registro = Q_Registro;
    dialogo->ppRelatorio = ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    // A local object releases the dialog on leaving the method, also when exec throws.
    struct Liberar {
        TF_RelatorioExportar* d;
        ~Liberar() { kv::ui::Application::release(d); }
    } liberar{dialogo};
    dialogs().exec(*dialogo);
}

void TF_Print_Form5::abrir_planilha(const QString& arquivo)
{
    // A failed opening is only told to the user. The export that led here still counts as done.
    if (dialogs().openDocument(arquivo))
        return;
    dialogs().captionedMessage(QMessageBox::Warning, QStringLiteral(".:: Advertência ::."),
                               QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                              "Verifique se algum destes softwares estão instalado!"),
                               QMessageBox::Ok, QMessageBox::NoButton, janelaDasMensagens());
}
