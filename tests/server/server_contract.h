#pragma once
// What the module relies on from the plant's server, checked the same way on every driver: each
// check connects as it needs through `connect` (a user's connection to a plant database with the
// tiny demo and the role KOVRA_USER installed).
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"

#include <QtTest>
#include <functional>
#include <memory>

namespace contract {

using Connect = std::function<std::unique_ptr<kv::db::Database>(const QString& user)>;

inline QVariant scalar(kv::db::Database& d, const QString& sql)
{
    kv::db::Query q(d);
    q.setSqlText(sql);
    q.open();
    return q.eof() || q.field(0).isNull() ? QVariant() : q.field(0).value();
}

inline void execute(kv::db::Database& d, const QString& sql)
{
    kv::db::Query q(d);
    q.setSqlText(sql);
    q.execute();
}

// The companies the session's user may see, in order, separated by commas.
inline QString permittedCompanies(kv::db::Database& d)
{
    kv::db::Query q(d);
    q.setSqlText(QStringLiteral("select codigo_empresa from kovra.empresas_permitidas order by 1"));
    q.open();
    QStringList got;
    for (; !q.eof(); q.next())
        got << q.field(0).asString();
    return got.join(u',');
}

inline void sessionTableIsPrivateToEachSession(const Connect& connect, const QString& user)
{
    auto a = connect(user);
    auto b = connect(user);
    execute(*a, QStringLiteral("insert into kovra.kovra_session (name, c_value, n_value) values "
                               "('*BDE*PASSWORD', 'segredo', 1)"));
    QCOMPARE(scalar(*a, QStringLiteral("select count(*) from kovra.kovra_session")).toInt(), 1);
    QCOMPARE(scalar(*b, QStringLiteral("select count(*) from kovra.kovra_session")).toInt(), 0);
    execute(*b, QStringLiteral("delete kovra.kovra_session where name like '*BDE*%'"));
    QCOMPARE(scalar(*a, QStringLiteral("select c_value from kovra.kovra_session")).toString(), QStringLiteral("segredo"));
}

// The cases of the role check, for a test's _data(): "<right>" in `password` stands for the
// role's password, "<lower>" for it in lower case (see rolePassword).
inline void roleCases()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error"); // empty: enabled
    QTest::newRow("right") << "KOVRA_USER" << "<right>" << "";
    QTest::newRow("name in lower case") << "kovra_user" << "<right>" << "";
    QTest::newRow("wrong password") << "KOVRA_USER" << "WRONGPASSWORD123" << "ORA-01979";
    QTest::newRow("password in lower case") << "KOVRA_USER" << "<lower>" << "ORA-01979";
    QTest::newRow("unknown role") << "OUTRO_PAPEL" << "<right>" << "ORA-01924";
}

// The password a case of roleCases stands for.
inline QString rolePassword(const QString& written, const QString& right)
{
    if (written == u"<right>")
        return right;
    if (written == u"<lower>")
        return right.toLower();
    return written;
}

// SET ROLE on `d`: enabled when `error` is empty, else refused with it, never naming the password.
// True when the role was enabled.
inline bool setRole(kv::db::Database& d, const QString& role, const QString& password, const QString& error)
{
    try {
        execute(d, QStringLiteral("SET ROLE ") + role + QStringLiteral(" IDENTIFIED BY ") + password);
        [&] { QVERIFY2(error.isEmpty(), "the role was enabled"); }();
        return true;
    } catch (const kv::db::DatabaseError& e) {
        [&] {
            QVERIFY2(e.message().startsWith(error), qPrintable(e.message()));
            QVERIFY(!error.isEmpty());
            QVERIFY(!e.message().contains(password, Qt::CaseInsensitive));
        }();
        return false;
    }
}

inline void currentCompanyIsPerSession(const Connect& connect, const QString& user)
{
    auto a = connect(user);
    auto b = connect(user);
    const QString get = QStringLiteral("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual");
    QVERIFY(!scalar(*a, get).isValid()); // nothing set yet
    for (auto [d, company] : {std::pair{a.get(), 2.0}, std::pair{b.get(), 3.0}}) {
        kv::db::Query q(*d);
        q.setSqlText(QStringLiteral("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;"));
        q.bindFloat(QStringLiteral("empresa"), company);
        q.execute();
    }
    QCOMPARE(scalar(*a, get).toInt(), 2);
    QCOMPARE(scalar(*b, get).toInt(), 3);
    // The logo statement follows the session's company: company 3 has none.
    const QString logo = QStringLiteral("SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA");
    QVERIFY(scalar(*a, logo).toByteArray().startsWith("BM"));
    QVERIFY(!scalar(*b, logo).isValid());
    execute(*a, QStringLiteral("BEGIN KOVRA.SET_NLS_PARAMETERS; END;"));
}

// On a database whose pending inconsistencies are the tiny demo's.
inline void failedPostingRecordsAndResetsInconsistencies(kv::db::Database& d)
{
    const QString post = QStringLiteral("BEGIN KOVRA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE; END;");
    try {
        execute(d, post);
        QFAIL("the posting should fail while inconsistencies are pending");
    } catch (const kv::db::DatabaseError& e) {
        QVERIFY2(e.message().contains(u"CTB_ONLINE"), qPrintable(e.message()));
    }
    execute(d, QStringLiteral("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    kv::db::Query q(d);
    q.setSql({QStringLiteral("select i.*,"), QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
              QStringLiteral("from kovra_fis.inconsistencia_contabilizacao i"), QStringLiteral("order by i.data,"),
              QStringLiteral("i.especie"), QStringLiteral(" ")});
    q.open();
    QCOMPARE(q.rowCount(), 3);
    q.close();
    execute(d, QStringLiteral("BEGIN  KOVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                              "KOVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    QCOMPARE(scalar(d, QStringLiteral("select count(*) from kovra_fis.inconsistencia_contabilizacao")).toInt(), 0);
    execute(d, post); // nothing pending any more
}

} // namespace contract
