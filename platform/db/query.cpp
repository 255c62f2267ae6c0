/*
 * Holds a statement, its bound values and a buffer of fetched rows. Setting the text scans it for
 * parameters, binding checks names against that scan, and opening hands text and values to the
 * connection and takes over the cursor it returns. fetchOne() is the one place that reads this
 * cursor, a row at a time, into the buffer. The current row is an index into the buffer and eof()
 * means the index stands past its end, so next() must fetch before the caller looks.
 */
#include "query.h"
#include "date_time.h"
#include "error.h"
#include "driver.h"

#include <algorithm>

namespace kv::db {

namespace {

QString paramKey(const QString& name) { return name.startsWith(u':') ? name.mid(1).toUpper() : name.toUpper(); }

} // namespace

Query::Query(Database& db) : database_(&db) { db.attach(this); }

Query::~Query()
{
    // The cursor goes first, while the query is still attached. A null database_ means the
    // database has gone and there is nothing to detach from.
    close();
    if (database_)
        database_->detach(this);
}

Database& Query::db() const
{
    if (!database_)
        throw DatabaseError(QStringLiteral("The query's database no longer exists"));
    return *database_;
}

void Query::setSql(const QStringList& lines)
{
    close();
    lines_ = lines;
    params_.clear();
    parse();
}

void Query::replaceSql(const QStringList& lines)
{
    // setSql() clears params_, so the values are moved out first. With A and B set, a new text
    // that names only :A gets A back and B is dropped.
    ParamMap kept = std::move(params_);
    setSql(lines);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        if (statement_.keys.contains(it.key()))
            params_.insert(it.key(), it.value());
}

void Query::parse()
{
    statement_ = scanParams(sqlText());
}

void Query::set(const QString& name, ParamType type, QVariant v)
{
    const QString key = paramKey(name);
    if (!statement_.keys.contains(key))
        throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    // The name is checked before this, so a misspelt parameter throws and leaves the open result
    // as it was.
    if (isOpen())
        close(); // a new value means a new result
    params_[key] = ParamValue{type, std::move(v)};
}

void Query::bindParam(const QString& name, const ParamValue& v) { set(name, v.type, v.value); }

ParamValue Query::param(const QString& name) const
{
    return params_.value(paramKey(name));
}

void Query::bindFloat(const QString& name, double v) { set(name, ParamType::Float, v); }
void Query::bindInteger(const QString& name, qint64 v) { set(name, ParamType::Integer, v); }
void Query::bindText(const QString& name, const QString& v) { set(name, ParamType::Text, v); }
void Query::bindNull(const QString& name) { set(name, ParamType::Null, {}); }
void Query::bindDateTime(const QString& name, const QDateTime& v)
{
    if (!v.isValid())
        set(name, ParamType::Null, {});
    else
        set(name, ParamType::DateTime, toDays(v));
}

void Query::setDeclaredTypes(const QHash<QString, FieldType>& types)
{
    declared_.clear();
    for (auto it = types.begin(); it != types.end(); ++it)
        declared_[it.key().toUpper()] = it.value();
}

const QString& Query::statementForDriver() const
{
    requireParams(statement_, params_);
    return statement_.text;
}

void Query::open()
{
    if (isOpen())
        return;
    auto& connection = db().connection();
    adopt(runsOnce_ ? connection.openOnce(statementForDriver(), params_) : connection.open(statementForDriver(), params_));
}

void Query::openWith(std::unique_ptr<Cursor> rows)
{
    close();
    adopt(std::move(rows));
}

void Query::adopt(std::unique_ptr<Cursor> cursor)
{
    // The columns are copied while the local pointer still owns the cursor; after the move it is
    // null.
    columns_ = cursor->columns();
    cursor_ = std::move(cursor);
    exhausted_ = false;
    rows_.clear();
    pos_ = 0;
    passed_ = 0;
    // One row is fetched at once so that eof() and isEmpty() are right from the start and the type
    // guess below has a value to look at. If that fetch throws, the query is closed again and
    // isOpen() stays false.
    try {
        fetchOne();
    } catch (...) {
        close();
        throw;
    }
    for (int i = 0; i < columns_.size(); ++i) {
        auto& c = columns_[i];
        const auto it = declared_.find(c.name.toUpper());
        if (it != declared_.end()) {
            c.type = it.value();
        } else if (c.type == FieldType::Unknown) {
            // The driver could not tell: judge by the first row's value.
            const QVariant v = rows_.empty() ? QVariant() : rows_.front()[i];
            // Integers and doubles both count as Float. A result without rows, or a null in the
            // first one, falls to Text.
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Double: c.type = FieldType::Float; break;
            case QMetaType::QByteArray: c.type = FieldType::Blob; break;
            default: c.type = FieldType::Text; break;
            }
        }
    }
}

void Query::execute()
{
    close();
    db().connection().execute(statementForDriver(), params_);
}

qint64 Query::rowsChanged() const { return cursor_ ? cursor_->rowsChanged() : -1; }

// The text, the values and the declared types survive, so the query can be opened again as it
// stands.
void Query::close()
{
    cursor_.reset();
    rows_.clear();
    rows_.shrink_to_fit();
    columns_.clear();
    pos_ = 0;
    passed_ = 0;
    exhausted_ = false;
}

bool Query::fetchOne()
{
    if (!cursor_ || exhausted_)
        return false;
    QVector<QVariant> row;
    if (!cursor_->fetch(row)) {
        exhausted_ = true;
        return false;
    }
    rows_.push_back(std::move(row));
    return true;
}

void Query::first()
{
    if (passed_ > 0)
        throw DatabaseError(QStringLiteral("A forward-only query cannot return to its first row"));
    pos_ = 0;
}

void Query::next()
{
    if (pos_ >= int(rows_.size()))
        return;
    ++pos_;
    if (pos_ == int(rows_.size()))
        fetchOne();
    // With one row held, pos_ goes from 0 to 1, the second row is fetched and the first erased;
    // passed_ becomes 1 and pos_ 0, so recNo() gives 1. After the last row the buffer is empty and
    // eof() holds.
    if (unidirectional_) {
        rows_.erase(rows_.begin(), rows_.begin() + pos_);
        passed_ += pos_;
        pos_ = 0;
    }
}

bool Query::eof() const { return pos_ >= int(rows_.size()); }

// passed_ keeps a forward-only walk that has emptied its buffer from looking like a result without
// rows.
bool Query::isEmpty() const { return passed_ == 0 && rows_.empty(); }

int Query::rowCount()
{
    while (fetchOne()) {
    }
    return int(rows_.size());
}

int Query::fetch(int count)
{
    int fetched = 0;
    while (fetched < count && fetchOne())
        ++fetched;
    return fetched;
}

int Query::fetchReady(int count)
{
    if (!cursor_ || exhausted_)
        return 0;
    return fetch(std::min(count, cursor_->fetchable()));
}

int Query::fieldIndex(const QString& name) const
{
    // When two columns share a name, the first one is found.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field Query::field(int index) const
{
    if (index < 0 || index >= columns_.size())
        throw DatabaseError(QStringLiteral("Field index out of range: %1").arg(index));
    return Field(this, index);
}

Field Query::fieldAt(int row, int column) const
{
    if (column < 0 || column >= columns_.size())
        throw DatabaseError(QStringLiteral("Field index out of range: %1").arg(column));
    return Field(this, column, std::max(row, 0));
}

Field Query::fieldByName(const QString& name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return Field(this, i);
}

} // namespace kv::db
