#include "server_database.h"
#include "child_companies.h"
#include "error_wording.h"
#include "role_password.h"
#include "schema.h"
#include "server_access.h"
#include "server_session.h"
#include "sqlite_file.h"

#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/postgresql/pg_dialect.h"
#include "db/postgresql/pg_session.h"
#include "db/sql_lexer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kv::server {

namespace {

using db::postgresql::Session;

QString literal(const QString& text)
{
    QString t = text;
    return u'\'' + t.replace(u'\'', u"''"_s) + u'\'';
}

// The embedded schema's statements in the server's terms: quoted "schema.table" names become
// schema.table, and the columns take the server's types.
QString serverStatement(const QString& sql)
{
    static const QRegularExpression quoted(uR"re("(\w+)\.(\w+)")re"_s);
    return db::postgresql::serverTypes(QString(sql).replace(quoted, u"\\1.\\2"_s));
}

// The server's name of a schema's table as the embedded file names it ("schema.table").
QString serverTable(const QString& table)
{
    return serverStatement(u'"' + table + u'"');
}

// The packages the module calls, as functions (a package's procedure A.B.C is the function
// a.b__c), the permitted companies and the error wording.
QStringList serverObjects()
{
    QStringList out{
        u"create view kovra.empresas_permitidas as select codigo_empresa from kovra.usuario_empresa "
        "where lower(usuario) = lower(session_user)"_s,
        u"create function kovra.pkg_kovra__set_empresa(p_empresa double precision) returns void language sql as "
        "$$ select set_config('kovra.empresa', coalesce(p_empresa::text, ''), false) $$"_s,
        u"create function kovra.pkg_kovra__get_empresa() returns double precision language sql stable as "
        "$$ select cast(nullif(current_setting('kovra.empresa', true), '') as double precision) $$"_s,
        u"create function kovra.set_nls_parameters() returns void language sql as "
        "$$ select set_config('kovra.nls_date_format', 'DD/MM/YYYY', false) $$"_s,
        // The posting's two procedures write what the module's role may only read: as the
        // administrator, for the session's permitted companies.
        u"create function kovra_fis.pkg_inconsistencia_contabil__grava_inconsistencia() returns void language sql "
        "security definer set search_path = pg_catalog, pg_temp as "
        "$$ insert into kovra_fis.inconsistencia_contabilizacao select * from kovra_fis.inconsistencia_pendente "
        "where codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas) order by data, especie $$"_s,
        u"create function kovra_fis.pkg_inconsistencia_contabil__zera_inconsistencia() returns void language sql "
        "security definer set search_path = pg_catalog, pg_temp as "
        "$$ delete from kovra_fis.inconsistencia_pendente "
        "where codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas) $$"_s,
        u"create function kovra_fis.pkg_contabilizacao__contabiliza_online() returns void language plpgsql as $$ "
        "declare n bigint; begin select count(*) into n from kovra_fis.inconsistencia_pendente; "
        "if n > 0 then raise exception using message = format(%1, n); end if; end $$"_s.arg(literal(postingFailure(u"%s"_s))),
        u"create table kovra.erro_wording (ordem integer primary key, padrao text not null, texto text not null)"_s,
    };
    // The server words errors by the same rules as the embedded engine (\b is \y in its
    // regular expressions).
    const QList<WordingRule> rules = errorWordingRules();
    for (int i = 0; i < rules.size(); ++i)
        out << u"insert into kovra.erro_wording values (%1, %2, %3)"_s.arg(i).arg(
            literal(QString(rules[i].pattern).replace(u"\\b"_s, u"\\y"_s)), literal(rules[i].wording));
    out << uR"(create function kovra.pkg_erro__mensagem_erro(p_raw text) returns text language plpgsql stable as $$
declare
  t text := btrim(coalesce(p_raw, ''), E' \t\r\n');
  app text;
  r record;
begin
  app := btrim(regexp_replace((regexp_match(t, 'ORA-20\d{3}:([^\n]*)'))[1], 'ORA-\d{5}:.*$', ''));
  if app <> '' then return app; end if;
  for r in select padrao, texto from kovra.erro_wording order by ordem loop
    if t ~* r.padrao then return r.texto; end if;
  end loop;
  if t = '' then return %1; end if;
  return %2 || t;
end $$)"_s.arg(literal(genericWording({})), literal(genericWording(u"\u0001"_s).chopped(1)));

