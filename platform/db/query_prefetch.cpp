/*
 * Runs statements on worker threads, each with a reader connection of its own, and hands the
 * finished results to the caller. enqueue() copies text and values into a job; a worker takes the
 * next job not yet started, reads its rows and marks it done; takeAhead() finds the job by text
 * and values, waits and wraps the rows as a cursor. The queue, the started count and the done
 * flags are shared under one mutex, and one condition variable announces both new work and
 * finished jobs. A job's rows, columns and error are written without the lock, so they may be read
 * only once done has been seen set.
 */
#include "query_prefetch.h"
#include "database.h"
#include "driver.h"
#include "query.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::db {

namespace {

bool sameValues(const ParamMap& a, const ParamMap& b)
{
    if (a.size() != b.size())
        return false;
    // The types count too: a 1 bound as Integer does not match a 1 bound as Float.
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() || other->type != it->type || other->value != it->value)
            return false;
    }
    return true;
}

// A result read to its end on the other connection, handed over row by row.
class FetchedCursor final : public Cursor {
public:
    FetchedCursor(QVector<Column> columns, std::vector<QVector<QVariant>> rows)
        : columns_(std::move(columns)), rows_(std::move(rows))
    {
    }
    const QVector<Column>& columns() const override { return columns_; }
    bool fetch(QVector<QVariant>& row) override
    {
        if (next_ >= rows_.size())
            return false;
        // The row is moved out, so each can be handed over once.
        row = std::move(rows_[next_++]);
        return true;
    }

private:
    QVector<Column> columns_;
    std::vector<QVector<QVariant>> rows_;
    size_t next_ = 0;
};

struct Job {
    QString sql;
    ParamMap params;
    bool once = false; // planned for its values (Query::setRunsOnce)
    bool done = false; // under the mutex
    QVector<Column> columns;
    std::vector<QVector<QVariant>> rows;
    std::exception_ptr error;
};

} // namespace

struct QueryPrefetch::Impl {
    std::vector<std::unique_ptr<Connection>> readers; // one per thread
    size_t depth = 1;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Job>> queue; // in the order wanted
    size_t started = 0;                      // jobs at the front the thread has taken
    bool stopping = false;
    std::vector<std::thread> threads;

    void run(Connection& reader)
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stopping || started < queue.size(); });
                if (stopping)
                    return;
                // The worker holds a share of the job, so clear() or dropFront() may take it off
                // the queue while its statement is still running.
                job = queue[started++];
            }
            try {
                auto cursor = job->once ? reader.openOnce(job->sql, job->params) : reader.open(job->sql, job->params);
                job->columns = cursor->columns();
                QVector<QVariant> row;
                while (cursor->fetch(row))
                    job->rows.push_back(std::move(row));
            } catch (...) {
                // An exception leaving a thread would end the process. It is kept in the job
                // instead, and takeAhead() throws it again on the caller's thread.
                job->error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex);
                job->done = true;
            }
            changed.notify_all();
        }
    }

    void dropFront(size_t count)
    {
        queue.erase(queue.begin(), queue.begin() + qsizetype(count));
        // With 3 started, dropping 1 leaves 2 started. With 1 started, dropping 2 also removes a
        // job no worker has taken, and the count stops at 0.
        started = started > count ? started - count : 0;
    }
};

QueryPrefetch::QueryPrefetch(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

std::unique_ptr<QueryPrefetch> QueryPrefetch::start(Database& db, int depth, int connections)
{
    auto impl = std::make_unique<Impl>();
    try {
        for (int i = 0; i < std::max(1, connections); ++i) {
            auto reader = db.connection().openReader();
            if (!reader)
                break;
            impl->readers.push_back(std::move(reader));
        }
    } catch (const std::exception&) {
        // Fewer connections, or none: the caller then reads on its own.
    }
    if (impl->readers.empty())
        return nullptr;
    impl->depth = size_t(std::max(1, depth));
    // The threads keep this plain pointer. It stays good when the unique_ptr moves into the
    // QueryPrefetch, as the Impl itself does not move.
    Impl* d = impl.get();
    for (auto& reader : impl->readers)
        impl->threads.emplace_back([d, r = reader.get()] { d->run(*r); });
    return std::unique_ptr<QueryPrefetch>(new QueryPrefetch(std::move(impl)));
}

QueryPrefetch::~QueryPrefetch()
{
    {
        std::lock_guard lock(d->mutex);
        // Workers look at stopping between jobs, so the join below waits for statements already
        // running.
        d->stopping = true;
    }
    d->changed.notify_all();
    for (auto& t : d->threads)
        t.join();
}

bool QueryPrefetch::wantsMore() const
{
    std::lock_guard lock(d->mutex);
    return d->queue.size() < d->depth;
}

void QueryPrefetch::enqueue(const Query& query)
{
    auto job = std::make_shared<Job>();
    job->sql = query.statementForDriver();
    job->params = query.paramValues();
    job->once = query.runsOnce();
    {
        std::lock_guard lock(d->mutex);
        d->queue.push_back(std::move(job));
    }
    d->changed.notify_all();
}

bool QueryPrefetch::openAhead(Query& query)
{
    auto rows = takeAhead(query);
    if (!rows)
        return false;
    query.openWith(std::move(rows));
    return true;
}

std::unique_ptr<Cursor> QueryPrefetch::takeAhead(const Query& query, bool wait)
{
    const QString& sql = query.statementForDriver();
    const ParamMap& params = query.paramValues();
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(d->mutex);
        size_t i = 0;
        while (i < d->queue.size() && !(d->queue[i]->sql == sql && sameValues(d->queue[i]->params, params)))
            ++i;
        if (i == d->queue.size() || (!wait && !d->queue[i]->done))
            return nullptr;
        d->dropFront(i); // passed over: the caller went another way
        job = d->queue.front();
        // It stays queued until done, so that the thread still comes to it.
        d->changed.wait(lock, [&] { return job->done; });
        // The lock is released during the wait, and this drop counts on the job still being at the
        // front. Calls to takeAhead() and clear() must therefore not overlap.
        d->dropFront(1);
    }
    if (job->error)
        std::rethrow_exception(job->error);
    return std::make_unique<FetchedCursor>(std::move(job->columns), std::move(job->rows));
}

void QueryPrefetch::clear()
{
    std::lock_guard lock(d->mutex);
    d->dropFront(d->queue.size());
}

} // namespace kv::db
