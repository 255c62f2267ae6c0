/*
 * Runs statements written for Oracle on a SQLite database. SqliteConnection translates each text
 * once per set of parameter types and remembers the result with its statement pool; Core owns the
 * database handle and lends prepared statements from those pools. A query returns a SqliteCursor
 * that steps its statement as rows are asked for, other statements run to their end at once, and a
 * block runs step by step inside a savepoint. A statement taken with Core::acquire must go back
 * through Core::release, which a cursor does when destroyed, so a cursor shares ownership of the
 * Core.
 */
#include "sqlite_connection.h"
#include "../error.h"
#include "../sql_lexer.h"
#include "../oracle/dialect.h"
#include "../oracle/param_types.h"
#include "../oracle/sqlite_backend.h"
#include "../oracle/statement_errors.h"
#include "oracle_functions.h"
#include "../session_setups.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sqlite3.h>
#include <mutex>

namespace kv::db::sqlite {

namespace {

// A static inside the function is built on first use, so a setup may be added even while other
// static objects are still being initialised.
SessionSetups<Session>& setups()
{
    static SessionSetups<Session> list;
    return list;
}

// Looks for pieces of the declared name and the first hit wins, so VARCHAR2(20) is text and
// NUMBER(10) is a float. SQLite gives no declared type for an expression, which reads as Unknown.
FieldType typeFromDecl(const char* decl)
{
    if (!decl)
        return FieldType::Unknown;
    const QString d = QString::fromLatin1(decl).toUpper();
    if (d.contains(u"DATE") || d.contains(u"TIME"))
        return FieldType::DateTime;
    if (d.contains(u"BLOB") || d.contains(u"RAW"))
        return FieldType::Blob;
    if (d.contains(u"CHAR") || d.contains(u"TEXT") || d.contains(u"CLOB"))
        return FieldType::Text;
    if (d.contains(u"INT") || d.contains(u"NUM") || d.contains(u"REAL") || d.contains(u"FLOA")
        || d.contains(u"DOUB") || d.contains(u"DEC"))
        return FieldType::Float;
    return FieldType::Unknown;
}

// The server's type of a declared column type.
oracle::SqlType sqlTypeFromDecl(const char* decl)
{
    // A blob has no case here and so counts as Unknown for the translator.
    switch (typeFromDecl(decl)) {
    case FieldType::DateTime: return oracle::SqlType::Date;
    case FieldType::Text: return oracle::SqlType::Text;
    case FieldType::Float: return oracle::SqlType::Number;
    default: return oracle::SqlType::Unknown;
    }
}

// Walks one borrowed statement. The columns are copied from it because the date types belong to
// this translation, while the pooled statement may later serve another one that has the same
// SQLite text.
class SqliteCursor final : public Cursor {
public:
    // `dates`: the translation's column types, DateTime where the server gives a date that
    // SQLite's declared types cannot show.
    SqliteCursor(std::shared_ptr<Core> core, Pool& pool, std::unique_ptr<Prepared> prepared, const QVector<FieldType>& dates)
        : core_(std::move(core)), pool_(pool), prepared_(std::move(prepared)), stmt_(prepared_->stmt),
          columns_(prepared_->columns)
    {
        // The list is used only when it matches the result column for column; otherwise the
        // declared types stand. Entries other than DateTime change nothing.
        if (dates.size() == columns_.size())
            for (int i = 0; i < dates.size(); ++i)
                if (dates[i] == FieldType::DateTime)
                    columns_[i].type = FieldType::DateTime;
    }
    // The members outlive this body, so `core_` still keeps the pool and the handle alive while
    // the statement goes back.
    ~SqliteCursor() override { core_->release(pool_, std::move(prepared_)); }

    const QVector<Column>& columns() const override { return columns_; }

