/*
 * Turns command-line arguments into a checked report filter, opens the plant database for it, and
 * guards the output and display a command is going to use. A command first takes its arguments,
 * then does its work inside runRefusable, where refuse() and database errors end as one line on
 * standard error. prepareMaster checks the filter, opens the plant and binds the master query;
 * openMaster runs it afterwards, which leaves the caller room to begin a snapshot in between.
 * Files are written through OutputFile, whose deliver() must follow the finished write. The last
 * functions set up Qt for drawing windows with or without a display.
 */
#include "report_options.h"

#include "db/error.h"
#include "db/query.h"
#include "files/output_target.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Partes.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"
#include "server/database_file.h"
#include "server/demo_data.h"
#include "server/error_wording.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace kovra {

namespace stm = U_RMapeamentoExpedicaoSaida;

// Never returns, so callers need no return or break after it; the switch in checkOutput depends on
// that.
void refuse(const QString& message) { throw Refused(message); }

// The pair \r\n is replaced first, or it would leave two spaces: "a\r\nb" becomes "a b". Line
// breaks at either end vanish with the trim.
QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.trimmed();
}

QString errorText(const kv::db::DatabaseError& e)
{
    return e.technical().isEmpty() ? e.message() : e.message() + QStringLiteral(" (") + e.technical() + u')';
}

// Handlers are tried in order, so the general std::exception comes last and UsageError is let
// through first, to be told by main. A lock wait is reworded from the message alone, without the
// technical text that errorText adds.
int runRefusable(const std::function<void()>& work)
{
    try {
        work();
        out().flush();
        return kDone;
    } catch (const UsageError&) {
        throw; // told with the usage line
    } catch (const Refused& e) {
        err() << "kovra: " << oneLine(QString::fromStdString(e.what())) << "\n";
    } catch (const kv::db::DatabaseError& e) {
        // A lock held past the wait reads as the window words it: a script may try again.
        err() << "kovra: " << oneLine(kv::db::isLockWait(e) ? kv::server::errorWording(e.message()) : errorText(e)) << "\n";
    } catch (const std::exception& e) {
        err() << "kovra: " << oneLine(QString::fromUtf8(e.what())) << "\n";
    }
    err().flush();
    return kFailed;
}

namespace {
QString defaultReportUser() { return QString::fromLatin1(kv::server::kDemoUsers[0].name); }
} // namespace

// The filter is converted first, so a bad date or line is a usage error before the database is
// opened. The line query then has to offer the requested line before the master statement is
// prepared. `master` must be a query on this same `db`, and it is returned bound but not open.
stm::Filtro prepareMaster(kv::db::Database& db, kv::db::Query& master, const ReportFilter& filter)
{
    const stm::Filtro filtro = filter.filtro();
    openReportPlant(db, filter.path, filter.user);
    kv::db::Query linhas(db);
    stm::prepareQ_Linha(linhas);
    linhas.open();
    filter.requireOffered(stm::LinhaOferecida(linhas, filtro.idLinhaProducao));
    stm::prepareQ_Relatorio(master);
    stm::setQ_RelatorioParams(master, filtro);
    return filtro;
}

// The last argument asks for reading in parts, hence the negation: --one-run turns it off.
void openMaster(kv::db::Query& master, const stm::Filtro& filtro, const ReportFilter& filter)
{
    stm::AbrirQ_Relatorio(master, filtro, stm::TotalGeral::EmTodas, !filter.umaLeitura);
}

// args.done() must stay after ReportFilter::take, which still has options and the DB name to
// remove. An empty --out is refused like a missing one.
ReportOutput ReportOutput::take(Args& args, const QString& fileOnly)
{
    ReportOutput o;
    o.out = args.option(QStringLiteral("out"));
    o.timing = args.flag(QStringLiteral("timing"));
    o.filter = ReportFilter::take(args);
    args.done();
    if (o.out.isEmpty())
        throw UsageError("--out is required");
    if (o.out == u"-" && !fileOnly.isEmpty())
        throw UsageError(QStringLiteral("--out -: %1 cannot go to standard output; give a file name").arg(fileOnly));
    return o;
}

