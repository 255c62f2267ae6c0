#pragma once
#include "display_list.h"

#include <QFont>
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

} // namespace kv::report
