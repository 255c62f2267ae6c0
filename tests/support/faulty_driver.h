#pragma once
// The injected fault: a driver over the embedded one that fails the Nth statement it is given,
// as a server that drops the session would. Registered as "FAULTY"; a host opens its handle with
// it and lends that to the module, so every statement of the module passes through here.
#include "db/engine.h"
#include "db/error.h"

namespace kvtest {

struct FaultPlan {
    int failAt = 0;     // the statement to fail, counting from 1 since the last reset; 0: none
    int statements = 0; // statements given since the last reset
    QString failOn;     // fails every statement whose text holds this; empty: none
    void reset(int n) { failAt = n, statements = 0, failOn.clear(); }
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
        count(sql);
        return inner_->open(sql, params);
    }
    std::unique_ptr<kv::db::Cursor> openOnce(const QString& sql, const kv::db::ParamMap& params) override
    {
        count(sql);
        return inner_->openOnce(sql, params);
    }
    void execute(const QString& sql, const kv::db::ParamMap& params) override
    {
        count(sql);
        inner_->execute(sql, params);
    }

private:
    static void count(const QString& sql)
    {
        FaultPlan& plan = faultPlan();
        if (++plan.statements == plan.failAt || (!plan.failOn.isEmpty() && sql.contains(plan.failOn)))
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
