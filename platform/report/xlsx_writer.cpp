#include "xlsx_writer.h"

#include <QDir>
#include <QSet>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <xlsxwriter.h>

namespace kv::report {

namespace {

[[noreturn]] void fail(const QString& what, lxw_error error)
{
    throw XlsxError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(lxw_strerror(error))));
}

void check(lxw_error error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("Cell at row %1, column %2").arg(row + 1).arg(column + 1), error);
}

} // namespace

struct XlsxWriter::Book {
    QTemporaryFile part; // the workbook being built, beside its target
    QByteArray partName;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr; // the selected one, where cells go
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* integer = nullptr;
    lxw_format* header = nullptr;
    struct Sheet {
        lxw_worksheet* sheet;
        QSet<int> integerColumns;
    };
    std::vector<Sheet> sheets;
    int selected = 0;
    QByteArray title, author; // the library keeps pointers to them until the file is written

    Sheet& current()
    {
        if (!sheet)
            throw XlsxError(QStringLiteral("The workbook is already closed"));
        return sheets[size_t(selected)];
    }

    ~Book()
    {
        if (workbook)
            lxw_workbook_free(workbook);
    }
};

XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName) : book_(std::make_unique<Book>()), path_(path)
{
    const QFileInfo target(path);
    book_->part.setFileTemplate(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!book_->part.open())
        throw XlsxError(QStringLiteral("Cannot write in %1: %2").arg(target.absolutePath(), book_->part.errorString()));
    book_->part.close();
    book_->partName = QFile::encodeName(book_->part.fileName());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE; // a million rows pass the plain zip's 4 GiB only with it
    book_->workbook = workbook_new_opt(book_->partName.constData(), &options);
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("Cannot start a workbook"));
    book_->date = workbook_add_format(book_->workbook);
    book_->dateTime = workbook_add_format(book_->workbook);
    book_->integer = workbook_add_format(book_->workbook);
    book_->header = workbook_add_format(book_->workbook);
    if (!book_->date || !book_->dateTime || !book_->integer || !book_->header)
        throw XlsxError(QStringLiteral("Cannot add the cell formats"));
    format_set_num_format(book_->date, "dd/mm/yyyy");
    format_set_num_format(book_->dateTime, "dd/mm/yyyy hh:mm:ss");
    format_set_num_format(book_->integer, "0");
    format_set_bold(book_->header);
    addSheet(sheetName);
}

XlsxWriter::~XlsxWriter() = default;

void XlsxWriter::writeText(int row, int column, const QString& text)
{
    if (!book_->sheet)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    check(worksheet_write_string(book_->sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr),
          row, column);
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
    const bool withTime = t != QTime(0, 0);
    // A spreadsheet's dates start in 1900; earlier ones keep their text.
    if (d.year() < 1900 || d.year() > 9999)
        return writeText(row, column, value.toString(withTime ? QStringLiteral("dd/MM/yyyy HH:mm:ss")
                                                              : QStringLiteral("dd/MM/yyyy")));
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(book_->sheet, lxw_row_t(row), lxw_col_t(column), &dt,
                                   withTime ? book_->dateTime : book_->date),
          row, column);
}

void XlsxWriter::setColumnWidth(int column, double width)
{
    // The column keeps its number format: the library sets both at once.
    lxw_format* format = book_->current().integerColumns.contains(column) ? book_->integer : nullptr;
    check(worksheet_set_column(book_->sheet, lxw_col_t(column), lxw_col_t(column), width, format), 0, column);
}

void XlsxWriter::addSheet(const QString& name)
{
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    lxw_worksheet* added = workbook_add_worksheet(book_->workbook, name.toUtf8().constData());
    if (!added)
        throw XlsxError(QStringLiteral("Cannot add the sheet '%1'").arg(name));
    book_->sheets.push_back({added, {}});
    book_->sheet = added;
    book_->selected = int(book_->sheets.size()) - 1;
}

void XlsxWriter::selectSheet(int index)
{
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    if (index < 0 || size_t(index) >= book_->sheets.size())
        throw XlsxError(QStringLiteral("No sheet %1").arg(index + 1));
    book_->selected = index;
    book_->sheet = book_->sheets[size_t(index)].sheet;
}

void XlsxWriter::setUpTable()
{
    book_->current();
    lxw_worksheet* s = book_->sheet;
    check(worksheet_set_row(s, 0, LXW_DEF_ROW_HEIGHT, book_->header), 0, 0);
    worksheet_freeze_panes(s, 1, 0);
    check(worksheet_repeat_rows(s, 0, 0), 0, 0);
    worksheet_set_landscape(s);
    worksheet_fit_to_pages(s, 1, 0); // as many pages down as the rows take
}

void XlsxWriter::setIntegerColumn(int column)
{
    book_->current().integerColumns.insert(column);
    check(worksheet_set_column(book_->sheet, lxw_col_t(column), lxw_col_t(column), LXW_DEF_COL_WIDTH, book_->integer),
          0, column);
}

void XlsxWriter::setAutofilter(int lastRow, int lastColumn)
{
    book_->current();
    check(worksheet_autofilter(book_->sheet, 0, 0, lxw_row_t(lastRow), lxw_col_t(lastColumn)), lastRow, lastColumn);
}

void XlsxWriter::setProperties(const QString& title, const QString& author)
{
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    book_->title = title.toUtf8();
    book_->author = author.toUtf8();
    lxw_doc_properties properties{};
    properties.title = book_->title.data();
    properties.author = book_->author.data();
    const lxw_error error = workbook_set_properties(book_->workbook, &properties);
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("Cannot set the document's properties"), error);
}

void XlsxWriter::commit()
{
    if (!book_->workbook)
        throw XlsxError(QStringLiteral("The workbook is already closed"));
    book_->sheet = nullptr;
    const lxw_error closed = workbook_close(book_->workbook); // frees the workbook, whatever it returns
    book_->workbook = nullptr;
    if (closed != LXW_NO_ERROR)
        fail(QStringLiteral("Cannot write %1").arg(path_), closed);
    // The part was made private; the workbook gets the old file's permissions, or the usual ones.
    const QString part = book_->part.fileName();
    const auto permissions = QFileInfo::exists(path_) ? QFile::permissions(path_)
                                                      : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                            | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    if (!QFile::setPermissions(part, permissions))
        throw XlsxError(QStringLiteral("Cannot set the permissions of %1").arg(part));
    // rename() replaces the old file in one step: it is there whole until the new one is.
    if (std::rename(book_->partName.constData(), QFile::encodeName(path_).constData()) != 0)
        throw XlsxError(QStringLiteral("Cannot replace %1: %2").arg(path_, QString::fromLocal8Bit(std::strerror(errno)))
                            );
    book_->part.setAutoRemove(false);
}

} // namespace kv::report
