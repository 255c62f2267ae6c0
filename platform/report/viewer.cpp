/*
 * Lays a report out page by page while showing one page of it, scaled, in a scroll area. start()
 * makes a Generator whose document is shared as doc_; the pages up to the one wanted come at once,
 * the rest from the zero-interval timer in generateSlice or on demand through ensurePage and
 * layOutRest. A failing step drops gen_ and keeps the finished pages, so gen_ can be null while
 * doc_ still has pages. Page changes go through setCurrent, which has relayout recompute the
 * geometry that PageView paints from.
 */
#include "viewer.h"
#include "generation_run.h"
#include "generator.h"
#include "page_painter.h"
#include "print_run.h"
#include "printed_lines.h"
#include "report.h"
#include "ui/guard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>

namespace kv::report {

// Paints the current page straight from the viewer's private state; relayout decides its size and
// pageRect, so a change of page, zoom or document has to end in relayout.
class Viewer::PageView : public QWidget {
public:
    explicit PageView(Viewer* viewer) : QWidget(nullptr), viewer_(viewer) {}
    QRect pageRect; // where the white page goes

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        const auto& doc = viewer_->doc_;
        // current_ is 1-based and 0 means no page, which becomes index -1 here and is turned away
        // by the test below.
        const int page = viewer_->current_ - 1;
        if (!doc || page < 0 || page >= int(doc->pages.size()))
            return;
        p.fillRect(pageRect, Qt::white);
        p.setClipRect(pageRect);
        // One painter per document, so its fonts are made once rather than on every repaint.
        if (painted_ != doc) {
            painted_ = doc;
            painter_ = std::make_unique<PagePainter>(*doc);
        }
        painter_->paint(p, page, pageRect.topLeft(), viewer_->pxPerMm());
        if (const QRectF mark = viewer_->markedRect(); !mark.isEmpty())
            p.fillRect(mark, QColor(255, 200, 0, 110));
    }

private:
    Viewer* viewer_;
    std::shared_ptr<const Document> painted_; // held while painter_ refers to it
    std::unique_ptr<PagePainter> painter_;
};

Viewer::Viewer(QWidget* parent)
    : QWidget(parent), scroll_(new QScrollArea(this)), view_(new PageView(this)), timer_(new QTimer(this))
{
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setFrameShape(QFrame::NoFrame);
    QPalette pal = scroll_->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    scroll_->setPalette(pal);
    scroll_->viewport()->setPalette(pal);
    scroll_->viewport()->setAutoFillBackground(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &Viewer::generateSlice);
    // A click on the page gives the page area the keyboard.
    setFocusProxy(scroll_);
    scroll_->setFocusPolicy(Qt::StrongFocus);
    // Wheel events reach the viewport first; filtering them there lets wheel() decide before the
    // scroll area scrolls.
    scroll_->viewport()->installEventFilter(this);
}

// Defined here because the header only forward-declares Generator, and unique_ptr needs the full
// type to delete it.
Viewer::~Viewer() = default;

void Viewer::setReport(Report* report)
{
    if (report_)
        disconnect(report_, nullptr, this, nullptr);
    report_ = report;
    current_ = 0;
    if (report_) {
        connect(report_, &Report::regenerateRequested, this, &Viewer::regenerate);
        connect(report_, &Report::statusChanged, this, &Viewer::setStatus);
        // Qt clears the QPointer before destroyed is emitted, so this nested call skips the
        // disconnect and takes the branch that drops the generator and the pages.
        connect(report_, &QObject::destroyed, this, [this] { setReport(nullptr); });
        start(1);
    } else {
        timer_->stop();
        gen_.reset();
        doc_.reset();
        relayout();
        setStatus(QString());
    }
}

void Viewer::setDocument(std::shared_ptr<Document> doc)
{
    setReport(nullptr);
    clearFind();
    doc_ = std::move(doc);
    setCurrent(doc_ && !doc_->pages.empty() ? 1 : 0);
    relayout();
    updateStatus();
}

// Unites the rectangles of the items the occurrence spans, in millimetres, then scales and shifts
// them to view pixels with a small margin. At 4 px/mm a 30x5 box at (10,20) on a page starting at
// (30,30) becomes 120x20 at (70,110), then 124x22 at (68,109).
QRectF Viewer::markedRect() const
{
    if (found_ < 0 || found_ >= int(matches_.size()) || !doc_)
        return {};
    const Occurrence& o = matches_[found_];
    if (o.page != current_ - 1 || o.page >= int(doc_->pages.size()))
        return {};
    QRectF r;
    for (int item : o.items)
        r |= doc_->pages[o.page].items[item].rect;
    const double s = pxPerMm();
    return QRectF(view_->pageRect.topLeft() + r.topLeft() * s, r.size() * s).adjusted(-2, -1, 2, 1);
}

