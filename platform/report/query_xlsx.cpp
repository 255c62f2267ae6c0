/*
 * Exports the rows of an open query to a workbook or a CSV file. Both writers rewind the query,
 * turn each field into a cell value, write a row per record and report the running count, and both
 * commit only after the last row. A progress callback that returns false raises kv::Abort, so the
 * commit is skipped. The workbook side also settles column widths and marks number and date fields
 * that had to be written as text.
 */
#include "query_xlsx.h"
#include "column_widths.h"
#include "csv_writer.h"
#include "xlsx_writer.h"

#include "db/error.h"
#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"

#include <vector>

namespace kv::report {

using kv::db::FieldType;

QVariant cellByFieldType(const kv::db::Field& field)
{
    if (field.isNull())
        return {};
    // Beyond 2^53 a double no longer holds every whole number.
    constexpr qint64 exactLimit = qint64(1) << 53;
    try {
        switch (field.type()) {
        case FieldType::Float:
        case FieldType::Integer: {
            // A 64-bit whole number is compared before it becomes a double: 9007199254740991 goes
            // out as a number, 9007199254740992 and its negative as text.
            const QVariant v = field.value();
            if (v.typeId() == QMetaType::LongLong && (v.toLongLong() >= exactLimit || v.toLongLong() <= -exactLimit))
                return QString::number(v.toLongLong());
            return field.asFloat();
        }
        case FieldType::DateTime: return field.asDateTime();
        default: return field.asString();
        }
    } catch (const kv::db::DatabaseError&) {
        // A value the column's type cannot read keeps its text, as stored: the field's own text
        // conversion of a date refuses it too.
        return QString::fromUtf8(field.asBlob());
    }
}

namespace {

// Base 26 without a zero digit, hence the c - 1 in each step. Column 27 starts as 28: 27 % 26
// gives B, 27 / 26 leaves 1, which gives A, so the result is AB.
QString columnLetters(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

} // namespace

QString adjustedCellsText(const XlsxAdjustments& adjusted)
{
    if (adjusted.count == 0)
        return {};
    // The stored position counts from 0: row 4 and column 1 read as "linha 5, coluna B".
    const QString where = QStringLiteral("linha %1, coluna %2").arg(adjusted.row + 1).arg(columnLetters(adjusted.column));
    return adjusted.count == 1
               ? QStringLiteral("1 célula foi ajustada para caber na planilha (%1).").arg(where)
               : QStringLiteral("%1 células foram ajustadas para caber na planilha (a primeira na %2).")
                     .arg(adjusted.count)
                     .arg(where);
}

namespace {

constexpr double defaultWidth = 8.43;   // a new sheet's columns, in characters
constexpr double dateWidth = 11;        // dd/mm/yyyy
constexpr double dateTimeWidth = 19.5;  // dd/mm/yyyy hh:mm:ss

void step(const RowProgress& progress, qint64 rows)
{
    if (progress && !progress(rows))
        throw kv::Abort();
}

void requireOpen(const kv::db::Query& query)
{
    if (!query.isOpen())
        throw kv::Error(QStringLiteral("A consulta não está aberta."));
}

} // namespace

QueryXlsxResult writeQueryXlsx(kv::db::Query& query, const QString& path, const QuerySheet& sheet,
                               const RowProgress& progress)
{
    requireOpen(query);
    // A request for more columns than the query has is cut to its field count, so 5 of 3 gives 3;
    // `widths` and `typed` are sized by this number.
    const int columns = sheet.columns > 0 ? qMin(sheet.columns, query.fieldCount()) : query.fieldCount();
    XlsxWriter writer(path, sheet.sheetName);
    std::vector<double> widths(size_t(columns), defaultWidth);
    ColumnWidths fitted;
    if (sheet.readyTable) {
        writer.setProperties(sheet.title, sheet.author);
        writer.setUpTable();
        for (int c = 0; c < columns; ++c)
            if (query.columns()[c].type == kv::db::FieldType::Integer
                || sheet.integerColumns.contains(query.columns()[c].name, Qt::CaseInsensitive))
                writer.setIntegerColumn(c);
    }
    const auto header = [&] {
        for (int c = 0; c < columns; ++c) {
            const QString name = query.columns()[c].name;
            writer.writeText(0, c, name);
            if (sheet.fitColumnWidths && widths[c] < name.size())
                widths[c] = name.size() + 3;
            fitted.fitHeader(c, name);
        }
    };
    if (!sheet.headerWithFirstRow)
        header();
    // Columns whose values are numbers or dates: a text there is a value written otherwise.
    std::vector<bool> typed(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const FieldType t = query.columns()[c].type;
        typed[size_t(c)] = t == FieldType::Float || t == FieldType::Integer || t == FieldType::DateTime;
    }
    query.first();
    qint64 records = 0;
    for (; !query.eof(); query.next()) {
        if (records == 0 && sheet.headerWithFirstRow)
            header();
        // The sheet's last row is the writer's to enforce: a refused row fails the whole file.
        const int row = int(records) + 1;
        for (int c = 0; c < columns; ++c) {
            const kv::db::Field field = query.field(c);
            const QVariant v = sheet.cell(field);
            if (typed[size_t(c)] && v.typeId() == QMetaType::QString)
                writer.markAdjusted(row, c);
            // Only a double or a QDateTime gets a cell of its own kind. Another valid type, an int
            // or a QDate from a custom `cell` for instance, is written as text.
            switch (v.typeId()) {
            case QMetaType::UnknownType: break;
            case QMetaType::Double: writer.writeNumber(row, c, v.toDouble()); break;
            case QMetaType::QDateTime: {
                // A date wider than its column shows as ### until someone widens it.
                const QDateTime dt = v.toDateTime();
                writer.writeDateTime(row, c, dt);
                widths[c] = qMax(widths[c], dt.time() == QTime(0, 0) ? dateWidth : dateTimeWidth);
                break;
            }
            default: writer.writeText(row, c, v.toString()); break;
            }
            if (sheet.fitColumnWidths && !field.isNull()) {
                // For numbers and dates the field's own text is measured, not the cell as
                // displayed. A column grows only when a text is longer than its present width: 12
                // characters give 22, and a later 20 changes nothing.
                const qsizetype length = (v.typeId() == QMetaType::QString ? v.toString() : field.asString()).size();
                if (widths[c] < length)
                    widths[c] = double(length) + 10;
            }
            if (sheet.readyTable)
                fitted.fit(c, v);
        }
        ++records;
        step(progress, records);
    }
    // Here the fitted widths replace those gathered above, the date widths included. The header is
    // row 0, so the last record's row equals `records`: ten records end at row 10.
    if (sheet.readyTable) {
        for (int c = 0; c < columns; ++c)
            widths[c] = fitted.width(c);
        writer.setAutofilter(int(records), columns - 1);
    }
    // Columns still at the default get no width of their own. 255 characters is the widest a
    // workbook column may be.
    for (int c = 0; c < columns; ++c)
        if (widths[c] != defaultWidth)
            writer.setColumnWidth(c, qMin(widths[c], 255.0));
    writer.commit();
    return {records, writer.adjustments()};
}

// Every field goes out, through cellByFieldType(); a choice of columns and a custom cell function
// exist only for the workbook.
qint64 writeQueryCsv(kv::db::Query& query, const QString& path, const RowProgress& progress)
{
    requireOpen(query);
    QStringList header;
    for (const auto& column : query.columns())
        header << column.name;
    CsvWriter csv(path, header);
    query.first();
    qint64 records = 0;
    QVariantList cells;
    for (; !query.eof(); query.next()) {
        cells.clear();
        for (int c = 0; c < query.fieldCount(); ++c)
            cells << cellByFieldType(query.field(c));
        csv.writeRow(cells);
        step(progress, ++records);
    }
    csv.commit();
    return records;
}

} // namespace kv::report
