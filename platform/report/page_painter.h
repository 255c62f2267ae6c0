#pragma once
#include "display_list.h"

#include <QFont>
#include <QPageLayout>
#include <QPointF>
#include <vector>

class QPainter;

namespace kv::report {

// Draws pages of a document with any QPainter. Keeps the Qt fonts of the document between pages.
class PagePainter {
public:
    explicit PagePainter(const Document& doc) : doc_(doc) {}
    // Draws page `index` with its top-left corner at `origin` (device pixels), `pxPerMm` device
    // pixels to the millimetre. The paper itself is not filled.
    void paint(QPainter& p, int index, QPointF origin, double pxPerMm);

private:
    const QFont& font(quint16 i);
    const Document& doc_;
    std::vector<QFont> fonts_;
};

// The layout a device is given for pages of `mm` millimetres: portrait or landscape as the page
// is taller or wider, without margins, so that the painter's origin is the paper's corner.
QPageLayout pageLayoutFor(QSizeF mm);

} // namespace kv::report
