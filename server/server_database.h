#pragma once
#include "csv_import.h"
#include "database_file.h"

#include <QString>

namespace kv::server {

// Builds the plant's schemas in the existing, empty database at `address` (a postgresql://
// address; the password comes from PGPASSWORD, ~/.pgpass or nowhere): the tables, the permitted
// companies, the packages as functions, the error wording, the group role that reads the
// schemas (the role of `options` when set, with its salted hash for the gate), who may do what
// (server_access.h), demo data loaded with COPY when asked, indexes and planner statistics. The
// demo's users become server roles without a login of their own (an administrator gives them
// one) and outside the group. Refuses a database that holds the schemas already, and a group
// role that exists for something else (requireModuleRole). Everything happens in one
// transaction: a failure leaves the database as it was.
DemoSummary createServerDatabase(const QString& address, const CreateOptions& options);

// Loads every FOLDER/<schema>.<table>.csv into the plant's schemas at `address`, read, checked and
// refused as importCsvFolder does for a database file; a file whose rows the server refuses
// (a key it holds already) is refused whole too, and the others still load. Throws when the
// server, the folder or the schemas are not there; then nothing was loaded.
ImportReport importCsvFolderToServer(const QString& address, const QString& folder, const LoadProgress& progress = {},
                                     const RefusalSink& refused = {});

} // namespace kv::server
