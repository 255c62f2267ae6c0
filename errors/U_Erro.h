#pragma once
#include "ui/guard.h"

#include <QDialog>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

// The error window: every unhandled error of the module's windows ends in Translate, which shows
// it in the server's wording and keeps the raw text as technical information the user can copy.
// Errors of the online accounting posting ("CTB_ONLINE") list the recorded inconsistencies instead.
class TF_Erro : public kv::ui::Guarded<QDialog> {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The raw message of the last error shown.
    QString sMensagemTecnica;

    QLabel* Image1;
    QLabel* Image2;
    QPlainTextEdit* Memo1;
    QToolButton* SpeedButton1;
    QMenu* PopupMenu1;
    QAction* Copiarinformaestcnicas1;
    QAction* Fechar1;

    // The application's handler for unhandled errors; only the message of `E` is read.
    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);

    // The memo's whole text, its lines separated by CR LF.
    QString memoText() const;
    // Sets the memo's whole text; line breaks of any kind are taken as line breaks.
    void setMemoText(const QString& text);

    // The five lines "Copiar informações técnicas" puts on the clipboard.
    QString informacoesTecnicas() const;

    // The pictures of the window, drawn rather than shipped as files.
    static QImage figuraFundo();
    static QImage figuraExclamacao();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void mostrar(const QString& texto);
    void tratarInconsistencias();
};

// Created hidden at load and destroyed by LibExit; reused for every error.
extern TF_Erro* F_Erro;
