#pragma once
#include "../export.h"
#include "backend.h"

namespace kv::db::oracle {

// The embedded engine's text: a schema's table is the table "schema.object", a package's
// function schema__pkg__fn, Oracle's functions are ours (oracle_functions.cpp of the driver),
// parameters keep their names.
class KVDB_EXPORT SqliteBackend final : public Backend {
public:
    QString function(Function f) const override;
    QString user() const override;
    QString sysdate() const override;
    QString table(const QString& schema, const QString& object) const override;
    QString schemaFunction(const QStringList& parts) const override;
    QString nullSafeEquals() const override;
    QString truncDayOpen() const override;
    QString truncDayClose() const override;
    QString concatOpen() const override;
    QString concatClose() const override;
    QString concatOperandOpen() const override;
    QString concatOperandClose() const override;
    bool datesAreDays() const override;
    QString divisorOpen() const override;
    QString divisorClose() const override;
    QString joinSeparator() const override;
    QString derivedTableName(int n) const override;
    QString columnName(const QString& quoted) const override;
    QString token(const SqlToken& t, QStringList* keys) const override;
};

} // namespace kv::db::oracle
