#pragma once
#include <QTabWidget>
#include <memory>
#include <vector>

class QListView;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv::report {

class Document;
class Viewer;
class ThumbnailModel;

// The preview's side panel, in two tabs: the report's outline (each group where it starts) and
// the pages in miniature. Choosing an entry or a miniature shows its page in the viewer. The panel
// follows the viewer as pages are laid out, and does no work while it is hidden.
class NavigationPanel : public QTabWidget {
    Q_OBJECT
public:
    explicit NavigationPanel(Viewer* viewer, QWidget* parent = nullptr);
    ~NavigationPanel() override;

    QTreeWidget* outline() const { return outline_; }
    QListView* thumbnails() const { return thumbnails_; }
    // Takes in what the viewer laid out since the last call, and marks the page shown.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reset(const std::shared_ptr<const Document>& doc);
    void markCurrentPage();

    Viewer* viewer_;
    QTreeWidget* outline_;
    QListView* thumbnails_;
    ThumbnailModel* model_;
    std::shared_ptr<const Document> shown_;
    size_t entries_ = 0;                   // outline entries taken in
    std::vector<QTreeWidgetItem*> parents_; // the last entry taken in at each level
};

} // namespace kv::report
