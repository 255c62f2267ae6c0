#include "U_RMapeamentoExpedicaoSaida.h"

TF_RMapeamentoExpedicaoSaida::TF_RMapeamentoExpedicaoSaida(QWidget* parent) : Guarded<QDialog>(parent)
{
    setObjectName(QStringLiteral("F_RMapeamentoExpedicaoSaida"));
    setWindowTitle(QStringLiteral("Relatorio"));
}
