#include "private_file.h"
#include "database.h"

#include <QFileInfo>
#include <QSettings>

namespace kv::db {

bool openToOtherAccounts(const QString& path)
{
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                            | QFileDevice::WriteOther;
    return (QFileInfo(path).permissions() & others) != 0;
}

bool settingsHoldPassword(const QSettings& settings, const QString& group)
{
    return !settings.value(group + QStringLiteral("password")).toString().isEmpty()
           || !settings.value(group + QStringLiteral("role_password")).toString().isEmpty()
           || addressHoldsPassword(settings.value(group + QStringLiteral("server")).toString());
}

} // namespace kv::db
