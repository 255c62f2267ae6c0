/*
 * Offers the engine to C callers. The functions that open, close and execute wrap their work in
 * toReturnCode, which turns exceptions into a return code and keeps the message in a per-thread
 * string that kvdb_last_error hands out. Connections are reached only by handle, through the
 * single Engine instance.
 */
#include "c_api.h"
#include "engine.h"
#include "error.h"

#include <exception>
#include <string>

namespace {

thread_local std::string lastError;

// Runs `work`, turning any exception into KVDB_ERROR: nothing may cross the C boundary.
template<typename F>
int toReturnCode(F&& work)
{
    try {
        work();
        // Success empties the text, so a message from an earlier failure never outlives a later
        // good call.
        lastError.clear();
        return KVDB_OK;
    } catch (const kv::db::DatabaseError& e) {
        // Caught ahead of std::exception so that the text comes from message(); toStdString()
        // encodes it as UTF-8.
        lastError = e.message().toStdString();
    } catch (const std::exception& e) {
        lastError = e.what();
    } catch (...) {
        lastError = "unknown error";
    }
    return KVDB_ERROR;
}

QString str(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

} // namespace

extern "C" {

int kvdb_open(const char* driver, const char* params, const char* session, uint32_t* handle)
{
    return toReturnCode([&] {
        if (!handle)
            throw kv::db::DatabaseError(QStringLiteral("No place for the handle"));
        // Empty lines are skipped: "A=1\n\nB=2" gives two parameters.
        const QStringList lines = str(params).split(u'\n', Qt::SkipEmptyParts);
        const QString sess = session ? str(session) : kv::db::Engine::defaultSession();
        *handle = kv::db::Engine::instance().open(str(driver), lines, sess);
    });
}

int kvdb_close(uint32_t handle)
{
    return toReturnCode([&] { kv::db::Engine::instance().close(handle); });
}

int kvdb_execute(uint32_t handle, const char* sql, const kvdb_param* params, int count)
{
    return toReturnCode([&] {
        if (!sql)
            throw kv::db::DatabaseError(QStringLiteral("No statement"));
        // A null `params` is accepted with a count of 0 only; a negative count is refused before
        // the loop.
        if (count < 0 || (count > 0 && !params))
            throw kv::db::DatabaseError(QStringLiteral("No parameters where the count says %1").arg(count));
        kv::db::ParamMap map;
        for (int i = 0; i < count; ++i) {
            const kvdb_param& p = params[i];
            kv::db::ParamValue v;
            switch (p.type) {
            case KVDB_NULL: v = {kv::db::ParamType::Null, {}}; break;
            case KVDB_INTEGER: v = {kv::db::ParamType::Integer, qint64(p.integer)}; break;
            case KVDB_FLOAT: v = {kv::db::ParamType::Float, p.number}; break;
            case KVDB_TEXT: v = {kv::db::ParamType::Text, str(p.text)}; break;
            case KVDB_DATETIME: v = {kv::db::ParamType::DateTime, p.number}; break;
            default: throw kv::db::DatabaseError(QStringLiteral("Unknown parameter type %1").arg(p.type));
            }
            // Upper-casing the key makes names match in any case. Of two parameters named "id" and
            // "ID", the later one wins.
            map[str(p.name).toUpper()] = v;
        }
        auto conn = kv::db::Engine::instance().connection(handle);
        conn->execute(kv::db::statementWithParams(str(sql), map), map);
    });
}

// Never null: an empty string when the thread's last call succeeded.
const char* kvdb_last_error(void) { return lastError.c_str(); }

} // extern "C"
