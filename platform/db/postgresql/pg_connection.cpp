#include "pg_connection.h"
#include "../date_time.h"
#include "../sql_lexer.h"
#include "../oracle/param_types.h"
#include "../oracle/postgresql_backend.h"
#include "../session_setups.h"
#include "pg_dialect.h"
#include "pg_error.h"

#include <QRegularExpression>
#include <QUrl>
#include <utility>
#include <libpq-fe.h>

namespace kv::db::postgresql {

namespace {

// How the session plans. The planner orders the joins of at most a dozen tables at a time
// (beyond that the written order stays). A statement is planned once, when first run, and that
// plan serves every run (a report's list statement runs once per master row): worth the
// exhaustive search (a list: 0.1 s to plan, then 2.2 ms a run, against 6.6 ms from the genetic
// search). A statement run once over much of the data is planned for its values instead, by the
// genetic search (0.1 s, where the exhaustive one takes 0.4-0.6 s for the same plan), and without
// nested loops: over a dozen joined tables the row estimates go far wrong, and a nested loop over
// a misjudged input costs its square where a hash join costs its length (a month's report: 29 s
// against 2 s here; a day's, now and then, 4.5 s against 0.3).
constexpr const char* kPlanForRepeatedRuns = "SET plan_cache_mode = force_generic_plan; SET enable_nestloop = on; "
                                             "SET geqo = off";
constexpr const char* kPlanForOneRun = "SET plan_cache_mode = force_custom_plan; SET enable_nestloop = off; "
                                       "SET geqo = on; SET geqo_threshold = 8; SET geqo_effort = 1";

// Type numbers of the server's built-in types.
enum : Oid {
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kNumeric = 1700, kText = 25, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184,
};

SessionSetups<Session>& setups()
{
    static SessionSetups<Session> list;
    return list;
}

FieldType fieldType(Oid type)
{
    switch (type) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric: return FieldType::Float;
    case kBytea: return FieldType::Blob;
    case kDate:
    case kTimestamp:
    case kTimestampTz: return FieldType::DateTime;
    default: return FieldType::Text;
    }
}

Oid paramType(ParamType t)
{
    switch (t) {
    case ParamType::Float: return kFloat8;
    case ParamType::DateTime: return kTimestamp;
    case ParamType::Integer: return kInt8;
    case ParamType::Text: return kText;
    default: return 0; // NULL: the server works the type out from where it stands
    }
}

// A value of the server's text form, as the engine's fields hold it.
QVariant fieldValue(const PGresult* r, int row, int col, Oid type, FieldType as)
{
    if (PQgetisnull(r, row, col))
        return {};
    const char* v = PQgetvalue(r, row, col);
    const int len = PQgetlength(r, row, col);
    switch (type) {
    case kBool: return qint64(v[0] == 't' ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        if (as == FieldType::DateTime)
            return QByteArray::fromRawData(v, len).toDouble();
        return QByteArray::fromRawData(v, len).toLongLong();
    case kFloat4:
    case kFloat8:
    case kNumeric: return QByteArray::fromRawData(v, len).toDouble();
    case kBytea: {
        size_t n = 0;
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        const QByteArray out(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return out;
    }
    case kDate:
    case kTimestamp:
    case kTimestampTz: {
        // ISO output: "YYYY-MM-DD[ HH:MM:SS[.ffffff][+zz]]"; the day and the clock reading count.
        const QString text = QString::fromLatin1(v, len).left(19);
        const QDateTime dt = parseIsoDateTime(text);
        return dt.isValid() ? QVariant(toDays(dt)) : QVariant();
    }
    default: {
        QString s = QString::fromUtf8(v, len);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    }
}

// The server's rows of a finished result, every value as text.
QVector<QVector<QVariant>> textRows(const PGresult* r)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < PQntuples(r); ++i) {
        QVector<QVariant> row;
        for (int c = 0; c < PQnfields(r); ++c)
            row << (PQgetisnull(r, i, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(r, i, c), PQgetlength(r, i, c))));
        rows << row;
    }
    return rows;
}

} // namespace