    return out;
}

// COPY's text form of a value of the embedded file; a date (a day count there) as the server's
// timestamp.
void appendCopyValue(QByteArray& out, sqlite3_stmt* st, int i, bool date)
{
    const int type = sqlite3_column_type(st, i);
    if (date && (type == SQLITE_INTEGER || type == SQLITE_FLOAT)) {
        out += db::isoDateTime(db::fromDays(sqlite3_column_double(st, i))).toUtf8();
        return;
    }
    switch (type) {
    case SQLITE_NULL: out += "\\N"; break;
    case SQLITE_INTEGER: out += QByteArray::number(sqlite3_column_int64(st, i)); break;
    case SQLITE_FLOAT: out += QByteArray::number(sqlite3_column_double(st, i), 'g', 17); break;
    case SQLITE_BLOB:
        out += "\\\\x";
        out += QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)).toHex();
        break;
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        for (int k = 0, n = sqlite3_column_bytes(st, i); k < n; ++k) {
            switch (text[k]) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += text[k];
            }
        }
    }
    }
}

void putCopyData(PGconn* conn, QByteArray& buffer)
{
    if (PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
        throw db::DatabaseError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    buffer.clear();
}

// Streams `columns` of every row of `table` from the embedded file to the server with COPY (the
// server fills the others: a surrogate key left out is numbered there).
void copyTable(Session& s, SqliteFile& file, const QString& table, const QStringList& columns)
{
    const QString target = serverTable(table);
    s.beforeCommand();
    PGresult* r = PQexec(s.conn, u"copy %1 (%2) from stdin"_s.arg(target, columns.join(u", ")).toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        const QString why = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        PQclear(r);
        throw db::DatabaseError(why);
    }
    PQclear(r);
    QSet<QString> dates;
    for (const TableColumn& c : tableColumns(file, table))
        if (c.type == u"DATE")
            dates.insert(c.name);
    QVector<bool> isDate;
    for (const QString& c : columns)
        isDate << dates.contains(c.toLower());
    Statement st(file, u"select %1 from \"%2\""_s.arg(columns.join(u", "), table));
    QByteArray buffer;
    try {
        while (st.step()) {
            for (int i = 0; i < columns.size(); ++i) {
                if (i)
                    buffer += '\t';
                appendCopyValue(buffer, st.handle(), i, isDate[i]);
            }
            buffer += '\n';
            if (buffer.size() > (1 << 16))
                putCopyData(s.conn, buffer);
        }
        putCopyData(s.conn, buffer);
    } catch (const db::DatabaseError& e) {
        PQputCopyEnd(s.conn, "the copy was abandoned");
        while (PGresult* rest = PQgetResult(s.conn))
            PQclear(rest);
        throw;
    }
    if (PQputCopyEnd(s.conn, nullptr) != 1)
        throw db::DatabaseError(QString::fromUtf8(PQerrorMessage(s.conn)).trimmed());
    QString failure;
    while (PGresult* rest = PQgetResult(s.conn)) {
        if (PQresultStatus(rest) != PGRES_COMMAND_OK && failure.isEmpty()) {
            // One line: what went wrong and on which values ("Key (id)=(7) already exists.").
            failure = QString::fromUtf8(PQresultErrorField(rest, PG_DIAG_MESSAGE_PRIMARY));
            if (const char* detail = PQresultErrorField(rest, PG_DIAG_MESSAGE_DETAIL))
                failure += u": "_s + QString::fromUtf8(detail);
        }
        PQclear(rest);
    }
    if (!failure.isEmpty())
        throw db::DatabaseError(failure);
}

// The surrogate key of `table`, when it has one, goes on from the highest one loaded.
void continueSurrogateKeys(Session& s, const QString& table)
{
    const QString target = serverTable(table);
    const auto keys = s.query(u"select attname from pg_attribute where attrelid = $1::regclass and attidentity <> ''"_s,
                              {target});
    for (const auto& key : keys)
        s.query(u"select setval(pg_get_serial_sequence($1, $2), coalesce(max(%1), 0) + 1, false) from %2"_s
                    .arg(key[0].toString(), target),
                {target, key[0].toString()});
}

// The demo, made by the same generator as a database file's (so both hold the same rows), in a
// temporary file first, then copied table by table.
DemoSummary loadDemo(Session& s, const DemoOptions& options, const LoadProgress& progress)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw db::DatabaseError(u"Cannot make a temporary folder: %1"_s.arg(dir.errorString()));
    SqliteFile file(dir.filePath(u"demo.db"_s), true);
    file.exec(u"pragma journal_mode = off; pragma synchronous = off; begin"_s);
    createTables(file);
    const DemoSummary summary = generateDemo(file, options, progress);
    file.exec(u"commit"_s);
    static const QRegularExpression created(uR"re(create table "([\w.]+)")re"_s);
    for (const QString& sql : tableStatements()) {
        const QString table = created.match(sql).captured(1);
        QStringList columns;
        for (const auto& c : tableColumns(file, table))
            columns << c.name;
        copyTable(s, file, table, columns);
        continueSurrogateKeys(s, table);
    }
    return summary;
}

