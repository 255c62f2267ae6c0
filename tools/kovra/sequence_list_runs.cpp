#include "sequence_list_runs.h"

#include "db/query.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace stm = U_RMapeamentoExpedicaoSaida;

namespace kovra {

namespace {

// Below this many lists per connection, opening another connection costs more than it saves.
constexpr size_t kMinimumRun = 256;

} // namespace

QStringList renderSequenceLists(const kv::db::Database& like, const std::vector<stm::SequenceListValues>& rows,
                                const std::function<QString(kv::db::Query&)>& render)
{
    const size_t connections =
        std::clamp<size_t>(std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())), rows.size() / kMinimumRun),
                           1, 8);
    std::vector<QString> texts(rows.size());
    std::vector<std::exception_ptr> failures(connections);
    std::atomic<bool> failed = false;

    const auto run = [&](size_t index, size_t begin, size_t end) {
        try {
            kv::db::Database db(QStringLiteral("Data_Base_%1").arg(index + 1));
            db.setDriverName(like.driverName());
            db.setSessionName(like.sessionName());
            db.setParams(like.params());
            db.open();
            kv::db::Query item(db);
            stm::prepareQ_RelatorioItem(item);
            for (size_t i = begin; i < end && !failed; ++i) {
                stm::bindQ_RelatorioItem(item, rows[i]);
                item.open();
                texts[i] = render(item);
            }
        } catch (...) {
            failures[index] = std::current_exception();
            failed = true;
        }
    };

    std::vector<std::thread> threads;
    const size_t per = (rows.size() + connections - 1) / connections;
    for (size_t k = 1; k < connections; ++k)
        threads.emplace_back(run, k, std::min(rows.size(), k * per), std::min(rows.size(), (k + 1) * per));
    run(0, 0, std::min(rows.size(), per));
    for (auto& t : threads)
        t.join();
    for (const auto& f : failures)
        if (f)
            std::rethrow_exception(f);
    return QStringList(texts.begin(), texts.end());
}

} // namespace kovra
