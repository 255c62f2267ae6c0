#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace kv::db {

// What code outside a driver gives each new connection of it (its server side: functions,
// procedures, private tables), in registration order. Registration may come from any thread.
template<class Session>
class SessionSetups {
public:
    using Setup = std::function<void(Session&)>;

    void add(Setup setup)
    {
        std::lock_guard lock(mutex_);
        list_.push_back(std::move(setup));
    }

    void run(Session& session) const
    {
        std::vector<Setup> list;
        {
            std::lock_guard lock(mutex_);
            list = list_;
        }
        for (auto& setup : list)
            setup(session);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Setup> list_;
};

} // namespace kv::db
