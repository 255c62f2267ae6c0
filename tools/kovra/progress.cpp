#include "progress.h"

#include "command.h"

#include <cmath>
#include <unistd.h>

namespace kovra {

namespace {

constexpr qint64 kRedrawMs = 200;
// Back to the start of the line, which is cleared.
constexpr const char* kClearLine = "\r\x1b[K";

QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// 0:07, 12:30, 1:05:00.
QString duration(double seconds)
{
    const qint64 s = qint64(std::ceil(seconds));
    if (s >= 3600)
        return QStringLiteral("%1:%2:%3").arg(s / 3600).arg(twoDigits(s / 60 % 60), twoDigits(s % 60));
    return QStringLiteral("%1:%2").arg(s / 60).arg(twoDigits(s % 60));
}

// "1200 rows, 950 a second, 40% done, about 0:02 left": a rate once a second has passed, the
// time left once the share done is known.
QString progressText(const QString& unit, qint64 done, double share, double seconds)
{
    QString t = QStringLiteral("%1 %2").arg(done).arg(unit);
    if (seconds < 1)
        return t;
    t += QStringLiteral(", %1 a second").arg(double(done) / seconds, 0, 'f', 0);
    if (share > 0 && share < 1)
        t += QStringLiteral(", %1% done, about %2 left")
                 .arg(std::floor(share * 100), 0, 'f', 0)
                 .arg(duration(seconds * (1 - share) / share));
    return t;
}

} // namespace

Progress::Progress(QString unit) : unit_(std::move(unit)), shown_(isatty(STDERR_FILENO) == 1)
{
    started_.start();
}

Progress::~Progress() { clear(); }

void Progress::clear()
{
    if (!drawn_)
        return;
    err() << kClearLine;
    err().flush();
    drawn_ = false;
}

void Progress::update(qint64 done, double share)
{
    if (!shown_ || (drawn_ && lastDrawn_.elapsed() < kRedrawMs))
        return;
    err() << kClearLine << progressText(unit_, done, share, double(started_.elapsed()) / 1000.0);
    err().flush();
    drawn_ = true;
    lastDrawn_.start();
}

} // namespace kovra
