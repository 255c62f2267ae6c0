#pragma once
// What the `kovra report` commands share: the filter options as the window takes them, and the
// one-line refusals a user can act on.
#include "command.h"

#include "db/database.h"
#include "reports/U_RMapeamentoExpedicaoSaida_Statements.h"
#include "ui/application.h"

#include <QImage>
#include "db/query.h"

#include <QDate>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace kovra {

// A failure the user can fix (unknown line or user, no database, an output refused): one line,
// exit kFailed.
struct Refused : kv::Error {
    using kv::Error::Error;
};
[[noreturn]] void refuse(const QString& message);

// Runs a command's work: kDone when it ends, kFailed with one line on stderr when it is refused
// or the database reports an error. A UsageError goes on to be told with the usage line.
int runRefusable(const std::function<void()>& work);

// A message on one line, whatever line breaks the server put in it.
QString oneLine(QString text);

// A database error as kovra reports it: the server's wording, then the database's own text
// (when it has one of its own) as technical information.
QString errorText(const kv::db::DatabaseError& e);

// Refuses a database file that is not there, in the one wording kovra has for it.
void requireDatabase(const QString& path);

// Opens the plant database file at `path` on `db` as `user` (null: the demo's operator, the user
// a person at the plant runs the report as); a missing file is refused with a plain message. On a
// server the session enables the module's role, as the module's host does.
void openPlant(kv::db::Database& db, const QString& path, const QString& user);
// The same for the report, which shows a user only the companies granted to it: a user granted
// none is refused before anything is read or written.
void openReportPlant(kv::db::Database& db, const QString& path, const QString& user);

// Enables the module's role on a server session, with the name and password of the role
// settings (server/database_file.h), when they are set.
void enableModuleRole(kv::db::Database& db);

// Refuses, before any work, an output the writers would refuse at the end (kv::files::checkTarget):
// the database the command reads (or its journal), or the archive it reads (`database` false),
// under any name, or something other than a plain file in a folder that exists.
void checkOutput(const QString& option, const QString& output, const QString& input, bool database = true);

// The database and --user as every command that takes them explains them in --help.
Option databaseOption();
Option userOption();

// --from, --to, --line, --warehouse-break, --sif-origin, --user and the database, as read from the
// command line; filtro() checks them.
struct ReportFilter {
    QString path, user, from, to, line; // user: null for the demo's operator
    bool quebrarAlmoxarifado = false;
    bool exibirSIFOrigem = false;
    // --one-run: the master statement read in one run, not by line and shipping day (the
    // reading the parts must give again, for checks and comparisons).
    bool umaLeitura = false;

    static ReportFilter take(Args& args); // removes the options it knows from `args`
    // The synopsis of these options, followed by the command's own (`more`).
    static QString usage(const QString& more = {});
    // The same, one line each, for --help, followed by the command's own (`more`).
    static std::vector<Option> options(std::vector<Option> more = {});
    // The report's filter these options ask for (every line without --line); dates and line are
    // refused with a one-line message when they are not what they should be.
    U_RMapeamentoExpedicaoSaida::Filtro filtro() const;
    // Refuses the run when the report's line query does not offer the line asked for.
    void requireOffered(bool offered) const;
};

// A run that found no master rows says why on standard error, as the page does; it still ends
// well.
void noteEmptyReport(qint64 masterRows, const U_RMapeamentoExpedicaoSaida::Filtro& filtro);

// The commands that write a file: --out FILE (required; "-" for standard output), --timing, then
// the filter.
struct ReportOutput {
    QString out;
    bool timing = false;
    ReportFilter filter;
    // The arguments must end there. `fileOnly` names a format that only a file can hold ("a
    // workbook"): --out - is then a usage error.
    static ReportOutput take(Args& args, const QString& fileOnly = {});
    // The options these take, for --help, with the command's own (`more`); `format`: what --out holds.
    static std::vector<Option> options(const QString& format, std::vector<Option> more = {});
};

// Where a writer that takes a file name writes for --out OUT: OUT itself or, for "-", a private
// temporary file copied to standard output once complete. Standard output then holds the file
// alone, and the line that says what was written goes to standard error.
class OutputFile {
public:
    explicit OutputFile(const QString& out);
    const QString& path() const { return path_; }
    bool standardOutput() const { return temp_ != nullptr; }
    // Refuses what checkOutput refuses; standard output needs no check.
    void check(const QString& input, bool database = true) const;
    // The written file onto standard output (nothing to do for a file).
    void deliver() const;
    QTextStream& said() const { return standardOutput() ? err() : out(); }

private:
    QString path_;
    std::unique_ptr<QTemporaryDir> temp_;
};
// Opens the plant database as `filter` asks and binds the report's master statement on `master`
// (a query on `db`, not opened) to the filter, which it returns; a line the filter window would
// not offer is refused. openMaster then opens it as the filter reads it, with TOTAL_GERAL in every
// row; inside a snapshot of `db` where the driver keeps one.
U_RMapeamentoExpedicaoSaida::Filtro prepareMaster(kv::db::Database& db, kv::db::Query& master,
                                                  const ReportFilter& filter);
void openMaster(kv::db::Query& master, const U_RMapeamentoExpedicaoSaida::Filtro& filtro, const ReportFilter& filter);

// The process's largest resident size so far, in MB.
double peakMemoryMb();

// Whether a display is there to show windows on (not when Qt is told to draw off screen).
bool hasDisplay();
// Refuses, before any work, a command that would show `what` on a display that is not there.
void requireDisplay(const QString& what);
// The application that windows need: off screen when `offscreen` (only drawing, or no display to
// show on), unless the environment names a platform; refused when none can start.
kv::ui::Application& windowingApplication(bool offscreen);
// What `window` shows, drawn off screen once its queued work (layout, first fetches) has run
// `passes` times.
QImage shownOffScreen(QWidget& window, int passes = 1);

} // namespace kovra
