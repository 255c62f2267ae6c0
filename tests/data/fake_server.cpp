/*
 * Answers the module's SQL from memory, so the tests need no real database. Connections share the
 * one FakeServer: a test fills its fields, calls the module, then reads back the log, the session
 * rows and the company. A statement is logged first, checked against the failure table next, and
 * only then matched by its text, so a statement made to fail still counts in the log. Text that
 * matches nothing throws, which makes a changed statement show up as a failing test.
 */
#include "fake_server.h"

#include "db/driver.h"
#include "db/error.h"
#include "tests/support/rows_cursor.h"

#include <algorithm>

using namespace kv::db;

namespace {

using kvtest::described;
using kvtest::noRows;
using kvtest::oneRow;
using kvtest::Rows;

class FakeConnection final : public Connection {
public:
    FakeServer& s = FakeServer::instance();

    // The full statement is looked up before its first word, so a specific failure wins over a
    // general one. Matching is case-sensitive: the key "select" fails the session query but leaves
    // "SELECT LOGOTIPO ..." alone.
    void check(const QString& sql)
    {
        const QString first = sql.section(u' ', 0, 0);
        for (const QString& key : {sql, first})
            if (s.failures.contains(key))
                throw DatabaseError(s.failures.value(key));
    }

    std::unique_ptr<Cursor> open(const QString& sql, const ParamMap& params) override
    {
        s.log << described(sql, params);
        check(sql);
        if (sql == u"select * from kovra.kovra_session where name like '*BDE*%' order by n_value") {
            auto rows = s.session;
            // Sorts a copy, so the table keeps the order the test gave it; rows with equal n_value
            // stay in insertion order.
            std::stable_sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.order < b.order; });
            std::vector<QVector<QVariant>> out;
            for (const auto& r : rows)
                if (r.name.startsWith(u"*BDE*"))
                    out.push_back({r.name, r.value, r.order});
            return std::make_unique<Rows>(QVector<Column>{{"NAME", FieldType::Text}, {"C_VALUE", FieldType::Text},
                                                          {"N_VALUE", FieldType::Float}},
                                          std::move(out));
        }
        // A null answer means the shared lookups don't know this statement, and matching goes on
        // below.
        if (auto answer = kvtest::lookupAnswer(sql, params, s.sysdate, s.company, s.companyNames))
            return answer;
        if (sql == u"SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA") {
            // A company absent from the hash gives no row at all, while one stored with a null
            // QVariant gives a row holding NULL.
            if (!s.logos.contains(s.company))
                return noRows({"LOGOTIPO", FieldType::Blob});
            return oneRow({"LOGOTIPO", FieldType::Blob}, s.logos.value(s.company));
        }
        // The report window's line list: this server has no lines, only the "all lines" row.
        if (sql.startsWith(u"select /*PRG #8183*/ *\nfrom(") && sql.contains(u"'<Todas>' descricao"))
            return std::make_unique<Rows>(
                QVector<Column>{{"ID_LINHA_PRODUCAO", FieldType::Float}, {"DESCRICAO", FieldType::Text}},
                std::vector<QVector<QVariant>>{{QVariant(0.0), QVariant(QStringLiteral("<Todas>"))}});
        throw DatabaseError(QStringLiteral("fake server: unexpected query: ") + sql);
    }

    void execute(const QString& sql, const ParamMap& params) override
    {
        s.log << described(sql, params);
        check(sql);
        if (sql == u"delete kovra.kovra_session where name like '*BDE*%'") {
            s.session.removeIf([](const auto& r) { return r.name.startsWith(u"*BDE*"); });
            return;
        }
        if (sql == u"BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:EMPRESA); END;") {
            s.company = params.value(QStringLiteral("EMPRESA")).value.toDouble();
            return;
        }
        if (sql == u"BEGIN KOVRA.SET_NLS_PARAMETERS; END;" || sql.startsWith(u"SET ROLE "))
            return;
        throw DatabaseError(QStringLiteral("fake server: unexpected statement: ") + sql);
    }
};

class FakeDriver final : public Driver {
public:
    std::unique_ptr<Connection> connect(const QStringList&) override
    {
        auto& s = FakeServer::instance();
        if (s.failures.contains(QStringLiteral("CONNECT")))
            throw DatabaseError(s.failures.value(QStringLiteral("CONNECT")));
        ++s.connects;
        return std::make_unique<FakeConnection>();
    }
};

} // namespace

FakeServer& FakeServer::instance()
{
    // The static initializer runs once, so "FAKE" is registered once per process. The object is
    // never deleted and outlives any connection that refers to it.
    static FakeServer* server = [] {
        Engine::instance().registerDriver(QStringLiteral("FAKE"), [] { return std::make_unique<FakeDriver>(); });
        return new FakeServer;
    }();
    return *server;
}

// Assigns in place instead of replacing the object, so references held by tests and open
// connections stay valid.
void FakeServer::reset() { *this = FakeServer(); }

Handle FakeServer::open(const QString& session)
{
    auto& engine = Engine::instance();
    const QString name = session.isEmpty() ? Engine::defaultSession() : session;
    // The session outlives a single test, so it is created only when absent.
    if (!engine.hasSession(name))
        engine.createSession(name);
    return engine.open(QStringLiteral("FAKE"), {QStringLiteral("USER NAME=host")}, name);
}
