#pragma once
#include <QElapsedTimer>
#include <QProgressDialog>

// "N de M linhas" ("N linhas" when M is not known) with "Cancelar" while a long export runs in a window: a modal box over the
// window, shown once the export has taken a moment. passo() is the export's progress: it keeps
// the window answering and is false once the person has pressed "Cancelar".
class TProgressoExportacao {
public:
    explicit TProgressoExportacao(QWidget* janela);
    bool passo(qint64 feitas, qint64 linhas);
    QProgressDialog Caixa;

private:
    QElapsedTimer ultimaVez;
};