QByteArray serverText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::LongLong:
    case QMetaType::Int: return QByteArray::number(v.toLongLong());
    default: return v.toString().toUtf8(); // empty text stays null: the server has none
    }
}

void addSessionSetup(SessionSetup setup) { setups().add(std::move(setup)); }

QVector<QVector<QVariant>> Session::query(const QString& sql, const QVector<QVariant>& args)
{
    if (beforeCommand)
        beforeCommand();
    QVector<QByteArray> texts;
    QVector<const char*> values;
    for (const auto& a : args)
        texts << serverText(a);
    for (const auto& t : texts)
        values << (t.isNull() ? nullptr : t.constData());
    PGresult* r = PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.constData(), nullptr,
                               nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const DatabaseError e = serverError(r, conn);
        PQclear(r);
        throw e;
    }
    auto rows = textRows(r);
    PQclear(r);
    return rows;
}

// A result read forward: rows already read off the connection first, then the ones still
// streaming while this cursor holds the connection.
class PgCursor final : public Cursor {
public:
    // `dates`: the dialect's column types, DateTime where the server's value is a date that the
    // result's own types cannot show.
    PgCursor(std::shared_ptr<Core> core, const Prepared& p, const QVector<FieldType>& dates)
        : core_(std::move(core)), columns_(p.columns), resultTypes_(p.resultTypes)
    {
        if (dates.size() == columns_.size())
            for (int i = 0; i < dates.size(); ++i)
                if (dates[i] == FieldType::DateTime)
                    columns_[i].type = FieldType::DateTime;
        core_->streaming = this;
    }
    ~PgCursor() override
    {
        if (core_->streaming == this)
            discard();
    }

    const QVector<Column>& columns() const override { return columns_; }

    bool fetch(QVector<QVariant>& row) override
    {
        if (!buffered_.empty()) {
            row = std::move(buffered_.front());
            buffered_.pop_front();
            return true;
        }
        return core_->streaming == this && readRow(row);
    }

    qint64 rowsChanged() const override { return changed_; }

