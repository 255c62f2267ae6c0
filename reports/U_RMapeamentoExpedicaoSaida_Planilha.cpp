/*
 * Exports the sides of a shipping-departure run to a workbook with sides, totals and filter
 * sheets, or to a CSV file with the sides alone. Both exports hand PercorrerRelatorio a set of
 * callbacks; for each side it meets, the current master and list rows are turned into one output
 * row and queued to a writer thread. Captions and row values come from the same list of group
 * keys, which keeps cells under their headings. The queue has to be finished before the tables,
 * and the file is committed last.
 */
#include "U_RMapeamentoExpedicaoSaida_Planilha.h"
#include "U_RMapeamentoExpedicaoSaida.h"

#include "data/U_Datamodule_Library.h"
#include "db/field.h"
#include "db/query.h"
#include "report/csv_writer.h"
#include "report/query_xlsx.h"
#include "report/table_thread.h"
#include "report/xlsx_table.h"
#include "report/xlsx_writer.h"
#include "ui/dialogs.h"

#include <QDateTime>
#include <QThread>
#include <optional>
#include <algorithm>

using Janela = TF_RMapeamentoExpedicaoSaida;

namespace U_RMapeamentoExpedicaoSaida {

namespace {

// Lists fetched at once for a spreadsheet: nothing is laid out while they come, so the database
// is what the export waits for.
const int ListasAoMesmoTempo = std::clamp(QThread::idealThreadCount(), 2, 8);

// The keys of the groups a side prints under, as the group headers print them: a column's caption
// and the master column it comes from, the warehouse only with its break.
struct Chave {
    QString nome, campo;
};
// The order here is the column order of the sides and of the totals, for captions (nomes) and
// values (ChavesDoMestre) alike, so a key added here appears in both.
QList<Chave> chavesDosGrupos(const Filtro& f)
{
    QList<Chave> c{{QStringLiteral("Linha de Produção"), QStringLiteral("DESCRICAO_LINHA")},
                   {QStringLiteral("SIF"), QStringLiteral("SIF")},
                   {QStringLiteral("Data Expedição"), QStringLiteral("DATA_MOVIMENTACAO")},
                   {QStringLiteral("Data Abate"), QStringLiteral("DATA_ABATE")}};
    // The warehouse has to stay ahead of Corte and Classificação: daLinha blanks whatever follows
    // it in a warehouse total.
    if (f.quebrarAlmoxarifado)
        c << Chave{QStringLiteral("Almoxarifado"), QStringLiteral("ALMOXARIFADO")};
    c << Chave{QStringLiteral("Corte"), QStringLiteral("DESCRICAO")}
      << Chave{QStringLiteral("Classificação"), QStringLiteral("RESULTADO_CLASSIFICACAO")};
    return c;
}

QStringList nomes(const QList<Chave>& chaves)
{
    QStringList n;
    for (const Chave& c : chaves)
        n << c.nome;
    return n;
}

// A side's columns: the keys of its groups, then its place in the grid.
struct ColunasDosLados {
    QStringList nomes;
    QSet<int> inteiras;

