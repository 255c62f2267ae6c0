#pragma once
#include "db/error.h"
#include "display_list.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace kv::report {

// The report archive: the laid-out pages of one print (display list, fonts, pictures) in one
// file, so that the pages can be shown, printed or turned into a PDF later without the data they
// came from. The format is described in docs/report-archive.md.
constexpr quint16 kArchiveVersion = 1;

// Why an archive was refused.
class ArchiveError : public kv::Error {
public:
    enum class Kind { Empty, Foreign, NewerVersion, Truncated, Damaged, Unreadable };
    ArchiveError(Kind kind, const QString& text);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// What reading an archive cost: its largest section's declared content, and the most the reader
// held at once for its work (a section's content and the compressed piece being inflated;
// the document's pages are not counted). Sections are read one at a time, so the second stays
// within the first plus one piece of 64 KiB.
struct ArchiveReadStats {
    qint64 largestSection = 0;
    qint64 peakWorkingBytes = 0;
};

// The whole archive of `doc` as bytes. Refuses (kv::Error) a document larger than any reader
// takes: a section's content over 512 MB, all of them over 2 GB, a page of more than 250,000
// items, a text longer than a laid-out line (kMaxLineChars), a picture over 8192 x 8192.
QByteArray archiveBytes(const Document& doc);
// The document held in `bytes`; `name` names the file in the error's text.
std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes, const QString& name,
                                             ArchiveReadStats* stats = nullptr);

// Writes the archive beside `path` and renames it into place; a failure leaves an existing file
// as it was and raises the error.
void writeArchive(const Document& doc, const QString& path);
// Reads an archive file; refuses (ArchiveError) anything that is not a whole archive this
// version can read, or that holds more than archiveBytes() writes. Nothing may overwrite the
// file while the document lives.
std::shared_ptr<Document> readArchive(const QString& path, ArchiveReadStats* stats = nullptr);

} // namespace kv::report
