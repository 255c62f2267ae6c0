#include "sequence_list_runs.h"

#include "db/query.h"
#include "report_options.h"

#include <QThread>
#include <algorithm>
#include <optional>

namespace stm = U_RMapeamentoExpedicaoSaida;

namespace kovra {

namespace {

// Below this many lists per connection, opening another connection costs more than it saves.
constexpr size_t kMinimumPerConnection = 256;
// Connections take the next run of this many rows as they finish one, so that none waits long
// for another that drew the dearer rows.
constexpr size_t kRun = 64;

// Runs the list once with values of a row's types that no row has (no family's reference is
// negative): the session plans the statement for all its runs now, not at the first row.
void planList(kv::db::Database& db)
{
    using kv::db::ParamType;
    kv::db::Query item(db);
    stm::prepareQ_RelatorioItem(item);
    stm::bindQ_RelatorioItem(item, {.classificacao = {ParamType::Text, QStringLiteral("EX")},
                                    .referencia = {ParamType::Float, -1.0},
                                    .dataAbate = {ParamType::DateTime, 0.0},
                                    .dataMovimentacao = {ParamType::DateTime, 0.0},
                                    .idLinhaProducao = {ParamType::Float, 0.0},
                                    .codigoAlmoxarifado = {ParamType::Float, 0.0},
                                    .codigoSif = {ParamType::Text, QStringLiteral("0")}});
    item.open();
    item.rowCount(); // to its end: the connection is free for the lists
}

} // namespace

SequenceListRuns::SequenceListRuns(const kv::db::Database& like, Render render)
    : driver_(like.driverName()), session_(like.sessionName()), snapshot_(like.snapshot()), params_(like.params()),
      render_(std::move(render))
{
    // A connection belongs to the thread that opened it: this one runs its lists there too.
    first_ = std::thread([this, started = started_.get_future()]() mutable {
        std::optional<kv::db::Database> db;
        std::exception_ptr failure;
        try {
            open(db.emplace(QStringLiteral("Data_Base_1")));
            planList(*db);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!started.get())
            return;
        if (failure) {
            failures_[0] = failure;
            failed_ = true;
            return;
        }
        work(0, *db);
    });
}

SequenceListRuns::~SequenceListRuns()
{
    if (!asked_)
        started_.set_value(false);
    if (first_.joinable())
        first_.join();
}

void SequenceListRuns::open(kv::db::Database& db) const
{
    db.setDriverName(driver_);
    db.setSessionName(session_);
    db.setParams(params_);
    db.open();
    enableModuleRole(db);
    if (!snapshot_.isEmpty())
        db.joinSnapshot(snapshot_);
}

void SequenceListRuns::work(size_t index, kv::db::Database& db)
{
    try {
        const std::vector<Values>& rows = *rows_;
        kv::db::Query item(db);
        stm::prepareQ_RelatorioItem(item);
        for (size_t begin = next_.fetch_add(kRun); begin < rows.size() && !failed_; begin = next_.fetch_add(kRun)) {
            for (size_t i = begin; i < std::min(rows.size(), begin + kRun); ++i) {
                stm::bindQ_RelatorioItem(item, rows[i]);
                // Still open: the row binds what the row before did, whose text is the same.
                const bool kept = item.isOpen() && i > begin;
                item.open();
                texts_[i] = kept ? texts_[i - 1] : render_(item);
            }
        }
    } catch (...) {
        failures_[index] = std::current_exception();
        failed_ = true;
    }
}

QStringList SequenceListRuns::run(const std::vector<Values>& rows)
{
    const size_t connections = std::clamp<size_t>(
        std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())), rows.size() / kMinimumPerConnection), 1, 8);
    rows_ = &rows;
    texts_.assign(rows.size(), QString());
    failures_.assign(connections, nullptr);
    asked_ = true;
    started_.set_value(true);

    std::vector<std::thread> threads;
    for (size_t k = 1; k < connections; ++k)
        threads.emplace_back([this, k] {
            try {
                kv::db::Database db(QStringLiteral("Data_Base_%1").arg(k + 1));
                open(db);
                work(k, db);
            } catch (...) {
                failures_[k] = std::current_exception();
                failed_ = true;
            }
        });
    first_.join();
    for (auto& t : threads)
        t.join();
    for (const auto& f : failures_)
        if (f)
            std::rethrow_exception(f);
    return QStringList(texts_.begin(), texts_.end());
}

} // namespace kovra
