/*
 * Answers questions about companies and the server with short-lived local queries on Data_Base, so
 * the data module must exist before a call that reaches the database. The company is either the
 * code the caller passes or the one KOVRA.PKG_KOVRA reports for the session. Errors travel to the
 * caller, except in MensagemErroServidor, which is used while another error is already being
 * handled.
 */
#include "U_KOVRA.h"
#include "U_Datamodule_Library.h"

#include "db/query.h"
#include "ui/abort.h"

QString NomeEmpresa(double codigo)
{
    // Answered without a query, so this case needs neither the data module nor a connection.
    if (codigo <= 0)
        return QStringLiteral("<Todas>");
    kv::db::Query q(Data_Base());
    q.setSqlText(QStringLiteral("select RAZAO_SOCIAL NOME from KOVRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.bindFloat(QStringLiteral("empresa"), codigo);
    q.open();
    QString nome = q.eof() ? QString() : q.fieldByName(QStringLiteral("NOME")).asString();
    // Plain a to z only: accented letters stay as stored.
    for (QChar& c : nome)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    q.close();
    return nome;
}

QImage LogotipoEmpresa()
{
    kv::db::Query q(Data_Base());
    // The server picks the row by the session's own company, so the caller passes no code.
    q.setSql({QStringLiteral("SELECT LOGOTIPO FROM KOVRA_FIS.EMPRESA"),
              QStringLiteral(" WHERE CODIGO_EMPRESA = KOVRA.PKG_KOVRA.GET_EMPRESA")});
    q.open();
    if (q.eof())
        return {};
    const kv::db::Field logotipo = q.fieldByName(QStringLiteral("LOGOTIPO"));
    if (logotipo.isNull())
        return {};
    // Stored data that is not a bitmap counts as no logo, as before.
    QImage bitmap;
    if (!bitmap.loadFromData(logotipo.asBlob(), "BMP"))
        return {};
    return bitmap;
}

QVariant EmpresaAtual()
{
    kv::db::Query q(Data_Base());
    q.setSqlText(QStringLiteral("select KOVRA.PKG_KOVRA.Get_Empresa EMPRESA from dual"));
    q.open();
    // Selecting from DUAL yields one row, so eof is not tested here.
    return QVariant(qint32(q.fieldByName(QStringLiteral("EMPRESA")).asInteger()));
}

QDateTime DataServidor()
{
    kv::db::Query q(Data_Base());
    q.setSqlText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    const QDateTime agora = q.fieldByName(QStringLiteral("Data")).asDateTime();
    q.close();
    return agora;
}

QString MensagemErroServidor(const QString& mensagemTecnica)
{
    // Data_Base() is called inside the try too, so a std::exception from it also ends in an empty
    // result.
    try {
        kv::db::Query q(Data_Base());
        q.setSqlText(QStringLiteral("select kovra.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        q.bindText(QStringLiteral("1"), mensagemTecnica);
        q.open();
        return q.fieldByName(QStringLiteral("mensagem")).asString();
    } catch (const kv::Abort&) {
        throw;
    } catch (const std::exception&) {
        // The caller shows the raw message instead.
        return {};
    }
}
