#pragma once
// The sequence lists of a whole report for `kovra report data`, run on several connections at
// once: the lists are independent statements, and each costs far more than its row of output.
#include "db/database.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"

#include <QStringList>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace kovra {

// Every connection is made from `like`'s parameters: the same database and user, the module's
// role on a server, and `like`'s snapshot when it has one (begin it before this is made). The
// first connection is made at once, on a thread of its own, with the list statement planned:
// on a server its login, the role's gate and the list's planning then happen while `like` runs
// the master, instead of after it.
class SequenceListRuns {
public:
    using Values = U_RMapeamentoExpedicaoSaida::SequenceListValues;
    using Render = std::function<QString(kv::db::Query&)>;

    SequenceListRuns(const kv::db::Database& like, Render render);
    ~SequenceListRuns();
    SequenceListRuns(const SequenceListRuns&) = delete;
    SequenceListRuns& operator=(const SequenceListRuns&) = delete;

    // One text per entry of `rows`, in their order: `render` applied to the sequence-list query
    // opened with that entry's values. The first connection and, for many entries, further ones
    // take contiguous runs of entries in turn, so that neighbouring master rows that bind the
    // same values still share one execution. The first failure on any connection (making the
    // first one included) is thrown here, once every connection has stopped. Called once.
    QStringList run(const std::vector<Values>& rows);

private:
    void open(kv::db::Database& db) const;
    // Takes runs of entries on `db` until none is left or a connection failed.
    void work(size_t index, kv::db::Database& db);

    const QString driver_, session_, snapshot_;
    const QStringList params_;
    const Render render_;

    const std::vector<Values>* rows_ = nullptr;
    std::vector<QString> texts_;
    std::vector<std::exception_ptr> failures_;
    std::atomic<size_t> next_ = 0;
    std::atomic<bool> failed_ = false;

    std::promise<bool> started_; // whether run() came: the first connection's signal to begin
    bool asked_ = false;
    std::thread first_;
};

} // namespace kovra
