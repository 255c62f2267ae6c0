/*
 * Fills a side panel with an outline tree and a list of page miniatures, both following a viewer.
 * The viewer's signals and the panel's own show event lead to refresh(), which starts over when
 * the document has changed, then appends outline entries and rows for newly completed pages and
 * selects the current page. Miniatures are painted later, when the list asks the model for a row's
 * decoration, and are kept in a cache of bounded size. Clicks go the other way, as 1-based page
 * numbers handed to the viewer, while rows and the painter count from 0.
 */
#include "navigation_panel.h"
#include "page_painter.h"
#include "report.h"
#include "viewer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace kv::report {

namespace {
constexpr int kThumbnailWidth = 110; // logical pixels
// Holds the 1-based page, in column 0 only; a click on either column reads it from there.
constexpr int kPageRole = Qt::UserRole;
} // namespace

// The laid-out pages as a list, each drawn small from the display list when the view first asks
// for it (only the rows in sight are asked for), at the screen's pixel ratio.
class ThumbnailModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The cache is emptied with the rows: its pictures are keyed by page number alone and would
    // otherwise show the old document's pages.
    void setDocument(std::shared_ptr<const Document> doc, double pixelRatio)
    {
        beginResetModel();
        doc_ = std::move(doc);
        painter_ = doc_ ? std::make_unique<PagePainter>(*doc_) : nullptr;
        pixelRatio_ = pixelRatio;
        rows_ = 0;
        cache_.clear();
        endResetModel();
    }
    void setRowCount(int rows)
    {
        if (rows > rows_) {
            // The range is inclusive: growing from 3 rows to 5 announces rows 3 to 4. A smaller
            // count is ignored, so only setDocument() shrinks the list.
            beginInsertRows({}, rows_, rows - 1);
            rows_ = rows;
            endInsertRows();
        }
    }
    QSize thumbnailSize() const
    {
        if (!doc_ || doc_->pageSize.width() <= 0)
            return {kThumbnailWidth, kThumbnailWidth};
        // A 210 x 297 mm page gives 110 x 156 logical pixels.
        return {kThumbnailWidth, qRound(kThumbnailWidth * doc_->pageSize.height() / doc_->pageSize.width())};
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows_)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role == Qt::DecorationRole)
            return thumbnail(index.row());
        if (role == Qt::ToolTipRole)
            return QStringLiteral("Página %1").arg(index.row() + 1);
        return {};
    }

private:
    QPixmap thumbnail(int page) const
    {
        if (const QPixmap* cached = cache_.object(page))
            return *cached;
        const QSize size = thumbnailSize();
        QPixmap pixmap(size * pixelRatio_);
        pixmap.setDevicePixelRatio(pixelRatio_);
        pixmap.fill(Qt::white);
        {
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            painter_->paint(p, page, {0, 0}, size.width() / doc_->pageSize.width());
            p.setPen(QColor(128, 128, 128));
            p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
        }
        // The cache owns what it is given and may delete it at once if it costs too much, so the
        // local pixmap is returned instead. At ratio 2, 220 x 312 pixels cost 268 KB.
        auto* kept = new QPixmap(pixmap);
        cache_.insert(page, kept, int(pixmap.width() * pixmap.height() * 4 / 1024)); // cost in KB
        return pixmap;
    }

    // Declared before painter_, which refers to this document, so that it is released after it.
    std::shared_ptr<const Document> doc_;
    std::unique_ptr<PagePainter> painter_;
    double pixelRatio_ = 1;
    int rows_ = 0;
    mutable QCache<int, QPixmap> cache_{32 * 1024}; // KB: a few hundred miniatures
};