    // Reads the rest of the result into memory, freeing the connection for another command.
    void readAll()
    {
        QVector<QVariant> row;
        while (core_->streaming == this && readRow(row))
            buffered_.push_back(row);
    }

private:
    bool readRow(QVector<QVariant>& row)
    {
        PGconn* conn = core_->session.conn;
        PGresult* r = PQgetResult(conn);
        if (r && PQresultStatus(r) == PGRES_SINGLE_TUPLE) {
            row.resize(columns_.size());
            for (int i = 0; i < int(columns_.size()); ++i)
                row[i] = fieldValue(r, 0, i, resultTypes_[i], columns_[i].type);
            PQclear(r);
            return true;
        }
        // The end of the rows, the end of a statement without rows, or a failure part-way.
        const bool failed = r && PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK;
        const DatabaseError error = failed ? serverError(r, conn) : DatabaseError(QString());
        const QByteArray command = r ? QByteArray(PQcmdStatus(r)) : QByteArray();
        for (const char* write : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "})
            if (command.startsWith(write))
                changed_ = QByteArray(PQcmdTuples(r)).toLongLong();
        PQclear(r);
        while ((r = PQgetResult(conn)))
            PQclear(r);
        core_->streaming = nullptr;
        if (failed)
            throw error;
        return false;
    }

    // A result nobody reads further: the server stops producing it.
    void discard()
    {
        PGconn* conn = core_->session.conn;
        if (PGcancel* cancel = PQgetCancel(conn)) {
            char err[256];
            PQcancel(cancel, err, sizeof err);
            PQfreeCancel(cancel);
        }
        while (PGresult* r = PQgetResult(conn))
            PQclear(r);
        core_->streaming = nullptr;
    }

    std::shared_ptr<Core> core_;
    QVector<Column> columns_;
    QVector<Oid> resultTypes_;
    std::deque<QVector<QVariant>> buffered_;
    qint64 changed_ = -1;
};

Core::Core(const QStringList& params)
{
    const QString address = paramValue(params, QStringLiteral("SERVER NAME"));
    if (address.isEmpty())
        throw DatabaseError(QStringLiteral("No database named: set SERVER NAME to a postgresql:// address"));
    const QByteArray uri = address.toUtf8();
    char* parseError = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(uri.constData(), &parseError);
    if (!parsed) {
        const QString why = QString::fromUtf8(parseError ? parseError : "out of memory").trimmed();
        PQfreemem(parseError);
        throw DatabaseError(QStringLiteral("Not a server address: %1").arg(why));
    }
    bool hasUser = false, hasPassword = false;
    for (PQconninfoOption* o = parsed; o->keyword; ++o) {
        if (o->val && qstrcmp(o->keyword, "user") == 0)
            hasUser = true;
        if (o->val && qstrcmp(o->keyword, "password") == 0)
            hasPassword = true;
    }
    PQconninfoFree(parsed);
    // An address travels through command lines, settings and logs: a password never rides in it.
    if (hasPassword)
        throw DatabaseError(
            QStringLiteral("The address carries a password: give it through PGPASSWORD, ~/.pgpass or the "
                           "settings file instead"));

    QVector<QByteArray> keys{"dbname", "client_encoding", "application_name"};
    QVector<QByteArray> values{uri, "UTF8", "kovra"};
    const QString user = paramValue(params, QStringLiteral("USER NAME"));
    // A user named as the plant's server takes it (OPERADOR: an unquoted name there) is the role
    // of that name as this server reads unquoted names, in lower case.
    if (!hasUser && !user.isEmpty())
        keys << "user", values << user.toLower().toUtf8();
    const QString password = paramValue(params, QStringLiteral("PASSWORD"));
    if (!password.isEmpty())
        keys << "password", values << password.toUtf8();
    QVector<const char*> k, v;
    for (int i = 0; i < keys.size(); ++i)
        k << keys[i].constData(), v << values[i].constData();
    k << nullptr, v << nullptr;
    PGconn* conn = PQconnectdbParams(k.constData(), v.constData(), 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        const bool login = why.contains(u"authentication failed") || why.contains(u"no password supplied")
                           || why.contains(u"does not exist");
        throw DatabaseError((login ? QStringLiteral("ORA-01017: ") : QStringLiteral("ORA-12541: ")) + why);
    }
    session.conn = conn;
    session.user = QString::fromUtf8(PQuser(conn));
    session.beforeCommand = [this] { takeOver(); };
    try {
        // Numbers travel as text: every digit that tells two doubles apart; dates in ISO form.
        // A plant's working set sits in memory: an index probe costs little more than a page
        // read in order (at the default of four times as much, the planner scans whole tables
        // where a list wants a few hundred probes: 5.4 ms a list instead of 2.5).
        command("SET extra_float_digits = 1; SET datestyle = 'ISO, YMD'; SET intervalstyle = 'iso_8601';"
                "SET random_page_cost = 1.1; SET join_collapse_limit = 12; SET from_collapse_limit = 12");
        // A statement waits for another session's lock as long as the embedded engine does.
        command(QStringLiteral("SET lock_timeout = %1").arg(kLockWaitMs).toUtf8().constData());
        command(kPlanForRepeatedRuns);
        command(oracleFunctions());
        setups().run(session);
    } catch (...) {
        PQfinish(conn);
        session.conn = nullptr;
        throw;
    }
}

Core::~Core()
{
    PQfinish(session.conn);
}

void Core::fail(PGresult* result, const QString& statement)
{
    const DatabaseError e = serverError(result, session.conn, statement);
    PQclear(result);
    throw e;
}

void Core::takeOver()
{
    if (streaming)
        streaming->readAll();
    if (plannedForOneRun_) {
        plannedForOneRun_ = false;
        PGresult* r = PQexec(session.conn, kPlanForRepeatedRuns);
        // In a transaction a failure ended, the settings go back with its rollback.
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQtransactionStatus(session.conn) != PQTRANS_INERROR)
            fail(r);
        PQclear(r);
    }
}