    bool fetch(QVector<QVariant>& row) override
    {
        // Stepping a finished statement again would make SQLite start it over, so the end is
        // remembered and later calls keep answering false.
        if (done_)
            return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE) {
            done_ = true;
            return false;
        }
        if (rc != SQLITE_ROW)
            core_->fail();
        const int n = int(columns_.size());
        row.resize(n);
        for (int i = 0; i < n; ++i) {
            // SQLite types each value, not each column, so the storage class is asked again for
            // every row.
            switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_NULL: row[i] = QVariant(); break;
            case SQLITE_INTEGER:
                // A date at midnight may be stored as an integer. It is given as a double, so the
                // column has one type whether or not its dates carry a time.
                if (columns_[i].type == FieldType::DateTime)
                    row[i] = double(sqlite3_column_int64(stmt_, i));
                else
                    row[i] = qint64(sqlite3_column_int64(stmt_, i));
                break;
            case SQLITE_FLOAT: row[i] = sqlite3_column_double(stmt_, i); break;
            case SQLITE_BLOB:
                // The pointers SQLite returns die with the next step, so blobs and text are copied
                // into the row.
                row[i] = QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                                    sqlite3_column_bytes(stmt_, i));
                break;
            default:
                row[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                           sqlite3_column_bytes(stmt_, i));
                break;
            }
        }
        return true;
    }

private:
    // The order of these members matters: `stmt_` and `columns_` are initialised from `prepared_`,
    // which must have been moved in before them.
    std::shared_ptr<Core> core_;
    Pool& pool_;
    std::unique_ptr<Prepared> prepared_;
    sqlite3_stmt* stmt_;
    QVector<Column> columns_;
    bool done_ = false;
};

QVector<Column> resultColumns(sqlite3_stmt* stmt)
{
    QVector<Column> columns;
    const int n = sqlite3_column_count(stmt);
    columns.reserve(n);
    for (int i = 0; i < n; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        // A table column reached through '*' keeps the name it was declared with; the
        // server reports unquoted names in upper case.
        const char* origin = sqlite3_column_origin_name(stmt, i);
        // The origin is null for an expression. An alias that differs from the column's own name
        // keeps the case the statement gave it.
        if (origin && name == QString::fromUtf8(origin))
            name = name.toUpper();
        columns.push_back({name, typeFromDecl(sqlite3_column_decltype(stmt, i))});
    }
    return columns;
}

// A constant is fixed in the cached translation, while a parameter is looked up at each run, so
// one translation serves different values.
QVariant argValue(const oracle::BlockStep::Arg& a, const ParamMap& params)
{
    return a.param.isEmpty() ? a.value : boundValue(params, a.param);
}

// A statement SQLite could not compile, as the plant's server reports it; SQLite's message is
// kept as technical information, and any other failure is its message as it stands.
DatabaseError compileError(const QString& sql, const QString& message)
{
    using F = oracle::StatementFault;
    // Tried in order against SQLite's English messages, and compiled once. The group, where a
    // pattern has one, captures the offending name: "no such column: FOO" gives UnknownColumn with
    // FOO. The last two patterns capture nothing and pass an empty name.
    static const std::pair<QRegularExpression, F> faults[] = {
        {QRegularExpression(QStringLiteral("^no such column: (.+)$")), F::UnknownColumn},
        {QRegularExpression(QStringLiteral("^no such function: (.+)$")), F::UnknownFunction},
        {QRegularExpression(QStringLiteral("^no such table: (.+)$")), F::UnknownTable},
        {QRegularExpression(QStringLiteral("^ambiguous column name: (.+)$")), F::AmbiguousColumn},
        {QRegularExpression(QStringLiteral("^wrong number of arguments to function (.+)\\(\\)$")), F::ArgumentCount},
        {QRegularExpression(QStringLiteral("^(?:misuse of aggregate|a GROUP BY clause is required)")), F::NotGroupBy},
        {QRegularExpression(QStringLiteral("syntax error$|^incomplete input$|^unrecognized token")), F::Syntax},
    };
    for (const auto& [pattern, fault] : faults)
        if (const auto m = pattern.match(message); m.hasMatch())
            return oracle::statementError(fault, sql, m.lastCapturedIndex() >= 1 ? m.captured(1) : QString(), message);
    return DatabaseError(message);
}

} // namespace

