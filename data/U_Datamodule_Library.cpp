#include "U_Datamodule_Library.h"

#include "db/error.h"
#include "db/query.h"
#include "db/sql_lexer.h"
#include "ui/format_settings.h"
#include "ui/guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

TDataModule_Library* DataModule_Library = nullptr;

kv::db::Database& Data_Base()
{
    if (!DataModule_Library)
        throw kv::db::DatabaseError(
            QStringLiteral("O banco de dados Data_Base não está disponível: a biblioteca não foi carregada."));
    return DataModule_Library->Database1;
}

TDataModule_Library::TDataModule_Library(QObject* parent, const QString& hostFolder)
    : QObject(parent), Database1(QStringLiteral("Data_Base")), settings_(ModuleSettings::load()),
      hostFolder_(hostFolder)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    siLangDispatcher_Main.setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main.setParent(this);
    TraducaoToolkit.setDispatcher(&siLangDispatcher_Main);
    kv::ui::setSuiteLocalizer(&cxLocalizer); // the grids of every window read their texts from it
    // A server address names its driver; a file takes the configured one.
    Database1.setDriverName(kv::db::isServerAddress(settings_.serverName) ? QStringLiteral("POSTGRESQL") : settings_.driver);
    Database1.setParams(parametrosIniciais(settings_));
    Database1.afterConnect = [this](kv::db::Database& db) { Database1AfterConnect(db); };
    // A refused settings file and a failing creation handler are reported, and the load goes on.
    kv::ui::guarded(this, [this] {
        if (!settings_.refused.isEmpty())
            throw kv::db::DatabaseError(settings_.refused);
    });
    kv::ui::guarded(this, [this] { DataModuleCreate(this); });
}

TDataModule_Library::~TDataModule_Library()
{
    // Destroyed by its owner rather than by LibExit (at unload): nobody may reach it any more.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
    if (kv::ui::suiteLocalizer() == &cxLocalizer)
        kv::ui::setSuiteLocalizer(nullptr);
}

QStringList TDataModule_Library::parametrosIniciais(const ModuleSettings& s)
{
    return {QStringLiteral("SERVER NAME=") + s.serverName,
            QStringLiteral("NET PROTOCOL=TNS"),
            QStringLiteral("OPEN MODE=READ/WRITE"),
            QStringLiteral("SCHEMA CACHE SIZE=8"),
            QStringLiteral("LANGDRIVER=BLLT1PT0"),
            QStringLiteral("SQLQRYMODE=SERVER"),
            QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
            QStringLiteral("SCHEMA CACHE TIME=-1"),
            QStringLiteral("MAX ROWS=-1"),
            QStringLiteral("BATCH COUNT=200"),
            QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
            QStringLiteral("SCHEMA CACHE DIR="),
            QStringLiteral("ENABLE BCD=FALSE"),
            QStringLiteral("ENABLE INTEGERS=FALSE"),
            QStringLiteral("LIST SYNONYMS=NONE"),
            QStringLiteral("ROWSET SIZE=20"),
            QStringLiteral("BLOBS TO CACHE=6144"),
            QStringLiteral("BLOB SIZE=8192"),
            QStringLiteral("USER NAME=") + s.userName,
            QStringLiteral("PASSWORD=") + s.password,
            QStringLiteral("DEFAULT COMPANY=1")};
}

void TDataModule_Library::DBSync(kv::db::Handle handle, kv::ui::Application::ExceptionHandler tratador)
{
    auto& app = kv::ui::Application::instance();
    app.ensureApplication();                           // 1
    app.setExceptionHandler(std::move(tratador));      // 2
    Database1.closeDatasets();                         // 3
    Database1.close();
    Database1.adopt(handle);                           // 4
    const QString parametros = LerParametrosSessao();  // 5
    Database1.adopt(0);                                // 6
    // 7: the lines of the text, as a string list reads them (CR LF, CR or LF; no line after
    // the last break).
    QStringList linhas = parametros.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    Database1.setParams(linhas);
    Database1.adopt(handle);                           // 8
    bool ok = false;                                   // 9
    int idioma = Database1.param(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    if (!ok)
        idioma = 1;
    siLangDispatcher_Main.setActiveLanguage(idioma);
    // 10: the host's session works for the company the host names. The adopted session never
    // runs the after-connect steps, so without this the company lookups (the logo) find none;
    // a host that names no company keeps the one it set on its own session.
    const auto empresa = kv::ui::moduleFormat().toFloat(Database1.param(QStringLiteral("DEFAULT COMPANY")));
    if (empresa)
        DefinirEmpresa(Database1, *empresa);
}

QString TDataModule_Library::LerParametrosSessao()
{
    kv::db::Query q(Data_Base());
    q.setSqlText(QStringLiteral("select * from kovra.kovra_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList linhas;
    for (; !q.eof(); q.next()) {
        QString nome = q.fieldByName(QStringLiteral("name")).asString();
        nome.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        linhas << nome + u'=' + q.fieldByName(QStringLiteral("c_value")).asString();
    }
    QString texto;
    for (const QString& l : linhas)
        texto += l + QStringLiteral("\r\n");
    q.setSqlText(QStringLiteral("delete kovra.kovra_session where name like '*BDE*%'"));
    q.execute();
    return texto;
}

void DefinirEmpresa(kv::db::Database& db, double codigo_empresa)
{
    kv::db::Query q(db);
    q.setSqlText(QStringLiteral("BEGIN KOVRA.PKG_KOVRA.SET_EMPRESA(:empresa); END;"));
    q.bindFloat(QStringLiteral("empresa"), codigo_empresa);
    q.execute();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) { DefinirEmpresa(Data_Base(), codigo_empresa); }

void TDataModule_Library::Database1AfterConnect(kv::db::Database& Sender)
{
    // Both go into SET ROLE as written: anything but a plain identifier could change the statement.
    if (!kv::db::isPlainIdentifier(settings_.roleName) || !kv::db::isPlainIdentifier(settings_.rolePassword))
        throw kv::db::DatabaseError(
            QStringLiteral("Nome ou senha do papel ausente ou inválido na configuração da biblioteca."));
    kv::db::Query q(Sender);
    q.setSqlText(QStringLiteral("SET ROLE ") + settings_.roleName + QStringLiteral(" IDENTIFIED BY ")
              + settings_.rolePassword);
    q.execute();
    q.setSqlText(QStringLiteral("BEGIN KOVRA.SET_NLS_PARAMETERS; END;"));
    q.execute();
    const auto empresa = kv::ui::moduleFormat().toFloat(Sender.param(QStringLiteral("DEFAULT COMPANY")));
    DefinirEmpresa(Sender, empresa.value_or(1.0));
}

void TDataModule_Library::DataModuleCreate(QObject* Sender)
{
    const QString folder = hostFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : hostFolder_;
    const QString arquivo = QDir(folder).filePath(QStringLiteral("traducaodevexpress.ini"));
    if (!QFileInfo::exists(arquivo))
        return;
    cxLocalizer.loadFromFile(arquivo);
    cxLocalizer.setLanguageIndex(1);
    cxLocalizer.setActive(true);
}
