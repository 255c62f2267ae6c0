#pragma once
#include "load_progress.h"

#include <QString>
#include <QStringList>

namespace kv::server {

// A file loaded whole: its table, the columns its header named, and how many rows it held.
struct LoadedFile {
    QString file;
    QString table;
    QStringList columns;
    int rows = 0;
    QString line() const { return QStringLiteral("%1: %2 rows").arg(file).arg(rows); } // "kovra_pec.registro_abate.csv: 12 rows"
};

struct ImportReport {
    QList<LoadedFile> loaded; // in the order loaded
    QStringList refused;      // one message per refused file, naming file, line and column
};

// Loads every DIR/<schema>.<table>.csv into the table "schema.table" of the database file:
// UTF-8, RFC 4180, first row the column names (any case); an empty field is NULL, dates
// YYYY-MM-DD or YYYY-MM-DD HH:MM:SS, numbers with a full stop, blobs in hexadecimal; columns
// left out are NULL (a surrogate key left out is numbered by the database); tables without a
// file stay as they are. A bad file is refused whole and the others still load. Throws when the
// database or the folder cannot be opened, when the database is of an earlier schema, or when the
// database cannot take the rows (a full disk); then nothing of any file was loaded. `progress`
// hears of the rows as they go in, with the share of the files' bytes read.
ImportReport importCsvFolder(const QString& databasePath, const QString& folder, const LoadProgress& progress = {});

} // namespace kv::server
