/*
 * Wraps an SQLite connection and its prepared statements so that both are released by their
 * destructors, and failures to open, prepare or step become db::DatabaseError. A Statement works
 * on the connection of the SqliteFile it was given, so that file must outlive it. Callers bind
 * values, then either call step() and read columns through handle(), or call run(), which leaves
 * the statement ready for new values.
 */
#include "sqlite_file.h"
#include "db/error.h"
#include "db/sqlite/sqlite_session.h"

#include <sqlite3.h>

namespace kv::server {

SqliteFile::SqliteFile(const QString& path, bool create)
{
    // Without create, a missing file is an error instead of a new empty database.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. Its message must be read
        // before closing, and it is closed here because a throwing constructor never reaches the
        // destructor.
        const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw db::DatabaseError(QStringLiteral("Cannot open %1: %2").arg(path, msg));
    }
    // Waits up to ten seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db_, 10000);
}

SqliteFile::~SqliteFile() { sqlite3_close_v2(db_); }

void SqliteFile::fail() const { throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_))); }

void SqliteFile::exec(const QString& sql) { db::sqlite::exec(db_, sql); }

// Gives the first column of the first row; no row and a null value both return an invalid
// QVariant.
QVariant SqliteFile::scalar(const QString& sql)
{
    Statement st(*this, sql);
    if (!st.step())
        return {};
    switch (sqlite3_column_type(st.handle(), 0)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st.handle(), 0));
    case SQLITE_FLOAT: return sqlite3_column_double(st.handle(), 0);
    default: return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0)));
    }
}

Statement::Statement(SqliteFile& db, const QString& sql) : db_(db)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), utf8.constData(), int(utf8.size()), &st_, nullptr) != SQLITE_OK)
        db.fail();
}

Statement::~Statement() { sqlite3_finalize(st_); }

Statement& Statement::bind(int i, qint64 v)
{
    sqlite3_bind_int64(st_, i, v);
    return *this;
}

Statement& Statement::bind(int i, double v)
{
    sqlite3_bind_double(st_, i, v);
    return *this;
}

Statement& Statement::bind(int i, const QString& v)
{
    // A null string is stored as SQL null, an empty one as empty text.
    if (v.isNull())
        return bindNull(i);
    const QByteArray b = v.toUtf8();
    sqlite3_bind_text(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int i, const QByteArray& blob)
{
    if (blob.isNull())
        return bindNull(i);
    sqlite3_bind_blob(st_, i, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int i)
{
    sqlite3_bind_null(st_, i);
    return *this;
}

Statement& Statement::bind(int i, const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return bindNull(i);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return bind(i, v.toLongLong());
    case QMetaType::Double: return bind(i, v.toDouble());
    case QMetaType::QByteArray: return bind(i, v.toByteArray());
    // Other types are stored as their text: a bool true becomes "true".
    default: return bind(i, v.toString());
    }
}

bool Statement::step()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        // Copied before the reset, while it still describes this failure.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db_.handle()));
        sqlite3_reset(st_);
        throw db::DatabaseError(msg);
    }
    return false;
}

// Discards any rows. The bindings are cleared at the end, so a parameter not bound again is null
// on the next run.
void Statement::run()
{
    while (step()) {
    }
    reset();
}

void Statement::reset()
{
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

} // namespace kv::server
