#pragma once
#include "table_output.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace kv::report {

// Writes the rows of one or more tables on a thread of its own, in the order they were handed
// over, so that whoever produces them goes on meanwhile. At most a bounded number of rows wait,
// so memory stays flat however many come. The tables are then written by this thread only; the
// first failure stops it and is thrown to the producer by the next hand-over or by finish().
class TableThread {
public:
    TableThread();
    ~TableThread(); // abandons what still waits
    TableThread(const TableThread&) = delete;
    TableThread& operator=(const TableThread&) = delete;

    // A table whose rows go through this thread to `target`.
    class Queued : public TableOutput {
    public:
        Queued(TableThread& thread, TableOutput& target) : thread_(thread), target_(target) {}
        void writeRow(const QVariantList& cells) override { thread_.push(target_, cells); }

    private:
        TableThread& thread_;
        TableOutput& target_;
    };

    // Waits until every row is written; the tables may then be used on the caller's thread.
    void finish();

private:
    void push(TableOutput& target, const QVariantList& cells);
    void run();
    // Lets the writer end once the rows handed over are written (or dropped, `discard`), and waits.
    void stop(bool discard);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<TableOutput*, QVariantList>> rows_;
    bool closing_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace kv::report
