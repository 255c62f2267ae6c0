#pragma once
#include "db/export.h"

#include <QList>
#include <QString>

namespace kv::server {

// The wording a user reads for a raw database error: plain Portuguese for the errors people
// meet (duplicate key, missing field, related records, locks, lost connection, privileges...),
// the application's own text for raised application errors, and for anything else a generic
// sentence that keeps the raw text so that nothing is lost.
KVDB_EXPORT QString errorWording(const QString& raw);

// The rules errorWording applies, in order: the first whose pattern (a regular expression,
// matched without regard to case) is found in the raw text gives the wording. A server that
// words its errors itself is given the same list.
struct WordingRule {
    QString pattern;
    QString wording;
};
KVDB_EXPORT QList<WordingRule> errorWordingRules();
// What errorWording says when no rule matches, and before the raw text when there is one.
KVDB_EXPORT QString genericWording(const QString& raw);

} // namespace kv::server