    explicit ColunasDosLados(const Filtro& f) : nomes(U_RMapeamentoExpedicaoSaida::nomes(chavesDosGrupos(f)))
    {
        if (f.exibirSIFOrigem)
            nomes << QStringLiteral("SIF Origem");
        // Taken before the caption is appended, so the size is the index Sequência is about to
        // get: 6 with neither option, 7 with one of them, 8 with both the warehouse break and SIF
        // Origem.
        inteiras << int(nomes.size());
        nomes << QStringLiteral("Sequência") << QStringLiteral("Lado");
    }
};

// The keys of master rows, their columns looked up once.
class ChavesDoMestre {
public:
    ChavesDoMestre(const kv::db::Query& mestre, const Filtro& f) : mestre(mestre)
    {
        for (const Chave& c : chavesDosGrupos(f))
            colunas << mestre.fieldIndex(c.campo);
        // Without the break there is no warehouse column to stop at; the walk reports warehouse
        // totals only with the break.
        colunaAlmoxarifado = f.quebrarAlmoxarifado ? mestre.fieldIndex(QStringLiteral("ALMOXARIFADO")) : -1;
    }
    // Master row `linha`'s keys; below the warehouse blank when `ateAlmoxarifado`.
    QVariantList daLinha(int linha, bool ateAlmoxarifado = false) const
    {
        QVariantList v;
        bool abaixo = false;
        for (int c : colunas) {
            v << (abaixo ? QVariant() : kv::report::cellByFieldType(mestre.fieldAt(linha, c)));
            // Set after the value is added, so the warehouse itself is still filled in. With the
            // break, a warehouse total gets five keys and two blanks, and the row keeps its width.
            abaixo = abaixo || (ateAlmoxarifado && c == colunaAlmoxarifado);
        }
        return v;
    }

private:
    const kv::db::Query& mestre;
    QList<int> colunas;
    int colunaAlmoxarifado;
};

// "153B": the slaughter sequence 153, side B.
QVariantList sequenciaELado(const QString& codigo)
{
    // Gives two values in every case, so the row keeps its width. "153B" becomes 153 and "B";
    // "153" (no side letter), "B" (no number) and "153b" (lower case) stay whole in the first cell
    // with a blank side. An empty code chops nothing, as chopped() must not be asked for more
    // characters than there are.
    bool numero = false;
    const double sequencia = codigo.chopped(codigo.isEmpty() ? 0 : 1).toDouble(&numero);
    if (!numero || !(codigo.endsWith(u'A') || codigo.endsWith(u'B')))
        return {codigo, QVariant()};
    return {sequencia, codigo.right(1)};
}

QString simNao(bool b) { return b ? QStringLiteral("Sim") : QStringLiteral("Não"); }

QDateTime dia(const QDate& d) { return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime(); }

void gravarFiltro(kv::report::XlsxWriter& livro, Janela& janela, const QString& usuario)
{
    const Filtro& f = janela.FiltroDaExecucao();
    livro.addSheet(QStringLiteral("Filtro"));
    kv::report::XlsxTable filtro(livro, 2, {QStringLiteral("Campo"), QStringLiteral("Valor")});
    const QList<QVariantList> linhas{
        {QStringLiteral("Linha de Produção"), janela.LinhaDaExecucao()},
        {QStringLiteral("Data Expedição inicial"), dia(f.dataInicial)},
        {QStringLiteral("Data Expedição final"), dia(f.dataFinal)},
        {QStringLiteral("Quebrar por Almoxarifado"), simNao(f.quebrarAlmoxarifado)},
        {QStringLiteral("Exibir SIF de Origem"), simNao(f.exibirSIFOrigem)},
        {QStringLiteral("Usuário"), usuario},
        {QStringLiteral("Gerado em"), kv::ui::dialogs().now()},
        {QStringLiteral("Banco de dados"), Data_Base().connection().location()},
        {QStringLiteral("Versão do módulo"), QStringLiteral(KV_VERSAO_MODULO)},
    };
    for (const QVariantList& l : linhas)
        filtro.writeRow(l);
    filtro.finish();
}

// Writes each side the walk meets as a row of `lados`, counted in `quantos`.
class GravacaoDosLados {
public:
    GravacaoDosLados(Janela& janela, kv::report::TableOutput& lados) : janela(janela), lados(lados) {}

    // The callbacks hold this object's address, so it has to outlive the walk. Progress stays
    // unset when the caller gave none, which the walk tests for; a callback returning false makes
    // the walk throw kv::Abort.
    Janela::Percurso percurso(const ProgressoExportacao& progresso)
    {
        Janela::Percurso p;
        p.lado = [this] { gravarLado(); };
        if (progresso)
            p.progresso = [progresso](int feitas, int linhas) { return progresso(feitas, linhas); };
        return p;
    }
    const ChavesDoMestre& chaves()
    {
        // Built on first use, from within the walk, because this object is created before
        // PercorrerRelatorio prepares the run whose columns are looked up.
        if (!chavesDoMestre)
            chavesDoMestre.emplace(*janela.Q_Relatorio, janela.FiltroDaExecucao());
        return *chavesDoMestre;
    }
    qint64 quantos = 0;

private:
    void gravarLado()
    {
        const kv::db::Query& item = *janela.Q_RelatorioItem;
        const int linhaMestre = janela.Q_Relatorio->recNo();
        // The sides of one master row share its keys.
        if (linhaMestre != linhaDasChaves) {
            chavesDaLinha = chaves().daLinha(linhaMestre);
            // Starts at -1, which matches no row, so the first side always loads the keys and the
            // list's column indexes.
            linhaDasChaves = linhaMestre;
            colunaSif = item.fieldIndex(QStringLiteral("CODIGO_SIF"));
            colunaSequencia = item.fieldIndex(QStringLiteral("SEQUENCIA"));
        }
        QVariantList linha = chavesDaLinha;
        // Must agree with the captions, which ColunasDosLados built before the walk from
        // LerFiltro(); a difference in this option would shift the sequence and side by one
        // column.
        if (janela.FiltroDaExecucao().exibirSIFOrigem)
            linha << item.field(colunaSif).asString();
        linha << sequenciaELado(item.field(colunaSequencia).asString());
        lados.writeRow(linha);
        ++quantos;
    }

