#include "U_ProgressoExportacao.h"

#include <QCoreApplication>

namespace {
constexpr int intervaloMs = 100; // the box is drawn and the window answers this often
}

TProgressoExportacao::TProgressoExportacao(QWidget* janela) : Caixa(janela)
{
    Caixa.setObjectName(QStringLiteral("ProgressoExportacao"));
    Caixa.setWindowTitle(QStringLiteral("Exportar"));
    Caixa.setCancelButtonText(QStringLiteral("Cancelar"));
    Caixa.setWindowModality(Qt::WindowModal);
    Caixa.setMinimumDuration(500);
    Caixa.setAutoClose(false);
    Caixa.setAutoReset(false);
}

bool TProgressoExportacao::passo(qint64 feitas, qint64 linhas)
{
    if (ultimaVez.isValid() && ultimaVez.elapsed() < intervaloMs && feitas != linhas)
        return !Caixa.wasCanceled();
    ultimaVez.start();
    if (linhas < 0) { // a count not known beforehand: the bar only shows that work goes on
        Caixa.setMaximum(0);
        Caixa.setLabelText(QStringLiteral("%1 linhas").arg(feitas));
    } else {
        Caixa.setMaximum(int(qMax<qint64>(linhas, 1)));
        Caixa.setLabelText(QStringLiteral("%1 de %2 linhas").arg(feitas).arg(linhas));
        Caixa.setValue(int(qMin(feitas, linhas)));
    }
    // Cancelar is pressed between two steps: the events wait for the export to ask.
    QCoreApplication::processEvents();
    return !Caixa.wasCanceled();
}
