/*
 * Stores an error's text both as UTF-8 and as a QString, and recognises lock waits from the start
 * of the message alone.
 */
#include "error.h"

#include <QRegularExpression>

namespace kv {

Error::Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

} // namespace kv

namespace kv::db {

bool isLockWait(const DatabaseError& error)
{
    static const QRegularExpression locked(
        QStringLiteral(R"(^ORA-(00054|30006)\b|^database (table )?is locked|^database is busy)"));
    return locked.match(error.message()).hasMatch();
}

} // namespace kv::db
