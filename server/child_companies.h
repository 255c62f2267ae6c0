#pragma once
#include <QString>
#include <QStringList>

namespace kv::server {

// The plant's tables that carry no company of their own belong to the companies their parents
// lead to, the way the report's statements reach them: a quartering through its line, a chamber
// result through its opening, a box lot through the quarterings of its box, an order item and a
// reception through their lots.
//
// On a server each of them keeps that company in a column of its own, codigo_empresa, so that
// its row security is the same cheap test as a company table's (a plan the server estimates as
// it does without it). The column holds the company when the parents lead to exactly one; it is
// NULL when they lead to none, to several or to a row of no company, and then the policy follows
// the parents itself. Triggers keep the column as rows are written: a child's own row as it is
// written, and the children of a parent row that changes.

// The tables, as schema.table.
const QStringList& childTables();

// The columns, functions and triggers, for createServerDatabase after the tables exist and
// before the schemas' rights are granted.
QStringList childCompanyStatements();

// The functions among them that only the administrator's own triggers and tests call, with their
// parameters: not the group role's to run.
const QStringList& childInternalFunctions();

// Row security on the child tables.
QStringList childPolicyStatements();

// Bulk loads (COPY) go in with the triggers off, then fill the column in one pass each.
QStringList childTriggersOff();
QStringList childCompanyFill(); // ends with the triggers on again

// An index of the server's (indexStatements() in its terms) that also carries what the policy reads,
// when it is on a child table: a covering index that lacked it would send
// every lookup to the table.
QString withChildCompany(const QString& createIndex);

// The statement that tells whether a server database has the column (a row when it does).
QString childCompanyProbe();

} // namespace kv::server
