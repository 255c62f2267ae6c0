#pragma once
#include <QString>
#include <QByteArray>
#include <QStringList>

class QIODevice;

namespace kv::server {

// One RFC 4180 record and the line it starts on (1-based).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

// Reads the records of UTF-8 CSV text from a device one at a time, holding no more than the
// record being read and one block of the file, however large the file is. A byte-order mark
// at the start is skipped.
class CsvReader {
public:
    // `blockBytes`: how much is read at a time (small ones put block ends anywhere, for tests).
    explicit CsvReader(QIODevice& device, qint64 blockBytes = 64 * 1024);

    // The next record into `record`; false at the end of the text. Throws kv::db::DatabaseError for text
    // that is not UTF-8 and, naming the line ("line 3: ..."), for a malformed quote.
    bool next(CsvRecord& record);

private:
    bool available(qsizetype count); // at least `count` characters from pos_ are in buffer_
    QChar at(qsizetype offset) const { return buffer_[pos_ + offset]; }

    QIODevice& device_;
    qint64 blockBytes_;
    QByteArray carry_; // the start of a UTF-8 sequence the last block cut
    bool started_ = false;
    QString buffer_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

} // namespace kv::server
