/*
 * Builds the connection settings by reading up to two INI files over the defaults. The first is
 * found by asking the loader where this code was loaded from, the second is named by the
 * environment. A refused file leaves its reason in the refused member and changes no other
 * setting.
 */
#include "module_settings.h"

#include "db/private_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#if defined(Q_OS_UNIX)
#include <dlfcn.h>
#endif

ModuleSettings ModuleSettings::load()
{
    ModuleSettings settings;
    // Order decides the winner: if this file sets server and user and the next one only user, the
    // server survives and the user is replaced.
    read(besideModule(), settings);
    const QString named = qEnvironmentVariable("MAPEAMENTO_CONFIG");
    if (!named.isEmpty())
        read(named, settings);
    return settings;
}

void ModuleSettings::read(const QString& path, ModuleSettings& s)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    const bool secret = !ini.value(QStringLiteral("password")).toString().isEmpty()
                        || !ini.value(QStringLiteral("role_password")).toString().isEmpty();
    // Tested before the first take, so a refused file cannot leave part of its keys behind.
    if (secret && kv::db::openToOtherAccounts(path)) {
        s.refused = QStringLiteral("O arquivo de configuração %1 guarda uma senha e pode ser lido ou alterado por outras "
                                   "contas; nada foi lido dele. Deixe-o só para o seu dono: chmod 600 %1").arg(path);
        return;
    }
    // A key present with an empty value still overwrites; only an absent key keeps the earlier
    // value.
    const auto take = [&](const char* key, QString& into) {
        const QString k = QString::fromLatin1(key);
        if (ini.contains(k))
            into = ini.value(k).toString();
    };
    take("driver", s.driver);
    take("server", s.serverName);
    take("user", s.userName);
    take("password", s.password);
    take("role", s.roleName);
    take("role_password", s.rolePassword);
}

QString ModuleSettings::besideModule()
{
#if defined(Q_OS_UNIX)
    Dl_info info{};
    // The address of a function inside this library makes dladdr name the library's file and not
    // the host executable.
    if (dladdr(reinterpret_cast<void*>(&ModuleSettings::besideModule), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absoluteDir().filePath(QStringLiteral("mapeamento.ini"));
#endif
    return {};
}
