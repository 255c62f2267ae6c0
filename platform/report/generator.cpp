#include "generator.h"
#include "fonts.h"
#include "pipeline.h"
#include "report.h"
#include "text_format.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <climits>

namespace kv::report {

namespace {
constexpr double kEps = 1e-6;

// A band measured for printing: its final height and its items relative to its top-left corner.
struct Measured {
    double height = 0;
    std::vector<Item> items;
};

// Where something began on the page being laid out, so that it can still move to the next page
// with what follows it.
struct Mark {
    int page = 0;    // 1-based; 0: nothing marked
    size_t item = 0; // the first item that moves
    double y = 0;    // its top
    int reprint = 0; // groups whose headers a new page repeats above it
    // A row of a sequence grid that is not the first on its page: on the next page it goes under
    // the grid's column header, printed again for its `gridColumns` cells.
    ChildReport* grid = nullptr;
    Pipeline* gridData = nullptr;
    double gridLeft = 0;
    int gridColumns = 0;
};
} // namespace

struct Generator::Impl {
    Report& r;
    std::shared_ptr<Document> doc = std::make_shared<Document>();
    enum class Phase { NotStarted, Records, Done } phase = Phase::NotStarted;
    Pipeline* main = nullptr;
    QVector<QVariant> groupValues;
    int activeGroups = 0; // groups whose header is out and whose footer is not
    bool firstRecord = true;
    // Footers and the summary print after the pipeline has moved on: they read the last record.
    QHash<QString, QVariant> snapshot;
    bool useSnapshot = false;

    bool pageOpen = false;
    int pageNo = 0;
    int completed = 0;
    double y = 0, bodyBottom = 0, freshTop = 0;
    bool inNewPage = false;
    // Keep-together: the headers of groups that started with this record go to the next page with
    // the first line of what they head; a footer that would open a page alone takes the body's
    // last line (and whatever followed it) along.
    Mark keep; // headers waiting for their first line
    Mark tail; // where the body's last line began
    QDateTime now;
    // Per document font, made on first use: the Qt font and its metrics.
    std::vector<QFont> qfonts;
    std::vector<std::unique_ptr<QFontMetricsF>> metrics;
    std::function<void(int)>* onPageComplete = nullptr;
    // The group header whose first item begins an outline entry, until that item is made.
    const Band* outlineBand = nullptr;
    int outlineEntry = -1;

    explicit Impl(Report& report) : r(report) {}

    QSizeF pageSize() const { return doc->pageSize; }
    double left() const { return r.page.margins.left(); }

    // --- data ---
    QVariant fieldValue(Pipeline* p, const QString& field) const
    {
        if (!p)
            return {};
        if (useSnapshot && p == main)
            return snapshot.value(field.toUpper());
        return p->value(field);
    }
    QVariant groupValue(const Group& g) const { return fieldValue(g.pipeline ? g.pipeline : main, g.breakField); }
    void takeSnapshot()
    {
        snapshot.clear();
        const QStringList names = main->fieldNames();
        for (int i = 0; i < names.size(); ++i)
            snapshot.insert(names[i].toUpper(), main->valueAt(i));
    }

    // --- measuring ---
    const QFont& qfont(quint16 font)
    {
        while (qfonts.size() <= font)
            qfonts.push_back(qtFont(doc->fonts[qfonts.size()]));
        return qfonts[font];
    }
    const QFontMetricsF& fm(quint16 font)
    {
        if (metrics.size() <= font)
            metrics.resize(font + 1);
        if (!metrics[font])
            metrics[font] = std::make_unique<QFontMetricsF>(qfont(font));
        return *metrics[font];
    }

    QString textOf(const TextElement& e, Pipeline* defaultPipeline) const
    {
        switch (e.kind()) {
        case Element::Kind::Label: return static_cast<const Label&>(e).caption;
        case Element::Kind::DataText: {
            const auto& t = static_cast<const DataText&>(e);
            const QVariant v = fieldValue(t.pipeline ? t.pipeline : defaultPipeline, t.field);
            return v.isNull() ? t.nullText : valueText(v, t.displayFormat);
        }
        case Element::Kind::SystemVariable: {
            const auto& s = static_cast<const SystemVariable&>(e);
            if (s.variable == SystemVariable::Variable::DateTime)
                return formatDateTime(now, s.displayFormat.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:mm") : s.displayFormat);
            return s.displayFormat.isEmpty() ? QString::number(pageNo) : s.displayFormat.arg(pageNo);
        }
        default: return {};
        }
    }

    QStringList wrap(const QString& text, quint16 font, double widthMm)
    {
        QStringList lines;
        const QFont& qf = qfont(font);
        for (const QString& para : text.split(u'\n')) {
            QString p = para;
            if (p.endsWith(u'\r'))
                p.chop(1);
            if (p.isEmpty()) {
                lines << QString();
                continue;
            }
            QTextLayout layout(p, qf);
            QTextOption opt;
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(mmToUnits(widthMm));
                QString s = p.mid(line.textStart(), line.textLength());
                while (s.endsWith(u' '))
                    s.chop(1);
                lines << s;
            }
            layout.endLayout();
        }
        return lines;
    }