// For SQL without parameters or wanted rows. The message is memory SQLite allocated, so it is
// copied and freed before the throw.
void exec(sqlite3* db, const QString& sql)
{
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString text = QString::fromUtf8(msg ? msg : sqlite3_errmsg(db));
        sqlite3_free(msg);
        throw DatabaseError(text);
    }
}

// Takes effect for connections opened afterwards; those already open have run their setups.
void addSessionSetup(SessionSetup setup) { setups().add(std::move(setup)); }

namespace {

// Before the first connection: SQLite's allocation statistics take a process-wide lock on
// every allocation, and nothing here reads them. Fails harmlessly when the host's own use of
// SQLite has started it already.
void configureSqlite()
{
    static std::once_flag once;
    // Connections may be opened from several threads, and sqlite3_config is not thread-safe, so it
    // is called just once and ahead of the first open.
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

// A constructor that throws does not run the destructor, so each failure after the open closes the
// handle here before passing the error on.
Core::Core(const QStringList& params)
{
    configureSqlite();
    const QString path = paramValue(params, QStringLiteral("SERVER NAME"));
    if (path.isEmpty())
        throw DatabaseError(QStringLiteral("No database named: set SERVER NAME to the database file"));
    const bool create = paramValue(params, QStringLiteral("CREATE")).compare(u"TRUE", Qt::CaseInsensitive) == 0;
    // Without CREATE=TRUE a missing file is an error that names the path, so a mistyped path does
    // not leave an empty database behind. An in-memory database has no file to look for.
    if (!create && path != u":memory:" && !QFileInfo::exists(path))
        throw DatabaseError(QStringLiteral("Database file not found: %1").arg(path));
    // NOMUTEX turns off SQLite's own locking of the handle, so a connection and its cursors may be
    // used by only one thread at a time.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually returns a handle even when the open fails, and the message lives in it,
        // so it is read before closing. A null handle means there was no memory for one, and
        // closing null does nothing.
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("Cannot open %1: %2").arg(path, msg));
    }
    // A lock held by another connection is waited for up to this long before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, kLockWaitMs);
    session.db = db;
    if (path != u":memory:")
        beingRead_.emplace(path, QStringLiteral("o banco de dados em uso"), kv::files::databaseCompanions());
    try {
        // "x" is a column, never a string: a misspelt quoted name must fail as on the server.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        // SQLite's LIKE ignores the case of ASCII letters by default, while the server's tells
        // them apart.
        exec(db, QStringLiteral("PRAGMA case_sensitive_like = ON"));
        // SQLite has no DUAL. As a temporary view it belongs to this connection and is not written
        // to the database file.
        exec(db, QStringLiteral("CREATE TEMP VIEW dual AS SELECT 'X' AS DUMMY"));
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    registerOracleFunctions(session);
    // A server side that knows roles replaces this; without one, every role is unknown.
    session.procedures.insert(QStringLiteral("SET ROLE"), [](Session&, const QVector<QVariant>& args) {
        // value(0) gives an empty name when there is no argument, where indexing would go out of
        // range.
        throw DatabaseError(QStringLiteral("ORA-01919: role '%1' does not exist").arg(args.value(0).toString()));
    });
    session.user = paramValue(params, QStringLiteral("USER NAME"));
    try {
        // Run last, so that a setup finds the functions registered, the user name set and the
        // default SET ROLE in place to be replaced.
        setups().run(session);
    } catch (...) {
        sqlite3_close_v2(db);
        session.db = nullptr;
        throw;
    }
}

// Open cursors share the Core, so by now their statements are back in the pools and finalizing the
// idle ones covers them. The statements go before the handle, which could not close fully while
// any of them remained.
Core::~Core()
{
    for (auto& [sql, pool] : idle_)
        for (auto& prepared : pool)
            sqlite3_finalize(prepared->stmt);
    sqlite3_close_v2(session.db);
}

// Reads the handle's latest error, so it has to be called before another SQLite call on this
// connection replaces it.
void Core::fail() const { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(session.db))); }

