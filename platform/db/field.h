#pragma once
#include "types.h"
#include "export.h"

#include <QByteArray>
#include <QDateTime>

namespace kv::db {

class Query;

// A field of the query's current row, or of one fetched row when `row` is given. Reads convert
// as a report tool's field does: a null reads as empty text, 0, or the zero date 30/12/1899.
class KVDB_EXPORT Field {
public:
    Field(const Query* query, int index, int row = -1) : query_(query), index_(index), row_(row) {}

    QString name() const;
    FieldType type() const;
    int index() const { return index_; }

    bool isNull() const;
    QVariant value() const; // as stored; DateTime fields as QDateTime
    QString asString() const;
    double asFloat() const;
    qint64 asInteger() const;
    QDateTime asDateTime() const;
    QByteArray asBlob() const;

private:
    const QVariant& raw() const;
    const Query* query_;
    int index_;
    int row_; // -1: the query's current row
};

// Plain text of a number: integers without a decimal part, others with up to 15 digits.
KVDB_EXPORT QString numberText(double v);
// A stored number as text that reads back as the same value: integers in full, reals with as
// many digits as that takes. For data handed on, where numberText's rounding would change it.
KVDB_EXPORT QString exactNumberText(const QVariant& v);

} // namespace kv::db
