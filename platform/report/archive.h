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

// The whole archive of `doc` as bytes.
QByteArray archiveBytes(const Document& doc);
// The document held in `bytes`; `name` names the file in the error's text.
std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes, const QString& name);

// Writes the archive beside `path` and renames it into place; a failure leaves an existing file
// as it was and raises the error.
void writeArchive(const Document& doc, const QString& path);
// Reads an archive file; refuses (ArchiveError) anything that is not a whole archive this
// version can read.
std::shared_ptr<Document> readArchive(const QString& path);

} // namespace kv::report
