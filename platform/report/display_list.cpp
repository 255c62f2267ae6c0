/*
 * Keeps the tables that a document's items point into by index. Entries are only appended here, so
 * an index already given to an item stays valid.
 */
#include "display_list.h"

#include <QStringList>

namespace kv::report {

quint16 Document::fontIndex(const Font& f)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == f)
            return quint16(i);
    fonts.push_back(f);
    return quint16(fonts.size() - 1);
}

qint32 Document::imageIndex(const QImage& image)
{
    // Compares the identity of the image data, not its pixels: copies of one QImage share an
    // entry, while equal pictures loaded separately get one each.
    for (size_t i = 0; i < images.size(); ++i)
        if (images[i].cacheKey() == image.cacheKey())
            return qint32(i);
    images.push_back(image);
    return qint32(images.size() - 1);
}

void Document::releasePage(int index)
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The page
    // itself stays, so later page indexes do not shift.
    if (index >= 0 && index < int(pages.size()))
        std::vector<Item>().swap(pages[index].items);
}

QStringList Document::pageTexts(int index) const
{
    QStringList out;
    if (index < 0 || index >= int(pages.size()))
        return out;
    for (const Item& it : pages[index].items)
        if (it.kind == Item::Kind::Text)
            out << it.text;
    return out;
}

} // namespace kv::report
