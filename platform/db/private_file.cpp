/*
 * Reads a file's permission bits and tells whether group or others hold read or write; execute
 * bits don't count.
 */
#include "private_file.h"

#include <QFileInfo>

namespace kv::db {

bool openToOtherAccounts(const QString& path)
{
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther;
    return (QFileInfo(path).permissions() & others) != 0;
}

} // namespace kv::db
