// kovra: the project's command-line tool. Subcommands live in their own files and register
// themselves; this file only finds the one asked for and prints help.
#include "command.h"

#include <QCoreApplication>

using namespace kovra;

namespace {

QString line(const Command& c)
{
    QString words = c.group;
    if (!c.name.isEmpty())
        words += (words.isEmpty() ? QString() : QStringLiteral(" ")) + c.name;
    return QStringLiteral("kovra %1 %2").arg(words, c.usage).trimmed();
}

void help(const QString& group)
{
    out() << (group.isEmpty() ? QStringLiteral("usage: kovra <group> <command> [options]\n")
                              : QStringLiteral("usage: kovra %1 <command> [options]\n").arg(group));
    for (const auto& c : commands())
        if (group.isEmpty() || c.group == group)
            out() << "  " << line(c) << "\n      " << c.summary << "\n";
    out().flush();
}

} // namespace

int main(int argc, char** argv)
{
    // Commands that need windows create their own QApplication; plain ones need no event loop.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool wantsHelp = args.isEmpty() || args.first() == u"--help" || args.first() == u"-h";
    if (wantsHelp) {
        help({});
        return args.isEmpty() ? 2 : 0;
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
        return 2;
    }
    if (!found) {
        if (args.isEmpty() || args.first() == u"--help" || args.first() == u"-h") {
            help(group);
            return args.isEmpty() ? 2 : 0;
        }
        err() << "kovra: unknown command '" << group << ' ' << args.first() << "' (see kovra " << group << " --help)\n";
        return 2;
    }
    if (!found->name.isEmpty())
        args.removeFirst();
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out() << "usage: " << line(*found) << "\n  " << found->summary << "\n";
        return 0;
    }
    int code = 2;
    try {
        code = found->run(args);
    } catch (const UsageError& e) {
        err() << "kovra: " << e.what() << "\nusage: " << line(*found) << "\n";
    }
    // A command whose output did not get through did not do its job, whatever it says.
    if (const QString why = finishOutput(); !why.isEmpty()) {
        err() << "kovra: cannot write the output: " << why << "\n";
        return code == 0 ? 1 : code;
    }
    return code;
}
