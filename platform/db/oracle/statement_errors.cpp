/*
 * Turns a statement the database could not compile into a DatabaseError with an ORA- code and
 * wording. statementError picks the message by the fault. A syntax fault gets one of two codes, as
 * knownStatement judges the statement's first word, and unknown columns and functions share one
 * code that carries the name as quotedName writes it. The engine's own text goes along unchanged.
 */
#include "statement_errors.h"
#include "../sql_lexer.h"

namespace kv::db::oracle {

namespace {

// A.B as the plant's server quotes it: "A"."B", unquoted parts in upper case.
QString quotedName(const QString& name)
{
    QStringList parts;
    for (QString part : name.split(u'.')) {
        // The size test keeps a lone quote, which both starts and ends with a quote, from passing
        // as a quoted part. So emp."Name" becomes "EMP"."Name".
        if (part.startsWith(u'"') && part.endsWith(u'"') && part.size() >= 2)
            part = part.mid(1, part.size() - 2);
        else
            part = part.toUpper();
        parts << u'"' + part + u'"';
    }
    return parts.join(u'.');
}

// Oracle refuses a statement whose first word it knows at the place it went wrong, and any other
// as no statement at all.
bool knownStatement(const QString& sql)
{
    for (const SqlToken& t : tokenizeSql(sql)) {
        // Opening parentheses are passed over too, so "(SELECT ..." is known by its SELECT. The
        // first other token decides, and an empty text counts as unknown.
        if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment || t.isPunct(u"("))
            continue;
        for (QStringView w : {u"SELECT", u"INSERT", u"UPDATE", u"DELETE", u"WITH", u"MERGE"})
            if (t.isWord(w))
                return true;
        return false;
    }
    return false;
}

} // namespace

DatabaseError statementError(StatementFault fault, const QString& sql, const QString& name, const QString& engineText)
{
    QString message;
    switch (fault) {
    case StatementFault::Syntax:
        message = knownStatement(sql) ? QStringLiteral("ORA-00933: SQL command not properly ended")
                                      : QStringLiteral("ORA-00900: invalid SQL statement");
        break;
    case StatementFault::UnknownColumn:
    case StatementFault::UnknownFunction:
        message = QStringLiteral("ORA-00904: %1: invalid identifier").arg(quotedName(name));
        break;
    case StatementFault::UnknownTable: message = QStringLiteral("ORA-00942: table or view does not exist"); break;
    case StatementFault::AmbiguousColumn: message = QStringLiteral("ORA-00918: column ambiguously defined"); break;
    case StatementFault::Datatypes: message = QStringLiteral("ORA-00932: inconsistent datatypes"); break;
    case StatementFault::NotGroupBy: message = QStringLiteral("ORA-00979: not a GROUP BY expression"); break;
    case StatementFault::ArgumentCount: message = QStringLiteral("ORA-00909: invalid number of arguments"); break;
    }
    return DatabaseError(message, engineText);
}

} // namespace kv::db::oracle
