/*
 * Turns rows of variants into CSV lines and sends them to a part file. The constructor writes the
 * byte-order mark and the header, each writeRow() then adds one line, and commit() must come last.
 * All bytes pass through writeBytes(), where a short write is raised as an error.
 */
#include "csv_writer.h"

#include "db/error.h"

#include <QDateTime>
#include <cmath>

namespace kv::report {

namespace {

bool looksLikeFormula(const QString& text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

QString quoted(QString text)
{
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString number(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The bound keeps the cast within qint64. 1500.0 gives "1500"; 2.5 falls through and gives
    // "2,5".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15).replace(u'.', u',');
}

} // namespace

CsvWriter::CsvWriter(const QString& path, const QStringList& header) : part_(path)
{
    // Must be the first bytes of the file, so it goes out before the header row.
    writeBytes("\xEF\xBB\xBF");
    QVariantList names;
    for (const QString& name : header)
        names << name;
    writeRow(names);
}

QString CsvWriter::field(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return {};
    // Numbers return before the formula check, so -5 stays a number although a text "-5" gets the
    // apostrophe.
    case QMetaType::Double: return number(value.toDouble());
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy") : QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default: break;
    }
    const QString text = value.toString();
    // Checked before the plain quoting, since such a text may also hold separators or quotes: =A;B
    // becomes "'=A;B".
    if (looksLikeFormula(text))
        return quoted(u'\'' + text);
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        return quoted(text);
    return text;
}

void CsvWriter::writeRow(const QVariantList& cells)
{
    QString line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += u';';
        line += field(cells[c]);
    }
    writeLine(line);
}

void CsvWriter::writeLine(const QString& line) { writeBytes((line + QStringLiteral("\r\n")).toUtf8()); }

void CsvWriter::writeBytes(const QByteArray& bytes)
{
    if (part_.file().write(bytes) != bytes.size())
        kv::files::failWriting(part_.target());
}

void CsvWriter::commit() { part_.commit(); }

} // namespace kv::report
