#include "database_file.h"
#include "schema.h"
#include "sqlite_file.h"

#include "db/database.h"
#include "db/error.h"
#include "db/private_file.h"
#include "db/sql_lexer.h"
#include "files/part_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>

namespace kv::server {

RoleSettings readRoleSettings()
{
    RoleSettings s;
    s.name = qEnvironmentVariable("KOVRA_ROLE_NAME");
    s.password = qEnvironmentVariable("KOVRA_ROLE_PASSWORD");
    // The module's own configuration file, so that one file serves the module and the database.
    const QString file = qEnvironmentVariable("MAPEAMENTO_CONFIG");
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        if (db::settingsHoldPassword(ini, QStringLiteral("database/")) && db::openToOtherAccounts(file))
            throw db::DatabaseError(
                QStringLiteral("%1 holds a password and other accounts may read or write it; nothing was read "
                               "from it. Make it private to its owner: chmod 600 %1")
                    .arg(file));
        if (s.name.isEmpty())
            s.name = ini.value(QStringLiteral("database/role")).toString();
        if (s.password.isEmpty())
            s.password = ini.value(QStringLiteral("database/role_password")).toString();
    }
    return s;
}

QString RoleSettings::enableStatement() const
{
    // Both go into the statement as written: anything but a plain identifier could change it.
    if (!db::isPlainIdentifier(name) || !db::isPlainIdentifier(password))
        throw db::DatabaseError(
            QStringLiteral("KOVRA_ROLE_NAME and KOVRA_ROLE_PASSWORD must each be a letter followed by "
                           "letters, digits, _, $ or #"));
    return QStringLiteral("SET ROLE ") + name + QStringLiteral(" IDENTIFIED BY ") + password;
}

DemoSummary createDatabase(const QString& path, const CreateOptions& options)
{
    const QFileInfo target(path);
    if (target.exists())
        throw db::DatabaseError(QStringLiteral("%1 already exists; it was left as it is").arg(path));
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        throw db::DatabaseError(QStringLiteral("Folder %1 does not exist").arg(dir.path()));

    kv::files::removeDeadParts(path);
    QTemporaryFile temp(kv::files::partFileTemplate(path));
    if (!temp.open())
        throw db::DatabaseError(QStringLiteral("Cannot create a file in %1: %2").arg(dir.path(), temp.errorString()));
    temp.close(); // SQLite opens it by name; QTemporaryFile still removes it on failure

    DemoSummary summary;
    {
        SqliteFile db(temp.fileName(), false);
        // A file nobody else sees yet: no journal, no syncs until it is complete.
        db.exec(QStringLiteral("pragma journal_mode = off; pragma synchronous = off; pragma cache_size = -65536;"
                               "pragma page_size = 8192; vacuum;"));
        db.exec(QStringLiteral("begin"));
        createTables(db);
        if (options.role.isSet())
            installRole(db, options.role.name, options.role.password);
        if (options.demo)
            summary = generateDemo(db, *options.demo, options.progress);
        createIndexes(db);
        writePlannerStatistics(db);
        db.exec(QStringLiteral("commit"));
        db.exec(QStringLiteral("pragma journal_mode = delete"));
    }
    // On the disk before it takes the name: a crash after the rename must not leave a database
    // whose pages never arrived.
    if (!kv::files::syncToDisk(temp.fileName()))
        throw db::DatabaseError(QStringLiteral("Cannot write the new database to the disk: %1")
                                    .arg(QString::fromLocal8Bit(strerror(errno))));
    if (QFileInfo::exists(path))
        throw db::DatabaseError(QStringLiteral("%1 appeared while it was being built; it was left as it is").arg(path));
    if (!temp.rename(path))
        throw db::DatabaseError(QStringLiteral("Cannot move the new database to %1: %2").arg(path, temp.errorString()));
    temp.setAutoRemove(false);
    kv::files::syncToDisk(dir.absolutePath()); // the new name; the database itself is complete either way
    return summary;
}

} // namespace kv::server