void Core::command(const char* sql)
{
    takeOver();
    PGresult* r = PQexec(session.conn, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    PQclear(r);
}

const Prepared& Core::prepare(const QString& text, const QStringList& keys, const QVector<Oid>& types)
{
    QString key = text;
    for (Oid t : types)
        key += u'\x1f' + QString::number(t);
    auto it = prepared_.find(key);
    if (it != prepared_.end())
        return *it;
    takeOver();
    Prepared p;
    p.name = "kv" + QByteArray::number(++nextName_);
    p.keys = keys;
    p.types = types;
    const QByteArray sql = text.toUtf8();
    PGresult* r = PQprepare(session.conn, p.name.constData(), sql.constData(), int(types.size()), types.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK && types.contains(0)
        && qstrcmp(PQresultErrorField(r, PG_DIAG_SQLSTATE), "42P18") == 0) {
        // A NULL parameter that nothing around it gives a type is text, as the plant's server takes it.
        PQclear(r);
        for (Oid& t : p.types)
            if (t == 0)
                t = kText;
        r = PQprepare(session.conn, p.name.constData(), sql.constData(), int(p.types.size()), p.types.constData());
    }
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r, text);
    PQclear(r);
    r = PQdescribePrepared(session.conn, p.name.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    for (int i = 0; i < PQnfields(r); ++i) {
        QString name = QString::fromUtf8(PQfname(r, i));
        const Oid type = PQftype(r, i);
        // Unquoted names: this server reads them in lower case, the plant's server in upper case.
        if (name == name.toLower())
            name = name.toUpper();
        p.columns.push_back({name, fieldType(type)});
        p.resultTypes.push_back(type);
    }
    PQclear(r);
    return *prepared_.insert(key, std::move(p));
}

void Core::send(const Prepared& p, const ParamMap& params, bool oneRun)
{
    if (oneRun)
        command(kPlanForOneRun);
    else
        takeOver();
    QVector<QByteArray> texts;
    QVector<const char*> values;
    for (const QString& key : p.keys) {
        const QVariant v = boundValue(params, key);
        // A date travels as the server's timestamp: its day and its clock reading.
        texts << (params.value(key).type == ParamType::DateTime && v.isValid() ? isoDateTime(fromDays(v.toDouble())).toUtf8()
                                                                                : serverText(v));
    }
    for (const auto& t : texts)
        values << (t.isNull() ? nullptr : t.constData());
    if (!PQsendQueryPrepared(session.conn, p.name.constData(), int(values.size()), values.constData(), nullptr, nullptr,
                             0))
        throw serverError(nullptr, session.conn);
    PQsetSingleRowMode(session.conn);
    plannedForOneRun_ = oneRun;
}

void Core::run(const Prepared& p, const ParamMap& params)
{
    send(p, params);
    PGresult* failed = nullptr;
    while (PGresult* r = PQgetResult(session.conn)) {
        const auto status = PQresultStatus(r);
        if (!failed && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_SINGLE_TUPLE)
            failed = r;
        else
            PQclear(r);
    }
    if (failed)
        fail(failed);
}

Session* serverSession(kv::db::Connection& connection)
{
    auto* pg = dynamic_cast<PgConnection*>(&connection);
    return pg ? &pg->session() : nullptr;
}

PgConnection::PgConnection(const QStringList& params) : params_(params), core_(std::make_shared<Core>(params)) {}

QString PgConnection::location() const
{
    // The address without its login: postgresql://host:port/database (a password never rides
    // in it; what follows "?" says where the server's socket is).
    QUrl url(paramValue(params_, QStringLiteral("SERVER NAME")));
    url.setUserInfo(QString());
    return url.toString();
}

std::unique_ptr<Connection> PgConnection::openReader() const
{
    auto reader = std::make_unique<PgConnection>(params_);
    if (const auto& carry = core_->session.carriedOver)
        carry(reader->session());
    if (!snapshot_.isEmpty())
        reader->joinSnapshot(snapshot_);
    return reader;
}

oracle::TypeContext PgConnection::typeContext(const ParamMap& params)
{
    oracle::TypeContext context;
    Session& s = core_->session;
    context.tableColumns = [&s](const QString& table) {
        // The dialect names a schema's table "schema.table"; the server knows it as schema.table.
        const QString name = s.objects.value(table.toLower(), table.toLower());
        QVector<oracle::TypedColumn> cols;
        const auto rows = s.query(QStringLiteral("select a.attname, t.typname, t.typcategory from pg_attribute a "
                                                 "join pg_type t on t.oid = a.atttypid where a.attrelid = to_regclass($1) "
                                                 "and a.attnum > 0 and not a.attisdropped order by a.attnum"),
                                  {name});
        for (const auto& r : rows) {
            const QString type = r[1].toString(), category = r[2].toString();
            oracle::SqlType t = oracle::SqlType::Unknown;
            if (category == u"D")
                t = oracle::SqlType::Date;
            else if (category == u"N")
                t = oracle::SqlType::Number;
            else if (category == u"S")
                t = oracle::SqlType::Text;
            cols.push_back({r[0].toString().toUpper(), t});
        }
        return cols;
    };
    oracle::addParamTypes(context, params);
    return context;
}

const PgConnection::Entry& PgConnection::translate(const QString& sql, const ParamMap& params)
{
    const QString types = oracle::paramTypesKey(params);
    QHash<QString, Entry>& byTypes = translated_[sql];
    auto it = byTypes.find(types);
    if (it != byTypes.end())
        return *it;
    Session& s = core_->session;
    const oracle::Translation t = oracle::translate(sql, oracle::PostgresqlBackend(s.schemas, s.objects), s.schemas, typeContext(params));
    if (!t.error.isEmpty())
        throw DatabaseError(t.error);
    Entry e;
    if (t.isBlock()) {
        e.block = t.block;
    } else {
        e.text = t.sql;
        e.keys = t.keys;
        const QVector<SqlToken> words = tokenizeSql(e.text);
        for (const auto& w : words) {
            if (w.kind == SqlToken::Space || w.kind == SqlToken::Comment)
                continue;
            if (w.isWord(u"CREATE"))
                e.text = serverTypes(e.text);
            break;
        }
        e.columnTypes = t.columnTypes;
    }
    return *byTypes.insert(types, std::move(e));
}

const Prepared& PgConnection::prepared(const QString& text, const QStringList& keys, const ParamMap& params)
{
    QVector<Oid> types;
    for (const QString& key : keys) {
        const auto it = params.find(key);
        if (it == params.end())
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(key));
        types << paramType(it->type);
    }
    return core_->prepare(text, keys, types);
}

