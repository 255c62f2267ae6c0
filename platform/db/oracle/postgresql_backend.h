#pragma once
#include "../export.h"
#include "backend.h"

#include <QHash>

namespace kv::db::oracle {

// The database server's text: a schema's table is schema.object (or the name `objects` gives
// it; also where a statement names it "schema.object", as the embedded engine does), a package's
// function schema.pkg__fn, parameters $1, $2..., a quoted upper-case name as the server folds
// unquoted names.
class KVDB_EXPORT PostgresqlBackend final : public Backend {
public:
    // `schemas`: the server's schemas (lower case); `objects`: server objects that stand
    // elsewhere, lower-case "schema.object" -> their name.
    explicit PostgresqlBackend(QStringList schemas = {}, QHash<QString, QString> objects = {})
        : schemas_(std::move(schemas)), objects_(std::move(objects))
    {
    }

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
    QString shiftOpen() const override;
    QString shiftMiddle(const QString& op) const override;
    QString shiftClose() const override;
    QString diffOpen() const override;
    QString diffMiddle() const override;
    QString diffClose() const override;
    QString divisorOpen() const override;
    QString divisorClose() const override;
    QString joinSeparator() const override;
    QString derivedTableName(int n) const override;
    QString columnName(const QString& quoted) const override;
    QString token(const SqlToken& t, QStringList* keys) const override;

private:
    QStringList schemas_;
    QHash<QString, QString> objects_;
};

} // namespace kv::db::oracle
