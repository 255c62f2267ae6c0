#pragma once
// The tests' throwaway database server (scripts/pg-cluster, started by CTest before the tests
// that need it): its address, and a database of a test's own on it.
#include "db/database.h"
#include "db/query.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QUuid>
#include <QtTest>

namespace kvtest {

// The module's role on the tests' server, made up once per test process and kept in the settings
// the commands read (KOVRA_ROLE_NAME, KOVRA_ROLE_PASSWORD): every plant database a test makes
// with `kovra db create` installs it, and every report run on one enables it, as the host does.
inline QString pgRolePassword()
{
    if (qEnvironmentVariableIsEmpty("KOVRA_ROLE_PASSWORD")) {
        qputenv("KOVRA_ROLE_NAME", "KOVRA_USER");
        qputenv("KOVRA_ROLE_PASSWORD", "R" + QUuid::createUuid().toString(QUuid::Id128).toLatin1());
    }
    return qEnvironmentVariable("KOVRA_ROLE_PASSWORD");
}

// Enables the module's role on a plant user's connection, as the host does on its session.
inline void pgEnableRole(kv::db::Database& db)
{
    kv::db::Query q(db);
    q.setSqlText(QStringLiteral("SET ROLE KOVRA_USER IDENTIFIED BY ") + pgRolePassword());
    q.execute();
}

// The cluster's address; its password file is handed to libpq the ordinary way (PGPASSFILE).
inline QString pgClusterAddress()
{
    pgRolePassword();
    const QString state = qEnvironmentVariable("KV_PG_STATE");
    QFile f(state);
    if (state.isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    qputenv("PGPASSFILE", (state + QStringLiteral(".pgpass")).toLocal8Bit());
    return QString::fromUtf8(f.readAll()).trimmed();
}

// `address` with another database name.
inline QString pgAddressOf(const QString& address, const QString& database)
{
    const qsizetype slash = address.indexOf(u'/', address.indexOf(u'@'));
    const qsizetype query = address.indexOf(u'?');
    return address.left(slash + 1) + database + (query < 0 ? QString() : address.mid(query));
}

// `address` with `user` to log in as, in place of the one it names (none: the run names one).
inline QString pgAddressAs(const QString& address, const QString& user)
{
    const QString scheme = QStringLiteral("postgresql://");
    QString rest = address.mid(scheme.size());
    const qsizetype at = rest.indexOf(u'@');
    if (at >= 0 && at < rest.indexOf(u'/'))
        rest = rest.mid(at + 1);
    return scheme + (user.isEmpty() ? QString() : user + u'@') + rest;
}

// The environment of a command that logs in to the server with `password`.
inline QProcessEnvironment pgLoginEnvironment(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

// A connection to the cluster as its superuser.
inline void pgConnect(kv::db::Database& db, const QString& address)
{
    db.setDriverName(QStringLiteral("POSTGRESQL"));
    db.setParams({QStringLiteral("SERVER NAME=") + address});
    db.open();
}

// A new, empty database of the test's own; its address.
inline QString pgCreateDatabase(const QString& prefix)
{
    const QString address = pgClusterAddress();
    const QString name = prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
    kv::db::Database admin;
    pgConnect(admin, address);
    kv::db::Query q(admin);
    q.setSqlText(QStringLiteral("create database ") + name);
    q.execute();
    return pgAddressOf(address, name);
}

// A plant's user on the server: a role with a login (and no member of the module's group: the
// role's gate lets its sessions in). False when the cluster is not there.
inline bool pgPlantUser(const QString& user, const QString& password)
{
    const QString address = pgClusterAddress();
    if (address.isEmpty())
        return false;
    kv::db::Database admin;
    pgConnect(admin, address);
    kv::db::Query q(admin);
    const QString role = user.toLower();
    for (const QString& sql : {QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = '%1') "
                                              "then create role %1; end if; end $$").arg(role),
                               QStringLiteral("alter role %1 login password '%2'").arg(role, password)}) {
        q.setSqlText(sql);
        q.execute();
    }
    return true;
}

} // namespace kvtest
