#pragma once
#include "db/error.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <utility>

namespace kv::report {

// Something the spreadsheet library refused; the message says what and where.
class XlsxError : public kv::Error {
public:
    using kv::Error::Error;
};

// The cells written otherwise than they were given (a text cut or with characters replaced, a
// value of another kind written as text), and the first of them (rows and columns from 0).
struct XlsxAdjustments {
    qint64 count = 0;
    int row = -1, column = -1;
};

// The most characters a cell holds.
constexpr int kXlsxMaxCellChars = 32767;

// An Excel 2007 workbook of one sheet, written row by row in constant memory. Rows must come in
// order (cells within a row in any order). The workbook is built in a part file beside `path`
// (kv::files::PartFile, which also decides whether `path` may be written); only commit() puts it
// in place, so a failure or an abandoned writer leaves an existing file as it was. Every refusal
// of the library (a row past the sheet's last, a full disk) throws XlsxError.
class XlsxWriter {
public:
    XlsxWriter(const QString& path, const QString& sheetName);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Rows and columns from 0. A cell never written stays blank.
    // A text is written whole, except what a cell cannot hold: a character the file's XML cannot
    // carry (a control character other than tab and line breaks, U+FFFE, U+FFFF, half of a
    // surrogate pair) becomes U+FFFD, and a text over kXlsxMaxCellChars is cut to that many,
    // its last character "…"; either counts the cell as adjusted. A carriage return goes as the
    // format's escape _x000D_, and an underscore that would read as the start of one as _x005F_.
    void writeText(int row, int column, const QString& text);
    void writeNumber(int row, int column, double value);
    // Shown as dd/mm/yyyy, or dd/mm/yyyy hh:mm:ss when the value has a time of day.
    void writeDateTime(int row, int column, const QDateTime& value);

    // In characters of the default font; any time before commit().
    void setColumnWidth(int column, double width);

    // Counts a cell as adjusted by the caller (a value written as another kind than its column's).
    void markAdjusted(int row, int column);
    const XlsxAdjustments& adjustments() const { return adjusted_; }

    // Finishes the workbook and replaces the file at the path with it.
    void commit();

private:
    struct Book;
    std::unique_ptr<Book> book_;
    QString path_;
    XlsxAdjustments adjusted_;
    std::pair<int, int> lastAdjusted_{-1, -1};
};

} // namespace kv::report
