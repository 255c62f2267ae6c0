/*
 * Passes rows from a producer to one writing thread through a bounded queue. push() waits while
 * the queue is full, run() takes rows until the queue is closing and empty, and stop() joins the
 * thread. One condition variable wakes both sides, so each change notifies all. finish() ends the
 * thread for good, so rows must be handed over before it.
 */
#include "table_thread.h"

namespace kv::report {

namespace {
constexpr size_t kWaiting = 4096; // rows handed over and not yet written
}

TableThread::TableThread() : thread_([this] { run(); }) {}

TableThread::~TableThread() { stop(true); }

void TableThread::stop(bool discard)
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        if (discard)
            rows_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void TableThread::push(TableOutput& target, const QVariantList& cells)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return rows_.size() < kWaiting || failure_; });
    if (failure_)
        std::rethrow_exception(failure_);
    rows_.emplace_back(&target, cells);
    lock.unlock();
    changed_.notify_all();
}

void TableThread::run()
{
    for (;;) {
        std::pair<TableOutput*, QVariantList> row;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return closing_ || !rows_.empty(); });
            if (rows_.empty())
                return;
            row = std::move(rows_.front());
            rows_.pop_front();
        }
        changed_.notify_all();
        // Written outside the lock, so the producer can queue rows meanwhile.
        try {
            row.first->writeRow(row.second);
        } catch (...) {
            std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            rows_.clear();
            changed_.notify_all();
            return;
        }
    }
}

void TableThread::finish()
{
    stop(false);
    // The join has ended the writer, so `failure_` needs no lock here.
    if (failure_)
        std::rethrow_exception(failure_);
}

} // namespace kv::report