std::unique_ptr<Cursor> PgConnection::open(const QString& sql, const ParamMap& params)
{
    return openPlanned(sql, params, false);
}

std::unique_ptr<Cursor> PgConnection::openOnce(const QString& sql, const ParamMap& params)
{
    return openPlanned(sql, params, true);
}

std::unique_ptr<Cursor> PgConnection::openPlanned(const QString& sql, const ParamMap& params, bool oneRun)
{
    const Entry& e = translate(sql, params);
    if (e.block) {
        const auto steps = e.block;
        runBlock(*steps, params);
        return std::make_unique<EmptyCursor>();
    }
    const Prepared& p = prepared(e.text, e.keys, params);
    core_->send(p, params, oneRun);
    return std::make_unique<PgCursor>(core_, p, e.columnTypes);
}

void PgConnection::execute(const QString& sql, const ParamMap& params)
{
    const Entry& e = translate(sql, params);
    if (e.block) {
        const auto steps = e.block;
        runBlock(*steps, params);
        return;
    }
    core_->run(prepared(e.text, e.keys, params), params);
}

QString PgConnection::beginSnapshot()
{
    // A session inside a transaction of its own (the host's) reads in that one as it is: ending
    // a view begun here must never commit the host's work.
    core_->takeOver();
    if (PQtransactionStatus(core_->session.conn) != PQTRANS_IDLE)
        return {};
    core_->command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    inView_ = true;
    snapshot_ = core_->session.query(QStringLiteral("select pg_export_snapshot()")).value(0).value(0).toString();
    return snapshot_;
}

