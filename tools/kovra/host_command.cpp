// `kovra host`: a real host. It talks to the engine only through its C API and to the module
// only through the three exports of the shared library it loads by file name.
#include "command.h"
#include "report_options.h"

#include "db/database.h"

#include "db/c_api.h"
#include "db/error.h"
#include "server/database_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>
#include <stdint.h>

using namespace kovra;

namespace {

using ExFn = void (*)(int32_t, uint8_t);
using DBSyncFn = void (*)(int32_t, uint32_t, int32_t);
using LibExitFn = void (*)();

// build/bin/kovra -> build/lib, and the project root two folders up.
QDir binDir() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2); }

int failure(const QString& what)
{
    err() << "kovra: " << what << "\n";
    return kFailed;
}

int runHost(const QStringList& argv)
{
    Args args(argv);
    const QString language = args.option(QStringLiteral("language"));
    const bool modeless = args.flag(QStringLiteral("modeless"));
    QString db = args.optionalPositional();
    args.done();
    if (!language.isNull() && language != u"1" && language != u"2" && language != u"3")
        throw UsageError("--language takes 1, 2 or 3");
    QDir bin = binDir();
    if (db.isEmpty())
        db = QDir(bin.absoluteFilePath(QStringLiteral("../.."))).filePath(QStringLiteral("var/month.db"));
    const bool server = kv::db::isServerAddress(db);

    // The host's own login; the password comes from the environment, never from here.
    const QString user = qEnvironmentVariable("KOVRA_HOST_USER", QStringLiteral("kovra"));
    const QString password = qEnvironmentVariable("KOVRA_HOST_PASSWORD");
    const QString company = qEnvironmentVariable("KOVRA_HOST_COMPANY", QStringLiteral("1"));
    bool numeric = false;
    const double companyCode = company.toDouble(&numeric);
    if (!numeric)
        return failure(QStringLiteral("KOVRA_HOST_COMPANY is not a company code: %1").arg(company));
    if (const int refused = runRefusable([&] {
            requireDatabase(db);
            requireDisplay(QStringLiteral("the report window"));
        });
        refused != kDone)
        return refused;
    const QList<QPair<QString, QString>> params = {
        {QStringLiteral("SERVER NAME"), server ? db : QFileInfo(db).absoluteFilePath()},
        {QStringLiteral("USER NAME"), user},
        {QStringLiteral("PASSWORD"), password},
        {QStringLiteral("LANGUAGE"), language.isNull() ? QStringLiteral("1") : language},
        {QStringLiteral("DEFAULT COMPANY"), company},
        {QStringLiteral("NET PROTOCOL"), QStringLiteral("TNS")},
        {QStringLiteral("SQLPASSTHRU MODE"), QStringLiteral("SHARED AUTOCOMMIT")},
    };
    QByteArray lines;
    for (const auto& [name, value] : params)
        lines += (name + u'=' + value + u'\n').toUtf8();
    uint32_t handle = 0;
    if (kvdb_open(server ? "POSTGRESQL" : "SQLITE", lines.constData(), nullptr, &handle) != KVDB_OK)
        return failure(QString::fromUtf8(kvdb_last_error()));

    // On a server the host's session runs as the module's role, which the host enables with its
    // password, as the plant's suite does.
    if (server) {
        try {
            const kv::server::RoleSettings role = kv::server::readRoleSettings();
            if (role.isSet() && kvdb_execute(handle, role.enableStatement().toUtf8().constData(), nullptr, 0) != KVDB_OK)
                throw kv::db::DatabaseError(QString::fromUtf8(kvdb_last_error()));
        } catch (const kv::db::DatabaseError& e) {
            kvdb_close(handle);
            return failure(e.message());
        }
    }

    // A plant host's session works for its company from the start (its own after-connect step);
    // the module is told the same company in the session rows below.
    const kvdb_param empresa{"empresa", KVDB_FLOAT, 0, companyCode, nullptr};
    if (kvdb_execute(handle, "BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;", &empresa, 1) != KVDB_OK) {
        const QString why = QString::fromUtf8(kvdb_last_error());
        kvdb_close(handle);
        return failure(why);
    }

    // The session rows the module takes over; the host clears leftovers of an earlier run first.
    kvdb_execute(handle, "delete kovra.kovra_session where name like '*BDE*%'", nullptr, 0);
    int order = 0;
    for (const auto& [name, value] : params) {
        const QByteArray n = ("*BDE*" + name).toUtf8(), v = value.toUtf8();
        kvdb_param p[3] = {{"name", KVDB_TEXT, 0, 0, n.constData()},
                           {"c_value", value.isEmpty() ? KVDB_NULL : KVDB_TEXT, 0, 0, v.constData()},
                           {"n_value", KVDB_FLOAT, 0, double(++order), nullptr}};
        if (kvdb_execute(handle, "insert into kovra.kovra_session (name, c_value, n_value) values (:name, :c_value, :n_value)",
                         p, 3) != KVDB_OK) {
            const QString why = QString::fromUtf8(kvdb_last_error());
            kvdb_close(handle);
            return failure(why);
        }
    }

    const QByteArray libPath = QDir(bin.absoluteFilePath(QStringLiteral("../lib"))).filePath(QStringLiteral("libmapeamento.so")).toLocal8Bit();
    void* lib = dlopen(libPath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        kvdb_close(handle);
        return failure(QString::fromLocal8Bit(dlerror()));
    }
    auto ex = reinterpret_cast<ExFn>(dlsym(lib, "Ex_F_RMapeamentoExpedicaoSaida"));
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(lib, "DBSync"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(lib, "LibExit"));
    if (!ex || !dbSync || !libExit) {
        dlclose(lib);
        kvdb_close(handle);
        return failure(QStringLiteral("%1 lacks the module's exports").arg(QString::fromLocal8Bit(libPath)));
    }
    dbSync(0, handle, 0);
    ex(0, modeless ? 0 : 1);
    // A non-modal window lives on the host's message loop; the module made the application
    // this process runs on, so the host turns that loop until the last window is closed.
    if (modeless && QCoreApplication::instance())
        QCoreApplication::exec();
    libExit();
    dlclose(lib);
    kvdb_close(handle);
    return kDone;
}

Registration reg({QStringLiteral("host"),
                  QString(),
                  QStringLiteral("[DB] [--language 1|2|3] [--modeless]"),
                  QStringLiteral("load the module as a host does: hand it DB's session and open the report"),
                  runHost,
                  {{QStringLiteral("DB"), QStringLiteral("the plant database (default: the demo's var/month.db)")},
                   {QStringLiteral("--language 1|2|3"),
                    QStringLiteral("the LANGUAGE handed to the module: 1 Portuguese, 2 Spanish, 3 English")},
                   {QStringLiteral("--modeless"),
                    QStringLiteral("open the window without waiting on it, as a host's menu does")}}});

} // namespace
