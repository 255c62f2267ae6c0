#pragma once
// Reads a workbook back with a real reader (openpyxl, run by Debian's own python3) and describes
// it: sheet names, every non-blank cell of the first sheet as "A1=kind:value|format", and the
// columns given a width.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace kvtest {

struct Workbook {
    bool read = false;
    QString error;
    QStringList sheets;
    QStringList cells; // in row order: "B2=number:1.5|General", "C2=date:2024-03-05T00:00:00|dd/mm/yyyy"
    QStringList widths; // columns of a width of their own: "C=11.0"
};

inline Workbook readXlsx(const QString& path)
{
    static const char* script = R"(
import json, re, sys, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = []
for row in ws.iter_rows():
    for c in row:
        v = c.value
        if v is None:
            continue
        if isinstance(v, datetime.datetime):
            kind, text = 'date', v.isoformat()
        elif isinstance(v, bool):
            kind, text = 'bool', str(v)
        elif isinstance(v, (int, float)):
            kind, text = 'number', repr(v)
        else:
            # openpyxl leaves the format's escapes (_x000D_) in a cell's own text as they are; a
            # spreadsheet reads them as the character they stand for.
            kind, text = 'text', re.sub('_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), v)
        cells.append('%s=%s:%s|%s' % (c.coordinate, kind, text, c.number_format))
widths = ['%s=%.1f' % (k, d.width) for k, d in sorted(ws.column_dimensions.items()) if d.customWidth]
print(json.dumps({'sheets': wb.sheetnames, 'cells': cells, 'widths': widths}))
)";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
    Workbook w;
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        w.error = QString::fromUtf8(p.readAllStandardError());
        return w;
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (const auto& s : o.value(QStringLiteral("sheets")).toArray())
        w.sheets << s.toString();
    for (const auto& c : o.value(QStringLiteral("cells")).toArray())
        w.cells << c.toString();
    for (const auto& c : o.value(QStringLiteral("widths")).toArray())
        w.widths << c.toString();
    w.read = true;
    return w;
}

} // namespace kvtest
