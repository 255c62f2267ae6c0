/*
 * Writes a header row and then data rows to one sheet, noting the width each value needs as it
 * passes. The sheet is selected again on each call, since another table sharing the writer may
 * have moved it; finish() applies the widths and the filter.
 */
#include "xlsx_table.h"
#include "xlsx_writer.h"

#include <QDateTime>

namespace kv::report {

XlsxTable::XlsxTable(XlsxWriter& writer, int sheet, const QStringList& header, const QSet<int>& integerColumns)
    : writer_(writer), sheet_(sheet), columns_(int(header.size()))
{
    writer_.selectSheet(sheet_);
    writer_.setUpTable();
    for (int c : integerColumns)
        writer_.setIntegerColumn(c);
    for (int c = 0; c < columns_; ++c) {
        writer_.writeText(0, c, header[c]);
        widths_.fitHeader(c, header[c]);
    }
}

void XlsxTable::writeRow(const QVariantList& cells)
{
    writer_.selectSheet(sheet_);
    // Row 0 is the header, so the first data row is 1 and, after ten rows, finish() filters down
    // to row 10.
    const int row = int(rows_) + 1;
    for (int c = 0; c < int(cells.size()); ++c) {
        const QVariant& v = cells[c];
        switch (v.typeId()) {
        case QMetaType::UnknownType: break;
        case QMetaType::Double: writer_.writeNumber(row, c, v.toDouble()); break;
        case QMetaType::QDateTime: writer_.writeDateTime(row, c, v.toDateTime()); break;
        default: writer_.writeText(row, c, v.toString()); break;
        }
        widths_.fit(c, v);
    }
    ++rows_;
}

void XlsxTable::finish()
{
    writer_.selectSheet(sheet_);
    for (int c = 0; c < columns_; ++c)
        writer_.setColumnWidth(c, widths_.width(c));
    writer_.setAutofilter(int(rows_), columns_ - 1);
}

} // namespace kv::report