void Viewer::clearFind()
{
    matches_.clear();
    found_ = -1;
    findText_.clear();
    view_->update();
}

bool Viewer::find(const QString& text, bool backward)
{
    if (text.isEmpty() || !doc_) {
        clearFind();
        return false;
    }
    // Matches are collected over the whole document at once, so its layout has to end first; if it
    // is stopped, the earlier search stays as it was.
    if (!layOutRest())
        return false;
    if (text != findText_ || matches_.empty()) {
        matches_.clear();
        for (int p = 0; p < pageCount(); ++p)
            for (std::vector<int>& items : findOnPage(doc_->pages[p], text))
                matches_.push_back({p, std::move(items)});
        findText_ = text;
        found_ = -1;
        // A new search starts at the page shown.
        const int n = int(matches_.size());
        int first = 0;
        while (first < n && matches_[first].page < current_ - 1)
            ++first;
        // The modulo wraps at the ends. With matches on page indexes 0, 0, 2, 4 and page 3 shown,
        // first is 2: forward takes match 2, backward match 1. With no match from the shown page
        // on, first equals n and forward wraps to match 0.
        if (n > 0)
            found_ = backward ? (first + n - 1) % n : first % n;
    } else {
        const int n = int(matches_.size());
        found_ = backward ? (found_ + n - 1) % n : (found_ + 1) % n;
    }
    if (found_ < 0) {
        view_->update();
        updateStatus();
        return false;
    }
    gotoPage(matches_[found_].page + 1);
    // Has to follow gotoPage, since markedRect is empty for a page that is not shown.
    const QRectF mark = markedRect();
    scroll_->ensureVisible(int(mark.center().x()), int(mark.center().y()), int(mark.width() / 2) + 40,
                           int(mark.height() / 2) + 40);
    view_->update();
    return true;
}

void Viewer::regenerate()
{
    if (report_)
        start(qMax(1, current_));
}

void Viewer::start(int keepPage)
{
    clearFind();
    timer_->stop();
    gen_.reset(); // a generation in progress ends here
    gen_ = std::make_unique<Generator>(*report_);
    doc_ = gen_->document();
    setStatus(generatingText(1));
    // Set directly, without a signal, so setCurrent below reports the page anew even when its
    // number is the same as before.
    current_ = 0;
    // The first pages are the caller's: an error there is the run's, and goes to the caller.
    try {
        gen_->generateUntil(keepPage);
    } catch (...) {
        stopGeneration();
        throw;
    }
    setCurrent(pageCount() == 0 ? 0 : qBound(1, keepPage, pageCount()));
    // A hidden viewer leaves the timer off; showEvent starts it.
    if (isGenerating() && isVisible())
        timer_->start();
    updateStatus();
}

// Stops the generation before the rethrow, so the viewer's state is settled when the guard gets
// the exception. Code after a call must expect gen_ to be gone.
void Viewer::advance(const std::function<void()>& step)
{
    kv::ui::guarded(this, [&] {
        try {
            step();
        } catch (...) {
            stopGeneration();
            throw;
        }
    });
}

void Viewer::stopGeneration()
{
    timer_->stop();
    // Read before gen_ is reset: the document can already hold a page the generator does not count
    // as complete. With 5 pages there and 4 complete, the last is cut and a current page of 5
    // moves to 4.
    const int complete = gen_ ? gen_->pageCount() : 0;
    gen_.reset();
    // The page being laid out when the error came is left out.
    if (doc_ && int(doc_->pages.size()) > complete)
        doc_->pages.resize(complete);
    if (current_ > complete)
        setCurrent(complete);
    relayout();
    updateStatus();
}

void Viewer::generateSlice()
{
    if (!gen_ || gen_->isDone()) {
        timer_->stop();
        return;
    }
    QElapsedTimer t;
    t.start();
    advance([&] {
        // The clock is read only between pages, so a slow page can run well past the 25 ms before
        // the event loop gets its turn.
        while (!gen_->isDone() && t.elapsed() < 25)
            gen_->generateUntil(gen_->pageCount() + 1);
    });
    if (!isGenerating())
        timer_->stop();
    updateStatus();
}

void Viewer::ensurePage(int page)
{
    if (gen_ && !gen_->isDone() && gen_->pageCount() < page) {
        setStatus(generatingText(gen_->pageCount() + 1));
        advance([&] { gen_->generateUntil(page); });
    }
}

int Viewer::pageCount() const
{
    if (gen_)
        return gen_->pageCount();
    return doc_ ? int(doc_->pages.size()) : 0;
}
bool Viewer::isGenerating() const { return gen_ && !gen_->isDone(); }

