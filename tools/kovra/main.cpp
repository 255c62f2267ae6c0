// kovra: the project's command-line tool. Subcommands live in their own files and register
// themselves; this file only finds the one asked for and prints help.
#include "command.h"

#include <QCoreApplication>

#include <algorithm>

using namespace kovra;

namespace {

const QString kExitStatus = QStringLiteral("exit status: 0 done, 1 failed, 2 usage error\n");

QString line(const Command& c)
{
    QString words = c.group;
    if (!c.name.isEmpty())
        words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + c.name;
    return QStringLiteral("kovra %1 %2").arg(words, c.usage).trimmed();
}

// The commands of `group` (every one when empty), with their summaries.
void listCommands(QTextStream& to, const QString& group)
{
    to << (group.isEmpty() ? QStringLiteral("usage: kovra <group> <command> [options]\n")
                           : QStringLiteral("usage: kovra %1 <command> [options]\n").arg(group));
    for (const auto& c : commands())
        if (group.isEmpty() || c.group == group)
            to << "  " << line(c) << "\n      " << c.summary << "\n";
    if (group.isEmpty())
        to << "  kovra --version\n      the version of kovra\n";
    to << "each command takes --help for its options\n" << kExitStatus;
    to.flush();
}

// One command's --help: its synopsis, what it does, and its options one line each.
void commandHelp(const Command& c)
{
    out() << "usage: " << line(c) << "\n  " << c.summary << "\n";
    qsizetype width = 0;
    for (const Option& o : c.options)
        width = std::max(width, o.synopsis.size());
    if (!c.options.empty())
        out() << "options:\n";
    for (const Option& o : c.options)
        out() << "  " << o.synopsis.leftJustified(width) << "  " << o.description << "\n";
    out() << kExitStatus;
}

bool isHelp(const QString& arg) { return arg == u"--help" || arg == u"-h"; }

} // namespace

int main(int argc, char** argv)
{
    // Commands that need windows create their own QApplication; plain ones need no event loop.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.isEmpty()) {
        listCommands(err(), {});
        return kUsage;
    }
    if (isHelp(args.first())) {
        listCommands(out(), {});
        return kDone;
    }
    if (args.first() == u"--version") {
        out() << "kovra " << KOVRA_VERSION << "\n";
        return kDone;
    }
    const QString group = args.takeFirst();
    const Command* found = nullptr;
    bool groupKnown = false;
    for (const auto& c : commands()) {
        if (c.group != group)
            continue;
        groupKnown = true;
        if (c.name.isEmpty() || (!args.isEmpty() && c.name == args.first())) {
            found = &c;
            break;
        }
    }
    if (!groupKnown) {
        err() << "kovra: unknown command '" << group << "' (see kovra --help)\n";
        return kUsage;
    }
    if (!found) {
        if (args.isEmpty()) {
            listCommands(err(), group);
            return kUsage;
        }
        if (isHelp(args.first())) {
            listCommands(out(), group);
            return kDone;
        }
        err() << "kovra: unknown command '" << group << ' ' << args.first() << "' (see kovra " << group << " --help)\n";
        return kUsage;
    }
    if (!found->name.isEmpty())
        args.removeFirst();
    if (std::any_of(args.begin(), args.end(), isHelp)) {
        commandHelp(*found);
        return kDone;
    }
    int code = kUsage;
    try {
        code = found->run(args);
    } catch (const UsageError& e) {
        err() << "kovra: " << e.what() << "\nusage: " << line(*found) << "\n";
    }
    // A command whose output did not get through did not do its job, whatever it says.
    if (const QString why = finishOutput(); !why.isEmpty()) {
        err() << "kovra: cannot write the output: " << why << "\n";
        return code == kDone ? kFailed : code;
    }
    return code;
}
