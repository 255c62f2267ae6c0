/*
 * Encodes each row as a 32-bit value count, then for each value a one-byte tag and whatever
 * payload that tag calls for, in the machine's own byte layout. Reading walks the same bytes with
 * a position that only moves forward. Nothing marks where a value ends, so append and next must
 * agree exactly on tags, widths and order.
 */
#include "packed_rows.h"

#include <cstring>

namespace kv::db {

namespace {

// A null and an empty string both have size 0, so only the separate tags keep them apart; the same
// goes for byte arrays.
enum Tag : char { Null, Integer, Float, Text, NullText, Bytes, NullBytes, Other };

} // namespace

template <typename T>
void PackedRows::put(const T& v)
{
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
T PackedRows::take()
{
    T v;
    // Copied rather than read through a cast pointer: after one-byte tags a number can start at an
    // unaligned offset.
    std::memcpy(&v, bytes_.constData() + read_, sizeof v);
    read_ += qsizetype(sizeof v);
    return v;
}

void PackedRows::append(const QVector<QVariant>& row)
{
    put(qint32(row.size()));
    for (const QVariant& v : row) {
        if (!v.isValid()) {
            bytes_.append(char(Null));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::LongLong:
            bytes_.append(char(Integer));
            put(v.toLongLong());
            break;
        case QMetaType::Double:
            bytes_.append(char(Float));
            put(v.toDouble());
            break;
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            bytes_.append(char(s.isNull() ? NullText : Text));
            put(qint32(s.size()));
            // The size counts UTF-16 units, not bytes: "abc" takes 1 + 4 + 6 = 11 bytes with its
            // tag and size.
            bytes_.append(reinterpret_cast<const char*>(s.constData()), s.size() * qsizetype(sizeof(QChar)));
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            bytes_.append(char(b.isNull() ? NullBytes : Bytes));
            put(qint32(b.size()));
            bytes_.append(b);
            break;
        }
        default:
            bytes_.append(char(Other));
            // No index is stored: next pairs the nth Other tag with the nth entry here.
            others_.push_back(v);
            break;
        }
    }
}

bool PackedRows::next(QVector<QVariant>& row)
{
    // A row without values still holds its four-byte count, so it is returned as a row and not
    // taken for the end.
    if (read_ >= bytes_.size())
        return false;
    const qint32 n = take<qint32>();
    row.resize(n);
    for (qint32 i = 0; i < n; ++i) {
        const Tag tag = Tag(bytes_[read_++]);
        switch (tag) {
        case Null: row[i] = QVariant(); break;
        case Integer: row[i] = take<qint64>(); break;
        case Float: row[i] = take<double>(); break;
        case Text:
        case NullText: {
            const bool null = tag == NullText;
            const qint32 size = take<qint32>();
            QString s = null ? QString() : QString(size, Qt::Uninitialized);
            if (size > 0)
                std::memcpy(s.data(), bytes_.constData() + read_, size_t(size) * sizeof(QChar));
            read_ += size * qsizetype(sizeof(QChar));
            row[i] = std::move(s);
            break;
        }
        case Bytes:
        case NullBytes: {
            const bool null = tag == NullBytes;
            const qint32 size = take<qint32>();
            row[i] = null ? QByteArray() : QByteArray(bytes_.constData() + read_, size);
            read_ += size;
            break;
        }
        // Moved out, which is fine because no row is read twice.
        case Other: row[i] = std::move(others_[nextOther_++]); break;
        }
    }
    return true;
}

} // namespace kv::db