    // Measures a band: texts and growth first, then shapes that take the final height.
    Measured measure(const Band& b, Pipeline* defaultPipeline, double dx)
    {
        Measured m;
        m.height = b.height;
        for (const auto& ep : b.elements()) {
            const Element& e = *ep;
            if (!e.visible || e.kind() == Element::Kind::SubReport || e.kind() == Element::Kind::Shape)
                continue;
            const QRectF g = e.geometry.translated(dx, 0);
            switch (e.kind()) {
            case Element::Kind::Label:
            case Element::Kind::DataText:
            case Element::Kind::SystemVariable: {
                const auto& t = static_cast<const TextElement&>(e);
                const QString text = textOf(t, defaultPipeline);
                const quint16 font = doc->fontIndex(t.font);
                const double lineH = unitsToMm(fm(font).lineSpacing());
                const QStringList lines = t.wordWrap ? wrap(text, font, g.width()) : text.split(u'\n');
                double h = g.height();
                if (t.wordWrap || t.stretch)
                    h = std::max(h, lines.size() * lineH);
                for (int i = 0; i < lines.size(); ++i) {
                    if (lines[i].isEmpty())
                        continue;
                    Item it;
                    it.kind = Item::Kind::Text;
                    it.align = t.alignment;
                    it.font = font;
                    it.color = t.color.rgba();
                    it.rect = QRectF(g.left(), g.top() + i * lineH, g.width(), lineH);
                    it.text = lines[i].left(kMaxLineChars);
                    m.items.push_back(std::move(it));
                }
                if (b.canGrow)
                    m.height = std::max(m.height, g.top() + h);
                break;
            }
            case Element::Kind::Line: {
                const auto& l = static_cast<const Line&>(e);
                Item it;
                it.kind = Item::Kind::Line;
                it.color = l.color.rgba();
                it.weight = float(l.weight);
                it.rect = g;
                m.items.push_back(std::move(it));
                break;
            }
            case Element::Kind::Image: {
                const auto& im = static_cast<const Image&>(e);
                if (im.picture.isNull())
                    break;
                Item it;
                it.kind = Item::Kind::Image;
                it.image = doc->imageIndex(im.picture);
                it.rect = imageRect(im, g);
                m.items.push_back(std::move(it));
                break;
            }
            default: break;
            }
        }
        // Shapes go underneath the texts of their band.
        std::vector<Item> shapes;
        for (const auto& ep : b.elements()) {
            if (!ep->visible || ep->kind() != Element::Kind::Shape)
                continue;
            const auto& s = static_cast<const Shape&>(*ep);
            QRectF g = s.geometry.translated(dx, 0);
            if (s.stretchWithBand)
                g.setHeight(m.height - g.top());
            Item it;
            it.kind = Item::Kind::Rect;
            it.fill = s.filled ? s.fill.rgba() : 0;
            it.color = s.outlineWeight > 0 ? s.outline.rgba() : 0;
            it.weight = float(s.outlineWeight);
            it.rect = g;
            shapes.push_back(std::move(it));
        }
        if (!shapes.empty())
            m.items.insert(m.items.begin(), std::make_move_iterator(shapes.begin()),
                           std::make_move_iterator(shapes.end()));
        anchorOutline(b, m.items);
        return m;
    }

