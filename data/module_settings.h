#pragma once
#include <QString>

// What the module needs to connect by itself, from its configuration: the file mapeamento.ini
// beside the module's library, then the file MAPEAMENTO_CONFIG names, whose values win.
// None of it is built in; the passwords are never logged or shown.
struct ModuleSettings {
    QString driver = QStringLiteral("SQLITE");
    QString serverName;
    QString userName;
    QString password;
    QString roleName;
    QString rolePassword;
    // Why a file was refused: one that holds a password and that other accounts may read or
    // write, from which nothing was read. Empty when none was.
    QString refused;

    static ModuleSettings load();
    // Reads one file over `settings`; keys it lacks keep their value. A file that holds a password
    // must be private to its owner (mode 0600), or it is refused.
    static void read(const QString& path, ModuleSettings& settings);
    // The configuration file beside the module.
    static QString besideModule();
};
