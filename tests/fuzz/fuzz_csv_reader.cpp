// The CSV reader on any bytes: it ends with records or an error, and where the blocks it reads
// end makes no difference to what it reads. The first byte picks the block size.
#include "db/error.h"
#include "server/csv_reader.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

// The records, or the error's text after them.
QList<kv::server::CsvRecord> readAll(const QByteArray& bytes, qint64 blockBytes, QString* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    kv::server::CsvReader reader(buffer, blockBytes);
    QList<kv::server::CsvRecord> records;
    try {
        kv::server::CsvRecord r;
        while (reader.next(r)) {
            if (!records.isEmpty() && r.line <= records.back().line)
                std::abort(); // lines only go forward
            records << r;
        }
    } catch (const kv::db::DatabaseError& e) {
        *error = e.message();
    }
    return records;
}

bool same(const QList<kv::server::CsvRecord>& a, const QList<kv::server::CsvRecord>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].line != b[i].line || a[i].fields != b[i].fields)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qint64 block = 1 + data[0] % 16;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QString smallError, wholeError;
    const auto small = readAll(bytes, block, &smallError);
    const auto whole = readAll(bytes, bytes.size() + 1, &wholeError);
    // Both fail or both succeed; when both succeed, they read the same.
    if (smallError.isEmpty() != wholeError.isEmpty() || (wholeError.isEmpty() && !same(small, whole)))
        std::abort();
    return 0;
}
