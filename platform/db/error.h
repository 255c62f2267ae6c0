#pragma once
#include "export.h"
#include <QString>
#include <stdexcept>

namespace kv::db {

// A database error. The message is the server's (or the engine's) text, unchanged.
class KVDB_EXPORT Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace kv::db
