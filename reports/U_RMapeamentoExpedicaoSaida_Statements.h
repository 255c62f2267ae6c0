#pragma once
// The three statements of the shipping-departure mapping report and the one place where each
// one's parameters are set. The window's run, the detail band and `kovra report` all go through
// here, so the report on screen and the data an integration reads cannot drift apart.
#include "db/query.h"

#include <QDate>
#include <QHash>
#include <QStringList>

namespace U_RMapeamentoExpedicaoSaida {

// The statements as fixed lines of Oracle SQL, sent as they stand.
const QStringList& Q_LinhaSql();
const QStringList& Q_RelatorioSql();
const QStringList& Q_RelatorioItemSql();

// Result types as the report's pipelines read them, whichever driver runs the statement.
const QHash<QString, kv::db::FieldType>& Q_RelatorioFieldTypes();
const QHash<QString, kv::db::FieldType>& Q_RelatorioItemFieldTypes();

// Give a query its statement (and, for the two report queries, their result types).
void prepareQ_Linha(kv::db::Query& q);
void prepareQ_Relatorio(kv::db::Query& q);
void prepareQ_RelatorioItem(kv::db::Query& q);

// The shipping days the filter's date edits take; a run from elsewhere asks for no others, so
// that the window, its PDF and the data agree.
QDate PrimeiroDiaDoFiltro();
QDate UltimoDiaDoFiltro();

// What a run of the report asks for, as the filter window's controls hold it at the moment the
// run starts: the shipping days, the line (0: every line the user may see) and the two switches.
struct Filtro {
    QDate dataInicial{}, dataFinal{}; // an invalid date is an empty date edit
    double idLinhaProducao = 0;
    bool quebrarAlmoxarifado = false;
    bool exibirSIFOrigem = false;
    bool operator==(const Filtro&) const = default;
};

// Whether the filter's last day comes before its first (both days given).
bool PeriodoInvertido(const Filtro& filtro);
// Why a run of `filtro` that found no master rows is empty, as the page and the preview say it.
QString AvisoRelatorioVazio(const Filtro& filtro);

// Whether the open line query `Q_Linha` lists this line (0 is its first row, "<Todas>"), so that
// a run for it is one the filter window offers. Walks the query from its first row.
bool LinhaOferecida(kv::db::Query& Q_Linha, double idLinhaProducao);

// The master query's four parameters. An invalid date binds NULL (an empty date edit), which
// selects nothing.
void setQ_RelatorioParams(kv::db::Query& q, const Filtro& filtro);

// The values of the sequence-list query's seven parameters, taken from a master row and the
// filter's two switches: the row's classification, traceability reference, slaughter and shipping
// days and line; its warehouse when the warehouses are broken out (else 0), and its origin SIF
// when that is shown (else "0").
struct SequenceListValues {
    kv::db::ParamValue classificacao;
    kv::db::ParamValue referencia;
    kv::db::ParamValue dataAbate;
    kv::db::ParamValue dataMovimentacao;
    kv::db::ParamValue idLinhaProducao;
    kv::db::ParamValue codigoAlmoxarifado;
    kv::db::ParamValue codigoSif;
};
// The values for the master query's current row (the empty values when the master is empty or
// past its end).
SequenceListValues sequenceListValues(const kv::db::Query& master, const Filtro& filtro);
// The same for the master's row `row` (0-based among the rows fetched), wherever the master stands.
SequenceListValues sequenceListValues(const kv::db::Query& master, int row, const Filtro& filtro);
// The same values of the same types: a list bound with either returns the same rows.
bool sameSequenceListValues(const SequenceListValues& a, const SequenceListValues& b);

// Closes the sequence-list query and sets its seven parameters, from the master query's current
// row and the filter's switches or from values taken from it earlier. The caller opens it. When the
// query is already open with these very values it stays open instead, back on its first row,
// and the caller's open keeps it. Nothing else binds that query.
void bindQ_RelatorioItem(kv::db::Query& item, const kv::db::Query& master, const Filtro& filtro);
void bindQ_RelatorioItem(kv::db::Query& item, const SequenceListValues& values);

// The session's database user, as the master query's NOME_USUARIO reads it: for a run whose
// master query has no rows.
QString sessionUser(kv::db::Database& db);

} // namespace U_RMapeamentoExpedicaoSaida