    Janela& janela;
    kv::report::TableOutput& lados;
    std::optional<ChavesDoMestre> chavesDoMestre;
    int linhaDasChaves = -1;
    QVariantList chavesDaLinha;
    int colunaSif = -1, colunaSequencia = -1;
};

} // namespace

QString TituloDaPlanilha() { return QStringLiteral("Mapeamento de Expedição (Saída)"); }

qint64 GravarPlanilhaLados(Janela& janela, const QString& caminho, const ProgressoExportacao& progresso)
{
    const QString usuario = sessionUser(Data_Base());
    kv::report::XlsxWriter livro(caminho, QStringLiteral("Lados"));
    livro.setProperties(TituloDaPlanilha(), usuario);
    const Filtro pedido = janela.LerFiltro();
    const ColunasDosLados colunas(pedido);
    kv::report::XlsxTable lados(livro, 0, colunas.nomes, colunas.inteiras);

    QStringList nomesTotais{QStringLiteral("Total de")};
    nomesTotais << nomes(chavesDosGrupos(pedido)) << QStringLiteral("Total");
    livro.addSheet(QStringLiteral("Totais"));
    // The total is the last column: with six keys there are eight captions, so index 7 is the
    // whole-number one.
    kv::report::XlsxTable totais(livro, 1, nomesTotais, {int(nomesTotais.size()) - 1});

    // Written on a thread of their own while the walk goes on to the next lists.
    kv::report::TableThread escrita;
    // Both tables are fed through the same thread. It is declared after them, so when the walk
    // throws it is destroyed before the tables it writes to.
    kv::report::TableThread::Queued ladosAdiante(escrita, lados), totaisAdiante(escrita, totais);
    GravacaoDosLados gravacao(janela, ladosAdiante);
    Janela::Percurso p = gravacao.percurso(progresso);
    p.total = [&](Janela::NivelTotal nivel, int linha, qint64 total) {
        QVariantList l;
        switch (nivel) {
        // The walk passes the last master row of the group that ended, not the row that starts the
        // next one.
        case Janela::NivelTotal::Classificacao: l << QStringLiteral("Classificação") << gravacao.chaves().daLinha(linha); break;
        case Janela::NivelTotal::Almoxarifado: l << QStringLiteral("Almoxarifado") << gravacao.chaves().daLinha(linha, true); break;
        case Janela::NivelTotal::Geral:
            l << QStringLiteral("Geral");
            // Blanks for the keys between the first caption and the total: six of them when there
            // are eight columns. No keys are looked up here, since a run without rows reports its
            // grand total with row -1.
            for (int i = 1; i < nomesTotais.size() - 1; ++i)
                l << QVariant();
            break;
        }
        l << double(total);
        totaisAdiante.writeRow(l);
    };
    janela.PercorrerRelatorio(p, ListasAoMesmoTempo);
    // The queued rows have to reach the tables before those are finished. An exception up to here,
    // a cancelled walk included, leaves commit() uncalled.
    escrita.finish();
    lados.finish();
    totais.finish();
    gravarFiltro(livro, janela, usuario);
    livro.selectSheet(0);
    livro.commit();
    return gravacao.quantos;
}

qint64 GravarCsvLados(Janela& janela, const QString& caminho, const ProgressoExportacao& progresso)
{
    kv::report::CsvWriter csv(caminho, ColunasDosLados(janela.LerFiltro()).nomes);
    kv::report::TableThread escrita;
    kv::report::TableThread::Queued adiante(escrita, csv);
    GravacaoDosLados gravacao(janela, adiante);
    // No total callback is set, so the walk skips the totals and the CSV holds sides only.
    janela.PercorrerRelatorio(gravacao.percurso(progresso), ListasAoMesmoTempo);
    escrita.finish();
    csv.commit();
    return gravacao.quantos;
}

QStringList ColunasInteirasDoMestre()
{
    // Field names, not captions: the walk and the reading in parts find TOTAL_GERAL,
    // TOTAL_ALMOXARIFADO and ID_LINHA_PRODUCAO by these same names.
    return {QStringLiteral("REFERENCIA_RASTREABILIDADE"), QStringLiteral("TOTAL_CLASSIFICACAO"),
            QStringLiteral("TOTAL_GERAL"),   QStringLiteral("CODIGO_ALMOXARIFADO"),
            QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("ID_LINHA_PRODUCAO"),
            QStringLiteral("TOTAL_ALMOXARIFADO")};
}

} // namespace U_RMapeamentoExpedicaoSaida
