#pragma once
// The injected fault: a driver over the embedded one that fails the Nth statement it is given,
// as a server that drops the session would. Registered as "FAULTY"; a host opens its handle with
// it and lends that to the module, so every statement of the module passes through here.
#include "db/engine.h"
#include "db/error.h"

#include <atomic>
#include <functional>

namespace kvtest {

struct FaultPlan {
    int failAt = 0;                  // the statement to fail, counting from 1 since the last reset; 0: none
    std::atomic<int> statements = 0; // statements given since the last reset, on any connection
    QString failOn;                  // fails every statement whose text holds this; empty: none
    // Fails every statement it is true for (set before the run, only read after).
    std::function<bool(const QString& sql, const kv::db::ParamMap& params)> failWhen;
    // Whether connections read ahead on readers of their own (which fail as they do); without,
    // every statement runs on the one connection, in a fixed order.
    bool readers = false;
    void reset(int n)
    {
        failAt = n, statements = 0;
        failOn.clear();
        failWhen = nullptr;
        readers = false;
    }
};

inline FaultPlan& faultPlan()
{
    static FaultPlan plan;
    return plan;
}

inline QString injectedError() { return QStringLiteral("ORA-03113: end-of-file on communication channel"); }

class FaultyConnection final : public kv::db::Connection {
public:
    explicit FaultyConnection(std::shared_ptr<kv::db::Connection> inner) : inner_(std::move(inner)) {}
    std::unique_ptr<kv::db::Cursor> open(const QString& sql, const kv::db::ParamMap& params) override
    {
        count(sql, params);
        return inner_->open(sql, params);
    }
    std::unique_ptr<kv::db::Cursor> openOnce(const QString& sql, const kv::db::ParamMap& params) override
    {
        count(sql, params);
        return inner_->openOnce(sql, params);
    }
    void execute(const QString& sql, const kv::db::ParamMap& params) override
    {
        count(sql, params);
        inner_->execute(sql, params);
    }
    std::unique_ptr<kv::db::Connection> openReader() const override
    {
        if (!faultPlan().readers)
            return nullptr;
        std::shared_ptr<kv::db::Connection> reader = inner_->openReader();
        return reader ? std::make_unique<FaultyConnection>(std::move(reader)) : nullptr;
    }

private:
    static void count(const QString& sql, const kv::db::ParamMap& params)
    {
        FaultPlan& plan = faultPlan();
        if (++plan.statements == plan.failAt || (!plan.failOn.isEmpty() && sql.contains(plan.failOn))
            || (plan.failWhen && plan.failWhen(sql, params)))
            throw kv::db::DatabaseError(injectedError());
    }
    std::shared_ptr<kv::db::Connection> inner_;
};

inline void registerFaultyDriver()
{
    struct Driver final : kv::db::Driver {
        std::unique_ptr<kv::db::Connection> connect(const QStringList& params) override
        {
            // The embedded driver's connection, kept after its own handle is given back.
            auto& engine = kv::db::Engine::instance();
            const kv::db::Handle h = engine.open(QStringLiteral("SQLITE"), params);
            auto inner = engine.connection(h);
            engine.close(h);
            return std::make_unique<FaultyConnection>(std::move(inner));
        }
    };
    kv::db::Engine::instance().registerDriver(QStringLiteral("FAULTY"), [] { return std::make_unique<Driver>(); });
}

} // namespace kvtest
