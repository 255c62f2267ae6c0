// `kovra report lines` and `kovra report data`: the report's statements run headless, printed as
// JSON for people and for integrations that read the data instead of the PDF.
#include "command.h"
#include "report_options.h"
#include "sequence_list_runs.h"

#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/field.h"
#include "db/query.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"

#include <cmath>

using namespace kovra;
namespace stm = U_RMapeamentoExpedicaoSaida;

namespace {

QString jsonString(const QString& s)
{
    QString r;
    r.reserve(s.size() + 2);
    r += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'"': r += QStringLiteral("\\\""); break;
        case u'\\': r += QStringLiteral("\\\\"); break;
        case u'\n': r += QStringLiteral("\\n"); break;
        case u'\r': r += QStringLiteral("\\r"); break;
        case u'\t': r += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    r += u'"';
    return r;
}

// JSON has no NaN or infinity, so those become null. The double serves only for that test; the
// digits are made from the variant itself.
QString jsonNumber(const QVariant& v)
{
    if (!std::isfinite(v.toDouble()))
        return QStringLiteral("null");
    return kv::db::exactNumberText(v);
}

// Null is tested before the type, so that a missing number or date is told apart from a zero or an
// empty text. Types without a case of their own are printed as strings.
QString jsonValue(const kv::db::Field& f)
{
    if (f.isNull())
        return QStringLiteral("null");
    switch (f.type()) {
    case kv::db::FieldType::DateTime: return jsonString(kv::db::isoDateTime(f.asDateTime()));
    case kv::db::FieldType::Float:
    case kv::db::FieldType::Integer: return jsonNumber(f.value());
    default: return jsonString(f.asString());
    }
}

// "NAME": for each column of `q`, worked out once per result rather than once per row.
QStringList memberNames(const kv::db::Query& q)
{
    // Upper case keeps the keys the same whichever case the database reports its columns in.
    QStringList names;
    for (int i = 0; i < q.fieldCount(); ++i)
        names << jsonString(q.field(i).name().toUpper()) + QStringLiteral(": ");
    return names;
}

// The current row as {"NAME": value, ...} in select order, with room for more members.
QString jsonRow(const kv::db::Query& q, const QStringList& names, const QString& extra = {})
{
    // `names` must come from memberNames on the same query, since both are indexed by column.
    // `extra` is inserted as it stands, so the caller answers for its JSON syntax.
    QString row(u'{');
    for (int i = 0; i < q.fieldCount(); ++i) {
        if (i > 0)
            row += QStringLiteral(", ");
        row += names[i] + jsonValue(q.field(i));
    }
    if (!extra.isEmpty())
        row += (q.fieldCount() > 0 ? QStringLiteral(", ") : QString()) + extra;
    return row + u'}';
}

// The rows are gathered before anything is printed, so a database error halfway leaves no partial
// array on standard output. No rows give [].
int reportLines(const QStringList& argv)
{
    Args args(argv);
    const QString user = args.option(QStringLiteral("user"));
    const QString path = args.positional(QStringLiteral("DB"));
    args.done();
    return runRefusable([&] {
        kv::db::Database db(QStringLiteral("Data_Base"));
        openReportPlant(db, path, user);
        kv::db::Query q(db);
        stm::prepareQ_Linha(q);
        q.open();
        const QStringList names = memberNames(q);
        QStringList rows;
        for (; !q.eof(); q.next())
            rows << jsonRow(q, names);
        out() << u'[' << rows.join(QStringLiteral(",\n ")) << "]\n";
    });
}

// Works in two passes: the master rows are turned to text with their lists left open while the
// values for each list are collected, then the lists are run together and joined to their rows by
// index.
int reportData(const QStringList& argv)
{
    Args args(argv);
    const ReportFilter filter = ReportFilter::take(args);
    args.done();
    return runRefusable([&] {
        kv::db::Database db(QStringLiteral("Data_Base"));
        kv::db::Query master(db);
        // The master query is only prepared and bound here. It is opened further down, once the
        // snapshot has begun.
        const stm::Filtro filtro = prepareMaster(db, master, filter);
        // The master rows and every list read the same data, while others write.
        db.beginSnapshot();
        // Turns one list's rows into text without the surrounding brackets: the opening one is
        // already in the master row and the closing one is added when printing. An empty list
        // gives an empty text, and so "itens": [].
        SequenceListRuns lists(db, [](kv::db::Query& item) {
            const QStringList names = memberNames(item);
            QStringList list;
            for (; !item.eof(); item.next())
                list << jsonRow(item, names);
            return list.join(QStringLiteral(", "));
        });
        openMaster(master, filtro, filter);
        const QStringList names = memberNames(master);
        QStringList rows;
        std::vector<stm::SequenceListValues> values;
        for (; !master.eof(); master.next()) {
            QString row = jsonRow(master, names, QStringLiteral("\"itens\": ["));
            // jsonRow closes the object too early for this use: {"A": 1, "itens": [} loses its
            // last character and becomes {"A": 1, "itens": [.
            row.chop(1); // closed below, after the row's list
            rows << row;
            values.push_back(stm::sequenceListValues(master, filtro));
        }
        // By now `rows` and `values` hold all that is needed from the master. The note about an
        // empty report goes to standard error, so standard output remains valid JSON.
        master.close();
        noteEmptyReport(qint64(values.size()), filtro);

        // The printing below relies on itens[i] being the list for values[i], and so for rows[i].
        const QStringList itens = lists.run(values);

        // Each row gets its list and then "]}", which closes the list and the object. With no
        // master rows the result is {"master": []}.
        QTextStream& o = out();
        o << "{\"master\": [";
        for (qsizetype i = 0; i < rows.size(); ++i)
            o << (i == 0 ? "\n " : ",\n ") << rows[i] << itens[i] << "]}";
        o << "]}\n";
    });
}

const Registration linesCommand({QStringLiteral("report"),
                                 QStringLiteral("lines"),
                                 QStringLiteral("DB [--user NAME]"),
                                 QStringLiteral("the production lines the filter offers, as JSON"),
                                 reportLines,
                                 {databaseOption(), userOption()}});

// Usage and options come from ReportFilter, whose take() also reads them, so a filter option added
// there reaches this command's help.
const Registration dataCommand({QStringLiteral("report"), QStringLiteral("data"), ReportFilter::usage(),
                                QStringLiteral("the report's groups with their sequence lists, as JSON"), reportData,
                                ReportFilter::options()});

} // namespace
