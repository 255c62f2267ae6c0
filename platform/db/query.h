#pragma once
#include "database.h"
#include "driver.h"
#include "field.h"

#include <QStringList>

namespace kv::db {

// A statement on a Database: lines of SQL, named parameters (:name, matched without regard to
// case, bound with an explicit type), and a forward cursor over the rows fetched so far. Opening
// fetches one row; later rows are fetched as the cursor moves.
class KVDB_EXPORT Query {
public:
    explicit Query(Database& db);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Database* database() const { return database_; }

    // The statement. Changing it closes the query and forgets parameter values.
    QStringList sql() const { return lines_; }
    void setSql(const QStringList& lines);
    // Changes the statement as setSql does, but keeps the values of the parameters the new text
    // still names (a grid re-sorting a parameterised statement edits only its last lines).
    void replaceSql(const QStringList& lines);
    // The statement as one text, lines joined by '\n'.
    void setSqlText(const QString& text) { setSql(text.split(u'\n')); }
    QString sqlText() const { return lines_.join(u'\n'); }

    // Names as written first in the text, one per distinct upper-case name.
    QStringList paramNames() const { return statement_.names; }
    void bindFloat(const QString& name, double v);
    void bindInteger(const QString& name, qint64 v);
    void bindText(const QString& name, const QString& v);
    void bindDateTime(const QString& name, const QDateTime& v);
    void bindNull(const QString& name);
    // A value with its type, as the binders above make it (DateTime as days, NULL for an invalid
    // date-time), and the value set under `name` (type Unset when none is).
    void bindParam(const QString& name, const ParamValue& v);
    ParamValue param(const QString& name) const;

    // Result types for a fixed statement, by column name: they win over what the driver reports.
    void setDeclaredTypes(const QHash<QString, FieldType>& types);

    void open();    // a statement with rows
    // Opens with the rows of `rows`, which ran this query's statement with its values elsewhere
    // (fetched ahead on another connection).
    void openWith(std::unique_ptr<Cursor> rows);
    // The statement as the driver takes it, and the values set; fails for a value not set.
    const QString& statementForDriver() const;
    const ParamMap& paramValues() const { return params_; }
    void execute(); // a statement without rows (DML, anonymous blocks)
    // Rows the open statement changed, when it wrote and has been read to its end (Cursor::rowsChanged).
    qint64 rowsChanged() const;
    void close();
    bool isOpen() const { return cursor_ != nullptr; }

    // Opened once per run over a large share of the data, not once per row of another query:
    // the driver may plan it for that (see Connection::openOnce). Set before open().
    void setRunsOnce(bool on) { runsOnce_ = on; }
    bool runsOnce() const { return runsOnce_; }

    // Forward only: rows behind the cursor are let go as it moves, so a walk over any number of
    // rows holds one; first() then fails once the cursor has left the first row. Set before open().
    void setUnidirectional(bool on) { unidirectional_ = on; }
    bool isUnidirectional() const { return unidirectional_; }

    void first();
    void next();
    bool eof() const;
    bool isEmpty() const;
    int recNo() const { return passed_ + pos_; } // 0-based position in the rows fetched
    int fetchedCount() const { return passed_ + int(rows_.size()); }
    int rowCount(); // fetches every remaining row
    // Fetches up to `count` further rows without moving the cursor; returns how many came.
    int fetch(int count);
    // The same, but only rows that come without waiting for others still being read elsewhere
    // (a result read in parts on other connections: see Cursor::fetchable).
    int fetchReady(int count);
    // True when closed or when the last row has been fetched.
    bool allFetched() const { return !cursor_ || exhausted_; }

    int fieldCount() const { return int(columns_.size()); }
    Field field(int index) const;
    // Field `column` of fetched row `row` (0-based), read without moving the cursor; a row that
    // has not been fetched reads as null.
    Field fieldAt(int row, int column) const;
    Field fieldByName(const QString& name) const; // throws when there is no such field
    int fieldIndex(const QString& name) const;    // -1 when absent
    const QVector<Column>& columns() const { return columns_; }

private:
    friend class Database;
    friend class Field;
    void parse();
    void set(const QString& name, ParamType type, QVariant v);
    void adopt(std::unique_ptr<Cursor> cursor);
    bool fetchOne();
    Database& db() const;

    Database* database_;
    QStringList lines_;
    ParamStatement statement_;
    ParamMap params_;
    QHash<QString, FieldType> declared_; // upper-case names
    std::unique_ptr<Cursor> cursor_;
    bool exhausted_ = false;
    QVector<Column> columns_;
    std::vector<QVector<QVariant>> rows_;
    int pos_ = 0;           // in rows_
    int passed_ = 0;        // rows let go before rows_ (forward only)
    bool unidirectional_ = false;
    bool runsOnce_ = false;
};

} // namespace kv::db
