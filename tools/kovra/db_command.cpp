// kovra db: create a plant database (optionally with demo data), load CSV extracts into it, and
// run one statement of the module's dialect on it, printing CSV.
#include "command.h"
#include "progress.h"
#include "report_options.h"

#include "db/database.h"
#include "db/date_time.h"
#include "db/error.h"
#include "db/query.h"
#include "server/csv_import.h"
#include "server/database_file.h"
#include "server/server_database.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <cmath>

using namespace kovra;

namespace {

// Checks the whole command line before the try block, so a usage error is thrown before anything
// is created. The address then decides between a server database and a file, and both ways return
// the same kind of summary.
int create(const QStringList& argv)
{
    Args args(argv);
    const QString demo = args.option(QStringLiteral("demo"));
    const QString seed = args.option(QStringLiteral("seed"));
    const QString start = args.option(QStringLiteral("start"));
    const QString path = args.positional(QStringLiteral("DB"));
    args.done();

    kv::server::CreateOptions options;
    // options.demo is filled only when --demo was given, and the summary below tests it again.
    // Without it a seed or a start day would have no effect, so either one alone is refused
    // instead of ignored.
    if (!demo.isNull()) {
        kv::server::DemoOptions d;
        if (!kv::server::parseDemoSize(demo, &d.size))
            throw UsageError("--demo takes tiny, month or year");
        if (!seed.isNull()) {
            bool ok = false;
            // ok turns false unless the whole text is a number, so "12x" is refused rather than
            // read as 12.
            d.seed = seed.toULongLong(&ok);
            if (!ok)
                throw UsageError("--seed takes a whole number");
        }
        if (!start.isNull()) {
            // A date that has the right shape but is not in the calendar, such as 2023-02-30,
            // comes back invalid and is refused too.
            d.firstDay = QDate::fromString(start, Qt::ISODate);
            if (!d.firstDay.isValid())
                throw UsageError("--start takes a date YYYY-MM-DD");
        }
        options.demo = d;
    } else if (!seed.isNull() || !start.isNull()) {
        throw UsageError("--seed and --start go with --demo");
    }
    QElapsedTimer timer;
    timer.start();
    try {
        options.role = kv::server::readRoleSettings();
        // The lambda limits the life of progress to the creation itself, so it is gone before the
        // summary is written. options.progress holds a reference to it and must not be called
        // after the lambda returns.
        const auto s = [&] {
            Progress progress(QStringLiteral("rows"));
            options.progress = [&](qint64 rows, double share) { progress.update(rows, share); };
            return kv::db::isServerAddress(path) ? kv::server::createServerDatabase(path, options)
                                                 : kv::server::createDatabase(path, options);
        }();
        out() << "Created " << path;
        if (options.demo)
            out() << QStringLiteral(" with the %1 demo: slaughter %2 to %3, %4 head, %5 quarterings, %6 boxes, %7 box lots, "
                                    "%8 order items, %9 traced transfers")
                         .arg(demo, s.firstDay.toString(Qt::ISODate), s.lastDay.toString(Qt::ISODate))
                         .arg(s.heads)
                         .arg(s.quarterings)
                         .arg(s.boxes)
                         .arg(s.lots)
                         .arg(s.orderItems)
                         .arg(s.transfers);
        // Milliseconds to seconds with one decimal: 2340 prints as 2.3.
        out() << QStringLiteral(" (%1 s)").arg(timer.elapsed() / 1000.0, 0, 'f', 1);
        if (!options.role.isSet())
            out()
                << "\nNo role installed, and the demo needs none: a server's module role is installed only when "
                   "KOVRA_ROLE_NAME and KOVRA_ROLE_PASSWORD (or role and role_password in MAPEAMENTO_CONFIG) are set.";
        out() << "\n";
        out().flush();
        return kDone;
    } catch (const kv::db::DatabaseError& e) {
        err() << "kovra: " << errorText(e) << "\n";
        return kFailed;
    }
}

int import(const QStringList& argv)
{
    Args args(argv);
    // Positionals are handed out in command-line order, so DB must be asked for before DIR.
    const QString path = args.positional(QStringLiteral("DB"));
    const QString dir = args.positional(QStringLiteral("DIR"));
    args.done();
    try {
        requireDatabase(path);
        // Refusals are told as they come, so that a folder of many bad files costs no memory for them.
        QStringList refusals;
        // As in create(), the lambda ends the progress display before the loaded files are listed.
        // Both callbacks refer to progress and are used only during the import.
        const auto report = [&] {
            Progress progress(QStringLiteral("rows"));
            const auto tell = [&](qint64 rows, double share) { progress.update(rows, share); };
            const auto refused = [&](const QString& line) {
                // Cleared first, so that the refusal does not run into the progress text.
                progress.clear();
                err() << "refused " << line << "\n";
            };
            return kv::db::isServerAddress(path) ? kv::server::importCsvFolderToServer(path, dir, tell, refused)
                                                 : kv::server::importCsvFolder(path, dir, tell, refused);
        }();
        for (const auto& file : report.loaded)
            out() << "loaded " << file.line() << "\n";
        out().flush();
        err().flush();
        // A single refused file makes the exit code kFailed, even though the files that loaded are
        // still listed above.
        return report.refusedFiles == 0 ? kDone : kFailed;
    } catch (const Refused& e) {
        err() << "kovra: " << e.what() << "\n";
        return kFailed;
    } catch (const kv::db::DatabaseError& e) {
        err() << "kovra: " << errorText(e) << "\n";
        return kFailed;
    }
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b,c becomes "a""b,c". Other text passes unchanged.
QString csvField(const QString& s)
{
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    // replace() edits in place, hence the copy of the const argument.
    return u'"' + QString(s).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Dates and blobs are chosen by the field's declared type, the rest by the type the value really
// has. Only the text branch goes through csvField; a null gives an empty cell.
QString csvValue(const kv::db::Field& f)
{
    if (f.isNull())
        return {};
    switch (f.type()) {
    case kv::db::FieldType::DateTime: return kv::db::isoDateTime(f.asDateTime());
    // Lowercase hex, two digits a byte: the bytes 1 and 255 print as 0x01ff.
    case kv::db::FieldType::Blob: return QStringLiteral("0x") + QString::fromLatin1(f.asBlob().toHex());
    default: break;
    }
    const QVariant v = f.value();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: return kv::db::exactNumberText(v);
    // Catches bytes in a column whose declared type is not Blob, which would otherwise be printed
    // as text.
    case QMetaType::QByteArray: return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    default: return csvField(f.asString());
    }
}

// A whole number binds as an integer, others as a real; one that neither holds is refused
// rather than bound as something else.
void bindNumber(kv::db::Query& q, const QString& name, const QString& value)
{
    bool ok = false;
    // The decimal point alone decides the type: 12 binds as an integer, 12.0 as a real.
    // 9223372036854775808 is one past the largest qint64, so it is refused and not rounded to a
    // real.
    if (!value.contains(u'.')) {
        const qint64 n = value.toLongLong(&ok);
        if (ok)
            return q.bindInteger(name, n);
    } else {
        const double d = value.toDouble(&ok);
        // Digits too many for a double must not bind as infinity, so a failed or infinite
        // conversion falls through to the error.
        if (ok && std::isfinite(d))
            return q.bindFloat(name, d);
    }
    throw UsageError(QStringLiteral("--param %1: %2 is out of range").arg(name, value));
}

// Runs one statement and prints either its rows as CSV or the number of rows it changed. Having
// columns, not the statement's first word, decides which.
int sql(const QStringList& argv)
{
    Args args(argv);
    QString user = args.option(QStringLiteral("user"));
    if (user.isNull())
        user = QStringLiteral("OPERADOR");
    // Flags and options are removed before the positionals are read, wherever they stand. A
    // STATEMENT must not begin with "--", not even as an SQL comment, because the positional
    // search skips such arguments.
    const bool role = args.flag(QStringLiteral("role"));
    const QStringList params = args.options(QStringLiteral("param"));
    const QString path = args.positional(QStringLiteral("DB"));
    const QString statement = args.positional(QStringLiteral("STATEMENT"));
    args.done();

    try {
        requireDatabase(path);
        kv::db::Database db(QStringLiteral("Data_Base"));
        db.setAddress(path, {QStringLiteral("USER NAME=") + user});
        // The role is enabled before the query is opened, so the statement runs with it.
        if (role)
            enableModuleRole(db);
        kv::db::Query q(db);
        q.setSqlText(statement);
        static const QRegularExpression dateShape(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$)"));
        // Takes a sign, digits and one decimal point: 5, -5. and .5 match. 1e5 does not, and is
        // bound as text.
        static const QRegularExpression numberShape(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
        for (const QString& p : params) {
            // Splits at the first equals sign, so N=a=b binds a=b to N. A missing sign gives -1
            // and an empty name gives 0; both are refused.
            const qsizetype eq = p.indexOf(u'=');
            if (eq <= 0)
                throw UsageError("--param takes NAME=VALUE");
            const QString name = p.left(eq);
            const QString value = p.mid(eq + 1);
            // Tested first, so the prefix overrides the guessing below: C=007 binds the integer 7,
            // while C=text:007 binds the text 007. The 5 is the length of "text:".
            if (value.startsWith(u"text:"))
                q.bindText(name, value.mid(5));
            else if (dateShape.match(value).hasMatch() && kv::db::parseIsoDateTime(value).isValid())
                q.bindDateTime(name, kv::db::parseIsoDateTime(value));
            else if (numberShape.match(value).hasMatch())
                bindNumber(q, name, value);
            else
                q.bindText(name, value);
        }
        // Whatever returns rows prints them: SELECT, VALUES, PRAGMA, EXPLAIN, ... RETURNING.
        q.open();
        if (q.columns().isEmpty()) {
            // Committed: the statement ran on its own, and the server has answered.
            if (const qint64 changed = q.rowsChanged(); changed >= 0)
                out() << changed << (changed == 1 ? " row changed\n" : " rows changed\n");
            out().flush();
            return kDone;
        }
        QStringList header;
        for (const auto& c : q.columns())
            header << csvField(c.name);
        // Written before the first row is looked at, so an empty result still prints its column
        // names.
        out() << header.join(u',') << "\n";
        // Each row goes to out() as it is read, without collecting the result, so a large result
        // does not build up here.
        for (; !q.eof(); q.next()) {
            QStringList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << csvValue(q.field(i));
            out() << row.join(u',') << "\n";
        }
        out().flush();
        return kDone;
    } catch (const Refused& e) {
        err() << "kovra: " << e.what() << "\n";
        return kFailed;
    } catch (const kv::db::DatabaseError& e) {
        // Reading can fail after some rows were written; flushing first puts those rows out before
        // the error message.
        out().flush();
        err() << "kovra: " << errorText(e) << "\n";
        return kFailed;
    }
}

// These texts only describe the command; create() does the parsing. A new option has to be added
// in both places.
const Registration createCmd(
    {QStringLiteral("db"),
     QStringLiteral("create"),
     QStringLiteral("DB [--demo tiny|month|year] [--seed N] [--start YYYY-MM-DD]"),
     QStringLiteral("create a plant database file with the whole schema (and demo data)"),
     create,
     {{QStringLiteral("DB"), QStringLiteral("the database to create: a file, or a postgresql:// address")},
      {QStringLiteral("--demo tiny|month|year"), QStringLiteral("fill it with a demo plant of this size")},
      {QStringLiteral("--seed N"), QStringLiteral("the demo's random seed (the same seed gives the same rows)")},
      {QStringLiteral("--start YYYY-MM-DD"), QStringLiteral("the demo's first slaughter day")}}});
const Registration importCmd({QStringLiteral("db"),
                              QStringLiteral("import"),
                              QStringLiteral("DB DIR"),
                              QStringLiteral("load every DIR/<schema>.<table>.csv into the database"),
                              import,
                              {databaseOption(),
                               {QStringLiteral("DIR"),
                                QStringLiteral("the folder of CSV extracts, one <schema>.<table>.csv per table")}}});
// The usage shows the options ahead of STATEMENT, but sql() accepts them in any position; only DB
// before STATEMENT matters.
const Registration sqlCmd(
    {QStringLiteral("db"),
     QStringLiteral("sql"),
     QStringLiteral("DB [--user NAME] [--role] [--param NAME=VALUE]... STATEMENT"),
     QStringLiteral("run one statement as user NAME (--role: with the module's role enabled, "
                    "on a server) and print the rows as CSV, or the rows a write changed"),
     sql,
     {databaseOption(),
      {QStringLiteral("--user NAME"), QStringLiteral("run as this user (default OPERADOR)")},
      {QStringLiteral("--role"), QStringLiteral("enable the module's role first (on a server)")},
      {QStringLiteral("--param NAME=VALUE"),
       QStringLiteral("bind :NAME (a number, a date YYYY-MM-DD[ HH:MM:SS], else text; text:VALUE is always text)")},
      {QStringLiteral("STATEMENT"), QStringLiteral("one statement of the module's dialect")}}});

} // namespace
