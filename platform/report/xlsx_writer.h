#pragma once
#include "db/error.h"

#include <QDateTime>
#include <QString>
#include <memory>

namespace kv::report {

// Something the spreadsheet library refused; the message says what and where.
class XlsxError : public kv::Error {
public:
    using kv::Error::Error;
};

// An Excel 2007 workbook, written row by row in constant memory. Rows must come in order within
// each sheet (cells within a row in any order); the sheets may be written in turns. The workbook is built in a file beside `path`; only
// commit() puts it in place, so a failure or an abandoned writer leaves an existing file as it
// was. Every refusal of the library (a row past the sheet's last, a text too long, a full disk)
// throws XlsxError.
class XlsxWriter {
public:
    XlsxWriter(const QString& path, const QString& sheetName);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Rows and columns from 0. A cell never written stays blank.
    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    // Shown as dd/mm/yyyy, or dd/mm/yyyy hh:mm:ss when the value has a time of day.
    void writeDateTime(int row, int column, const QDateTime& value);

    // In characters of the default font; any time before commit().
    void setColumnWidth(int column, double width);

    // A sheet after the others, selected: the cells written from now on go to it.
    void addSheet(const QString& name);
    // The sheet cells go to: 0 is the first, then in the order added.
    void selectSheet(int index);
    // The selected sheet opens ready to read as a table: its first row a bold header, frozen on
    // screen and repeated on every printed page; printed landscape, one page wide. Before the
    // sheet's first row is written.
    void setUpTable();
    // Numbers in this column of the selected sheet show as whole numbers. Before the column's
    // first cell is written: a cell takes its column's format as it is written.
    void setIntegerColumn(int column);
    // A filter on the header over the rows below it, down to `lastRow`.
    void setAutofilter(int lastRow, int lastColumn);
    // The title and author the file's properties show.
    void setProperties(const QString& title, const QString& author);

    // Finishes the workbook and replaces the file at the path with it.
    void commit();

private:
    struct Book;
    std::unique_ptr<Book> book_;
    QString path_;
};

} // namespace kv::report