NavigationPanel::NavigationPanel(Viewer* viewer, QWidget* parent)
    : QTabWidget(parent), viewer_(viewer), outline_(new QTreeWidget(this)), thumbnails_(new QListView(this)),
      model_(new ThumbnailModel(this))
{
    setObjectName(QStringLiteral("PainelNavegacao"));
    outline_->setObjectName(QStringLiteral("Estrutura"));
    outline_->setColumnCount(2);
    outline_->setHeaderHidden(true);
    outline_->header()->setStretchLastSection(false);
    outline_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    outline_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    outline_->setUniformRowHeights(true);
    addTab(outline_, QStringLiteral("Estrutura"));

    thumbnails_->setObjectName(QStringLiteral("Miniaturas"));
    thumbnails_->setModel(model_);
    // Icon mode by itself flows left to right, wraps and lets items be moved; the next settings
    // make it a single fixed column.
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    thumbnails_->setUniformItemSizes(true);
    thumbnails_->setSpacing(6);
    addTab(thumbnails_, QStringLiteral("Páginas"));

    // A click or Enter on an entry or a miniature shows its page.
    const auto showEntry = [this](QTreeWidgetItem* item) { viewer_->gotoPage(item->data(0, kPageRole).toInt()); };
    connect(outline_, &QTreeWidget::itemClicked, this, showEntry);
    connect(outline_, &QTreeWidget::itemActivated, this, showEntry);
    const auto showPage = [this](const QModelIndex& i) { viewer_->gotoPage(i.row() + 1); };
    connect(thumbnails_, &QListView::clicked, this, showPage);
    connect(thumbnails_, &QListView::activated, this, showPage);
    connect(viewer_, &Viewer::pagesChanged, this, &NavigationPanel::refresh);
    connect(viewer_, &Viewer::pageChanged, this, &NavigationPanel::refresh);
}

NavigationPanel::~NavigationPanel() = default;

// Catches up on the signals that refresh() ignored while the panel was hidden.
void NavigationPanel::showEvent(QShowEvent* e)
{
    QTabWidget::showEvent(e);
    refresh();
}

void NavigationPanel::reset(const std::shared_ptr<const Document>& doc)
{
    shown_ = doc;
    entries_ = 0;
    // These point at items that outline_->clear() deletes.
    parents_.clear();
    outline_->clear();
    model_->setDocument(doc, devicePixelRatioF());
    thumbnails_->setIconSize(model_->thumbnailSize());
}

void NavigationPanel::refresh()
{
    if (!isVisible())
        return;
    const auto doc = viewer_->document();
    // shown_ keeps its document alive, so a new one cannot appear at the same address and pass for
    // it.
    if (doc != shown_)
        reset(doc);
    if (!doc)
        return;
    const int pages = viewer_->pageCount();
    // An entry is taken in once its page is complete; entries come in page order.
    const auto& entries = doc->outline;
    while (entries_ < entries.size() && entries[entries_].page > 0 && entries[entries_].page <= pages) {
        const OutlineEntry& e = entries[entries_++];
        const size_t level = size_t(qMax(0, e.level));
        // Levels 0, 1, 1 give one parent with two children. An entry whose parent level was
        // skipped, such as 2 right after 0, goes to the top of the tree.
        QTreeWidgetItem* parent = level > 0 && level <= parents_.size() ? parents_[level - 1] : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(outline_);
        item->setText(0, e.text);
        item->setText(1, QString::number(e.page));
        item->setTextAlignment(1, Qt::AlignRight);
        item->setData(0, kPageRole, e.page);
        item->setToolTip(0, QStringLiteral("%1 (página %2)").arg(e.text).arg(e.page));
        // Cuts off deeper levels, or pads skipped ones with null, so that this item lands at index
        // `level`.
        parents_.resize(level);
        parents_.push_back(item);
        if (level == 0)
            item->setExpanded(true);
    }
    // Rows come first, because markCurrentPage() ignores a page that has no row yet.
    model_->setRowCount(pages);
    markCurrentPage();
}

void NavigationPanel::markCurrentPage()
{
    const int page = viewer_->currentPage();
    if (page < 1 || page > model_->rowCount({}))
        return;
    const QModelIndex index = model_->index(page - 1);
    // Moving only on a change leaves the list where the user scrolled it while further pages
    // arrive.
    if (thumbnails_->currentIndex() != index) {
        thumbnails_->setCurrentIndex(index);
        thumbnails_->scrollTo(index);
    }
}

} // namespace kv::report
