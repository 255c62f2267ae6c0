#pragma once
#include "xlsx_writer.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace kv::db {
class Field;
class Query;
} // namespace kv::db

namespace kv::report {

// What a field's value becomes in a cell: an invalid QVariant leaves the cell blank, a double is
// a number, a QDateTime a date, anything else its text. A text for a field of a number or date
// type counts the cell as adjusted.
using CellValue = std::function<QVariant(const kv::db::Field&)>;
// By the field's type: numbers, dates, text for the rest; NULL is blank. What the sheet cannot
// hold as the field's type is its text: a whole number of 2^53 or more (a sheet's numbers would
// lose its last digits), a number or date field holding a text that is no number or date.
QVariant cellByFieldType(const kv::db::Field& field);

struct QuerySheet {
    QString sheetName;
    int columns = 0;                // the first fields only; 0 for all
    CellValue cell = cellByFieldType;
    bool headerWithFirstRow = false; // an empty result then leaves the sheet empty
    bool fitColumnWidths = false;   // widen a column to its name + 3 and to its longest text + 10
};

struct QueryXlsxResult {
    qint64 records = 0;
    XlsxAdjustments adjusted; // cells written otherwise than the query held them
};

// Writes the open query's rows, from the first, to a workbook at `path`: a header of column names
// on the first row, then one row per record. A column holding dates is made wide enough to show
// them. The query is left after its last row. The file is replaced only when complete (see
// XlsxWriter).
QueryXlsxResult writeQueryXlsx(kv::db::Query& query, const QString& path, const QuerySheet& sheet);

// "3 células foram ajustadas para caber na planilha (a primeira na linha 5, coluna B).", rows
// and columns as the sheet numbers them; empty when none was.
QString adjustedCellsText(const XlsxAdjustments& adjusted);

} // namespace kv::report
