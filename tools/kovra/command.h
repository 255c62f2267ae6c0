#pragma once
#include "db/error.h"

#include <QStringList>
#include <QTextStream>
#include <functional>
#include <vector>

namespace kovra {

// What every command ends with, for scripts: done, failed (the work could not be done: the
// database, the user, the output), or called wrongly (the command line itself).
enum ExitCode : int { kDone = 0, kFailed = 1, kUsage = 2 };

// A usage error: the command prints it with the usage line and exits with kUsage.
struct UsageError : kv::Error {
    using kv::Error::Error;
};

// One option as a command's --help lists it: "--out FILE" and what it does.
struct Option {
    QString synopsis;
    QString description;
};

// A subcommand such as `kovra db create`. Each one registers itself from its own file with a
// static Registration; main() only dispatches.
struct Command {
    QString group;   // "db", "report", "host"; empty for a top-level command
    QString name;    // "create"; empty when the group itself is the command (`kovra host`)
    QString usage;   // the argument synopsis
    QString summary; // one line
    std::function<int(const QStringList& args)> run; // returns the exit code
    std::vector<Option> options;                     // the arguments and options, one line each in --help
};

struct Registration {
    explicit Registration(Command c);
};

const std::vector<Command>& commands();

// Small argument helpers shared by the commands.
class Args {
public:
    explicit Args(QStringList args) : args_(std::move(args)) {}
    // Removes and returns --name VALUE (or --name=VALUE); null when absent.
    QString option(const QString& name);
    QStringList options(const QString& name); // every occurrence
    bool flag(const QString& name);           // removes --name
    QString positional(const QString& what);  // next positional, UsageError when missing
    QString optionalPositional();
    void done() const; // UsageError for anything left over
private:
    QStringList args_;
};

QTextStream& out();
QTextStream& err();

// Hands on everything written to out(): an empty text when all of it got through, else why not.
QString finishOutput();

} // namespace kovra
