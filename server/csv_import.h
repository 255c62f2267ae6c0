#pragma once
#include "load_progress.h"

#include <QString>
#include <QStringList>
#include <utility>

namespace kv::server {

struct ImportReport {
    QStringList loaded;  // "kovra_pec.registro_abate.csv: 12 rows"
    QStringList refused; // one message per refused file, naming file, line and column
    // Each loaded file's table and the columns its header named, in the order loaded.
    QList<std::pair<QString, QStringList>> tables;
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
