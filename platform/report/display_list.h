#pragma once
#include "style.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

namespace kv::files { class ReadFile; }

namespace kv::report {

// A text item is one printed line. A line of this many characters runs far past the edge of any
// paper a report is printed on (A3 across holds some 400 of a 6-point type), so the layout keeps
// no more of a line than this, and a report archive holds no longer text.
constexpr int kMaxLineChars = 4096;

// One drawing operation of a page, in millimetres from the paper's top-left corner.
struct Item {
    enum class Kind : quint8 { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    HAlign align = HAlign::Left; // Text
    quint16 font = 0;            // Text: index into Document::fonts
    QRgb color = 0xff000000;     // Text, Line: ink; Rect: outline (alpha 0: none)
    QRgb fill = 0;               // Rect (alpha 0: none)
    float weight = 0;            // Line, Rect: pen width in points
    qint32 image = -1;           // Image: index into Document::images
    qint32 outline = -1;         // the outline entry whose group header this item begins
    QRectF rect;                 // Text: one line of text; Line: from top-left to top-right
                                 // (or to bottom-left when taller than wide)
    QString text;
};

struct Page {
    std::vector<Item> items;
};

// A group of the report as a reader navigates it: where each group starts.
struct OutlineEntry {
    int level = 0;  // 0: the outermost group in the outline
    QString text;   // the group's caption and value, as "Data Abate: 04/03/2024"
    int page = 0;   // 1-based page its header is printed on; 0 while that page is being laid out
};

// The pages of one generation, compact enough to keep a thousand of them: no bitmaps, fonts and
// pictures stored once in tables.
class Document {
public:
    QSizeF pageSize{210, 297}; // mm
    QString title;
    std::vector<Font> fonts;
    std::vector<QImage> images;
    std::vector<Page> pages;
    // In the order the groups start. An entry's page is known once that page is complete.
    std::vector<OutlineEntry> outline;
    // The archive these pages were read from, kept from being overwritten while they are shown.
    std::shared_ptr<const kv::files::ReadFile> source;

    quint16 fontIndex(const Font& f);
    qint32 imageIndex(const QImage& image);
    // Drops a page's items once a streaming device has drawn it.
    void releasePage(int index);
    // Every text of a page, in drawing order (for tests and searches).
    QStringList pageTexts(int index) const;
};

} // namespace kv::report
