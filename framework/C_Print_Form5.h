#pragma once
#include "C_Form5.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QPrinter;
class QToolButton;

namespace kv::db { class Query; }
namespace kv::report { class Report; struct QuerySheet; }
namespace kv::ui { class Translator; }
namespace kv::files { class TargetRefused; }

// The sheet exportar_excel2 writes: every field, by its type, into "Relatório". For anything that
// exports a query the same way without a window.
kv::report::QuerySheet FolhaExportarExcel2();

// The base of every report window: a toolbar that starts a preview or a print run, its texts in
// three languages, the Enter rule, and a guard that keeps a second run from starting while one
// is in progress. A descendant fills the client area with its filters and overrides
// B_VisualizaClick (and B_ImprimeClick) with its run, calling the base handler first.
class TF_Print_Form5 : public kv::ui::Guarded<QDialog> {
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);
    ~TF_Print_Form5() override;

    std::unique_ptr<QPrinter> PrintDialog1; // the printer the print dialog sets up
    TForm5ToolStrip* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    QFrame* Bevel_Panel;
    QWidget* ToolBar1;
    QToolButton* B_Visualiza;
    QToolButton* B_Imprime;
    QToolButton* B_Exportar;
    QToolButton* B_Envia;
    QToolButton* B_Sair;
    QFrame* ToolButton1;
    kv::ui::Translator* siLang_F_Print_Form5;

    // True while a preview or print run started from the toolbar is in progress.
    bool BotaoClicado = false;
    // The run handlers the buttons had when the window was created (the descendant's).
    std::function<void(QObject*)> EventoVisualizaFilho;
    std::function<void(QObject*)> EventoImprimeFilho;

    // For descendants; the launcher itself never reads them.
    kv::db::Query* MainTable = nullptr;
    kv::report::Report* ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    virtual void FormShow(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void ToolButton6Click(QObject* Sender);
    void B_ConfiguraClick(QObject* Sender);

    // Shows `Report` (set to the screen by the caller) in a preview window, modally; the preview
    // window is released however its run ends.
    void Preview(QObject* Sender, kv::report::Report* Report);
    // Places the visible toolbar buttons side by side (done on every show).
    void ArrumarBotoes();

    // Exports. Each returns true only when the file was written whole and put in place; on any
    // other outcome (No to a question, a failure) a file that was there is left as it was.
    // The query's rows, by field type, to a workbook of one sheet "Relatório"; offers to open it.
    bool exportar_excel2(kv::db::Query* Q_Registro, const QString& caminho);
    // The first NumeroTotalColunas fields (0: all), a text becoming a number or a date only when
    // nothing of it is lost; columns widened to their contents.
    bool exportar_excel(kv::db::Query* Q_Registro, const QString& caminho, int NumeroTotalColunas);
    // The report produced into a PDF file; the report is left set to that file.
    bool exportar_pdf(kv::report::Report* ppRelatorio, const QString& caminho);
    // The export dialog over the query and the report, modally.
    void exportar_relatorio(kv::db::Query* Q_Registro, kv::report::Report* ppRelatorio, int NumeroTotalColunas);
    // Whether a file may be written at `caminho` (kv::files::checkTarget); when not, says why. A
    // folder that does not exist is left to the export, whose failure names it.
    bool alvoPermitido(const QString& caminho);
    // The window the exports' message boxes open over (centred on it); the launcher itself when
    // unset. A hidden launcher working for a dialog names the dialog.
    QPointer<QWidget> donoDasMensagens;

protected:
    void FormCreate(QObject* Sender);
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QWidget* janelaDasMensagens();
    // Opens a saved workbook for the user, or says that nothing could.
    void abrir_planilha(const QString& arquivo);
    // Says why `recusa` stops an export; false, saying nothing, for a folder that does not exist.
    bool avisarRecusa(const kv::files::TargetRefused& recusa);
    // The question before replacing an existing file; true to go on.
    bool podeGravar(const QString& caminho);
    void runGuarded(QObject* Sender, const std::function<void(QObject*)>& handler);
};
