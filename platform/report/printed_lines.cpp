/*
 * Rebuilds the lines a reader sees from a page's separately placed text items, and searches them.
 * printedLines() sorts the items by their vertical middles, cuts that sequence into lines, then
 * orders each line from left to right and notes where each item's text begins. findOnPage()
 * searches the joined text and turns each match back into item indexes through those spans.
 */
#include "printed_lines.h"

#include <algorithm>

namespace kv::report {

std::vector<PrintedLine> printedLines(const Page& page)
{
    // Blank items are left out, so each span covers at least one character and an empty `text`
    // below means that no item has been added yet.
    std::vector<int> texts;
    for (int i = 0; i < int(page.items.size()); ++i)
        if (page.items[i].kind == Item::Kind::Text && !page.items[i].text.trimmed().isEmpty())
            texts.push_back(i);
    const auto middle = [&](int i) { return page.items[i].rect.center().y(); };
    std::stable_sort(texts.begin(), texts.end(), [&](int a, int b) { return middle(a) < middle(b); });

    std::vector<PrintedLine> lines;
    for (size_t first = 0; first < texts.size();) {
        // Items share a line when their middles lie within half the lower one's height of the
        // first item's middle: a caption and a value of slightly different boxes, not two rows.
        const QRectF& head = page.items[texts[first]].rect;
        size_t end = first + 1;
        while (end < texts.size()) {
            const QRectF& r = page.items[texts[end]].rect;
            // Measured from the first item, not the previous one, so a gently descending row
            // cannot chain into one line. With heights 10 and 4 the limit is 2: a middle 3 lower
            // starts a new line.
            if (middle(texts[end]) - head.center().y() > std::min(head.height(), r.height()) / 2)
                break;
            ++end;
        }
        std::vector<int> line(texts.begin() + qsizetype(first), texts.begin() + qsizetype(end));
        std::stable_sort(line.begin(), line.end(),
                         [&](int a, int b) { return page.items[a].rect.left() < page.items[b].rect.left(); });
        PrintedLine out;
        for (int i : line) {
            if (!out.text.isEmpty())
                out.text += u' ';
            out.spans.push_back({i, int(out.text.size())});
            out.text += page.items[i].text.simplified();
        }
        lines.push_back(std::move(out));
        first = end;
    }
    return lines;
}

std::vector<std::vector<int>> findOnPage(const Page& page, const QString& needle)
{
    const QString wanted = needle.simplified();
    std::vector<std::vector<int>> found;
    if (wanted.isEmpty())
        return found;
    for (const PrintedLine& line : printedLines(page)) {
        for (qsizetype at = line.text.indexOf(wanted, 0, Qt::CaseInsensitive); at >= 0;
             at = line.text.indexOf(wanted, at + 1, Qt::CaseInsensitive)) {
            std::vector<int> covered;
            for (size_t s = 0; s < line.spans.size(); ++s) {
                const qsizetype from = line.spans[s].from;
                // An item ends before the joining space. "Total:" and "2" begin at 0 and 7, so the
                // first ends at 6, and "l: 2", found from 4 up to 8, covers both.
                const qsizetype to = s + 1 < line.spans.size() ? line.spans[s + 1].from - 1 : line.text.size();
                if (from < at + wanted.size() && at < to)
                    covered.push_back(line.spans[s].item);
            }
            if (covered.empty() || (!found.empty() && found.back() == covered))
                continue; // only the joining space, or the same items again
            found.push_back(std::move(covered));
        }
    }
    return found;
}

} // namespace kv::report
