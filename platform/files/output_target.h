#pragma once
#include "db/error.h"
#include "db/export.h"

#include <QString>
#include <QStringList>

// Where the module and its tools may write a file. Every writer asks checkTarget() before it
// makes anything and again just before it puts its file in place, so one rule decides for the
// PDF, PNG, workbook, archive and print-to-file outputs of the command and of the windows.
namespace kv::files {

// A target that may not be written; nothing was written. The message is for the person who
// chose the target (Portuguese, naming it); reason() lets a caller word it its own way.
class KVDB_EXPORT TargetRefused : public kv::Error {
public:
    enum class Reason {
        BeingRead,  // the file (or a file kept beside it) is one this process reads
        Folder,     // a folder
        NotRegular, // a pipe, a device, a socket, a link to nothing
        NoFolder,   // the folder it would go in does not exist
    };
    TargetRefused(Reason reason, const QString& path, const QString& message);
    Reason reason() const { return reason_; }
    QString path() const { return path_; }

private:
    Reason reason_;
    QString path_;
};

// A file this process reads, kept from being replaced by any output while an instance lives:
// under any name that reaches it (another spelling, a symbolic or a hard link), and with the
// files kept beside it under its name plus one of `companions`.
class KVDB_EXPORT ReadFile {
public:
    // `what` says what the file is, in the refusal ("o banco de dados em uso").
    ReadFile(const QString& path, const QString& what, const QStringList& companions = {});
    ~ReadFile();
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

private:
    quint64 id_;
};

// What a database file keeps beside itself while it is open: its journals and shared memory.
KVDB_EXPORT QStringList databaseCompanions();

// Throws TargetRefused unless `path` may be written: absent or a regular file, in a folder that
// exists, and no file being read (ReadFile) nor one kept beside it.
KVDB_EXPORT void checkTarget(const QString& path);

} // namespace kv::files