void Viewer::firstPage() { gotoPage(1); }
void Viewer::priorPage() { gotoPage(current_ - 1); }
void Viewer::nextPage() { gotoPage(current_ + 1); }

bool Viewer::layOutRest()
{
    if (!isGenerating())
        return true;
    // processEvents below can deliver input that calls find, lastPage or print again; the inner
    // call gives up rather than nest a second loop.
    if (layingOut_)
        return false; // already under way further up
    timer_->stop(); // the pages are laid out here, not also from the timer
    layingOut_ = true;
    stopRequested_ = false;
    advance([&] {
        // gen_ is tested on each round because the events handled at the end of the last one can
        // replace or end the generation.
        while (isGenerating() && !stopRequested_) {
            gen_->generateUntil(gen_->pageCount() + 1);
            setStatus(generatingText(gen_->pageCount() + 1));
            QCoreApplication::processEvents();
        }
    });
    layingOut_ = false;
    // An error also ends the generation, so true means that no more pages are coming, not that the
    // report is complete.
    return !isGenerating();
}

void Viewer::lastPage()
{
    layOutRest();
    gotoPage(pageCount());
}

void Viewer::gotoPage(int page)
{
    if (!doc_)
        return;
    ensurePage(page);
    // Bounded only after ensurePage has added what it can: of 5 pages, 0 gives 1 and 9 gives 5.
    setCurrent(qBound(1, page, qMax(1, pageCount())));
    updateStatus();
}

void Viewer::setCurrent(int page)
{
    if (page == current_)
        return;
    current_ = page;
    relayout();
    view_->update();
    emit pageChanged();
}

void Viewer::print()
{
    if (printRunning())
        return;
    PrintOutcome outcome;
    if (report_) {
        // The preview's own generation ends first: printing walks the same data again, and
        // makes as many pages as shown here.
        if (!layOutRest())
            return;
        outcome = printOnPrinter(*report_, true, pageCount());
    } else if (doc_) {
        QPrinter printer(QPrinter::HighResolution);
        outcome = printAsChosen(*doc_, printer);
    }
    updateStatus();
    // Where the report went stays in the status line until the next page.
    if (outcome.done)
        setStatus(outcome.statusText());
}

void Viewer::setStatus(const QString& text)
{
    if (text == status_)
        return;
    status_ = text;
    emit statusChanged();
}

void Viewer::updateStatus()
{
    if (!doc_)
        setStatus(QString());
    else if (gen_ && !gen_->isDone())
        setStatus(generatingText(gen_->pageCount() + 1));
    else {
        QString text = QStringLiteral("Página %1 de %2").arg(current_).arg(pageCount());
        if (report_ && !report_->statusNote.isEmpty())
            text += QStringLiteral(" - ") + report_->statusNote;
        setStatus(text);
    }
    // Sent on every call, even when setStatus found the text unchanged and stayed silent.
    emit pagesChanged();
}

// Gives the screen pixels for one millimetre of paper. The room is measured as if no scroll bars
// were shown, so bars brought by the previous zoom do not affect it. For page width, a 900x700 box
// and 210x297 paper give 840/210 = 4; the page then needs 1248 pixels of height, so a 15-pixel bar
// is taken off: 825/210, about 3.93. The floor of 0.05 keeps the scale positive in a box narrower
// than the margins.
double Viewer::pxPerMm() const
{
    const double screen = logicalDpiX() / 25.4;
    if (!doc_ || zoomSetting_ == ZoomSetting::Percentage)
        return screen * percent_ / 100.0;
    const QSizeF paper = doc_->pageSize;
    const QSize room = scroll_->maximumViewportSize();
    const double w = room.width() - 2 * kDeadSpace;
    if (zoomSetting_ == ZoomSetting::WholePage)
        return qMax(0.05, qMin(w / paper.width(), (room.height() - 2.0 * kDeadSpace) / paper.height()));
    double scale = w / paper.width();
    // A page taller than the box brings the vertical scroll bar, which takes width.
    if (paper.height() * scale + 2 * kDeadSpace > room.height())
        scale = (w - scroll_->verticalScrollBar()->sizeHint().width()) / paper.width();
    return qMax(0.05, scale);
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    zoomSetting_ = setting;
    relayout();
}

int Viewer::zoomPercentage() const { return qRound(pxPerMm() / (logicalDpiX() / 25.4) * 100); }

void Viewer::setZoomPercentage(int percent)
{
    percent_ = qBound(1, percent, kMaxZoom);
    zoomSetting_ = ZoomSetting::Percentage;
    relayout();
}

