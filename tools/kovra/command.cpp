/*
 * Keeps the list of subcommands that static Registration objects fill, the two shared output
 * streams, and the argument parser the commands use. Parsing consumes its input: a recognised
 * option, flag or positional is removed from the list, so a command takes its options and flags
 * first, then its positionals in order, and ends with done(), which rejects whatever remains.
 * Output goes through out(), and finishOutput() afterwards tells whether it all got through.
 */
#include "command.h"

#include <QIODevice>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kovra {

namespace {
std::vector<Command>& registry()
{
    // Built on first use, so a Registration in another source file can add to it whatever the
    // initialization order.
    static std::vector<Command> list;
    return list;
}
} // namespace

Registration::Registration(Command c) { registry().push_back(std::move(c)); }

const std::vector<Command>& commands() { return registry(); }

QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

QString finishOutput()
{
    out().flush();
    const bool lost = out().status() != QTextStream::Ok;
    // Cleared so that a stale errno is not reported; if it stays 0, the stream's device supplies
    // the text.
    errno = 0;
    // ferror: a write that failed before, even when this flush had nothing left to write.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || lost)
        return errno ? QString::fromLocal8Bit(std::strerror(errno)) : out().device()->errorString();
    return {};
}

QString Args::option(const QString& name)
{
    const QString flag = QStringLiteral("--") + name;
    for (int i = 0; i < args_.size(); ++i) {
        if (args_[i] == flag) {
            if (i + 1 >= args_.size())
                throw UsageError(QStringLiteral("%1 needs a value").arg(flag));
            const QString v = args_[i + 1];
            args_.remove(i, 2);
            return v;
        }
        if (args_[i].startsWith(flag + u'=')) {
            const QString v = args_[i].mid(flag.size() + 1);
            args_.removeAt(i);
            return v;
        }
    }
    return {};
}

QStringList Args::options(const QString& name)
{
    QStringList all;
    // Stops on null, not on empty, so an empty value does not hide later ones.
    for (QString v = option(name); !v.isNull(); v = option(name))
        all << v;
    return all;
}

bool Args::flag(const QString& name)
{
    return args_.removeAll(QStringLiteral("--") + name) > 0;
}

QString Args::optionalPositional()
{
    for (int i = 0; i < args_.size(); ++i) {
        if (!args_[i].startsWith(QStringLiteral("--")))
            return args_.takeAt(i);
    }
    return {};
}

QString Args::positional(const QString& what)
{
    const QString v = optionalPositional();
    if (v.isNull())
        throw UsageError(QStringLiteral("missing %1").arg(what));
    return v;
}

void Args::done() const
{
    if (!args_.isEmpty())
        throw UsageError(QStringLiteral("unexpected argument: %1").arg(args_.first()));
}

} // namespace kovra
