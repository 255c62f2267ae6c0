#pragma once
#include <QtGlobal>
#include <functional>

namespace kv::server {

// Told, now and then while a database file is being loaded, how many rows are in so far and what
// share of the whole load that is (0 to 1). Called on the loading thread; may be empty.
using LoadProgress = std::function<void(qint64 rows, double share)>;

} // namespace kv::server
