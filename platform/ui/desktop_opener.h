#pragma once
#include <QStringList>

namespace kv::ui {

// Opens a file for the user in the program the desktop has for it, and says whether a program
// really took it. Launching the desktop's opener is not enough: it may start and then fail (no
// program for the file, no desktop session), so its verdict is waited for. An opener still
// running after a short while has started its program (some stay until the file is closed) and
// counts as a success. When the desktop's opener fails, the fallback programs are tried in turn
// with the file as their argument, judged the same way.
class DesktopOpener {
public:
    explicit DesktopOpener(QStringList fallbacks = {});

    // How long an opener may run before it counts as started.
    void setVerdictTimeout(int milliseconds) { verdictTimeout_ = milliseconds; }

    // True once a program has the file; false when none could take it.
    bool open(const QString& path) const;

private:
    // Runs `program` (found on the path) with `arguments` and waits for its verdict.
    bool started(const QString& program, const QStringList& arguments) const;

    QStringList fallbacks_;
    int verdictTimeout_ = 3000;
};

} // namespace kv::ui
