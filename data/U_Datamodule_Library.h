#pragma once
#include "module_settings.h"

#include "db/database.h"
#include "ui/application.h"
#include "ui/language_dispatcher.h"
#include "ui/suite_localizer.h"
#include "ui/toolkit_translation.h"

#include <QObject>

// The data module: the module's one database connection "Data_Base", the language dispatcher
// every translator links to, the localizer of the standard controls' texts and the toolkit's
// own texts in the module's language.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    // `hostFolder`: where traducaodevexpress.ini is looked for; the host executable's folder
    // when empty.
    explicit TDataModule_Library(QObject* parent = nullptr, const QString& hostFolder = {});
    ~TDataModule_Library() override;

    kv::ui::LanguageDispatcher siLangDispatcher_Main;
    kv::db::Database Database1;
    kv::ui::SuiteLocalizer cxLocalizer;
    kv::ui::ToolkitTranslation TraducaoToolkit; // follows siLangDispatcher_Main

    // The handshake with the host: adopts `handle`, takes the session rows over as the
    // parameter list and sets the language. `tratador` becomes the application's error handler.
    void DBSync(kv::db::Handle handle, kv::ui::Application::ExceptionHandler tratador);
    // The "*BDE*" rows of the session table as NAME=value lines (CR LF after each); deletes them.
    QString LerParametrosSessao();
    void SetEmpresa(double codigo_empresa);

    void DataModuleCreate(QObject* Sender);
    void Database1AfterConnect(kv::db::Database& Sender);

    // The parameter list a self-connection starts from.
    static QStringList parametrosIniciais(const ModuleSettings& settings);

private:
    ModuleSettings settings_;
    QString hostFolder_;
};

extern TDataModule_Library* DataModule_Library;

// The database every query of the module names. Fails when the data module does not exist.
kv::db::Database& Data_Base();

// Sets the company the session on `db` works for, as the server keeps it per session.
void DefinirEmpresa(kv::db::Database& db, double codigo_empresa);
