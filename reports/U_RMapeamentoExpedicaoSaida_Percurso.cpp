// The report's content walked as a generation prints it, for the spreadsheet of its sides: the
// same run, the same lists and the same per-classification steps as the bands, no layout.
#include "U_RMapeamentoExpedicaoSaida.h"

#include "db/error.h"
#include "db/query.h"
#include "report/report.h"
#include "ui/abort.h"

#include <QVariantList>

namespace {

// The break fields of the report's groups from the outermost down to the one `header` heads: a
// group starts again whenever one of them changes, as the generator breaks groups.
QStringList camposAte(kv::report::Report& relatorio, const kv::report::Band* header)
{
    QStringList campos;
    for (const auto& g : relatorio.groups()) {
        campos << g->breakField;
        if (&g->header == header)
            return campos;
    }
    throw kv::Error(QStringLiteral("O relatório não tem o grupo procurado."));
}

QVariantList valores(const kv::db::Query& q, const QList<int>& colunas)
{
    QVariantList v;
    for (int c : colunas)
        v << q.field(c).value();
    return v;
}

QList<int> colunas(const kv::db::Query& q, const QStringList& campos)
{
    QList<int> c;
    for (const QString& campo : campos)
        c << q.fieldIndex(campo);
    return c;
}

} // namespace

void TF_RMapeamentoExpedicaoSaida::PercorrerRelatorio(const Percurso& percurso, int listasAoMesmoTempo)
{
    PrepararRelatorio(U_RMapeamentoExpedicaoSaida::TotalGeral::NasUltimas, listasAoMesmoTempo);
    ppRelatorioBeforePrint(*RelatorioProprio);
    kv::db::Query& mestre = *Q_Relatorio;
    const int linhas = mestre.rowCount();
    const QList<int> classificacao = colunas(mestre, camposAte(*RelatorioProprio, partes.ppGroupHeaderBand5));
    // The warehouse's group is outside the classification's: its key leads the classification's.
    const qsizetype almoxarifado = camposAte(*RelatorioProprio, partes.ppGroupHeaderBand6).size();
    const int colunaTotalAlmoxarifado = mestre.fieldIndex(QStringLiteral("TOTAL_ALMOXARIFADO"));
    const int colunaTotalGeral = mestre.fieldIndex(QStringLiteral("TOTAL_GERAL"));

    QVariantList grupo, grupoAlmoxarifado;
    // The classification's footer prints the caption its bands wrote.
    const auto fimDaClassificacao = [&](int linha) {
        if (percurso.total)
            percurso.total(NivelTotal::Classificacao, linha, partes.ppLblTotalClassificacao->caption.toLongLong());
    };
    const auto fimDoAlmoxarifado = [&](int linha) {
        if (percurso.total && filtro.quebrarAlmoxarifado)
            percurso.total(NivelTotal::Almoxarifado, linha,
                           qRound64(mestre.fieldAt(linha, colunaTotalAlmoxarifado).asFloat()));
    };
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        const int linha = mestre.recNo();
        const QVariantList chave = valores(mestre, classificacao);
        const QVariantList chaveAlmoxarifado = chave.mid(0, almoxarifado);
        if (linha == 0 || chave != grupo) {
            if (linha > 0)
                fimDaClassificacao(linha - 1);
            if (linha > 0 && chaveAlmoxarifado != grupoAlmoxarifado)
                fimDoAlmoxarifado(linha - 1);
            ppGroupHeaderBand5BeforePrint(*partes.ppGroupHeaderBand5);
            grupo = chave;
            grupoAlmoxarifado = chaveAlmoxarifado;
        }
        ++contagem.linhasMestre;
        if (AbrirListaDaLinha()) {
            kv::db::Query& item = *Q_RelatorioItem;
            for (item.first(); !item.eof(); item.next())
                if (ContarLado() && percurso.lado)
                    percurso.lado();
            ppDetailBand1AfterPrint(*partes.ppDetailBand1);
        }
        if (percurso.progresso && !percurso.progresso(linha + 1, linhas))
            throw kv::Abort();
    }
    if (linhas > 0) {
        fimDaClassificacao(linhas - 1);
        fimDoAlmoxarifado(linhas - 1);
    }
    if (percurso.total)
        percurso.total(NivelTotal::Geral, linhas - 1,
                       linhas > 0 ? qRound64(mestre.fieldAt(linhas - 1, colunaTotalGeral).asFloat()) : 0);
}