void Core::check(int rc) const
{
    if (rc != SQLITE_OK)
        fail();
}

// Creates an empty pool the first time a text is asked for. Cursors and cached translations keep
// references to pools, so the container must leave its elements in place as it grows, and pools
// must not be erased while the connection lives.
Pool& Core::pool(const QString& sql) { return idle_[sql]; }

std::unique_ptr<Prepared> Core::acquire(Pool& pool, const QString& sql, const ParamMap& params)
{
    std::unique_ptr<Prepared> p;
    // The pool is also empty while a cursor still holds the only statement for this text. A second
    // one is then compiled, so the same query can be open twice at once.
    if (!pool.empty()) {
        p = std::move(pool.back());
        pool.pop_back();
    } else {
        p = std::make_unique<Prepared>();
        const QByteArray utf8 = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(session.db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &p->stmt,
                               &tail)
            != SQLITE_OK)
            throw compileError(sql, QString::fromUtf8(sqlite3_errmsg(session.db)));
        // Blank text or a lone comment compiles without error but yields no statement.
        if (!p->stmt)
            throw DatabaseError(QStringLiteral("Empty statement"));
        // One statement per call, as on the server: running the first of several and dropping
        // the rest unseen would report success for work never done.
        for (const SqlToken& t : tokenizeSql(QString::fromUtf8(tail, utf8.constData() + utf8.size() - tail)))
            if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment && !t.isPunct(u";")) {
                // A closing semicolon, blanks and comments may follow the statement; anything else
                // lands here. The statement has not reached a pool yet, so the destructor would
                // not find it and it is finalized by hand.
                sqlite3_finalize(p->stmt);
                throw DatabaseError(QStringLiteral("ORA-00933: SQL command not properly ended"));
            }
        // SQLite numbers parameters from 1 and `keys` from 0. A name used twice has a single
        // index. The leading mark is skipped, and the name is put in upper case for the lookup in
        // boundValue; a nameless parameter gets an empty key.
        const int n = sqlite3_bind_parameter_count(p->stmt);
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(p->stmt, i);
            p->keys << (raw ? QString::fromUtf8(raw + 1).toUpper() : QString());
        }
    }
    // SQLite recompiles a statement by itself when the schema has changed, and the result columns
    // may change with it. The counter shows when that happened, so the column list is rebuilt only
    // then and not on each use.
    const int prepares = sqlite3_stmt_status(p->stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (prepares != p->prepares) {
        p->columns = resultColumns(p->stmt);
        p->prepares = prepares;
    }
    try {
        for (int i = 0; i < p->keys.size(); ++i) {
            const QVariant v = boundValue(params, p->keys[i]);
            // Only these three types carry a value; a variant of another type, an invalid one
            // included, binds NULL. A new parameter type therefore needs its own case here.
            switch (v.typeId()) {
            case QMetaType::Double: check(sqlite3_bind_double(p->stmt, i + 1, v.toDouble())); break;
            case QMetaType::LongLong: check(sqlite3_bind_int64(p->stmt, i + 1, v.toLongLong())); break;
            case QMetaType::QString: {
                const QByteArray t = v.toString().toUtf8();
                // SQLite must take its own copy, because `t` ends with this case, before the
                // statement runs.
                check(sqlite3_bind_text(p->stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT));
                break;
            }
            default: check(sqlite3_bind_null(p->stmt, i + 1)); break;
            }
        }
    } catch (...) {
        // The statement itself is still good when a value cannot be bound, so it goes back to the
        // pool and only the error leaves.
        release(pool, std::move(p));
        throw;
    }
    return p;
}

