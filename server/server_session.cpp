// The plant server as every connection sees it: the private session table, the permitted
// companies of the connected user, the role check, the session's current company and the
// packages the module calls. Installed on each new connection of the embedded driver.
#include "server_session.h"

#include "db/error.h"
#include "db/sqlite/sqlite_session.h"
#include "error_wording.h"
#include "role_password.h"

#include <sqlite3.h>

namespace kv::server {

namespace {

using db::DatabaseError;
using db::sqlite::exec;
using db::sqlite::Session;

// Session state keys.
const QString kCompany = QStringLiteral("KOVRA.PKG_KOVRA.EMPRESA");
// Written by setRole only once the password check has returned without throwing, so a refused
// attempt leaves the session's earlier role in place.
const QString kRole = QStringLiteral("ROLE");

// Doubles each single quote and wraps the text in quotes: O'Neil becomes 'O''Neil'. For SQL that
// can take no bound parameter.
QString literal(const QString& text)
{
    QString t = text;
    return u'\'' + t.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// SQL null becomes a null QString; otherwise the byte count from SQLite sets the length, so text
// with embedded zeros is not cut short.
QString argText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because b is destroyed on return.
// A null QString comes out as empty text, not SQL null, so a caller that must keep null tests for
// it first, as caseFold does.
void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Reads what setEmpresa stored in the session passed at registration. That Session must stay at
// the same address for as long as the connection can call this function. With no company set the
// result is null, and a whole number goes back as an SQLite integer.
void getEmpresa(sqlite3_context* ctx, int, sqlite3_value**)
{
    auto* s = static_cast<Session*>(sqlite3_user_data(ctx));
    const QVariant v = s->state.value(kCompany);
    if (!v.isValid())
        sqlite3_result_null(ctx);
    else if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(ctx, v.toLongLong());
    else
        sqlite3_result_double(ctx, v.toDouble());
}

void mensagemErro(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultText(ctx, errorWording(argText(argv[0])));
}

// User names compare without regard to case, accented letters included.
void caseFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, argText(argv[0]).toCaseFolded());
}

// Null stays an invalid QVariant, text is converted, and a value without a fraction becomes an
// integer: "7" and 7.0 both give 7, while 7.5 stays a double. Text that is no number throws.
QVariant number(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DatabaseError(
            QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character to number conversion error"));
    if (d == double(qint64(d)))
        return qint64(d);
    return d;
}

void requireArgs(const QString& name, const QVector<QVariant>& args, int n)
{
    if (args.size() != n)
        throw DatabaseError(QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
}

// A null argument clears the current company, after which getEmpresa returns null again.
// Conversion comes before any change, so a bad argument leaves the previous company set.
void setEmpresa(Session& s, const QVector<QVariant>& args)
{
    requireArgs(QStringLiteral("SET_EMPRESA"), args, 1);
    const QVariant v = number(args[0]);
    if (v.isValid())
        s.state.insert(kCompany, v);
    else
        s.state.remove(kCompany);
}

void setNlsParameters(Session& s, const QVector<QVariant>& args)
{
    requireArgs(QStringLiteral("SET_NLS_PARAMETERS"), args, 0);
    // What the suite's sessions run with; the embedded engine formats nothing itself.
    s.state.insert(QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("DD/MM/YYYY"));
    s.state.insert(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(".,"));
    s.state.insert(QStringLiteral("NLS_LANGUAGE"), QStringLiteral("BRAZILIAN PORTUGUESE"));
}

// SET ROLE name IDENTIFIED BY password. The password never reaches an error text.
void setRole(Session& s, const QVector<QVariant>& args)
{
    requireArgs(QStringLiteral("SET ROLE"), args, 2);
    const QString name = args[0].toString().trimmed().toUpper();
    const QString password = args[1].toString();
    std::optional<RoleSecret> secret;
    sqlite3_stmt* st = nullptr;
    // The role is looked up by its trimmed, upper-case name. If the statement cannot be prepared
    // or finds no row, secret stays empty and is handed on like that, leaving the decision to
    // requireRolePassword.
    if (sqlite3_prepare_v2(s.db, "select sal, hash, iteracoes from \"kovra.papel\" where nome = ?1", -1, &st,
                           nullptr) == SQLITE_OK) {
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            secret.emplace();
            // Salt and hash are held as hexadecimal text and decoded to raw bytes here.
            secret->salt = QByteArray::fromHex(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            secret->hash = QByteArray::fromHex(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            secret->iterations = sqlite3_column_int(st, 2);
        }
    }
    // Finalized before the password check, which may throw, so no statement stays open on the
    // connection. Finalizing a null statement does nothing.
    sqlite3_finalize(st);
    requireRolePassword(name, password, secret);
    s.state.insert(kRole, name);
}

// Named on both sides of the insert, so the copy does not depend on the two tables declaring their
// columns in the same order.
const char* const kInconsistencyColumns = "codigo_empresa, data, chave, especie, documento, descricao_erro";

// Copies the pending rows into the permanent table in date and kind order and leaves them pending.
// It has to run before zeraInconsistencia, which would leave it nothing to copy.
void gravaInconsistencia(Session& s, const QVector<QVariant>& args)
{
    requireArgs(QStringLiteral("GRAVA_INCONSISTENCIA"), args, 0);
    exec(s.db, QStringLiteral("insert into \"kovra_fis.inconsistencia_contabilizacao\" (%1) select %1 from "
                              "\"kovra_fis.inconsistencia_pendente\" order by data, especie")
                   .arg(QLatin1String(kInconsistencyColumns)));
}

// Empties the pending table; contabilizaOnline succeeds again from then on, until new rows arrive.
void zeraInconsistencia(Session& s, const QVector<QVariant>& args)
{
    requireArgs(QStringLiteral("ZERA_INCONSISTENCIA"), args, 0);
    exec(s.db, QStringLiteral("delete from \"kovra_fis.inconsistencia_pendente\""));
}

// The online accounting posting: it fails, with the marker the module looks for, while the
// pending table holds inconsistencies. Demo and tests fill that table to make it fail.
void contabilizaOnline(Session& s, const QVector<QVariant>& args)
{
    requireArgs(QStringLiteral("CONTABILIZA"), args, 0);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s.db, "select count(*) from \"kovra_fis.inconsistencia_pendente\"", -1, &st, nullptr)
        != SQLITE_OK) {
        // After a failed prepare st is null and this call does nothing, so sqlite3_errmsg still
        // describes the prepare failure.
        sqlite3_finalize(st);
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(s.db)));
    }
    sqlite3_step(st);
    const qint64 n = sqlite3_column_int64(st, 0);
    // Released before the throw below, since nothing would finalize it afterwards.
    sqlite3_finalize(st);
    if (n > 0)
        throw DatabaseError(postingFailure(QString::number(n)));
}

