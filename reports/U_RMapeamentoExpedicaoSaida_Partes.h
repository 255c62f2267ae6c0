#pragma once
// The master statement of a run read in parts that follow the report's own order: the same text
// bound for the filter's line and a span of shipping days, run ahead on connections of their own,
// so that the first line's first day reaches the layout while the other days are still being read.
#include "U_RMapeamentoExpedicaoSaida_Statements.h"

namespace U_RMapeamentoExpedicaoSaida {

// Where the whole run's TOTAL_GERAL (a count over every part) is given.
enum class TotalGeral {
    // In the rows given out once the last part is in (the summary reads the last row); rows given
    // out before it carry none. The rows start as soon as the first part is in.
    NasUltimas,
    // In every row, as a run in one piece gives it: the rows start once every part is in.
    EmTodas,
};

// Opens `master` (prepareQ_Relatorio, parameters set by setQ_RelatorioParams for `filtro`) with
// the rows of the whole run, in its order. They are read in parts when `emPartes` and the run
// allows it (valid shipping days in order, lines whose numbers order as the statement orders
// them, a driver with connections to read ahead on, and on a server a view of the data the
// parts share); otherwise in one run, as open() reads them. Call it inside the run's snapshot.
// Returns how many parts were read (1 for one run).
int AbrirQ_Relatorio(kv::db::Query& master, const Filtro& filtro, TotalGeral total, bool emPartes = true);

} // namespace U_RMapeamentoExpedicaoSaida
