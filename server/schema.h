#pragma once
#include <QString>
#include <QStringList>

namespace kv::server {

class SqliteFile;

// The plant's tables as the module reads them, on the embedded engine: tables named
// "schema.table" (lower case), DATE columns holding days since 30/12/1899 (the fraction is the
// time of day), numbers NUMBER, texts VARCHAR2.
QStringList tableStatements();
// Indexes on every join key and filter column of the report's statements. Created after a bulk
// load, which is faster than maintaining them row by row.
QStringList indexStatements();

// The schema's version, kept in the file (SQLite's user_version): a file of an older schema
// is read as it is, but nothing is loaded into it, since its constraints refuse what a
// plant's tables hold.
constexpr int kSchemaVersion = 2;
// Throws kv::db::DatabaseError saying to recreate the file when it holds the plant's tables of an
// older schema.
void requireCurrentSchema(SqliteFile& db);
// What an import into a database of an older schema says (nothing was loaded).
QString olderSchemaRefusal();

// Creates the tables and stamps the file with kSchemaVersion.
void createTables(SqliteFile& db);
void createIndexes(SqliteFile& db);
// Planner statistics of a plant's proportions (see schema.cpp), so that the planner drives every
// statement from its selective filters whatever the amount of data loaded.
void writePlannerStatistics(SqliteFile& db);

// Refuses (kv::db::DatabaseError) a role name or password SET ROLE ... IDENTIFIED BY could never carry.
void requireUsableRole(const QString& name, const QString& password);
// Stores the role with a salted hash of its password (replacing an earlier one).
void installRole(SqliteFile& db, const QString& name, const QString& password);

// The tables, as their quoted names, and their columns with declared types, read from the file.
struct TableColumn {
    QString name; // lower case
    QString type; // as declared, upper case
};
QList<TableColumn> tableColumns(SqliteFile& db, const QString& table);

} // namespace kv::server
