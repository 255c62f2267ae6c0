#pragma once
#include <QVariant>

namespace kv::db {

// What a field holds, as a report tool sees it. A query decides each result column's type when it
// opens, first rule that answers: the statement's declared types (Query::setDeclaredTypes); the
// driver's type for the column (the dialect's typing of the select list and the schema's declared
// column types on the file, the server's column type on the server); the first row's value (a
// number Float, bytes Blob, else Text). docs/developing.md says more.
enum class FieldType { Unknown, Text, Float, Integer, DateTime, Blob };

// How a parameter is set: always explicitly, never guessed from the value.
enum class ParamType { Unset, Null, Float, Integer, Text, DateTime };

struct ParamValue {
    ParamType type = ParamType::Unset;
    QVariant value; // double, qint64, QString, or double days for DateTime
};

// One column of a result: its name as the database reports it and its type.
struct Column {
    QString name;
    FieldType type = FieldType::Unknown;
};

} // namespace kv::db
