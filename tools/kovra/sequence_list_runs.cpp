#include "sequence_list_runs.h"

#include "db/query.h"
#include "report_options.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace stm = U_RMapeamentoExpedicaoSaida;

namespace kovra {

namespace {

// Below this many lists per connection, opening another connection costs more than it saves.
constexpr size_t kMinimumPerConnection = 256;
// Connections take the next run of this many rows as they finish one, so that none waits long
// for another that drew the dearer rows.
constexpr size_t kRun = 64;

} // namespace

QStringList renderSequenceLists(const kv::db::Database& like, const std::vector<stm::SequenceListValues>& rows,
                                const std::function<QString(kv::db::Query&)>& render)
{
    const size_t connections = std::clamp<size_t>(
        std::min<size_t>(size_t(std::max(1, QThread::idealThreadCount())), rows.size() / kMinimumPerConnection), 1, 8);
    std::vector<QString> texts(rows.size());
    std::vector<std::exception_ptr> failures(connections);
    std::atomic<size_t> next = 0;
    std::atomic<bool> failed = false;

    const auto work = [&](size_t index) {
        try {
            kv::db::Database db(QStringLiteral("Data_Base_%1").arg(index + 1));
            db.setDriverName(like.driverName());
            db.setSessionName(like.sessionName());
            db.setParams(like.params());
            db.open();
            enableModuleRole(db);
            if (!like.snapshot().isEmpty())
                db.joinSnapshot(like.snapshot());
            kv::db::Query item(db);
            stm::prepareQ_RelatorioItem(item);
            for (size_t begin = next.fetch_add(kRun); begin < rows.size() && !failed; begin = next.fetch_add(kRun)) {
                for (size_t i = begin; i < std::min(rows.size(), begin + kRun); ++i) {
                    stm::bindQ_RelatorioItem(item, rows[i]);
                    // Still open: the row binds what the row before did, whose text is the same.
                    const bool kept = item.isOpen() && i > begin;
                    item.open();
                    texts[i] = kept ? texts[i - 1] : render(item);
                }
            }
        } catch (...) {
            failures[index] = std::current_exception();
            failed = true;
        }
    };

    std::vector<std::thread> threads;
    for (size_t k = 1; k < connections; ++k)
        threads.emplace_back(work, k);
    work(0);
    for (auto& t : threads)
        t.join();
    for (const auto& f : failures)
        if (f)
            std::rethrow_exception(f);
    return QStringList(texts.begin(), texts.end());
}

} // namespace kovra
