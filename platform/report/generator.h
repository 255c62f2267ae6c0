#pragma once
#include "display_list.h"

#include <functional>
#include <memory>

namespace kv::report {

class Report;

// Lays a report out into pages, a record at a time, so a caller can show page 1 while later
// pages are still to come: generateUntil(1) returns as soon as the first page is complete.
// Events run on the caller's thread, in this order: report before-print; then per page the page
// header (and the title on page 1); per record the footers of the groups that end, the headers of
// those that start, the detail band (before-print, layout, after-print); at the end the footers of
// every group and the summary. Page footers run as each page is completed.
// Keep-together: the headers of the groups that start with a record move to the next page with
// the first line of what they head (a detail, or the first row of its sub-report), and a group
// footer or the summary that does not fit takes the body's last line along, so that neither a
// header ends a page nor a footer stands alone on one. A group that lists nothing keeps its
// header waiting for the next group's first line, unless its own footer prints something. Groups
// that start a new page still do.
class Generator {
public:
    explicit Generator(Report& report);
    ~Generator();
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    int generateUntil(int pages); // returns the number of complete pages
    void generateAll();
    bool isDone() const;
    int pageCount() const; // complete pages
    // The shared document grows as pages complete; viewers keep a reference to it.
    std::shared_ptr<Document> document() const;
    // Called with the 1-based number of each page as it completes.
    std::function<void(int)> onPageComplete;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kv::report
