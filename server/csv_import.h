#pragma once
#include "load_progress.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kv::server {

// A file loaded whole: its table, the columns its header named, and how many rows it held.
struct LoadedFile {
    QString file;
    QString table;
    QStringList columns;
    int rows = 0;
    QString line() const { return QStringLiteral("%1: %2 rows").arg(file).arg(rows); } // "kovra_pec.registro_abate.csv: 12 rows"
};

// Hears of each refused file as it is refused: a message naming file, line and column.
using RefusalSink = std::function<void(const QString& message)>;

struct ImportReport {
    QList<LoadedFile> loaded; // in the order loaded; one a table at most
    QStringList refused;      // the refusals, unless a RefusalSink heard them instead
    int refusedFiles = 0;

    // Counts a refused file and tells `sink` of it, or keeps the message when there is none.
    void refuse(const QString& message, const RefusalSink& sink)
    {
        ++refusedFiles;
        if (sink)
            sink(message);
        else
            refused << message;
    }
};

// Loads every DIR/<schema>.<table>.csv into the table "schema.table" of the database file:
// UTF-8, RFC 4180, first row the column names (any case); an empty field is NULL, dates
// YYYY-MM-DD or YYYY-MM-DD HH:MM:SS, numbers with a full stop, blobs in hexadecimal; columns
// left out are NULL (a surrogate key left out is numbered by the database); tables without a
// file stay as they are. A bad file is refused whole and the others still load. Throws when the
// database or the folder cannot be opened, when the database is of an earlier schema, or when the
// database cannot take the rows (a full disk); then nothing of any file was loaded. `progress`
// hears of the rows as they go in, with the share of the files' bytes read. With `refused`,
// what the import holds does not grow with the number of files (beyond their names).
ImportReport importCsvFolder(const QString& databasePath, const QString& folder, const LoadProgress& progress = {},
                             const RefusalSink& refused = {});

} // namespace kv::server
