/*
 * Renders one page into a white bitmap sized from its millimetres and the resolution, then saves
 * it through a whole-file writer.
 */
#include "image_output.h"
#include "files/part_file.h"
#include "page_painter.h"

#include <QImage>
#include <QPainter>

namespace kv::report {

void writePng(const Document& doc, int page, const QString& path, int dpi)
{
    const double pxPerMm = dpi / 25.4;
    // At 150 dpi a 210 x 297 mm page gives 1240 x 1754 pixels.
    QImage image(qRound(doc.pageSize.width() * pxPerMm), qRound(doc.pageSize.height() * pxPerMm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // A new QImage holds undefined pixels, and the painter leaves the paper unfilled.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        PagePainter(doc).paint(p, page, QPointF(0, 0), pxPerMm);
    }
    writeImage(image, path);
}

void writeImage(const QImage& image, const QString& path)
{
    kv::files::writeWhole(path, [&](QIODevice& file) { return image.save(&file, "PNG"); });
}

} // namespace kv::report
