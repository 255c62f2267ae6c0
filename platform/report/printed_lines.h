#pragma once
#include "display_list.h"

#include <QString>
#include <vector>

namespace kv::report {

// A page's text as a reader reads it: the text items that stand side by side on one printed line,
// left to right, joined by one space, so that a caption and its value ("Total por Classificação:",
// "2") read as one text. White space inside an item is folded to single spaces.
struct PrintedLine {
    struct Span {
        int item; // index into the page's items
        int from; // its first character in `text`
    };
    QString text;
    std::vector<Span> spans; // in the order of `text`
};

std::vector<PrintedLine> printedLines(const Page& page);

// Where `needle` reads on the page (ignoring case; any run of white space in it matches one
// space), line by line from the top: for each occurrence, the items it covers in reading order.
// Occurrences that cover the same items count once, as a text item found once.
std::vector<std::vector<int>> findOnPage(const Page& page, const QString& needle);

} // namespace kv::report
