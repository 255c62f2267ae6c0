#pragma once
#include "../error.h"
#include "../export.h"

#include <QString>

namespace kv::db::oracle {

// What keeps a statement from being compiled, as the databases report it.
enum class StatementFault {
    Syntax,          // ORA-00900 or ORA-00933, as the statement begins
    UnknownColumn,   // ORA-00904, the column named
    UnknownFunction, // ORA-00904, the function named
    UnknownTable,    // ORA-00942
    AmbiguousColumn, // ORA-00918
    Datatypes,       // ORA-00932
    NotGroupBy,      // ORA-00979
    ArgumentCount,   // ORA-00909
};

// The plant server's error for `fault` in `sql`: its code and wording, `name` (a column or a
// function, as the database wrote it) as that server names it, and `engineText`, the database's
// own message, as technical information.
KVDB_EXPORT DatabaseError statementError(StatementFault fault, const QString& sql, const QString& name,
                                         const QString& engineText);

} // namespace kv::db::oracle