void Core::release(Pool& pool, std::unique_ptr<Prepared> prepared)
{
    // The reset comes first: it ends a query left half read, and with it that query's hold on the
    // database. Its return code only repeats the last step's error, already reported. A reset
    // keeps the bound values, so they are cleared separately.
    sqlite3_reset(prepared->stmt);
    sqlite3_clear_bindings(prepared->stmt);
    pool.push_back(std::move(prepared));
}

SqliteConnection::SqliteConnection(const QStringList& params, std::shared_ptr<SharedTranslations> translations)
    : params_(params), core_(std::make_shared<Core>(params)), shared_(std::move(translations))
{
}

QString SqliteConnection::location() const
{
    return QFileInfo(paramValue(params_, QStringLiteral("SERVER NAME"))).fileName();
}

std::unique_ptr<Connection> SqliteConnection::openReader() const
{
    // An in-memory database is private to its handle, so a second connection would see different
    // data; null says that no reader can be had.
    const QString path = paramValue(params_, QStringLiteral("SERVER NAME"));
    if (path.isEmpty() || path == u":memory:")
        return nullptr;
    // The same file and login; never created anew.
    QStringList params;
    for (const QString& line : params_)
        if (line.section(u'=', 0, 0).trimmed().compare(u"CREATE", Qt::CaseInsensitive) != 0)
            params << line;
    // The reader gets its own Core, and so its own handle and session, but shares the translations
    // already made.
    return std::make_unique<SqliteConnection>(params, shared_);
}

// Looks first in this connection's own table, by text and then by parameter types, since the same
// text may translate differently for a date and for a number. Only a miss goes to the shared
// table, under its lock. The returned reference holds until another statement is translated, when
// the table may grow and move its entries.
const SqliteConnection::Entry& SqliteConnection::translate(const QString& sql, const ParamMap& params)
{
    const QString types = oracle::paramTypesKey(params);
    QHash<QString, Entry>& byTypes = translated_[sql];
    auto it = byTypes.find(types);
    if (it == byTypes.end()) {
        oracle::TypeContext context;
        sqlite3* db = core_->session.db;
        context.tableColumns = [this, db](const QString& table) {
            // Read from a statement prepared and never run: it takes no lock on the database
            // file, so a writer holding it costs nothing here (the statement waits in its turn).
            QVector<oracle::TypedColumn> cols;
            // Doubling the quotes keeps the name a single identifier, dots included: a server
            // table reaches SQLite as the one name "schema.object".
            const QByteArray sql = "select * from \"" + table.toUtf8().replace('"', "\"\"") + '"';
            sqlite3_stmt* st = nullptr;
            const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
            if (rc == SQLITE_OK) {
                for (int i = 0; i < sqlite3_column_count(st); ++i)
                    cols.push_back({QString::fromUtf8(sqlite3_column_name(st, i)).toUpper(),
                                    sqlTypeFromDecl(sqlite3_column_decltype(st, i))});
            }
            // After a failed prepare the pointer is null and this does nothing, so the error is
            // still there for fail() below.
            sqlite3_finalize(st);
            // No such table reads as no columns; anything else (the schema locked past the wait)
            // fails the statement rather than translating it without its columns' types.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                core_->fail();
            return cols;
        };
        oracle::addParamTypes(context, params);
        static const oracle::SqliteBackend backend;
        Entry e;
        {
            const QString key = types + u'\n' + sql;
            // The lock is held through the translation, so two connections don't translate the
            // same key twice. If the column lookup throws, nothing is inserted and the next call
            // tries again.
            std::lock_guard lock(shared_->mutex);
            auto known = shared_->byKey.find(key);
            if (known == shared_->byKey.end())
                known = shared_->byKey.insert(key, oracle::translate(sql, backend, core_->session.schemas, context));
            e.translation = known.value();
        }
        // Only a single statement has a pool. For a block the pointer is not set, so callers test
        // isBlock() before using it.
        if (e.translation.error.isEmpty() && !e.translation.isBlock())
            e.pool = &core_->pool(e.translation.sql);
        it = byTypes.insert(types, std::move(e));
    }
    // A refusal is cached like any other translation: running the statement again throws the same
    // error without translating it anew.
    if (!it->translation.error.isEmpty())
        throw DatabaseError(it->translation.error);
    return it.value();
}

