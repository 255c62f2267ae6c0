#pragma once
// The report as spreadsheets: its sides, its totals and the filter that made them, as a workbook
// or as CSV, and what the workbook of its master rows needs to know of the statement.
#include <QString>
#include <QStringList>
#include <functional>

class TF_RMapeamentoExpedicaoSaida;

namespace U_RMapeamentoExpedicaoSaida {

// How far a long export has come: rows done, rows in all; false cancels it (kv::Abort), and the
// file at the path is left as it was.
using ProgressoExportacao = std::function<bool(qint64 feitas, qint64 linhas)>;

// The title the report's workbooks carry.
QString TituloDaPlanilha();

// The workbook of the report's content, run from the window's filter: sheet "Lados" with a row
// per side as the grids print it (each once per classification group, in the report's order),
// "Totais" with the totals as the footers print them, "Filtro" with what made it. Progress is
// counted in master rows. Returns the count of sides.
qint64 GravarPlanilhaLados(TF_RMapeamentoExpedicaoSaida& janela, const QString& caminho,
                           const ProgressoExportacao& progresso = {});
// The rows of "Lados" as CSV (see kv::report::CsvWriter).
qint64 GravarCsvLados(TF_RMapeamentoExpedicaoSaida& janela, const QString& caminho,
                      const ProgressoExportacao& progresso = {});

// The master statement's columns of whole numbers (counts, codes and identifiers).
QStringList ColunasInteirasDoMestre();

} // namespace U_RMapeamentoExpedicaoSaida
