// The plant server's objects on the database server: what every connection relies on, with the
// server's own users, and the report's data the same as on a database file.
#include "db/database.h"
#include "db/error.h"
#include "db/postgresql/pg_session.h"
#include "db/query.h"
#include "server/child_companies.h"
#include "server/database_file.h"
#include "server/error_wording.h"
#include "server/server_access.h"
#include "server/server_database.h"
#include "server_contract.h"
#include "tests/support/kovra_process.h"
#include "tests/support/pg_cluster.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using contract::execute;
using contract::scalar;

namespace {

QString randomPassword()
{
    QString p = QStringLiteral("P");
    for (int i = 0; i < 15; ++i)
        p += QChar(u'a' + QRandomGenerator::system()->bounded(26));
    return p;
}

} // namespace

class TstServerPostgresql : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString address;      // the demo database, as its administrator
    QString userPassword; // every demo user's login
    QString rolePassword;

    // A connection as one of the server's users, the password from the settings: its login alone.
    std::unique_ptr<db::Database> login(const QString& user)
    {
        auto d = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        d->setAddress(kvtest::pgAddressAs(address, {}), {QStringLiteral("USER NAME=") + user, QStringLiteral("PASSWORD=") + userPassword});
        d->open();
        return d;
    }
    // The same with the module's role enabled, as the host's session is.
    std::unique_ptr<db::Database> connect(const QString& user)
    {
        auto d = login(user);
        kvtest::pgEnableRole(*d);
        return d;
    }
    db::postgresql::Session& session(db::Database& d) { return *db::postgresql::serverSession(d.connection()); }
    // The server's answer to `sql` on `d`: its first value, or the error's message.
    QString answer(db::Database& d, const QString& sql)
    {
        try {
            return session(d).query(sql).value(0).value(0).toString();
        } catch (const db::DatabaseError& e) {
            return e.message();
        }
    }
    QStringList plantTables()
    {
        db::Database admin;
        kvtest::pgConnect(admin, address);
        QStringList tables;
        for (const auto& row : session(admin).query(QStringLiteral(
                 "select schemaname || '.' || tablename from pg_tables where schemaname like 'kovra%' order by 1")))
            tables << row[0].toString();
        return tables;
    }

    // The rows of each guarded table that the companies listed may read, as the report's
    // statements reach them: a company table's by its company; a quartering's by its line, a
    // chamber result's by its opening, a box lot's by the lines that quartered its box, an
    // order item's and a reception's by their lots; a slaughter record another company sent by
    // a reception of theirs. A row of no company is anyone's.
    static QHash<QString, QString> permittedChain(const QString& companies)
    {
        const QString company = QStringLiteral("(%2.codigo_empresa is null or %2.codigo_empresa in (%1))").arg(companies);
        const QString line = QStringLiteral("(select id_linha_producao from kovra_pcp.linha_producao lp where %1)")
                                 .arg(company.arg(QStringLiteral("lp")));
        const auto lot = [&](const QString& l) {
            return QStringLiteral("exists (select 1 from kovra_pcp.lote_entrada m join kovra_pcp.quarteio q on "
                                  "q.id_lote_entrada = m.id_lote_entrada where (m.id_lote_entrada = %1.id_lote_entrada "
                                  "or m.numero_caixa = %1.numero_caixa) and q.id_linha_producao in %2)").arg(l, line);
        };
        const QString reception = QStringLiteral("exists (select 1 from kovra_pcp.lote_entrada l where "
                                                 "l.id_item_recepcao_produto = %1.id_item_recepcao_produto and %2)");
        QHash<QString, QString> rules;
        for (const QString& table : server::companyTables())
            rules[table] = company.arg(QStringLiteral("t"));
        rules[QStringLiteral("kovra_pec.registro_abate")] =
            QStringLiteral("(%1 or exists (select 1 from kovra_ven.consistencia_item_recepcao c where "
                           "c.id_registro_abate = t.id_registro_abate and %2))").arg(company.arg(QStringLiteral("t")),
                                                                                   reception.arg(QStringLiteral("c"), lot(QStringLiteral("l"))));
        rules[QStringLiteral("kovra_pcp.quarteio")] = QStringLiteral("t.id_linha_producao in ") + line;
        rules[QStringLiteral("kovra_pec.historico_abertura_camara_item")] =
            QStringLiteral("t.id_historico_abertura_camara in (select id_historico_abertura_camara from "
                           "kovra_pec.historico_abertura_camara h where %1)").arg(company.arg(QStringLiteral("h")));
        rules[QStringLiteral("kovra_pcp.lote_entrada")] = lot(QStringLiteral("t"));
        rules[QStringLiteral("kovra_ven.item_pedido_lote")] =
            QStringLiteral("exists (select 1 from kovra_pcp.lote_entrada l where l.id_item_pedido_lote = "
                           "t.id_item_pedido_lote and %1)").arg(lot(QStringLiteral("l")));
        rules[QStringLiteral("kovra_ven.consistencia_item_recepcao")] = reception.arg(QStringLiteral("t"), lot(QStringLiteral("l")));
        return rules;
    }

    contract::Connect connector()
    {
        return [this](const QString& user) { return connect(user); };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        address = kvtest::pgCreateDatabase(QStringLiteral("plant_"));
        rolePassword = kvtest::pgRolePassword();
        userPassword = randomPassword();
        server::CreateOptions o;
        o.demo = server::DemoOptions{server::DemoSize::Tiny, 7, {}};
        o.role = {QStringLiteral("KOVRA_USER"), rolePassword};
        server::createServerDatabase(address, o);
        // The administrator gives the demo's users their logins; a user the plant never granted a
        // company to logs in too.
        db::Database admin;
        kvtest::pgConnect(admin, address);
        auto& s = *db::postgresql::serverSession(admin.connection());
        s.query(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = 'estranho') then "
                               "create role estranho; end if; end $$"));
        for (const char* user : {"operador", "gerente", "visitante", "estranho"})
            s.query(QStringLiteral("alter role %1 login password '%2'").arg(QLatin1String(user), userPassword));
    }

    void createRefusesADatabaseWithTheSchemas()
    {
        try {
            server::createServerDatabase(address, {});
            QFAIL("created twice");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.message().contains(u"left as it is"), qPrintable(e.message()));
        }
    }

    void sessionTableIsPrivateToEachSession()
    {
        contract::sessionTableIsPrivateToEachSession(connector(), QStringLiteral("operador"));
    }

    void role_data() { contract::roleCases(); }
    void role()
    {
        QFETCH(QString, role);
        QFETCH(QString, password);
        QFETCH(QString, error);
        password = contract::rolePassword(password, rolePassword);
        auto d = login(QStringLiteral("operador"));
        if (!contract::setRole(*d, role, password, error))
            return;
        // A real role of the server: the session now acts as it, and its own table is still its own.
        QCOMPARE(scalar(*d, QStringLiteral("select current_user from dual")).toString(), QStringLiteral("kovra_user"));
        execute(*d, QStringLiteral("insert into kovra.kovra_session (name) values ('*BDE*LANGUAGE')"));
    }

    // A login alone: every plant table refused (the schemas are not even reachable), and every way
    // around the gate refused too; the session still reads nothing afterwards.
    void aLoginAloneReadsNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("visitante") << "visitante";
        QTest::newRow("operador") << "operador";
    }
    void aLoginAloneReadsNothing()
    {
        QFETCH(QString, user);
        auto d = login(user);
        const QStringList tables = plantTables();
        QVERIFY(tables.size() > 20);
        for (const QString& table : tables) {
            const QString read = answer(*d, QStringLiteral("select count(*) from ") + table);
            QVERIFY2(read.startsWith(u"ORA-01031: permission denied"), qPrintable(table + QStringLiteral(": ") + read));
        }
        const QString write = answer(*d, QStringLiteral("insert into kovra.usuario_empresa values ('%1', 1)").arg(user));
        QVERIFY2(write.startsWith(u"ORA-01031"), qPrintable(write));
    }

    void everyWayAroundTheGateIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error");
        QTest::newRow("set role") << "set role kovra_user" << "ORA-01031: permission denied to set role";
        QTest::newRow("set_config") << "select set_config('role', 'kovra_user', false)" << "ORA-01031: permission denied to set role";
        QTest::newRow("session authorization") << "set session authorization kovra_admin"
                                               << "ORA-01031: permission denied to set session authorization";
        QTest::newRow("the grant behind the gate") << "select kovra.papel_conceder('kovra_user')"
                                                   << "ORA-01031: permission denied for function";
        QTest::newRow("a made-up token") << "select kovra.papel_juntar('00112233445566778899aabbccddeeff')" << "ORA-01924";
        QTest::newRow("a wrong password") << "select kovra.papel_habilitar('KOVRA_USER', 'WRONG1')" << "ORA-01979";
        QTest::newRow("the secret") << "select sal, hash from kovra.papel" << "ORA-01031: permission denied for table";
        QTest::newRow("the sessions behind the gate") << "select ficha from kovra.sessao_papel"
                                                      << "ORA-01031: permission denied for table";
        QTest::newRow("the hash of the role's password") << "select kovra.papel_pbkdf2('x', '\\x00', 1)"
                                                         << "ORA-01031: permission denied for function";
    }
    void everyWayAroundTheGateIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        auto d = login(QStringLiteral("visitante"));
        const QString got = answer(*d, sql);
        QVERIFY2(got.startsWith(error), qPrintable(got));
        QVERIFY(answer(*d, QStringLiteral("select count(*) from kovra_pec.registro_abate")).startsWith(u"ORA-01031"));
        QCOMPARE(answer(*d, QStringLiteral("select pg_has_role('visitante', 'kovra_user', 'MEMBER')")), QStringLiteral("f"));
    }

    // The token the gate hands a session lets the same login's other connections in, and no
    // other login: a token seen elsewhere is worth nothing to another user.
    void theGatesTokenServesItsOwnLoginOnly()
    {
        auto owner = login(QStringLiteral("operador"));
        const QString token = answer(*owner, QStringLiteral("select kovra.papel_habilitar('KOVRA_USER', '%1')").arg(rolePassword));
        QVERIFY2(!token.isEmpty() && !token.startsWith(u"ORA-"), qPrintable(token));
        const QString join = QStringLiteral("select kovra.papel_juntar('%1')").arg(token);
        auto other = login(QStringLiteral("visitante"));
        const QString refused = answer(*other, join);
        QVERIFY2(refused.startsWith(u"ORA-01924"), qPrintable(refused));
        QCOMPARE(answer(*other, QStringLiteral("select pg_has_role('visitante', 'kovra_user', 'MEMBER')")), QStringLiteral("f"));
        auto sameLogin = login(QStringLiteral("operador"));
        const QString joined = answer(*sameLogin, join);
        QVERIFY2(!joined.startsWith(u"ORA-"), qPrintable(joined));
    }

    // The role in the connection's options: the server refuses the connection itself.
    void theRoleInTheAddressIsRefused()
    {
        auto d = std::make_unique<db::Database>();
        d->setAddress(kvtest::pgAddressAs(address, {}) + QStringLiteral("&options=-c%20role%3Dkovra_user"),
                      {QStringLiteral("USER NAME=visitante"), QStringLiteral("PASSWORD=") + userPassword});
        try {
            d->open();
            QFAIL("connected as the role");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.message().contains(u"permission denied to set role"), qPrintable(e.message()));
        }
    }

    // With the role: the permitted companies' rows of every guarded table and none other, whatever
    // the statement asks for; the same rows the administrator counts for those companies.
    // Grants, roles and the secret stay out of reach, and the membership lasted only for the gate.
    void withTheRoleOnlyPermittedCompanies_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("companies");
        QTest::newRow("visitante") << "visitante" << "3";
        QTest::newRow("operador") << "operador" << "1,2";
    }
    void withTheRoleOnlyPermittedCompanies()
    {
        QFETCH(QString, user);
        QFETCH(QString, companies);
        auto d = connect(user);
        db::Database admin;
        kvtest::pgConnect(admin, address);
        const QHash<QString, QString> permitted = permittedChain(companies);
        QCOMPARE(server::guardedTables().size(), permitted.size());
        for (const QString& table : server::guardedTables()) {
            const QString rule = permitted.value(table);
            QVERIFY2(!rule.isEmpty(), qPrintable(table));
            const QString others = QStringLiteral("select count(*) from %1 t where not coalesce(%2, false)").arg(table, rule);
            const QString mine = QStringLiteral("select count(*) from %1 t where %2").arg(table, rule);
            QCOMPARE(answer(*d, others), QStringLiteral("0"));
            QCOMPARE(answer(*d, QStringLiteral("select count(*) from ") + table), answer(admin, mine));
            // Each child table holds rows of another company, for the count above to mean something.
            if (server::childTables().contains(table))
                QVERIFY2(answer(admin, others).toInt() > 0, qPrintable(table));
        }
        for (const QString& sql : {QStringLiteral("insert into kovra.usuario_empresa values ('%1', 1)").arg(user.toUpper()),
                                   QStringLiteral("select count(*) from kovra.usuario_empresa"),
                                   QStringLiteral("update kovra.papel set hash = ''"),
                                   QStringLiteral("select hash from kovra.papel"),
                                   QStringLiteral("insert into kovra_pcp.linha_producao (id_linha_producao, codigo_empresa) values (99, 3)"),
                                   QStringLiteral("delete from kovra_fis.inconsistencia_pendente"),
                                   QStringLiteral("grant kovra_user to ") + user,
                                   QStringLiteral("create role intruso")}) {
            const QString got = answer(*d, sql);
            QVERIFY2(got.startsWith(u"ORA-01031"), qPrintable(sql + QStringLiteral(": ") + got));
        }
        QCOMPARE(answer(*d, QStringLiteral("select pg_has_role(session_user, 'kovra_user', 'MEMBER')")), QStringLiteral("f"));
        // A connection opened for this one (a report's lists) joins it through the gate's token.
        auto reader = d->connection().openReader();
        QCOMPARE(db::postgresql::serverSession(*reader)->query(QStringLiteral("select count(*) from kovra_pec.registro_abate"))
                     .value(0).value(0).toString(),
                 answer(*d, QStringLiteral("select count(*) from kovra_pec.registro_abate")));
    }

    // The plant's own applications write the child tables and their parents: each change moves
    // the rows it touches to the companies their parents now lead to, and undoing it moves them
    // back. In the demo lines 1-3 are company 1's, 4-5 company 2's, 6 company 3's.
    void writesMoveTheChildrenBetweenCompanies_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("visitante"); // company 3
        QTest::addColumn<bool>("operador");  // companies 1 and 2
        const QString boxesOfLine4 = QStringLiteral("numero_caixa in (select m.numero_caixa from kovra_pcp.lote_entrada m join "
                                                    "kovra_pcp.quarteio q on q.id_lote_entrada = m.id_lote_entrada where q.id_linha_producao = 4)");
        const QString moveLine = QStringLiteral("update kovra_pcp.linha_producao set codigo_empresa = %1 where id_linha_producao = 4");
        QTest::newRow("a line's quarterings follow it") << moveLine.arg(3) << moveLine.arg(2) << "kovra_pcp.quarteio"
                                                        << "id_linha_producao = 4" << true << false;
        QTest::newRow("so do its boxes' lots") << moveLine.arg(3) << moveLine.arg(2) << "kovra_pcp.lote_entrada"
                                                << boxesOfLine4 << true << false;
        QTest::newRow("and their order items")
            << moveLine.arg(3) << moveLine.arg(2) << "kovra_ven.item_pedido_lote"
            << (QStringLiteral("id_item_pedido_lote in (select id_item_pedido_lote from kovra_pcp.lote_entrada where %1)").arg(boxesOfLine4))
            << true << false;
        // A box company 1 quartered gets a side quartered on company 3's line: both read the box.
        const QString box = QStringLiteral("(select numero_caixa from kovra_pcp.lote_entrada where id_lote_entrada = "
                                           "(select min(id_lote_entrada) from kovra_pcp.quarteio where id_linha_producao = 1))");
        const QString addSide = QStringLiteral("insert into kovra_pcp.quarteio (id_registro_abate, banda, id_linha_producao, id_lote_entrada) "
                                               "select -1, 1, 6, min(id_lote_entrada) from kovra_pcp.quarteio where id_linha_producao = 1");
        const QString dropSide = QStringLiteral("delete from kovra_pcp.quarteio where id_registro_abate = -1");
        QTest::newRow("a box two companies quartered") << addSide << dropSide << "kovra_pcp.lote_entrada"
                                                       << (u"numero_caixa = "_qs + box) << true << true;
        QTest::newRow("its order items")
            << addSide << dropSide << "kovra_ven.item_pedido_lote"
            << (QStringLiteral("id_item_pedido_lote in (select id_item_pedido_lote from kovra_pcp.lote_entrada where numero_caixa = %1)").arg(box))
            << true << true;
        const QString opening = QStringLiteral("(select min(id_historico_abertura_camara) from kovra_pec.historico_abertura_camara "
                                               "where codigo_empresa = 1)");
        QTest::newRow("an opening's chamber results follow it")
            << QStringLiteral("update kovra_pec.historico_abertura_camara set codigo_empresa = 3, numero_camara = -1 "
                              "where id_historico_abertura_camara = %1").arg(opening)
            << QStringLiteral("update kovra_pec.historico_abertura_camara set codigo_empresa = 1, numero_camara = 1 "
                              "where numero_camara = -1")
            << "kovra_pec.historico_abertura_camara_item"
            << "id_historico_abertura_camara in (select id_historico_abertura_camara from kovra_pec.historico_abertura_camara "
               "where numero_camara = -1)"
            << true << false;
        // A shipped lot of company 1 put into a box company 3 quartered.
        const QString shipped = QStringLiteral("(select min(l.id_lote_entrada) from kovra_pcp.lote_entrada l where l.id_item_pedido_lote "
                                               "is not null and l.codigo_almoxarifado between 11 and 13)");
        const QString box3 = QStringLiteral("(select min(m.numero_caixa) from kovra_pcp.lote_entrada m join kovra_pcp.quarteio q on "
                                            "q.id_lote_entrada = m.id_lote_entrada where q.id_linha_producao = 6)");
        QTest::newRow("a lot put into another company's box")
            << QStringLiteral("update kovra_pcp.lote_entrada set peso = -numero_caixa, numero_caixa = %1 where id_lote_entrada = %2")
                   .arg(box3, shipped)
            << QStringLiteral("update kovra_pcp.lote_entrada set numero_caixa = -peso, peso = 1 where peso < 0")
            << "kovra_ven.item_pedido_lote"
            << "id_item_pedido_lote in (select id_item_pedido_lote from kovra_pcp.lote_entrada where peso < 0)" << true << false;
    }
    void writesMoveTheChildrenBetweenCompanies()
    {
        QFETCH(QString, change);
        QFETCH(QString, undo);
        QFETCH(QString, table);
        QFETCH(QString, rows);
        QFETCH(bool, visitante);
        QFETCH(bool, operador);
        db::Database admin;
        kvtest::pgConnect(admin, address);
        session(admin).query(change);
        auto undone = qScopeGuard([&] { session(admin).query(undo); });
        // The rows by their keys, as the administrator finds them: a user's session may not
        // read the rows the description goes through.
        static const QHash<QString, QString> keys{{QStringLiteral("kovra_pcp.quarteio"), QStringLiteral("id_quarteio")},
                                                  {QStringLiteral("kovra_pcp.lote_entrada"), QStringLiteral("id_lote_entrada")},
                                                  {QStringLiteral("kovra_ven.item_pedido_lote"), QStringLiteral("id_item_pedido_lote")},
                                                  {QStringLiteral("kovra_pec.historico_abertura_camara_item"),
                                                   QStringLiteral("id_historico_abertura_camara")}};
        const QString key = keys.value(table);
        const QString list = answer(admin, QStringLiteral("select string_agg(distinct %1::text, ',') from %2 where %3").arg(key, table, rows));
        QVERIFY2(!list.isEmpty(), qPrintable(rows));
        const QString count = QStringLiteral("select count(*) from %1 where %2 in (%3)").arg(table, key, list);
        const QString all = answer(admin, count);
        const auto sees = [&](const QString& user) { return answer(*connect(user), count); };
        QCOMPARE(sees(QStringLiteral("visitante")), visitante ? all : QStringLiteral("0"));
        QCOMPARE(sees(QStringLiteral("operador")), operador ? all : QStringLiteral("0"));
        // Undone, the rows are companies 1 and 2's again, as every change found them.
        undone.dismiss();
        session(admin).query(undo);
        QCOMPARE(sees(QStringLiteral("visitante")), QStringLiteral("0"));
        QCOMPARE(sees(QStringLiteral("operador")), all);
    }

    // A login an administrator made a member of the role could enable it without the password:
    // the gate says so rather than take that membership back at the end of its transaction.
    void theGateRefusesALoginThatIsAMember()
    {
        db::Database admin;
        kvtest::pgConnect(admin, address);
        session(admin).query(QStringLiteral("grant kovra_user to gerente"));
        auto d = login(QStringLiteral("gerente"));
        try {
            kvtest::pgEnableRole(*d);
            QFAIL("enabled for a member");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.message().contains(u"is a member of the role kovra_user") && !e.message().contains(rolePassword),
                     qPrintable(e.message()));
        }
        QCOMPARE(answer(admin, QStringLiteral("select pg_has_role('gerente', 'kovra_user', 'MEMBER')")), QStringLiteral("t"));
        session(admin).query(QStringLiteral("revoke kovra_user from gerente"));
    }

    // The gate records the session's start from the server's own activity: a temporary table of
    // the caller's by that name stands in for nothing, and a reader still finds the session alive.
    void theGateIgnoresACallersOwnActivityTable()
    {
        auto d = login(QStringLiteral("visitante"));
        session(*d).query(QStringLiteral("create temp table pg_stat_activity (pid integer, backend_start timestamptz)"));
        session(*d).query(QStringLiteral("insert into pg_stat_activity values (pg_backend_pid(), timestamptz '2000-01-01')"));
        kvtest::pgEnableRole(*d);
        db::Database admin;
        kvtest::pgConnect(admin, address);
        QCOMPARE(answer(admin, QStringLiteral("select count(*) from kovra.sessao_papel where inicio < '2001-01-01'")),
                 QStringLiteral("0"));
        auto reader = d->connection().openReader();
        QCOMPARE(db::postgresql::serverSession(*reader)->query(QStringLiteral("select current_user")).value(0).value(0).toString(),
                 QStringLiteral("kovra_user"));
    }

    // Inside a transaction the host opened, the gate's membership would last as long as that
    // transaction: refused, the session left as it was; once it ends the role is enabled.
    void theRoleIsEnabledOnlyOutsideATransaction()
    {
        auto d = login(QStringLiteral("operador"));
        session(*d).query(QStringLiteral("begin"));
        try {
            kvtest::pgEnableRole(*d);
            QFAIL("enabled inside the host's transaction");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.message().contains(u"only outside a transaction"), qPrintable(e.message()));
        }
        QCOMPARE(answer(*d, QStringLiteral("select current_user")), QStringLiteral("operador"));
        session(*d).query(QStringLiteral("rollback"));
        kvtest::pgEnableRole(*d);
        QCOMPARE(answer(*d, QStringLiteral("select current_user")), QStringLiteral("kovra_user"));
    }

    // A group role that is not the module's own: refused, and nothing created.
    void createRefusesARoleMadeForSomethingElse_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("make");
        QTest::addColumn<QStringList>("then"); // as the administrator, once the role is made (%1 its name)
        QTest::addColumn<QString>("why");
        const QString mark = QStringLiteral("comment on role %1 is '") + server::moduleRoleMark() + u'\'';
        QTest::newRow("the administrator") << "kovra_admin" << "" << QStringList{} << "the administrator";
        QTest::newRow("a superuser") << "outro_super" << "superuser" << QStringList{} << "a superuser";
        QTest::newRow("createrole") << "outro_gestor" << "createrole" << QStringList{} << "may create roles";
        QTest::newRow("bypassrls") << "outro_auditor" << "bypassrls" << QStringList{} << "bypasses row-level security";
        QTest::newRow("a login") << "operador" << "" << QStringList{} << "logs in";
        QTest::newRow("another group") << "outro_grupo" << "nologin" << QStringList{} << "did not make it for the module";
        // The module's own group from an earlier database of the server, granted since to logins.
        QTest::newRow("a group with members") << "grupo_antigo" << "nologin"
                                              << QStringList{mark, QStringLiteral("grant %1 to gerente"), QStringLiteral("grant %1 to operador")}
                                              << "it has members (gerente, operador)";
        QTest::newRow("a group that is a member") << "grupo_leitor" << "nologin"
                                                  << QStringList{mark, QStringLiteral("grant pg_read_all_data to %1")}
                                                  << "it is a member of pg_read_all_data";
    }
    void createRefusesARoleMadeForSomethingElse()
    {
        QFETCH(QString, role);
        QFETCH(QString, make);
        QFETCH(QStringList, then);
        QFETCH(QString, why);
        db::Database admin;
        kvtest::pgConnect(admin, address);
        if (!make.isEmpty())
            session(admin).query(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = '%1') then "
                                                "create role %1 %2; end if; end $$").arg(role, make));
        for (const QString& sql : then)
            session(admin).query(sql.arg(role));
        const QString plant = kvtest::pgCreateDatabase(QStringLiteral("refused_"));
        server::CreateOptions o;
        o.role = {role.toUpper(), rolePassword};
        try {
            server::createServerDatabase(plant, o);
            QFAIL("created with a role made for something else");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.message().contains(role) && e.message().contains(why) && e.message().contains(u"nothing was created"),
                     qPrintable(e.message()));
        }
        db::Database onPlant;
        kvtest::pgConnect(onPlant, plant);
        QCOMPARE(answer(onPlant, QStringLiteral("select count(*) from pg_namespace where nspname like 'kovra%'")),
                 QStringLiteral("0"));
    }

    // What kovra db create could never make work is refused before anything is made.
    void createRefusesWhatCouldNeverWork_data()
    {
        QTest::addColumn<QString>("administrator"); // empty: the cluster's own
        QTest::addColumn<QString>("password");      // the role's; empty: a usable one
        QTest::addColumn<QString>("error");
        QTest::newRow("a role password SET ROLE cannot carry") << "" << "Segredo 99" << "The role's name and password must";
        QTest::newRow("a quote in the role password") << "" << "Seg'redo" << "The role's name and password must";
        QTest::newRow("an administrator who cannot read every session")
            << "adm_parcial" << "" << "The administrator adm_parcial is no superuser and no member of pg_read_all_stats";
    }
    void createRefusesWhatCouldNeverWork()
    {
        QFETCH(QString, administrator);
        QFETCH(QString, password);
        QFETCH(QString, error);
        QString plant = kvtest::pgCreateDatabase(QStringLiteral("never_"));
        if (!administrator.isEmpty()) {
            db::Database admin;
            kvtest::pgConnect(admin, address);
            session(admin).query(QStringLiteral("do $$ begin if not exists (select 1 from pg_roles where rolname = '%1') then "
                                                "create role %1 login createrole; end if; end $$").arg(administrator));
            session(admin).query(QStringLiteral("alter role %1 password '%2'").arg(administrator, userPassword));
            session(admin).query(QStringLiteral("grant all on database %1 to %2")
                                     .arg(plant.section(u'/', 3).section(u'?', 0, 0), administrator));
            plant = kvtest::pgAddressAs(plant, administrator);
            qputenv("PGPASSWORD", userPassword.toUtf8());
        }
        const auto unset = qScopeGuard([] { qunsetenv("PGPASSWORD"); });
        server::CreateOptions o;
        o.role = {QStringLiteral("KOVRA_USER"), password.isEmpty() ? rolePassword : password};
        try {
            server::createServerDatabase(plant, o);
            QFAIL("created");
        } catch (const db::DatabaseError& e) {
            QVERIFY2(e.message().startsWith(error) && !e.message().contains(o.role.password), qPrintable(e.message()));
        }
        db::Database onPlant;
        kvtest::pgConnect(onPlant, plant);
        QCOMPARE(answer(onPlant, QStringLiteral("select (select count(*) from pg_namespace where nspname like 'kovra%') "
                                                "+ (select count(*) from pg_type where typname = 'date_days')")),
                 QStringLiteral("0"));
    }

    // kovra db sql on the server says what a write did: committed with its rows counted, or
    // refused with nothing changed; a lost connection is said as lost.
    void dbSqlReportsWrites_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("grants"); // ANA's companies afterwards
        QTest::newRow("insert") << "insert into kovra.usuario_empresa values ('ANA', 1)" << 0 << "1 row changed\n" << "1";
        QTest::newRow("insert two") << "insert into kovra.usuario_empresa select 'ANA', 2 union all select 'ANA', 3" << 0
                                    << "2 rows changed\n" << "1,2,3";
        QTest::newRow("update") << "update kovra.usuario_empresa set codigo_empresa = codigo_empresa + 10 "
                                   "where usuario = 'ANA' and codigo_empresa > 1"
                                << 0 << "2 rows changed\n" << "1,12,13";
        QTest::newRow("a write that fails") << "insert into kovra.usuario_empresa values ('ANA', null)" << 1 << "ORA-01400"
                                            << "1,12,13";
        QTest::newRow("delete") << "delete from kovra.usuario_empresa where usuario = 'ANA'" << 0 << "3 rows changed\n" << "";
        QTest::newRow("nothing to change") << "delete from kovra.usuario_empresa where usuario = 'ANA'" << 0
                                           << "0 rows changed\n" << "";
        QTest::newRow("the connection lost") << "select pg_terminate_backend(pg_backend_pid()) from dual" << 1
                                             << "connection was lost; a statement sent before it went may have been committed"
                                             << "";
    }
    void dbSqlReportsWrites()
    {
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(QString, said);
        QFETCH(QString, grants);
        const auto r = kvtest::runKovra({"db", "sql", address, statement});
        QCOMPARE(r.code, code);
        QVERIFY2((code == 0 ? r.out : r.err).contains(said.toUtf8()), (r.out + r.err).constData());
        db::Database admin;
        kvtest::pgConnect(admin, address);
        QStringList now;
        for (const auto& row : session(admin).query(
                 QStringLiteral("select codigo_empresa from kovra.usuario_empresa where usuario = 'ANA' order by 1")))
            now << row[0].toString();
        QCOMPARE(now.join(u','), grants);
    }

    void currentCompanyIsPerSession()
    {
        contract::currentCompanyIsPerSession(connector(), QStringLiteral("operador"));
    }

    void permittedCompanies_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("companies");
        QTest::newRow("two companies") << "operador" << "1,2";
        QTest::newRow("all companies") << "gerente" << "1,2,3";
        QTest::newRow("one company") << "visitante" << "3";
        QTest::newRow("no grant") << "estranho" << "";
    }
    void permittedCompanies()
    {
        QFETCH(QString, user);
        QFETCH(QString, companies);
        auto d = connect(user);
        QCOMPARE(contract::permittedCompanies(*d), companies);
    }

    // The server words errors as the module's own wording does, rule for rule.
    void errorWording_data()
    {
        QTest::addColumn<QString>("raw");
        for (const char* raw :
             {"ORA-00001: unique constraint (KOVRA_PEC.PK_REGISTRO_ABATE) violated", "ORA-01403: no data found",
              "ORA-00054: resource busy and acquire with NOWAIT specified", "database is locked",
              "ORA-01031: insufficient privileges", "ORA-00904: \"X\": invalid identifier",
              "ORA-018 43: not quite a date code", "ORA-01843: not a valid month",
              "ORA-20001: Lote já expedido.\nORA-06512: at \"KOVRA_VEN.PKG_EXPEDICAO\", line 12",
              "ORA-99999: algo estranho", "", "  ORA-01476: divisor is equal to zero  "})
            QTest::newRow(raw) << QString::fromUtf8(raw);
    }
    void errorWording()
    {
        QFETCH(QString, raw);
        auto d = connect(QStringLiteral("operador"));
        db::Query q(*d);
        q.setSqlText(QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.bindText(QStringLiteral("1"), raw);
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("mensagem")).asString(), server::errorWording(raw));
    }

    void failedPostingRecordsAndResetsInconsistencies()
    {
        contract::failedPostingRecordsAndResetsInconsistencies(*connect(QStringLiteral("operador")));
    }

    // `kovra db import` into a server, file by file: a file the checks refuse and one whose key
    // the server holds already are refused whole; the others load; surrogate keys the extract
    // leaves out are numbered after the highest one loaded; a database without the schemas is
    // refused with nothing loaded.
    void importIntoTheServer()
    {
        const QString plant = kvtest::pgCreateDatabase(QStringLiteral("import_"));
        QVERIFY(kvtest::runKovra({"db", "create", plant}).code == 0);
        const auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(QStringLiteral("csv/") + name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(text), qint64(text.size()));
        };
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("csv")));
        write("kovra_pcp.linha_producao.csv", "id_linha_producao,codigo_empresa,descricao,ativa\n7,1,SETE,1\n");
        write("kovra_pcp.lote_entrada.csv", "id_lote_entrada,numero_caixa\n1,abc\n");
        write("kovra_pcp.quarteio.csv", "id_quarteio,id_registro_abate,banda\n40,1,1\n");
        const QString csv = dir.filePath(QStringLiteral("csv"));
        auto first = kvtest::runKovra({"db", "import", plant, csv});
        QCOMPARE(first.code, 1);
        QCOMPARE(first.out, QByteArray("loaded kovra_pcp.linha_producao.csv: 1 rows\nloaded kovra_pcp.quarteio.csv: 1 rows\n"));
        QVERIFY2(first.err.contains("refused kovra_pcp.lote_entrada.csv, line 2, column NUMERO_CAIXA"), first.err.constData());

        // Again: the line is there already; the cut, its key left out this time, goes on from 40.
        QFile::remove(dir.filePath(QStringLiteral("csv/kovra_pcp.lote_entrada.csv")));
        write("kovra_pcp.quarteio.csv", "id_registro_abate,banda\n2,2\n");
        auto second = kvtest::runKovra({"db", "import", plant, csv});
        QCOMPARE(second.code, 1);
        QCOMPARE(second.out, QByteArray("loaded kovra_pcp.quarteio.csv: 1 rows\n"));
        QVERIFY2(second.err.contains("refused kovra_pcp.linha_producao.csv: duplicate key value")
                     && second.err.contains("(id_linha_producao)=(7) already exists. (nothing of this file was loaded)"),
                 second.err.constData());
        db::Database admin;
        kvtest::pgConnect(admin, plant);
        auto& s = *db::postgresql::serverSession(admin.connection());
        const auto cuts = s.query(QStringLiteral("select id_quarteio, id_registro_abate from kovra_pcp.quarteio order by 1"));
        QCOMPARE(cuts.size(), 2);
        QCOMPARE(cuts[1][0].toLongLong(), 41);
        QCOMPARE(s.query(QStringLiteral("select count(*) from kovra_pcp.linha_producao"))[0][0].toLongLong(), 1);

        const auto none = kvtest::runKovra({"db", "import", kvtest::pgCreateDatabase(QStringLiteral("bare_")), csv});
        QCOMPARE(none.code, 1);
        QVERIFY2(none.err.contains("holds no plant's schemas"), none.err.constData());
    }

    // Dates are the server's own timestamps, to the second, so its indexes and comparisons serve
    // them directly.
    void datesAreTimestamps()
    {
        db::Database admin;
        kvtest::pgConnect(admin, address);
        auto& s = *db::postgresql::serverSession(admin.connection());
        const auto type = s.query(QStringLiteral("select format_type(atttypid, atttypmod) from pg_attribute where "
                                                 "attrelid = 'kovra_ven.item_pedido_lote'::regclass and "
                                                 "attname = 'data_movimentacao'"));
        QCOMPARE(type.value(0).value(0).toString(), QStringLiteral("timestamp(0) without time zone"));
    }

    // A database an earlier kovra made is refused for import, and nothing is loaded: one that
    // kept dates as day counts, and one whose child tables keep no company for their row security.
    void importRefusesADatabaseAnEarlierKovraMade_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::newRow("dates as day counts") << "create domain date_days as double precision";
        QTest::newRow("children without their company") << "alter table kovra_pcp.lote_entrada drop column codigo_empresa cascade";
    }
    void importRefusesADatabaseAnEarlierKovraMade()
    {
        QFETCH(QString, earlier);
        const QString older = kvtest::pgCreateDatabase(QStringLiteral("older_"));
        QVERIFY(kvtest::runKovra({"db", "create", older}).code == 0);
        db::Database olderAdmin;
        kvtest::pgConnect(olderAdmin, older);
        auto& o = *db::postgresql::serverSession(olderAdmin.connection());
        o.query(earlier);
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("older")));
        QFile f(dir.filePath(QStringLiteral("older/kovra_pcp.linha_producao.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("id_linha_producao,codigo_empresa,descricao,ativa\n7,1,SETE,1\n");
        f.close();
        const auto refused = kvtest::runKovra({"db", "import", older, dir.filePath(QStringLiteral("older"))});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("Recreate it with kovra db create"), refused.err.constData());
        QCOMPARE(o.query(QStringLiteral("select count(*) from kovra_pcp.linha_producao"))[0][0].toLongLong(), 0);
    }

    // A login the plant grants no company gets no empty report: refused before anything is
    // written, the file that was there kept, as on a database file.
    void reportRefusesALoginGrantedNoCompany()
    {
        const QString out = dir.filePath(QStringLiteral("estranho.pdf"));
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        const auto r = kvtest::runKovra({"report", "pdf", kvtest::pgAddressAs(address, QStringLiteral("estranho")), "--from",
                                         "2024-03-04", "--to", "2024-03-05", "--out", out},
                                        kvtest::pgLoginEnvironment(userPassword));
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(u"kovra: unknown user: estranho (the database grants it no company)",
                                                   Qt::CaseInsensitive),
                 r.err.constData());
        QVERIFY(r.out.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    // `kovra report data` on the same demo in a file and on the server: the same bytes, as each
    // demo user (the server's row security on every table they read).
    void reportDataIsTheSameOnBothDrivers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("filter");
        for (const auto& [user, line] : {std::pair{"operador", "1"}, {"gerente", "4"}, {"visitante", "6"}}) {
            QTest::addRow("%s: one line, one day", user)
                << user << QStringList{"--from", "2024-03-05", "--to", "2024-03-05", "--line", line};
            QTest::addRow("%s: every line, the demo, both switches", user)
                << user << QStringList{"--from", "2024-03-01", "--to", "2024-03-31", "--warehouse-break", "--sif-origin"};
        }
    }
    void reportDataIsTheSameOnBothDrivers()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, filter);
        const QString file = dir.filePath(QStringLiteral("tiny.db"));
        if (!QFile::exists(file)) {
            server::CreateOptions o;
            o.demo = server::DemoOptions{server::DemoSize::Tiny, 7, {}};
            server::createDatabase(file, o);
        }
        const QString login = kvtest::pgAddressAs(address, user);
        const QProcessEnvironment env = kvtest::pgLoginEnvironment(userPassword);
        const auto onFile = kvtest::runKovra(QStringList{"report", "data", file, "--user", user.toUpper()} + filter, env);
        const auto onServer = kvtest::runKovra(QStringList{"report", "data", login} + filter, env);
        QVERIFY2(onFile.code == 0, onFile.err.constData());
        QVERIFY2(onServer.code == 0, onServer.err.constData());
        QVERIFY(onFile.out.size() > 1000);
        QVERIFY(onFile.out == onServer.out);
        QVERIFY(!onServer.err.contains(userPassword.toUtf8()));
    }

    // The lists' connection is made while the master runs; a server that refuses it fails the run
    // with its reason, prints no half report, and the process ends.
    void reportDataFailsWhenTheListsConnectionIsRefused()
    {
        db::Database admin;
        kvtest::pgConnect(admin, address);
        auto& s = *db::postgresql::serverSession(admin.connection());
        s.query(QStringLiteral("alter role operador connection limit 1"));
        const auto unlimited = qScopeGuard([&] { s.query(QStringLiteral("alter role operador connection limit -1")); });
        const auto r = kvtest::runKovra({"report", "data", kvtest::pgAddressAs(address, QStringLiteral("operador")), "--from",
                                         "2024-03-05", "--to", "2024-03-05", "--line", "1"},
                                        kvtest::pgLoginEnvironment(userPassword));
        QVERIFY2(r.code > 0, r.err.constData());
        QVERIFY2(r.err.contains("too many connections"), r.err.constData());
        QCOMPARE(r.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TstServerPostgresql)
#include "tst_server_postgresql.moc"
