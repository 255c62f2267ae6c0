#pragma once
#include "display_list.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QScrollArea;
class QScrollBar;
class QTimer;

namespace kv::report {

class Generator;
class Report;

// Shows a report on screen one page at a time: white pages on dark grey with 30 pixels of dead
// space around the page, in a scroll box. Setting a report lays out page 1 at once and the rest
// from the event loop, so the first page shows however long the report is.
class Viewer : public QWidget {
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };
    static constexpr int kDeadSpace = 30; // pixels around a page

    explicit Viewer(QWidget* parent = nullptr);
    ~Viewer() override;

    void setReport(Report* report); // nullptr: show nothing
    Report* report() const { return report_; }
    // Shows pages already laid out (an archive), without a report behind them.
    void setDocument(std::shared_ptr<Document> doc);
    // Lays the report out anew (its events run again), staying on the current page if it exists.
    void regenerate();

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage(); // lays out the rest of the report first (as far as it gets before a stop)
    void gotoPage(int page); // 1-based; outside the report: the nearest page
    void print();            // on the printer, through the print dialog

    // Finds `text` as the pages read (ignoring case; a caption and the value beside it read as one
    // line, joined by a space), laying out the rest of the report first:
    // the next occurrence after the one found last (the previous one when `backward`), from the
    // page shown when the text is new. Shows its page with the occurrence marked. False: none.
    bool find(const QString& text, bool backward = false);
    int findIndex() const { return found_ + 1; } // 1-based number of the occurrence marked; 0: none
    int findCount() const { return int(matches_.size()); }
    void clearFind();

    int currentPage() const { return current_; } // 1-based; 0 before any page
    int pageCount() const;                       // pages laid out so far
    bool isGenerating() const;
    QString statusText() const { return status_; }
    std::shared_ptr<const Document> document() const { return doc_; }

    ZoomSetting zoomSetting() const { return zoomSetting_; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const; // the effective zoom, also under a fitting setting
    void setZoomPercentage(int percent); // 1 to kMaxZoom
    static constexpr int kMaxZoom = 400;
    // The next zoom step above (`steps` > 0) or below the effective zoom, from 10% to kMaxZoom.
    void zoomBy(int steps);

    // The scroll box. A range is the whole extent scrolled over, so a position runs from 0 to
    // range minus the client size.
    QScrollArea* scrollBox() const { return scroll_; }
    int scrollPosition(Qt::Orientation o) const;
    void setScrollPosition(Qt::Orientation o, int position);
    int scrollStep(Qt::Orientation o) const;
    int scrollRange(Qt::Orientation o) const;
    int clientHeight() const;
    int clientWidth() const;

signals:
    void pageChanged();
    void statusChanged();
    // The document shown, or the number of its pages laid out, may have changed.
    void pagesChanged();
    // The zoom changed from the page area (Ctrl+wheel) or through zoomBy.
    void zoomChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class PageView;
    void start(int keepPage);
    // Runs a step of the laying out. An error stops the generation for good, keeps the pages
    // complete so far and goes through the one exception guard, once.
    void advance(const std::function<void()>& step);
    // Ends a generation that failed, keeping the pages complete so far.
    void stopGeneration();
    // Lays out the pages still to come one at a time, the window alive in between (the status
    // counts them); hiding the viewer (Esc, closing the window) stops it at once. False when it
    // stopped before the end.
    bool layOutRest();
    void generateSlice();
    void ensurePage(int page);
    void setCurrent(int page);
    void setStatus(const QString& text);
    void updateStatus();
    double pxPerMm() const;
    QRectF markedRect() const; // the occurrence found, in the page view's pixels; empty when not shown
    void relayout();
    QScrollBar* bar(Qt::Orientation o) const;
    // The wheel on the page area: Ctrl zooms; past either end of the page it turns the page.
    bool wheel(QWheelEvent* e);

    QPointer<Report> report_;
    std::unique_ptr<Generator> gen_;
    std::shared_ptr<Document> doc_;
    QScrollArea* scroll_;
    PageView* view_;
    QTimer* timer_;
    int current_ = 0;
    QString status_;
    bool layingOut_ = false;
    bool stopRequested_ = false;
    struct Occurrence {
        int page;
        std::vector<int> items; // the text items it reads across, on one printed line
    };
    std::vector<Occurrence> matches_;
    int found_ = -1;
    QString findText_;
    ZoomSetting zoomSetting_ = ZoomSetting::PageWidth;
    int percent_ = 100;
    int wheelPastEnd_ = 0; // wheel turned against an end of the page, in eighths of a degree
};

} // namespace kv::report
