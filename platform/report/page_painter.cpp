/*
 * Replays a page's display list on a QPainter and builds the matching device page layout. paint()
 * scales the painter so that drawing happens in document units, turns each item's millimetres and
 * points into those units, and draws items in list order, so later ones cover earlier ones.
 */
#include "page_painter.h"
#include "fonts.h"

#include <QPainter>

namespace kv::report {

// Converts fonts the document has gained since the last call, keeping the indexes equal. `i` must
// be within doc_.fonts; the reference holds until the next conversion.
const QFont& PagePainter::font(quint16 i)
{
    while (fonts_.size() < doc_.fonts.size())
        fonts_.push_back(qtFont(doc_.fonts[fonts_.size()]));
    return fonts_[i];
}

void PagePainter::paint(QPainter& p, int index, QPointF origin, double pxPerMm)
{
    if (index < 0 || index >= int(doc_.pages.size()))
        return;
    p.save();
    // Moved before scaling, so that `origin` stays in device pixels.
    p.translate(origin);
    p.scale(pxPerMm / kUnitsPerMm, pxPerMm / kUnitsPerMm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    auto u = [](const QRectF& r) {
        return QRectF(mmToUnits(r.x()), mmToUnits(r.y()), mmToUnits(r.width()), mmToUnits(r.height()));
    };
    const double unitsPerPt = kUnitsPerInch / 72.0;
    for (const Item& it : doc_.pages[index].items) {
        switch (it.kind) {
        case Item::Kind::Text: {
            p.setFont(font(it.font));
            p.setPen(QColor::fromRgba(it.color));
            const int h = it.align == HAlign::Left ? Qt::AlignLeft
                          : it.align == HAlign::Right ? Qt::AlignRight : Qt::AlignHCenter;
            p.drawText(u(it.rect), h | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, it.text);
            break;
        }
        case Item::Kind::Line: {
            // A weight of 0 makes Qt's cosmetic pen, one device pixel wide at any scale.
            QPen pen(QColor::fromRgba(it.color), it.weight * unitsPerPt);
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            const QRectF r = u(it.rect);
            // The longer side gives the direction, horizontal when equal. Qt centres a stroke on
            // its path, so half the weight is added to keep the stroke's edge on the rectangle's
            // left or top.
            const double half = it.weight * unitsPerPt / 2;
            if (r.height() > r.width())
                p.drawLine(QPointF(r.left() + half, r.top()), QPointF(r.left() + half, r.bottom()));
            else
                p.drawLine(QPointF(r.left(), r.top() + half), QPointF(r.right(), r.top() + half));
            break;
        }
        case Item::Kind::Rect: {
            const QRectF r = u(it.rect);
            if (qAlpha(it.fill))
                p.fillRect(r, QColor::fromRgba(it.fill));
            if (qAlpha(it.color) && it.weight > 0) {
                const double w = it.weight * unitsPerPt;
                p.setPen(QPen(QColor::fromRgba(it.color), w));
                p.setBrush(Qt::NoBrush);
                // Inset by half the stroke, 1 pt on each side for a 2 pt border, so the outline
                // stays inside the item.
                p.drawRect(r.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            }
            break;
        }
        case Item::Kind::Image:
            if (it.image >= 0 && it.image < int(doc_.images.size()))
                p.drawImage(u(it.rect), doc_.images[it.image]);
            break;
        }
    }
    p.restore();
}

QPageLayout pageLayoutFor(QSizeF mm)
{
    const bool landscape = mm.width() > mm.height();
    // The size is given upright and the orientation turns it: 297 x 210 becomes 210 x 297 in
    // landscape. A square page counts as portrait.
    const QSizeF portrait = landscape ? mm.transposed() : mm;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace kv::report