void createRoleIfAbsent(Session& s, const QString& role, const QString& attributes)
{
    s.query(u"do $$ begin if not exists (select 1 from pg_roles where rolname = %1) then create role %2 %3; "
            "end if; end $$"_s.arg(literal(role), role, attributes));
}

// The session of an open connection to `address`, which must be a server address.
Session& openServer(db::Database& database, const QString& address)
{
    if (!db::isServerAddress(address))
        throw db::DatabaseError(u"Not a server address: %1"_s.arg(address));
    database.setAddress(address);
    database.open();
    Session& s = *db::postgresql::serverSession(database.connection());
    // Commits wait until the server has them on disk, whatever its own setting: a load is reported
    // done only then, and the vacuum after it marks a page visible to all (what lets an index
    // answer alone) only where the rows' commit is on disk.
    s.query(u"set synchronous_commit = on"_s);
    return s;
}

bool holdsPlantSchemas(Session& s)
{
    return !s.query(u"select 1 from pg_namespace where nspname = 'kovra'"_s).isEmpty();
}

} // namespace

ImportReport importCsvFolderToServer(const QString& address, const QString& folder, const LoadProgress& progress,
                                     const RefusalSink& refused)
{
    db::Database database;
    Session& s = openServer(database, address);
    if (!holdsPlantSchemas(s))
        throw db::DatabaseError(u"%1 holds no plant's schemas: create them first (kovra db create)"_s.arg(address));
    // An earlier kovra kept dates as a count of days, which the statements no longer read.
    if (!s.query(u"select 1 from pg_type where typname = 'date_days'"_s).isEmpty())
        throw db::DatabaseError(olderSchemaRefusal());
    // Nor did it keep the companies of the rows that have none of their own, whose row security
    // rests on them.
    if (s.query(childCompanyProbe()).isEmpty())
        throw db::DatabaseError(u"This server database was made by an earlier version of kovra, whose row security leaves the "
                                "box lots, quarterings, order items, receptions and chamber results of every company open to "
                                "every user; nothing was loaded. Recreate it with kovra db create and load the extracts again."_s);
    // The extracts are read, checked and refused exactly as for a database file: into an empty
    // one first, from which the files that loaded go on to the server.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw db::DatabaseError(u"Cannot make a temporary folder: %1"_s.arg(dir.errorString()));
    const QString staging = dir.filePath(u"staging.db"_s);
    createDatabase(staging, {});
    const ImportReport checked = importCsvFolder(staging, folder, progress, refused);
    SqliteFile file(staging, false);
    ImportReport report{{}, checked.refused, checked.refusedFiles};
    s.query(u"begin"_s);
    try {
        // As for the demo: the children's companies in one pass once every file is in (through
        // the triggers each box lot written costs a millisecond). An import only adds rows, so
        // that pass reaches every row whose companies the new ones change.
        for (const QString& sql : childTriggersOff())
            s.query(sql);
        for (const LoadedFile& loaded : checked.loaded) {
            s.query(u"savepoint file"_s);
            try {
                copyTable(s, file, loaded.table, loaded.columns);
                continueSurrogateKeys(s, loaded.table);
                s.query(u"release file"_s);
                report.loaded << loaded;
            } catch (const db::DatabaseError& e) {
                // The server's own refusal (a key it holds already): this file's rows go, the others stay.
                s.query(u"rollback to file"_s);
                s.query(u"release file"_s);
                const QString message = u"%1: %2 (nothing of this file was loaded)"_s.arg(loaded.file, e.message());
                report.refuse(message, refused);
            }
        }
        for (const QString& sql : childCompanyFill())
            s.query(sql);
        s.query(u"commit"_s);
    } catch (const db::DatabaseError& e) {
        PQclear(PQexec(s.conn, "rollback"));
        throw db::DatabaseError(e.message() + u" (nothing was loaded)"_s);
    }
    for (const LoadedFile& loaded : report.loaded)
        s.query(u"vacuum analyze "_s + serverTable(loaded.table));
    return report;
}

