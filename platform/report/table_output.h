#pragma once
#include <QVariantList>

namespace kv::report {

// Where the rows of a table go, one after another under a header of column names: a sheet of a
// workbook, a CSV file. A cell is an invalid QVariant (blank), a double (a number), a QDateTime
// (a date) or text.
class TableOutput {
public:
    virtual ~TableOutput() = default;
    virtual void writeRow(const QVariantList& cells) = 0;
};

} // namespace kv::report