void setupSession(Session& s)
{
    for (const QString& schema : serverSchemas())
        if (!s.schemas.contains(schema))
            s.schemas << schema;

    const int fn = SQLITE_UTF8;
    // Deterministic lets SQLite reuse a result for equal arguments, and innocuous allows use
    // inside views even where the schema is not trusted. get_empresa gets neither flag: its result
    // changes whenever setEmpresa runs.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(s.db, "kovra__pkg_kovra__get_empresa", 0, fn, &s, getEmpresa, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(s.db, "kovra__pkg_erro__mensagem_erro", 1, pure, nullptr, mensagemErro, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(s.db, "kovra_casefold", 1, pure, nullptr, caseFold, nullptr, nullptr, nullptr);

    // Temporary objects belong to this connection alone: the session rows (which carry the
    // host's PASSWORD) are invisible to every other session.
    exec(s.db, QStringLiteral("create temp table if not exists \"kovra.kovra_session\" ("
                              "name varchar2(255), c_value varchar2(4000), n_value number)"));
    // The view's text contains the user's name, so it is rebuilt on each setup, whereas the
    // session table above keeps its rows. The temp prefix limits the drop to this connection's own
    // view.
    exec(s.db, QStringLiteral("drop view if exists temp.\"kovra.empresas_permitidas\""));
    // A view definition cannot hold bound parameters, hence the quoted literal. Both sides are
    // folded by the same Qt function: user JOSÉ matches a row saying José, as both become josé.
    exec(s.db, QStringLiteral("create temp view \"kovra.empresas_permitidas\" as select codigo_empresa from "
                              "\"kovra.usuario_empresa\" where kovra_casefold(usuario) = %1")
                   .arg(literal(s.user.toCaseFolded())));

    s.procedures.insert(QStringLiteral("SET ROLE"), setRole);
    s.procedures.insert(QStringLiteral("KOVRA.SET_NLS_PARAMETERS"), setNlsParameters);
    s.procedures.insert(QStringLiteral("KOVRA.PKG_KOVRA.SET_EMPRESA"), setEmpresa);
    s.procedures.insert(QStringLiteral("KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA"), gravaInconsistencia);
    s.procedures.insert(QStringLiteral("KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"), zeraInconsistencia);
    s.procedures.insert(QStringLiteral("KOVRA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE"), contabilizaOnline);
}

// Constructed during static initialization, which registers setupSession without any explicit call
// from elsewhere.
const struct Registrar {
    Registrar() { db::sqlite::addSessionSetup(setupSession); }
} registrar;

} // namespace

// The count is text because the server's function is built by passing %s here and giving the
// result to format(). Another percent sign in this wording would be read there as a format
// directive. The line break matters too: the server's error wording takes the application message
// only up to it, dropping the ORA-06512 line.
QString postingFailure(const QString& count)
{
    return QStringLiteral("ORA-20100: CTB_ONLINE - Contabilização on-line não efetuada: %1 inconsistência(s) "
                          "encontrada(s).\nORA-06512: at \"KOVRA_FIS.PKG_CONTABILIZACAO\", line 214")
        .arg(count);
}

// Both engines use this list: setupSession adds the names to a session, and createServerDatabase
// creates a schema for each.
const QStringList& serverSchemas()
{
    static const QStringList schemas{QStringLiteral("kovra"),     QStringLiteral("kovra_fis"), QStringLiteral("kovra_pec"),
                                     QStringLiteral("kovra_pcp"), QStringLiteral("kovra_ven"), QStringLiteral("kovra_mat")};
    return schemas;
}

} // namespace kv::server
