#pragma once
#include "db/sql_lexer.h"

#include <QString>
#include <QStringList>

namespace kv::db::oracle {

// What a database spells its own way when the front end writes a statement's tree out: the
// passes ask for these words while they rewrite, and the final text is written token by token.
class Backend {
public:
    // The functions the passes call by role; each back end names its own.
    enum class Function {
        Nvl,      // NVL(a, b)
        Greatest, // GREATEST(a, b, ...)
        Least,    // LEAST(a, b, ...)
        ToChar,
        ToNumber,
        ToDate,
        Substr,
        Upper,
        Lower,
        Initcap,
        Trunc,    // TRUNC(x, places or unit)
        DateText, // a date printed by the session's date format
        Replace,  // REPLACE(text, search[, replacement])
    };

    virtual ~Backend() = default;

    virtual QString function(Function f) const = 0;
    // USER and SYSDATE.
    virtual QString user() const = 0;
    virtual QString sysdate() const = 0;
    // A schema's table or view ("kovra", "empresa"; lower case).
    virtual QString table(const QString& schema, const QString& object) const = 0;
    // A function of a schema or of its package, by its lower-case dotted parts.
    virtual QString schemaFunction(const QStringList& parts) const = 0;
    // The comparison that takes two NULLs as equal.
    virtual QString nullSafeEquals() const = 0;
    // TRUNC(date) of a day: what stands before and after the argument.
    virtual QString truncDayOpen() const = 0;
    virtual QString truncDayClose() const = 0;
    // Oracle's ||: what stands before and after the operands, and what wraps each operand (may
    // be empty).
    virtual QString concatOpen() const = 0;
    virtual QString concatClose() const = 0;
    virtual QString concatOperandOpen() const = 0;
    virtual QString concatOperandClose() const = 0;
    // Whether a date is a number of days, so that Oracle's date arithmetic (date + days,
    // date - date) is number arithmetic. Where it is not, date ± days is written as
    // shiftOpen() date shiftMiddle(op) days shiftClose(), and date - date as diffOpen() date
    // diffMiddle() date diffClose().
    virtual bool datesAreDays() const = 0;
    virtual QString shiftOpen() const { return {}; }
    virtual QString shiftMiddle(const QString& op) const { return op; }
    virtual QString shiftClose() const { return {}; }
    virtual QString diffOpen() const { return {}; }
    virtual QString diffMiddle() const { return {}; }
    virtual QString diffClose() const { return {}; }
    // What a divisor is cast to, so that a division of whole numbers keeps its fraction.
    virtual QString divisorOpen() const = 0;
    virtual QString divisorClose() const = 0;
    // A FROM list's separator before the outer joins made of (+): the joins after it must see
    // every table before it.
    virtual QString joinSeparator() const = 0;
    // The name a subquery of a FROM clause gets when it has none (empty: none needed); `n`
    // counts them through the statement.
    virtual QString derivedTableName(int n) const = 0;
    // A result column's name, quoted as the statement writes it ("NOME").
    virtual QString columnName(const QString& quoted) const = 0;
    // A token of the statement as written (a parameter, a quoted name...), as this back end
    // reads it; parameters are numbered through `keys` where the back end numbers them.
    virtual QString token(const SqlToken& t, QStringList* keys) const = 0;
};

} // namespace kv::db::oracle
