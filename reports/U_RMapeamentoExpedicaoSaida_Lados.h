#pragma once
// The sides of one classification group as the report prints and counts them.
#include <QSet>
#include <QString>

namespace U_RMapeamentoExpedicaoSaida {

// The lists of a classification's master rows may carry a side in more than one row (lots of two
// warehouses, or one list under two master rows): the group has it once. Emptied as each
// classification group starts.
class LadosDaClassificacao {
public:
    void Limpar() { lados.clear(); }
    // The side of a list row, by its origin SIF and sequence code: true the first time the group
    // has it.
    bool Acrescentar(const QString& codigoSif, const QString& sequencia)
    {
        const qsizetype antes = lados.size();
        lados.insert(codigoSif + u'|' + sequencia);
        return lados.size() != antes;
    }

private:
    QSet<QString> lados;
};

} // namespace U_RMapeamentoExpedicaoSaida