    static QRectF imageRect(const Image& im, const QRectF& frame)
    {
        QSizeF size = frame.size();
        if (!im.stretch) {
            const double dpmX = im.picture.dotsPerMeterX() > 0 ? im.picture.dotsPerMeterX() : 96 / 0.0254;
            const double dpmY = im.picture.dotsPerMeterY() > 0 ? im.picture.dotsPerMeterY() : 96 / 0.0254;
            size = QSizeF(im.picture.width() / dpmX * 1000, im.picture.height() / dpmY * 1000);
        } else if (im.keepAspect) {
            size = QSizeF(im.picture.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        }
        QRectF r(frame.topLeft(), size);
        if (im.center)
            r.moveCenter(frame.center());
        return r.intersected(frame);
    }

    // --- outline ---
    // A group starts: its entry waits for the first item of its header, which says on which page
    // the header lands once keep-together has moved what it moves.
    void beginOutlineEntry(const Group& g, int level)
    {
        const QVariant v = groupValue(g);
        QString text = v.isNull() ? QString() : valueText(v, g.outlineFormat).simplified();
        if (!g.outlineCaption.isEmpty())
            text = g.outlineCaption + u' ' + text;
        doc->outline.push_back(OutlineEntry{level, text, 0});
        outlineBand = &g.header;
        outlineEntry = int(doc->outline.size()) - 1;
    }
    void anchorOutline(const Band& b, std::vector<Item>& items)
    {
        if (&b != outlineBand || items.empty())
            return;
        items.front().outline = outlineEntry;
        outlineBand = nullptr;
    }
    // A header that printed nothing: its group starts where the laying out stands.
    void endOutlineEntry()
    {
        if (outlineBand)
            doc->outline[outlineEntry].page = pageNo;
        outlineBand = nullptr;
    }
    void resolveOutline(const Page& page, int number)
    {
        for (const Item& it : page.items)
            if (it.outline >= 0)
                doc->outline[it.outline].page = number;
    }

    void emitItems(std::vector<Item>&& items, double top)
    {
        auto& page = doc->pages.back().items;
        for (Item& it : items) {
            it.rect.translate(0, top);
            page.push_back(std::move(it));
        }
    }

    // --- pages ---
    Mark markHere(double top, int reprint) const
    {
        return Mark{pageNo, doc->pages.back().items.size(), top, reprint};
    }
    bool movable(const Mark& m) const { return pageOpen && m.page == pageNo && m.y > freshTop + kEps; }

    // The mark whose content moves with a band that does not fit: headers and details keep the
    // pending headers with them, footers and the summary take the body's last line.
    const Mark& carriedBy(const Band& b) const
    {
        static const Mark none;
        switch (b.kind()) {
        case Band::Kind::GroupHeader:
        case Band::Kind::Detail: return keep;
        case Band::Kind::GroupFooter:
        case Band::Kind::Summary: return tail;
        default: return none;
        }
    }

    void ensureRoom(double h, const Mark& carry)
    {
        if (!inNewPage && y + h > bodyBottom + kEps && y > freshTop + kEps)
            newPageCarrying(carry);
    }

    // A body line has been placed from `line` on: it is now the last line, and any pending headers
    // have their first line.
    void lineLanded(const Mark& line)
    {
        tail = keep.page == line.page ? keep : line;
        keep = Mark{};
    }

    void placeFixed(Band& b, double top)
    {
        Measured m = measure(b, main, left());
        emitItems(std::move(m.items), top);
        y = top + m.height;
    }

    void finishPage()
    {
        Band& f = r.pageFooter;
        if (f.beforePrint)
            f.beforePrint(f);
        if (f.visible) {
            placeFixed(f, pageSize().height() - r.page.margins.bottom() - f.height);
            if (f.afterPrint)
                f.afterPrint(f);
        }
        pageOpen = false;
        ++completed;
        resolveOutline(doc->pages.back(), pageNo);
        if (onPageComplete && *onPageComplete)
            (*onPageComplete)(completed);
    }

    // `reprint`: how many of the active groups, outermost first, may repeat their headers.
    void newPage(int reprint = INT_MAX)
    {
        if (pageOpen)
            finishPage();
        doc->pages.emplace_back();
        doc->pages.back().items.reserve(64);
        ++pageNo;
        pageOpen = true;
        inNewPage = true;
        y = r.page.margins.top();
        bodyBottom = pageSize().height() - r.page.margins.bottom()
                     - (r.pageFooter.visible ? r.pageFooter.height : 0);
        freshTop = y;
        if (pageNo == 1)
            printBand(r.title, main);
        printBand(r.pageHeader, main);
        for (int g = 0; g < std::min(activeGroups, reprint); ++g)
            if (r.groups()[g]->reprintHeader)
                printBand(r.groups()[g]->header, main);
        freshTop = y;
        inNewPage = false;
    }

    // Starts a new page and moves onto it what `m` marks on the page being left: everything laid
    // out from the mark on, under the repeated headers of the groups it does not begin itself.
    // Without a movable mark the new page starts empty.
    void newPageCarrying(const Mark& carry)
    {
        if (!movable(carry)) {
            newPage();
            return;
        }
        const Mark m = carry;
        auto& leaving = doc->pages.back().items;
        std::vector<Item> moved(std::make_move_iterator(leaving.begin() + qsizetype(m.item)),
                                std::make_move_iterator(leaving.end()));
        leaving.erase(leaving.begin() + qsizetype(m.item), leaving.end());
        const double height = y - m.y;
        const int from = pageNo;
        newPage(m.reprint);
        const Mark top = markHere(y, m.reprint);
        if (m.grid)
            y += printColumnBand(m.grid->columnHeader, m.gridData, m.gridLeft, *m.grid, m.gridColumns, y);
        const double dy = y - m.y;
        const size_t first = doc->pages.back().items.size();
        emitItems(std::move(moved), dy);
        y += height;
        // Marks inside what moved move with it.
        for (Mark* k : {&keep, &tail}) {
            if (k->page != from || k->item < m.item)
                continue;
            if (k->item == m.item) {
                *k = top;
            } else {
                k->page = pageNo;
                k->item = first + (k->item - m.item);
                k->y += dy;
            }
        }
    }

    // --- bands ---
    static SubReport* subReportOf(const Band& b)
    {
        for (const auto& e : b.elements())
            if (e->visible && e->kind() == Element::Kind::SubReport)
                return static_cast<SubReport*>(e.get());
        return nullptr;
    }

    void printBand(Band& b, Pipeline* defaultPipeline)
    {
        // Before-print runs for a hidden band too: it may show or hide the band for this print.
        if (b.beforePrint)
            b.beforePrint(b);
        if (!b.visible)
            return;
        if (SubReport* s = subReportOf(b)) {
            printWithSubReport(b, *s, defaultPipeline);
        } else {
            Measured m = measure(b, defaultPipeline, left());
            if (m.height > kEps || !m.items.empty()) {
                ensureRoom(m.height, carriedBy(b));
                const Mark line = markHere(y, activeGroups);
                const bool prints = !m.items.empty();
                emitItems(std::move(m.items), y);
                y += m.height;
                if (b.kind() == Band::Kind::Detail)
                    lineLanded(line);
                else if (prints && b.kind() == Band::Kind::GroupFooter)
                    keep = Mark{}; // a group that listed nothing closes with its own total
            }
        }
        if (b.afterPrint)
            b.afterPrint(b);
    }

    // A column header or footer of a grid across `used` columns, at `top`; returns its height.
    double printColumnBand(Band& band, Pipeline* p, double gridLeft, const ChildReport& c, int used, double top)
    {
        if (!band.visible)
            return 0;
        if (band.beforePrint)
            band.beforePrint(band);
        double h = band.height;
        for (int i = 0; i < used; ++i) {
            Measured m = measure(band, p, gridLeft + c.columnLefts[i]);
            h = std::max(h, m.height);
            emitItems(std::move(m.items), top);
        }
        if (band.afterPrint)
            band.afterPrint(band);
        return h;
    }

    // The band's own elements, then the child report's records in rows across its columns; rows
    // that do not fit continue on the next page under a repeated column header.
    void printWithSubReport(Band& b, SubReport& s, Pipeline* defaultPipeline)
    {
        ChildReport& c = s.child();
        Measured own = measure(b, defaultPipeline, left());
        Pipeline* p = c.pipeline;
        if (p)
            p->first();
        const bool any = p && !p->eof();
        const double headerHeight = c.columnHeader.visible ? c.columnHeader.height : 0;
        // Room for the band's own elements and the first row; later rows may move on. An empty grid
        // is no line of its own: like a footer, it takes the body's last line along.
        ensureRoom(any ? s.geometry.top() + headerHeight + c.detail.height : own.height,
                   any || !movable(tail) ? keep : tail);
        const double bandTop = y;
        const int startPage = pageNo;
        emitItems(std::move(own.items), bandTop);
        double yy = bandTop + s.geometry.top();
        const double subLeft = left() + s.geometry.left();
        const int columns = std::max<int>(1, int(c.columnLefts.size()));

        bool headerOut = false;
        while (p && !p->eof()) {
            std::vector<Measured> row;
            double rowH = 0;
            for (int col = 0; col < columns && !p->eof(); ++col, p->next()) {
                if (c.detail.beforePrint)
                    c.detail.beforePrint(c.detail);
                if (!c.detail.visible) {
                    --col;
                    continue;
                }
                Measured m = measure(c.detail, p, subLeft + c.columnLefts[col]);
                rowH = std::max(rowH, m.height);
                row.push_back(std::move(m));
                if (c.detail.afterPrint)
                    c.detail.afterPrint(c.detail);
            }
            if (row.empty())
                break;
            if (yy + (headerOut ? 0 : headerHeight) + rowH > bodyBottom + kEps && (yy > freshTop + kEps)) {
                if (headerOut)
                    yy += printColumnBand(c.columnFooter, p, subLeft, c, columns, yy);
                y = yy;
                newPageCarrying(keep); // the first row takes the headers printed for it along
                yy = y;
                headerOut = false;
            }
            Mark line = markHere(yy, activeGroups);
            if (headerOut) {
                line.grid = &c;
                line.gridData = p;
                line.gridLeft = subLeft;
                line.gridColumns = int(row.size());
            } else {
                yy += printColumnBand(c.columnHeader, p, subLeft, c, int(row.size()), yy);
                headerOut = true;
            }
            for (Measured& m : row)
                emitItems(std::move(m.items), yy);
            yy += rowH;
            lineLanded(line);
        }
        if (headerOut)
            yy += printColumnBand(c.columnFooter, p, subLeft, c, columns, yy);
        const double below = std::max(0.0, b.height - s.geometry.bottom());
        double end = yy + below;
        if (pageNo == startPage && !b.canGrow)
            end = bandTop + own.height;
        else if (pageNo == startPage)
            end = std::max(end, bandTop + own.height);
        y = end;
    }

    // --- the record loop ---
    void start()
    {
        installFontSubstitutions();
        doc->pageSize = r.page.pageSize();
        doc->title = r.documentName;
        now = r.clock ? r.clock() : QDateTime::currentDateTime();
        if (r.beforePrint)
            r.beforePrint(r);
        main = r.pipeline;
        groupValues.fill(QVariant(), int(r.groups().size()));
        if (main)
            main->first();
        newPage();
        phase = Phase::Records;
    }

    void finish()
    {
        useSnapshot = !firstRecord && main;
        for (int g = activeGroups - 1; g >= 0; --g) {
            printBand(r.groups()[g]->footer, main);
            activeGroups = g;
        }
        printBand(r.summary, main);
        finishPage(); // the last page footer reads the last record too
        useSnapshot = false;
        phase = Phase::Done;
    }

    void step()
    {
        if (phase == Phase::NotStarted) {
            start();
            return;
        }
        if (!main || main->eof()) {
            finish();
            return;
        }
        const auto& groups = r.groups();
        const int n = int(groups.size());
        int level = n;
        for (int g = 0; g < n; ++g) {
            if (firstRecord || groupValue(*groups[g]) != groupValues[g]) {
                level = g;
                break;
            }
        }
        if (!firstRecord && level < n) {
            useSnapshot = true;
            for (int g = activeGroups - 1; g >= level; --g) {
                printBand(groups[g]->footer, main);
                activeGroups = g;
            }
            useSnapshot = false;
        }
        activeGroups = std::min(activeGroups, level);
        bool wantsPage = false;
        for (int g = level; g < n; ++g)
            wantsPage = wantsPage || groups[g]->newPage;
        if (wantsPage && y > freshTop + kEps)
            newPage();
        // Headers still waiting for a line (their group listed nothing) wait on with these: the
        // earliest of them moves, so none is left at the foot of a page.
        if (level < n && !movable(keep))
            keep = markHere(y, activeGroups);
        int outlineLevel = 0;
        for (int g = 0; g < level; ++g)
            outlineLevel += groups[g]->inOutline;
        for (int g = level; g < n; ++g) {
            groupValues[g] = groupValue(*groups[g]);
            if (groups[g]->inOutline)
                beginOutlineEntry(*groups[g], outlineLevel++);
            printBand(groups[g]->header, main);
            endOutlineEntry();
            activeGroups = g + 1;
        }
        firstRecord = false;
        printBand(r.detail, main);
        takeSnapshot();
        main->next();
    }
};

Generator::Generator(Report& report) : d(std::make_unique<Impl>(report))
{
    d->onPageComplete = &onPageComplete;
}

Generator::~Generator() = default;

int Generator::generateUntil(int pages)
{
    while (d->phase != Impl::Phase::Done && d->completed < pages)
        d->step();
    return d->completed;
}

void Generator::generateAll()
{
    while (d->phase != Impl::Phase::Done)
        d->step();
}

bool Generator::isDone() const { return d->phase == Impl::Phase::Done; }
int Generator::pageCount() const { return d->completed; }
std::shared_ptr<Document> Generator::document() const { return d->doc; }

} // namespace kv::report