DemoSummary createServerDatabase(const QString& address, const CreateOptions& options)
{
    db::Database database;
    Session& s = openServer(database, address);
    if (holdsPlantSchemas(s))
        throw db::DatabaseError(u"%1 holds a plant's schemas already; it was left as it is"_s.arg(address));

    const QString group = options.role.isSet() ? options.role.name.trimmed().toLower() : u"kovra_user"_s;
    if (!db::isPlainIdentifier(group))
        throw db::DatabaseError(u"The role's name must be a letter followed by letters, digits, _, $ or #"_s);
    if (options.role.isSet())
        requireUsableRole(options.role.name, options.role.password);
    requireAdministrator(s);

    DemoSummary summary;
    s.query(u"begin"_s);
    try {
        for (const QString& schema : serverSchemas())
            s.query(u"create schema "_s + schema);
        for (const QString& sql : tableStatements())
            s.query(serverStatement(sql));
        requireModuleRole(s, group);
        createRoleIfAbsent(s, group, u"nologin"_s);
        for (const QString& sql : serverObjects())
            s.query(sql);
        if (options.role.isSet()) {
            const RoleSecret secret = hashRolePassword(options.role.password);
            s.query(u"insert into kovra.papel values ($1, $2, $3, $4)"_s,
                    {options.role.name.trimmed().toUpper(), QString::fromLatin1(secret.salt.toHex()),
                     QString::fromLatin1(secret.hash.toHex()), qint64(secret.iterations)});
        }
        // The demo's users are no members of the group: only the gate lets a session in.
        for (const auto& user : kDemoUsers)
            createRoleIfAbsent(s, QString::fromLatin1(user.name).toLower(), u"nologin"_s);
        for (const QString& sql : accessStatements(group))
            s.query(sql);
        // The demo goes in as a whole, its children's companies after it, rather than row by row
        // as each is copied.
        for (const QString& sql : childTriggersOff())
            s.query(sql);
        if (options.demo)
            summary = loadDemo(s, *options.demo, options.progress);
        for (const QString& sql : childCompanyFill())
            s.query(sql);
        for (const QString& sql : indexStatements())
            s.query(withChildCompany(serverStatement(sql)));
        s.query(u"commit"_s);
    } catch (...) {
        PQclear(PQexec(s.conn, "rollback"));
        throw;
    }
    // After a bulk load: the planner's statistics, and the visibility map that lets an index
    // answer alone (without it every index-only scan reads the table too: the month's report
    // took twice as long).
    s.query(u"vacuum analyze"_s);
    return summary;
}

} // namespace kv::server
