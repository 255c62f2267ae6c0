#pragma once
#include "column_widths.h"
#include "table_output.h"

#include <QSet>
#include <QStringList>

namespace kv::report {

class XlsxWriter;

// One sheet of a workbook filled as a table, ready to read when it opens: the header of column
// names in bold, frozen and filtered (see XlsxWriter::setUpTable), every column as wide as what it
// shows, the integer columns without decimals. Several tables of one workbook may take rows in
// turns. finish() before the workbook's commit.
class XlsxTable : public TableOutput {
public:
    // The writer's sheet `sheet` (0: the one it was made with) gets the header now.
    XlsxTable(XlsxWriter& writer, int sheet, const QStringList& header, const QSet<int>& integerColumns = {});

    void writeRow(const QVariantList& cells) override;
    qint64 rows() const { return rows_; }
    // Sets the widths and the filter, now that every row is there.
    void finish();

private:
    XlsxWriter& writer_;
    int sheet_;
    int columns_;
    qint64 rows_ = 0;
    ColumnWidths widths_;
};

} // namespace kv::report
