/*
 * Loads a folder of CSV files into the tables of an existing database within one transaction.
 * importCsvFolder sorts the file names and gives each file a savepoint; loadFile matches the
 * header to the table's columns, then takes records from CsvReader, turns the fields into values
 * with convert and inserts the rows. Two kinds of exception decide how far a fault reaches: a
 * Refusal undoes one file and the loop goes on, while a DatabaseError that reaches the outer catch
 * rolls back the whole import.
 */
#include "csv_import.h"
#include "csv_reader.h"
#include "schema.h"
#include "sqlite_file.h"

#include "db/date_time.h"
#include "db/error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kv::server {

namespace {

// Thrown from loadFile or the file loop when one file is at fault. It does not derive from
// db::DatabaseError, so the two catch clauses of importCsvFolder cannot take one for the other.
struct Refusal {
    int line;
    QString column; // empty when the fault is not in one column
    QString message;
};

struct Target {
    QString name;
    QString type;
    int maxChars = 0; // VARCHAR2(n)
};

// An invalid QVariant comes back both for NULL and for a fault, so the caller must look at *why,
// which has to be empty on entry and is filled in for a fault alone.
QVariant convert(const QString& field, const Target& col, QString* why)
{
    if (field.isEmpty())
        return {};
    if (col.type.startsWith(u"DATE")) {
        static const QRegularExpression shape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$)"));
        const QDateTime dt = shape.match(field).hasMatch() ? db::parseIsoDateTime(field) : QDateTime();
        if (!dt.isValid()) {
            *why = QStringLiteral("\"%1\" is not a date (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS)").arg(field);
            return {};
        }
        // Dates go in as the day number of db::toDays, the form generateDemo writes too.
        return db::toDays(dt);
    }
    if (col.type.startsWith(u"NUMBER") || col.type.startsWith(u"INTEGER")) {
        // Takes 12, 12., .5 and -3.25; an exponent, a decimal comma or a space is refused before
        // any conversion.
        static const QRegularExpression shape(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
        if (!shape.match(field).hasMatch()) {
            *why = QStringLiteral("\"%1\" is not a number (digits with a full stop)").arg(field);
            return {};
        }
        // Stored as written or refused: never rounded to the nearest integer a real holds, nor
        // turned into infinity.
        bool ok = false;
        // Whole numbers go through 64-bit integers: 9007199254740993 stays exact, where a double
        // would give 9007199254740992, and 9223372036854775808 does not fit and is refused.
        if (!field.contains(u'.')) {
            const qint64 n = field.toLongLong(&ok);
            if (ok)
                return n;
        } else {
            const double d = field.toDouble(&ok);
            if (ok && std::isfinite(d))
                return d;
        }
        *why = QStringLiteral("\"%1\" is out of range for a number").arg(field);
        return {};
    }
    if (col.type.startsWith(u"BLOB")) {
        QString hex = field;
        if (hex.startsWith(u"0x", Qt::CaseInsensitive))
            hex = hex.mid(2);
        // Whole pairs of digits, at least one: 0x0A1B gives two bytes, while 0x alone or an odd
        // count is refused. The check is needed because fromHex skips characters that are not
        // hexadecimal.
        static const QRegularExpression shape(QStringLiteral(R"(^([0-9A-Fa-f]{2})+$)"));
        if (!shape.match(hex).hasMatch()) {
            *why = QStringLiteral("not hexadecimal bytes");
            return {};
        }
        return QByteArray::fromHex(hex.toLatin1());
    }
    if (col.maxChars > 0 && field.size() > col.maxChars) {
        *why = QStringLiteral("%1 characters where at most %2 fit").arg(field.size()).arg(col.maxChars);
        return {};
    }
    return field;
}

// Loads one file inside a savepoint, a record at a time; on the first fault nothing of it stays.
// `sofar` hears of the rows so far every so many rows.
LoadedFile loadFile(SqliteFile& db, const QString& table, QIODevice& file, const std::function<void(int)>& sofar)
{
    LoadedFile loaded;
    loaded.table = table;
    const QList<TableColumn> tableCols = tableColumns(db, table);
    if (tableCols.isEmpty())
        throw Refusal{0, {}, QStringLiteral("there is no table %1").arg(table)};
    CsvReader reader(file);
    CsvRecord rec;
    auto next = [&] {
        try {
            return reader.next(rec);
        } catch (const db::DatabaseError& e) {
            static const QRegularExpression lineNo(QStringLiteral(R"(^line (\d+): (.*)$)"));
            const auto m = lineNo.match(e.message());
            throw Refusal{m.hasMatch() ? m.captured(1).toInt() : 0, {}, m.hasMatch() ? m.captured(2) : e.message()};
        }
    };
    if (!next())
        throw Refusal{1, {}, QStringLiteral("the first row must name the columns")};

    QList<Target> targets;
    const CsvRecord header = rec;
    for (int i = 0; i < header.fields.size(); ++i) {
        const QString name = header.fields[i].trimmed().toLower();
        const auto it = std::find_if(tableCols.begin(), tableCols.end(), [&](const TableColumn& c) { return c.name == name; });
        if (it == tableCols.end())
            throw Refusal{header.line, header.fields[i], QStringLiteral("%1 has no such column").arg(table)};
        for (const Target& t : targets)
            if (t.name == name)
                throw Refusal{header.line, header.fields[i], QStringLiteral("the column is named twice")};
        Target t{name, it->type, 0};
        static const QRegularExpression size(QStringLiteral(R"(^VARCHAR2?\((\d+)\))"));
        if (const auto m = size.match(t.type); m.hasMatch())
            t.maxChars = m.captured(1).toInt();
        targets << t;
        loaded.columns << name;
    }

    QStringList names, marks;
    for (int i = 0; i < targets.size(); ++i) {
        names << u'"' + targets[i].name + u'"';
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    Statement insert(db, QStringLiteral("insert into \"%1\" (%2) values (%3)")
                             .arg(QString(table).replace(u'"', QStringLiteral("\"\"")), names.join(u", "), marks.join(u", ")));
    int& rows = loaded.rows;
    while (next()) {
        // In a file of one column this also passes over an empty field, so such a line adds no row
        // of NULL.
        if (rec.fields.size() == 1 && rec.fields.first().isEmpty())
            continue; // a blank line
        if (rec.fields.size() != targets.size())
            throw Refusal{rec.line, {},
                          QStringLiteral("%1 fields where the header names %2").arg(rec.fields.size()).arg(targets.size())};
        for (int i = 0; i < targets.size(); ++i) {
            QString why;
            const QVariant v = convert(rec.fields[i], targets[i], &why);
            if (!why.isEmpty())
                throw Refusal{rec.line, targets[i].name, why};
            insert.bind(i + 1, v);
        }
        // Any database error here is first taken as this row's fault, a full disk too; the
        // rollback to the savepoint in importCsvFolder shows whether the transaction still stands.
        try {
            insert.run();
        } catch (const db::DatabaseError& e) {
            insert.reset();
            // Constraint messages name the columns at fault ("... failed: table.column").
            static const QRegularExpression col(QStringLiteral(R"(failed: (.*)$)"));
            const auto m = col.match(e.message());
            throw Refusal{rec.line, m.hasMatch() ? m.captured(1) : QString(), e.message()};
        }
        if (++rows % 1024 == 0)
            sofar(rows);
    }
    return loaded;
}

} // namespace

ImportReport importCsvFolder(const QString& databasePath, const QString& folder, const LoadProgress& progress,
                             const RefusalSink& refused)
{
    const QDir dir(folder);
    if (!dir.exists())
        throw db::DatabaseError(QStringLiteral("Folder %1 does not exist").arg(folder));
    if (!QFileInfo::exists(databasePath))
        throw db::DatabaseError(QStringLiteral("Database file not found: %1").arg(databasePath));
    SqliteFile db(databasePath, false);
    // Before the transaction, so a database of another schema is left untouched.
    requireCurrentSchema(db);
    ImportReport report;
    const auto refuse = [&](const QString& message) { report.refuse(message, refused); };
    // Names only: a listing that kept every entry's details would grow with the folder.
    QStringList files;
    qint64 bytes = 0;
    for (QDirIterator it(folder, {QStringLiteral("*.csv")}, QDir::Files); it.hasNext();) {
        it.next();
        files << it.fileName();
        bytes += it.fileInfo().size();
    }
    files.sort();
    // How far the import has come, by the bytes of the files read.
    qint64 bytesRead = 0, rowsLoaded = 0;
    const auto tell = [&](qint64 rows, qint64 read) {
        // Files that are all empty sum to 0 bytes, which would divide by zero; the cap covers a
        // file that grew after it was listed.
        if (progress)
            progress(rows, bytes > 0 ? std::min(1.0, double(read) / double(bytes)) : 1.0);
    };
    // Takes the write lock at once, so that a database busy with another writer fails here and not
    // after files have been read. It stands outside the try, since there is nothing to roll back
    // when it fails.
    db.exec(QStringLiteral("begin immediate"));
    try {
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString& file = files[i];
            const QString table = file.chopped(4);
            db.exec(QStringLiteral("savepoint file"));
            // Declared outside the try so that a refused file's bytes still count as read and the
            // share reaches the end.
            qint64 fileBytes = 0;
            try {
                QFile f(dir.filePath(file));
                // A device or a pipe named *.csv would be read without end.
                const QFileInfo info(f);
                if (!info.isFile())
                    throw Refusal{0, {}, QStringLiteral("not a regular file")};
                fileBytes = info.size();
                if (!f.open(QIODevice::ReadOnly))
                    throw Refusal{0, {}, f.errorString()};
                if (table != table.toLower() || table.count(u'.') != 1)
                    throw Refusal{0, {}, QStringLiteral("the name must be <schema>.<table>.csv in lower case")};
                // f.pos() is the end of the last block the reader took, so the share runs a little
                // ahead of the rows inserted.
                LoadedFile loaded =
                    loadFile(db, table, f, [&](int sofar) { tell(rowsLoaded + sofar, bytesRead + f.pos()); });
                db.exec(QStringLiteral("release file"));
                loaded.file = file;
                rowsLoaded += loaded.rows;
                report.loaded << loaded;
            } catch (const Refusal& r) {
                try {
                    // Rolling back to a savepoint leaves it open; the release closes it, so the
                    // next file's savepoint of the same name does not nest inside this one.
                    db.exec(QStringLiteral("rollback to file; release file"));
                } catch (const db::DatabaseError&) {
                    // The engine ended the transaction itself (a full disk): the fault is the
                    // import's, not this file's.
                    throw db::DatabaseError(QStringLiteral("%1: %2").arg(file, r.message));
                }
                QString where = file;
                if (r.line > 0)
                    where += QStringLiteral(", line %1").arg(r.line);
                if (!r.column.isEmpty())
                    where += QStringLiteral(", column %1").arg(r.column.toUpper());
                refuse(QStringLiteral("%1: %2 (nothing of this file was loaded)").arg(where, r.message));
            }
            bytesRead += fileBytes;
            tell(rowsLoaded, bytesRead);
        }
        db.exec(QStringLiteral("commit"));
    } catch (const db::DatabaseError& e) {
        try {
            db.exec(QStringLiteral("rollback"));
        } catch (const db::DatabaseError&) {
            // Already rolled back by the engine; the error that got us here is the one to tell.
        }
        throw db::DatabaseError(e.message() + QStringLiteral(" (nothing was loaded)"));
    }
    return report;
}

} // namespace kv::server
