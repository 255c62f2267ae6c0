#pragma once
// The sequence lists of a whole report for `kovra report data`, run on several connections at
// once: the lists are independent statements, and each costs far more than its row of output.
#include "db/database.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace kovra {

// One text per entry of `rows`, in their order: `render` applied to the sequence-list query
// opened with that entry's values. Several connections (each made from `like`'s parameters: the
// same database and user, with the module's role on a server, in `like`'s snapshot when it has one) take contiguous runs of entries in turn, so that neighbouring master
// rows that bind the same values still share one execution. The first failure on any connection
// is thrown here, once every connection has stopped.
QStringList renderSequenceLists(const kv::db::Database& like,
                                const std::vector<U_RMapeamentoExpedicaoSaida::SequenceListValues>& rows,
                                const std::function<QString(kv::db::Query&)>& render);

} // namespace kovra
