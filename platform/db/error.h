#pragma once
#include "export.h"
#include <QString>
#include <stdexcept>

namespace kv {

// Every error the system raises derives from this one: a message for the person at the machine
// (what() holds the same text in UTF-8). The engine library is the one every part links, so the
// base lives beside the database's own error.
class KVDB_EXPORT Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace kv

namespace kv::db {

// A database error. The message is the server's (or the engine's) text, unchanged; only these
// are worded by the server's error table. A statement the database could not compile says so
// in the plant server's code and wording, with the database's own text as technical
// information beside it.
class KVDB_EXPORT DatabaseError : public kv::Error {
public:
    using kv::Error::Error;
    DatabaseError(const QString& message, const QString& technical) : kv::Error(message), technical_(technical) {}
    QString technical() const { return technical_; }

private:
    QString technical_;
};

// How long a statement waits for data another session holds locked before it fails. A person
// is then asked whether to try again; a script gets the error.
constexpr int kLockWaitMs = 5000;

// Whether `error` is the server giving up that wait: Oracle's resource-busy codes (which the
// server driver reports for its lock timeout) or the embedded engine's locked database.
KVDB_EXPORT bool isLockWait(const DatabaseError& error);

} // namespace kv::db
