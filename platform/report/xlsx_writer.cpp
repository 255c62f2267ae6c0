/*
 * Writes cells to a workbook through libxlsxwriter, building it in a part file beside the target.
 * The constructor opens the part, the workbook, a first sheet and two date formats. Text passes
 * through cellText first, and numbers or dates the format cannot hold are written as text.
 * commit() closes the workbook and then commits the part; it clears the sheet pointer, which is
 * how later writes know to throw. Library errors are thrown as XlsxError.
 */
#include "xlsx_writer.h"

#include "files/part_file.h"

#include <cmath>
#include <optional>
#include <xlsxwriter.h>

namespace kv::report {

namespace {

[[noreturn]] void fail(const QString& what, lxw_error error)
{
    throw XlsxError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(error))));
}

// The message counts from 1, as a spreadsheet does: row 0, column 2 is reported as row 1, column
// 3.
void check(lxw_error error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("Cell at row %1, column %2").arg(row + 1).arg(column + 1), error);
}

bool isAsciiHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

bool carriedByXml(char16_t c)
{
    return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == u'\t' || c == u'\n' || c == u'\r';
}

// Whether `text` holds the format's escape of a character (_x000D_) from `at` on: a spreadsheet
// would read it as that character.
bool spellsAnEscape(const QString& text, qsizetype at)
{
    // The caller has already matched the underscore at `at`; the size test comes first so that the
    // indexes up to at + 6 exist.
    if (at + 7 > text.size() || text[at + 1] != u'x' || text[at + 6] != u'_')
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!isAsciiHexDigit(text[i].unicode()))
            return false;
    return true;
}

// What of `text` a cell holds (see writeText); sets `adjusted` when that is not all of it.
QString cellText(const QString& text, bool* adjusted)
{
    QString out;
    out.reserve(std::min<qsizetype>(text.size(), kXlsxMaxCellChars));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate() || !carriedByXml(c.unicode())) {
            out += QChar::ReplacementCharacter;
            *adjusted = true;
        } else if (c == u'_' && spellsAnEscape(text, i)) {
            // The text _x000D_ is stored as _x005F_x000D_ and so reads back as it was given.
            out += QStringLiteral("_x005F_"); // the format's escape for an underscore that would start one
        } else {
            out += c;
        }
    }
    // Measured on the result, since escapes lengthen it. With a limit of 10, keep starts at 9 to
    // leave room for the ellipsis; an escape at index 4 would end at 11, so keep drops to 4, while
    // one at 2 ends at 9 and stays.
    if (out.size() > kXlsxMaxCellChars) {
        // Never half of a pair, nor part of an escape written above.
        qsizetype keep = kXlsxMaxCellChars - 1;
        if (out[keep - 1].isHighSurrogate())
            --keep;
        if (const qsizetype escape = out.lastIndexOf(QStringLiteral("_x005F_"), keep - 1); escape >= 0 && escape + 7 > keep)
            keep = escape;
        out.truncate(keep);
        out += QChar(0x2026);
        *adjusted = true;
    }
    return out;
}

} // namespace

// Owns the workbook, which in turn owns the sheet and the formats. The destructor frees a workbook
// that commit() has not closed, also when the XlsxWriter constructor throws halfway, since book_
// is already built by then.
struct XlsxWriter::Book {
    std::optional<kv::files::PartFile> part; // the workbook being built, beside its target
    QByteArray partName;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;

    ~Book()
    {
        if (workbook)
            lxw_workbook_free(workbook);
    }
};

XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName) : book_(std::make_unique<Book>()), path_(path)
{
    book_->part.emplace(path);
    book_->part->file().close(); // the library writes it by name
    book_->partName = QFile::encodeName(book_->part->path());
    lxw_workbook_options options{};
    // The library flushes a row to a temporary file when a later one starts, so cells must arrive
    // in row order; a row left behind cannot be written to again.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a million rows pass the plain zip's 4 GiB only with it
    book_->workbook = workbook_new_opt(book_->partName.constData(), &options);
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("Cannot start a workbook"));
    book_->sheet = workbook_add_worksheet(book_->workbook, sheetName.toUtf8().constData());
    if (!book_->sheet)
        throw XlsxError(QStringLiteral("Cannot add the sheet '%1'").arg(sheetName));
    book_->date = workbook_add_format(book_->workbook);
    book_->dateTime = workbook_add_format(book_->workbook);
    if (!book_->date || !book_->dateTime)
        throw XlsxError(QStringLiteral("Cannot add the date formats"));
    format_set_num_format(book_->date, "dd/mm/yyyy");
    format_set_num_format(book_->dateTime, "dd/mm/yyyy hh:mm:ss");
}

XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::writeText(int row, int column, const QString& text)
{
    if (!book_->sheet)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    bool adjusted = false;
    const QString held = cellText(text, &adjusted);
    check(worksheet_write_string(book_->sheet, lxw_row_t(row), lxw_col_t(column), held.toUtf8().constData(), nullptr),
          row, column);
    if (adjusted)
        markAdjusted(row, column);
}

void XlsxWriter::markAdjusted(int row, int column)
{
    if (lastAdjusted_ == std::pair{row, column})
        return; // one cell, however many reasons
    lastAdjusted_ = {row, column};
    // Only the first adjusted cell's position is kept, beside the count: (3,1), (3,1), (7,0) gives
    // a count of 2 with row 3, column 1.
    if (adjusted_.count++ == 0) {
        adjusted_.row = row;
        adjusted_.column = column;
    }
}

void XlsxWriter::writeNumber(int row, int column, double value)
{
    if (!book_->sheet)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    // The file format has no infinities; their text keeps what the value was.
    if (!std::isfinite(value))
        return writeText(row, column, QString::number(value));
    check(worksheet_write_number(book_->sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), row, column);
}

void XlsxWriter::writeDateTime(int row, int column, const QDateTime& value)
{
    if (!book_->sheet)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    const QDate d = value.date();
    const QTime t = value.time();
    // Midnight counts as no time, so such a value shows its date alone.
    const bool withTime = t != QTime(0, 0);
    // A spreadsheet's dates start in 1900; earlier ones keep their text.
    if (d.year() < 1900 || d.year() > 9999)
        return writeText(row, column, value.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                              : QStringLiteral("dd/MM/yyyy")));
    // Milliseconds go in as a fraction of the seconds: 15 s and 250 ms is 15.25.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(book_->sheet, lxw_row_t(row), lxw_col_t(column), &dt,
                                   withTime ? book_->dateTime : book_->date),
          row, column);
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    if (!book_->sheet)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    // A width has no row of its own, so an error names the column's first one.
    check(worksheet_set_column(book_->sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr), 0, column);
}

void XlsxWriter::commit()
{
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    book_->sheet = nullptr;
    const lxw_error closed = workbook_close(book_->workbook); // frees the workbook, whatever it returns
    // Cleared before the possible throw below, so that ~Book does not free the workbook a second
    // time.
    book_->workbook = nullptr;
    if (closed != LXW_NO_ERROR)
        fail(QStringLiteral("Cannot write %1").arg(path_), closed);
    // Reached only when the close succeeded, so a workbook that failed to write is not committed.
    book_->part->commit();
}

} // namespace kv::report