void PgConnection::joinSnapshot(const QString& token)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Fa-f-]+$"));
    if (!shape.match(token).hasMatch())
        throw DatabaseError(QStringLiteral("Not a snapshot of this server: %1").arg(token));
    core_->command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    inView_ = true;
    core_->command(QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(token).toUtf8().constData());
}

void PgConnection::endSnapshot()
{
    if (!std::exchange(inView_, false))
        return; // none begun or joined here
    snapshot_.clear();
    core_->takeOver();
    if (PQtransactionStatus(core_->session.conn) != PQTRANS_IDLE)
        core_->command("COMMIT");
}

// A block is one statement for the server: all of it happens, or none of it.
void PgConnection::runBlock(const QVector<oracle::BlockStep>& steps, const ParamMap& params)
{
    core_->takeOver();
    // One of the session's own procedures alone keeps its transactions itself (SET ROLE must see
    // whether the host has one open).
    if (steps.size() == 1 && core_->session.procedures.contains(steps[0].procedure)) {
        callProcedure(steps[0], params);
        return;
    }
    const bool own = PQtransactionStatus(core_->session.conn) == PQTRANS_IDLE;
    core_->command(own ? "BEGIN" : "SAVEPOINT kv_block");
    try {
        for (const auto& step : steps) {
            if (step.procedure.isEmpty())
                core_->run(prepared(step.sql, step.keys, params), params);
            else
                callProcedure(step, params);
        }
    } catch (...) {
        PQclear(PQexec(core_->session.conn, own ? "ROLLBACK" : "ROLLBACK TO kv_block; RELEASE kv_block"));
        throw;
    }
    core_->command(own ? "COMMIT" : "RELEASE kv_block");
}

void PgConnection::callProcedure(const oracle::BlockStep& step, const ParamMap& params)
{
    QVector<QVariant> args;
    for (const auto& a : step.args)
        args << (a.param.isEmpty() ? a.value : boundValue(params, a.param));
    Session& s = core_->session;
    const auto own = s.procedures.find(step.procedure);
    if (own != s.procedures.end()) {
        own.value()(s, args);
        return;
    }
    // A server procedure A.B.C is the function a.b__c (a package's procedures live in its
    // schema, prefixed by the package's name); A.B is the function a.b.
    const QStringList parts = step.procedure.toLower().split(u'.');
    for (const QString& part : parts)
        if (!isPlainIdentifier(part))
            throw DatabaseError(
                QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(step.procedure));
    const QString function = parts.size() > 1 ? parts[0] + u'.' + parts.mid(1).join(QStringLiteral("__")) : parts[0];
    QStringList placeholders;
    for (int i = 1; i <= args.size(); ++i)
        placeholders << u'$' + QString::number(i);
    const QString exists = QStringLiteral("select 1 from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                                          "where n.nspname = $1 and p.proname = $2");
    const bool known = functions_.contains(function)
                       || (parts.size() > 1 && !s.query(exists, {parts[0], parts.mid(1).join(QStringLiteral("__"))}).isEmpty());
    if (!known)
        throw DatabaseError(
            QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(step.procedure));
    functions_.insert(function);
    s.query(QStringLiteral("select %1(%2)").arg(function, placeholders.join(u',')), args);
}

} // namespace kv::db::postgresql