std::vector<Option> ReportOutput::options(const QString& format, std::vector<Option> more)
{
    std::vector<Option> all = ReportFilter::options(std::move(more));
    all.push_back({QStringLiteral("--out FILE"), QStringLiteral("where the %1 goes (required)").arg(format)});
    all.push_back(
        {QStringLiteral("--timing"), QStringLiteral("also print how long each step took and the peak memory")});
    return all;
}

// For "-" only the folder and a name in it are made here; the writer creates the file.
// QTemporaryDir removes the folder when this object goes, so the object must live until deliver()
// has finished.
OutputFile::OutputFile(const QString& out) : path_(out)
{
    if (out != u"-")
        return;
    temp_ = std::make_unique<QTemporaryDir>();
    if (!temp_->isValid())
        refuse(QStringLiteral("cannot make a temporary folder for standard output: %1").arg(temp_->errorString()));
    path_ = temp_->filePath(QStringLiteral("out"));
}

void OutputFile::check(const QString& input, bool database) const
{
    if (!standardOutput())
        checkOutput(QStringLiteral("out"), path_, input, database);
}

// Call it once the writer has completed and closed its file; whatever is there at that moment is
// what gets copied.
void OutputFile::deliver() const
{
    if (!standardOutput())
        return;
    QFile written(path_);
    if (!written.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("cannot read back what was written: %1").arg(written.errorString()));
    // The copy writes straight to the descriptor, so text still held in the two buffers has to go
    // out first or it would land after the file's bytes.
    out().flush();
    std::fflush(stdout);
    // Past the stream's buffer, so that a failed write is told once, with its reason.
    for (QByteArray chunk; !(chunk = written.read(1 << 16)).isEmpty();) {
        // write() may take only part of a chunk: if 40000 of 65536 bytes go through, the next call
        // starts at offset 40000 with 25536 left. An interrupted call is repeated.
        for (qsizetype done = 0; done < chunk.size();) {
            const ssize_t n = ::write(STDOUT_FILENO, chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero counts as a failure too, since `done` would not advance and the loop would
            // never end.
            if (n <= 0)
                refuse(QStringLiteral("cannot write the output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            done += n;
        }
    }
    // read() returns an empty array both at the end of the file and on an error, so the loop alone
    // cannot tell a complete copy from a cut one.
    if (written.error() != QFileDevice::NoError)
        refuse(QStringLiteral("cannot read back what was written: %1").arg(written.errorString()));
}

// Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB.
double peakMemoryMb()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_maxrss) / 1024.0;
}

void requireDatabase(const QString& path)
{
    // The engine would report a missing file too; saying so here keeps the message plain.
    if (!kv::db::isServerAddress(path) && !QFileInfo(path).isFile())
        refuse(QStringLiteral("database not found: %1").arg(path));
}

// Only a null user falls back to the demo's; an empty --user is passed on as given. The role comes
// last because enabling it runs a statement, which needs the open session.
void openPlant(kv::db::Database& db, const QString& path, const QString& user)
{
    requireDatabase(path);
    db.setAddress(path, {QStringLiteral("USER NAME=") + (user.isNull() ? defaultReportUser() : user)});
    db.open();
    enableModuleRole(db);
}

void openReportPlant(kv::db::Database& db, const QString& path, const QString& user)
{
    openPlant(db, path, user);
    // A user the plant grants no company would get an empty report, as if nothing had shipped.
    kv::db::Query granted(db);
    // count(*) without grouping gives exactly one row, so the field can be read without testing
    // eof(). The refusal names the session's user, because `user` may be null here.
    granted.setSqlText(QStringLiteral("select count(*) from kovra.empresas_permitidas"));
    granted.open();
    if (granted.field(0).asFloat() == 0)
        refuse(QStringLiteral("unknown user: %1 (the database grants it no company)").arg(stm::sessionUser(db)));
}

// Does nothing for a database file or when no role is configured, so openPlant can call it for
// every database.
void enableModuleRole(kv::db::Database& db)
{
    const kv::server::RoleSettings role = kv::server::readRoleSettings();
    if (!kv::db::isServerAddress(db.param(QStringLiteral("SERVER NAME"))) || !role.isSet())
        return;
    kv::db::Query q(db);
    q.setSqlText(role.enableStatement());
    q.execute();
}

// Meant to run before the work starts, so that a bad target costs no query and leaves nothing half
// written. `option` is the option's name without dashes, and `input` is the database or archive
// the command reads.
void checkOutput(const QString& option, const QString& output, const QString& input, bool database)
{
    using Reason = kv::files::TargetRefused::Reason;
    // checkTarget is given only the output name, so the input has to be declared through `read`,
    // which must stay alive during that call. A server address is no local file that an output
    // could overwrite, and leaves it empty.
    std::optional<kv::files::ReadFile> read;
    if (!kv::db::isServerAddress(input))
        read.emplace(input, QString(), database ? kv::files::databaseCompanions() : QStringList());
    try {
        kv::files::checkTarget(output);
    } catch (const kv::files::TargetRefused& refused) {
        const QString what = QStringLiteral("--%1 %2 ").arg(option, output);
        switch (refused.reason()) {
        case Reason::BeingRead:
            refuse(what + QStringLiteral("is the %1 %2 itself; nothing was written")
                              .arg(database ? QStringLiteral("database") : QStringLiteral("archive"), input));
        case Reason::Folder: refuse(what + QStringLiteral("is a folder; nothing was written"));
        case Reason::NotRegular: refuse(what + QStringLiteral("is not a plain file; nothing was written"));
        case Reason::NoFolder: refuse(what + QStringLiteral("is in a folder that does not exist; nothing was written"));
        }
        // A reason that has no case above goes on to the caller unchanged.
        throw;
    }
}

QString ReportFilter::usage(const QString& more)
{
    const QString filter = QStringLiteral(
        "DB --from YYYY-MM-DD --to YYYY-MM-DD [--line ID] [--warehouse-break] [--sif-origin] [--user NAME] [--one-run]");
    return more.isEmpty() ? filter : filter + u' ' + more;
}

Option databaseOption()
{
    return {QStringLiteral("DB"), QStringLiteral("the plant database: a file, or a postgresql:// address")};
}

Option userOption()
{
    return {QStringLiteral("--user NAME"), QStringLiteral("run as this plant user (default: the demo's OPERADOR)")};
}

// The command's own options follow the shared ones, in the same order as in usage(). An option
// added here needs its counterpart in usage() and take().
std::vector<Option> ReportFilter::options(std::vector<Option> more)
{
    std::vector<Option> all{
        databaseOption(),
        {QStringLiteral("--from YYYY-MM-DD"), QStringLiteral("the first shipping day (required)")},
        {QStringLiteral("--to YYYY-MM-DD"), QStringLiteral("the last shipping day (required)")},
        {QStringLiteral("--line ID"), QStringLiteral("only this production line (default: every line)")},
        {QStringLiteral("--warehouse-break"), QStringLiteral("break by warehouse, as \"Quebrar por Almoxarifado\"")},
        {QStringLiteral("--sif-origin"), QStringLiteral("show the origin SIF, as \"Exibir SIF de Origem\"")},
        userOption(),
        {QStringLiteral("--one-run"), QStringLiteral("read the master rows in one run, not by line and shipping day")},
    };
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

// Checks only that both dates were given; what they contain is left to filtro(). An empty --from
// therefore passes here and is refused there as not a date.
ReportFilter ReportFilter::take(Args& args)
{
    ReportFilter f;
    f.user = args.option(QStringLiteral("user"));
    f.from = args.option(QStringLiteral("from"));
    f.to = args.option(QStringLiteral("to"));
    f.line = args.option(QStringLiteral("line"));
    f.quebrarAlmoxarifado = args.flag(QStringLiteral("warehouse-break"));
    f.exibirSIFOrigem = args.flag(QStringLiteral("sif-origin"));
    f.umaLeitura = args.flag(QStringLiteral("one-run"));
    f.path = args.positional(QStringLiteral("DB"));
    // Missing dates are usage errors, found before anything runs.
    for (const auto& [option, value] : {std::pair{"from", f.from}, std::pair{"to", f.to}})
        if (value.isNull())
            throw UsageError(QStringLiteral("--%1 is required").arg(QLatin1String(option)));
    return f;
}

namespace {
// The text must have ten characters and name a real day: 2024-2-3 fails on its length, 2024-02-30
// on the calendar.
QDate parseDay(const QString& option, const QString& text)
{
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (text.size() != 10 || !d.isValid())
        throw UsageError(QStringLiteral("--%1: not a date (YYYY-MM-DD): %2").arg(option, text));
    // The window would silently show another day: refused rather than run for a day not asked for.
    const QDate first = stm::PrimeiroDiaDoFiltro(), last = stm::UltimoDiaDoFiltro();
    // Both limits are themselves accepted.
    if (d < first || d > last)
        throw UsageError(QStringLiteral("--%1: %2 is outside the days the report window takes (%3 to %4)")
                             .arg(option, text, first.toString(Qt::ISODate), last.toString(Qt::ISODate)));
    return d;
}
} // namespace

// Throws UsageError for anything malformed, so the user sees the usage line; whether the line
// exists is a question for the database, asked later through requireOffered.
stm::Filtro ReportFilter::filtro() const
{
    stm::Filtro f;
    f.dataInicial = parseDay(QStringLiteral("from"), from);
    f.dataFinal = parseDay(QStringLiteral("to"), to);
    // The window would lay out an empty report; a script is told before anything is written.
    if (stm::PeriodoInvertido(f))
        throw UsageError(stm::AvisoRelatorioVazio(f));
    if (!line.isNull()) {
        bool ok = false;
        f.idLinhaProducao = line.toDouble(&ok);
        if (!ok || !std::isfinite(f.idLinhaProducao))
            throw UsageError(QStringLiteral("--line: not a line identifier: %1").arg(line));
    }
    f.quebrarAlmoxarifado = quebrarAlmoxarifado;
    f.exibirSIFOrigem = exibirSIFOrigem;
    return f;
}

void noteEmptyReport(qint64 masterRows, const stm::Filtro& filtro)
{
    if (masterRows == 0)
        err() << "kovra: " << stm::AvisoRelatorioVazio(filtro) << "\n";
}

void ReportFilter::requireOffered(bool offered) const
{
    if (!offered)
        refuse(QStringLiteral("unknown line: %1").arg(line));
}

// QT_QPA_PLATFORM outranks the display variables: with offscreen set, a DISPLAY of :0 still gives
// false. Matching the start of the name also covers a platform followed by arguments. An empty
// display variable counts as unset.
bool hasDisplay()
{
    // A platform that only draws in memory shows nothing, whatever display is about.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void requireDisplay(const QString& what)
{
    if (!hasDisplay())
        refuse(QStringLiteral("no display to show %1 on (--png FILE draws it to a picture)").arg(what));
}

// Qt reads the platform when the application object is created, so the variable must be set before
// ensureApplication(). A value already in the environment wins over `offscreen`. The setting lasts
// for the whole process, so hasDisplay() answers false from then on.
kv::ui::Application& windowingApplication(bool offscreen)
{
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto& app = kv::ui::Application::instance();
    if (!app.ensureApplication())
        refuse(QStringLiteral("no windowing system available"));
    return app;
}

// The attribute has to be set before show(), which then lays the window out without putting it on
// a screen. Each pass handles the events pending at that point; work that queues more work may
// need a further pass before the picture is complete. A Qt application must already exist.
QImage shownOffScreen(QWidget& window, int passes)
{
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    for (int i = 0; i < passes; ++i)
        QCoreApplication::processEvents();
    return window.grab().toImage();
}

} // namespace kovra
