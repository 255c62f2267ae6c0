#pragma once
#include "../error.h"

typedef struct pg_result PGresult;
typedef struct pg_conn PGconn;

namespace kv::db::postgresql {

// The error of a failed result (or, without one, of the connection), in the wording the
// module's error window recognises: the Oracle code of the same situation before the server's
// own message. A message a server function raised with such a code already is kept as it is. A
// statement the server could not compile (`statement`, as sent) says so in the plant server's
// wording, the server's message as technical information.
DatabaseError serverError(const PGresult* result, PGconn* conn, const QString& statement = {});

} // namespace kv::db::postgresql