std::unique_ptr<Cursor> SqliteConnection::open(const QString& sql, const ParamMap& params)
{
    const Entry& e = translate(sql, params);
    // A block gives no rows: it has run completely by the time the empty cursor is returned.
    if (e.translation.isBlock()) {
        const auto steps = e.translation.block; // the cache may grow while the block runs
        runBlock(*steps, params);
        return std::make_unique<EmptyCursor>();
    }
    Pool& pool = *e.pool;
    // Nothing is stepped yet, so an error that arises while running shows up in the first fetch
    // and not here.
    return std::make_unique<SqliteCursor>(core_, pool, core_->acquire(pool, e.translation.sql, params),
                                          e.translation.columnTypes);
}

void SqliteConnection::execute(const QString& sql, const ParamMap& params)
{
    const Entry& e = translate(sql, params);
    if (e.translation.isBlock()) {
        // This copy keeps the steps alive should a procedure run further statements on the
        // connection.
        const auto steps = e.translation.block;
        runBlock(*steps, params);
        return;
    }
    run(*e.pool, e.translation.sql, params);
}

void SqliteConnection::run(Pool& pool, const QString& text, const ParamMap& params)
{
    std::unique_ptr<Prepared> p = core_->acquire(pool, text, params);
    int rc;
    // Rows are thrown away, but stepping goes on to the end, because a statement that returns rows
    // has done its work only when it reports being done.
    while ((rc = sqlite3_step(p->stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // The message is copied first, since resetting the statement in release may replace the
        // handle's error.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(core_->session.db));
        core_->release(pool, std::move(p));
        throw DatabaseError(msg);
    }
    core_->release(pool, std::move(p));
}

// A block is one statement for the server: all of it happens, or none of it.
void SqliteConnection::runBlock(const QVector<oracle::BlockStep>& steps, const ParamMap& params)
{
    Session& s = core_->session;
    // A savepoint works both ways: inside an open transaction it nests, and outside one it starts
    // a transaction that its release commits.
    exec(s.db, QStringLiteral("SAVEPOINT kv_block"));
    try {
        for (const auto& step : steps) {
            if (step.procedure.isEmpty()) {
                run(core_->pool(step.sql), step.sql, params);
                continue;
            }
            // Looked up only when its turn comes, so an unknown procedure in the third step is
            // found after two have run; the rollback below undoes those.
            const auto proc = s.procedures.find(step.procedure);
            if (proc == s.procedures.end())
                throw DatabaseError(
                    QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(step.procedure));
            QVector<QVariant> args;
            for (const auto& a : step.args)
                args.push_back(argValue(a, params));
            // Arguments are passed by position, and the procedure works within the savepoint on
            // the same session.
            proc.value()(s, args);
        }
    } catch (...) {
        // A procedure may have ended the transaction itself; then there is nothing to undo.
        sqlite3_exec(s.db, "ROLLBACK TO kv_block", nullptr, nullptr, nullptr);
        // ROLLBACK TO undoes the work but leaves the savepoint open, so it is released as well.
        // Both use sqlite3_exec directly and ignore its result, because exec() could throw here
        // and hide the error that ended the block.
        sqlite3_exec(s.db, "RELEASE kv_block", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(s.db, "RELEASE kv_block", nullptr, nullptr, nullptr);
}

} // namespace kv::db::sqlite
