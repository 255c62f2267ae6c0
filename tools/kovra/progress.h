#pragma once
// How far a long command has come, for a person watching it: one line on standard error, drawn
// again in place, with the count so far, its rate and, once the share done is known, the time
// left. Only when standard error is a terminal; elsewhere (scripts, CI, a log file) it writes
// nothing, so what a command prints there stays as it was.
#include <QElapsedTimer>
#include <QString>

namespace kovra {

class Progress {
public:
    // `unit`: what is counted, in the plural ("pages", "rows").
    explicit Progress(QString unit);
    ~Progress(); // takes its line away again
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` units so far; `share` of the whole work done (0 to 1), negative when not known.
    // Draws at once the first time, then at most a few times a second.
    void update(qint64 done, double share = -1);
    // Takes the line away for a message of its own; the next update draws it again.
    void clear();
    // Whether the line is drawn at all: only then is it worth working out the share done.
    bool shown() const { return shown_; }

private:
    QString unit_;
    bool shown_;
    bool drawn_ = false;
    QElapsedTimer started_, lastDrawn_;
};

} // namespace kovra
