#pragma once
#include "table_output.h"

#include "files/part_file.h"

#include <QStringList>

namespace kv::report {

// A table as a CSV file that a Brazilian spreadsheet opens as it stands: UTF-8 with a byte-order
// mark, fields separated by ";", numbers with a decimal comma, dates dd/mm/yyyy (and hh:mm:ss when
// they have a time of day), a field holding ";", a quote or a line break quoted with its quotes
// doubled. A text that a spreadsheet would take for a formula (it starts with "=", "+", "-", "@",
// a tab or a carriage return) is quoted and starts with an apostrophe, so it is shown, never run.
// Built in a part file beside `path` (kv::files::PartFile, which also decides whether `path` may
// be written); only commit() puts it in place, so a failure or an abandoned writer leaves an
// existing file as it was.
class CsvWriter : public TableOutput {
public:
    CsvWriter(const QString& path, const QStringList& header);
    void writeRow(const QVariantList& cells) override;
    // Finishes the file and replaces the one at the path with it; throws kv::Error when it cannot.
    void commit();

    // One field as the file holds it.
    static QString field(const QVariant& value);

private:
    void writeLine(const QString& line);
    void writeBytes(const QByteArray& bytes);
    kv::files::PartFile part_;
};

} // namespace kv::report
