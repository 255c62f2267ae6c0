#pragma once
#include "db/export.h"

#include <QFile>
#include <QString>
#include <functional>

namespace kv::files {

// A file written beside its target under a name of its own (TARGET.PID.XXXXXX.part) and put in
// place only when whole: flushed, synced to the disk, then renamed over the target in one step,
// so the target is either the old file or the new one. Part files of the target that a process
// which died left behind are removed when the next one is made; a live writer's never are.
// Every step checks the target with checkTarget(); failures throw kv::Error naming the target
// and leave an existing file as it was.
class KVDB_EXPORT PartFile {
public:
    explicit PartFile(const QString& target);
    ~PartFile(); // removes the part unless commit() put it in place
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // The part, open for writing. A writer that opens files by name closes it and writes path().
    QFile& file() { return file_; }
    QString path() const { return part_; }
    QString target() const { return target_; }

    // Syncs the part and renames it over the target (a link's file when the target is a link).
    void commit();

private:
    QString target_, part_;
    QFile file_;
    bool committed_ = false;
};

// `write` fills a PartFile of `path` (false: it could not), which then replaces the file there.
KVDB_EXPORT void writeWhole(const QString& path, const std::function<bool(QIODevice&)>& write);

// Raises the error of a file that could not be written.
[[noreturn]] KVDB_EXPORT void failWriting(const QString& path);

// The name of a part of `target`, for QTemporaryFile: TARGET.PID.XXXXXX.part beside it.
KVDB_EXPORT QString partFileTemplate(const QString& target);

// Removes the part files of `target` whose process is gone; `target` names the file, not a part.
KVDB_EXPORT void removeDeadParts(const QString& target);

// Writes what the system still holds of `path` (a file's contents, a folder's entries) to the disk.
KVDB_EXPORT bool syncToDisk(const QString& path);

} // namespace kv::files
