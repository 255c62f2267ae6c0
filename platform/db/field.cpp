/*
 * Reads one cell of a query's buffered rows and converts it to the type asked for. Each reader
 * goes through raw(), which finds the stored value or gives a null, and then converts by the
 * stored type, with date columns treated apart. A Field holds only a pointer to its query, so the
 * query must outlive it, and what it reads changes as the query moves.
 */
#include "field.h"
#include "date_time.h"
#include "error.h"
#include "query.h"

#include <QLocale>
#include <cmath>

namespace kv::db {

namespace {
// raw() returns a reference, so its null must outlive the call.
const QVariant kNull;
}

QString numberText(double v)
{
    // Below 1e15 a whole number fits both qint64 and 15 digits, so 1200.0 gives "1200"; 1e15
    // itself takes the other path and gives "1e+15".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString exactNumberText(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    const double d = v.toDouble();
    if (d == std::trunc(d) && std::fabs(d) < 0x1p53) // every such double is an integer exactly
        return QString::number(qint64(d));
    // The shortest form that reads back alike: 0.1 + 0.2 gives 0.30000000000000004 here, but 0.3
    // from numberText.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

const QVariant& Field::raw() const
{
    // A fixed row number is shifted by passed_ to index the buffer: row 12 with passed_ at 10
    // reads rows_[2], while row 9 falls before the buffer and reads as null.
    const int row = row_ < 0 ? query_->pos_ : row_ - query_->passed_;
    if (row < 0 || row >= int(query_->rows_.size()))
        return kNull;
    return query_->rows_[size_t(row)][index_];
}

QString Field::name() const { return query_->columns_[index_].name; }
FieldType Field::type() const { return query_->columns_[index_].type; }
bool Field::isNull() const { return !raw().isValid(); }

QVariant Field::value() const
{
    const QVariant& v = raw();
    if (v.isValid() && type() == FieldType::DateTime)
        return asDateTime();
    return v;
}

QString Field::asString() const
{
    const QVariant& v = raw();
    if (!v.isValid())
        return {};
    if (type() == FieldType::DateTime) {
        const QDateTime dt = asDateTime();
        // Midnight prints as the date alone, so a stored time of 00:00:00 cannot be told from no
        // time.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    switch (v.typeId()) {
    case QMetaType::Double: return numberText(v.toDouble());
    case QMetaType::QByteArray: return QString::fromUtf8(v.toByteArray());
    default: return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant& v = raw();
    if (!v.isValid())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        // Empty or blank text fails here too; only a null reads as 0.
        if (!ok)
            throw DatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant& v = raw();
    if (!v.isValid())
        return 0;
    // Returned directly because a detour through double would lose digits beyond 2^53. Other
    // values round half away from zero, so 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return qint64(std::llround(asFloat()));
}

QDateTime Field::asDateTime() const
{
    const QVariant& v = raw();
    if (!v.isValid())
        return zeroDate();
    if (v.typeId() == QMetaType::QString) {
        const QDateTime dt = parseIsoDateTime(v.toString());
        if (!dt.isValid())
            throw DatabaseError(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
        return dt;
    }
    return fromDays(v.toDouble());
}

QByteArray Field::asBlob() const
{
    const QVariant& v = raw();
    if (!v.isValid())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

} // namespace kv::db