// A value between two steps moves to its neighbour and a value on a step leaves it: from 110, up
// gives 150 and down 100; from 100, 150 and 75. The result is stored as a percentage, so a fitting
// setting ends here.
void Viewer::zoomBy(int steps)
{
    static constexpr int zoomSteps[] = {10, 25, 50, 75, 100, 150, 200, 300, kMaxZoom};
    int percent = zoomPercentage();
    for (; steps > 0; --steps) {
        const int* next = std::upper_bound(std::begin(zoomSteps), std::end(zoomSteps), percent);
        percent = next == std::end(zoomSteps) ? kMaxZoom : *next;
    }
    for (; steps < 0; ++steps) {
        const int* next = std::lower_bound(std::begin(zoomSteps), std::end(zoomSteps), percent);
        percent = next == std::begin(zoomSteps) ? zoomSteps[0] : *(next - 1);
    }
    setZoomPercentage(percent);
    emit zoomChanged();
}

bool Viewer::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == scroll_->viewport() && e->type() == QEvent::Wheel)
        return wheel(static_cast<QWheelEvent*>(e));
    return QWidget::eventFilter(watched, e);
}

bool Viewer::wheel(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    if (delta == 0)
        return false;
    if (e->modifiers() & Qt::ControlModifier) {
        // One step a notch; a fine-grained wheel gathers its small turns into notches.
        wheelPastEnd_ += delta;
        // Division truncates toward zero and the remainder stays for later: three turns of 50 make
        // 150, which is one notch of 120 with 30 left over.
        const int notches = wheelPastEnd_ / QWheelEvent::DefaultDeltasPerStep;
        wheelPastEnd_ -= notches * QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0)
            zoomBy(notches);
        return true;
    }
    QScrollBar* v = bar(Qt::Vertical);
    const bool down = delta < 0;
    const bool atEnd = down ? v->value() >= v->maximum() : v->value() <= v->minimum();
    // While pages are still being laid out, the last one so far is not the end of the report.
    const bool morePages = down ? current_ < pageCount() || isGenerating() : current_ > 1;
    if (!atEnd || !morePages) {
        wheelPastEnd_ = 0;
        return false; // the scroll box scrolls
    }
    // The page turns once the wheel has gone a notch past its end.
    wheelPastEnd_ += delta;
    if (qAbs(wheelPastEnd_) < QWheelEvent::DefaultDeltasPerStep)
        return true;
    wheelPastEnd_ = 0;
    if (down) {
        nextPage();
        setScrollPosition(Qt::Vertical, 0);
    } else {
        priorPage();
        // Going back lands at the bottom, so reading upward continues where the earlier page ends.
        // The maximum is read after priorPage, which may have resized the view.
        setScrollPosition(Qt::Vertical, bar(Qt::Vertical)->maximum());
    }
    return true;
}

void Viewer::relayout()
{
    // Comes first, because pxPerMm measures the scroll area.
    scroll_->setGeometry(rect());
    if (!doc_ || current_ < 1) {
        view_->pageRect = QRect();
        view_->resize(scroll_->maximumViewportSize());
        view_->update();
        return;
    }
    const double s = pxPerMm();
    const QSize page(qRound(doc_->pageSize.width() * s), qRound(doc_->pageSize.height() * s));
    view_->pageRect = QRect(QPoint(kDeadSpace, kDeadSpace), page);
    view_->resize(page.width() + 2 * kDeadSpace, page.height() + 2 * kDeadSpace);
    view_->update();
}

void Viewer::resizeEvent(QResizeEvent*) { relayout(); }

void Viewer::showEvent(QShowEvent*)
{
    relayout();
    if (gen_ && !gen_->isDone())
        timer_->start();
}

// A hidden viewer stops laying out: its window may be closing while the caller closes the data.
void Viewer::hideEvent(QHideEvent*)
{
    timer_->stop();
    // Seen by layOutRest when its processEvents returns; the next layOutRest clears it.
    stopRequested_ = true;
}

QScrollBar* Viewer::bar(Qt::Orientation o) const
{
    return o == Qt::Vertical ? scroll_->verticalScrollBar() : scroll_->horizontalScrollBar();
}

int Viewer::scrollPosition(Qt::Orientation o) const { return bar(o)->value(); }
void Viewer::setScrollPosition(Qt::Orientation o, int position) { bar(o)->setValue(position); }
int Viewer::scrollStep(Qt::Orientation o) const { return bar(o)->singleStep(); }

int Viewer::scrollRange(Qt::Orientation o) const
{
    // A bar's maximum is the extent less the client size, so adding that back gives the whole: 548
    // + 700 = 1248.
    return bar(o)->maximum() + (o == Qt::Vertical ? clientHeight() : clientWidth());
}

int Viewer::clientHeight() const { return scroll_->viewport()->height(); }
int Viewer::clientWidth() const { return scroll_->viewport()->width(); }

} // namespace kv::report
