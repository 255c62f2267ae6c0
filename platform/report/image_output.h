#pragma once
#include <QString>

class QImage;

namespace kv::report {

class Document;

// One page (0-based) as a PNG image on a white page.
void writePng(const Document& doc, int page, const QString& path, int dpi = 150);

// An image as a PNG file, written beside `path` and renamed into place: a failure throws and
// leaves an existing file as it was.
void writeImage(const QImage& image, const QString& path);

} // namespace kv::report
