#pragma once
// Rows held in one growing buffer instead of a QVariant per value: a result read ahead and
// kept until it is wanted costs a few bytes a value rather than a variant and an allocation.
#include "export.h"

#include <QByteArray>
#include <QVariant>
#include <QVector>
#include <vector>

namespace kv::db {

class KVDB_EXPORT PackedRows {
public:
    // Appends a row as a cursor gives it (invalid QVariant for NULL, qint64, double, QString,
    // QByteArray); any other value is kept as it is, beside the buffer.
    void append(const QVector<QVariant>& row);
    // Reads the next row, in the order appended, into `row`; false after the last. The values
    // read are the values appended, of the same types (a null string stays null, an empty one
    // empty).
    bool next(QVector<QVariant>& row);

private:
    template <typename T>
    void put(const T& v);
    template <typename T>
    T take();

    QByteArray bytes_;
    std::vector<QVariant> others_;
    qsizetype read_ = 0;
    size_t nextOther_ = 0;
};

} // namespace kv::db
