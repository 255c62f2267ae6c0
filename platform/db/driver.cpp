/*
 * Prepares the parameters of a statement for a driver. scanParams rewrites each parameter to its
 * key and lists the distinct keys, requireParams checks that list against a map, and boundValue
 * later turns one map entry into what is bound. paramValue is separate and reads NAME=value
 * connection lines. No state is kept between calls.
 */
#include "driver.h"
#include "error.h"
#include "sql_lexer.h"

namespace kv::db {

Cursor::~Cursor() = default;
Connection::~Connection() = default;
Driver::~Driver() = default;

ParamStatement scanParams(const QString& text)
{
    ParamStatement s;
    auto tokens = tokenizeSql(text);
    for (auto& t : tokens) {
        if (t.kind != SqlToken::Param)
            continue;
        const QString key = t.paramName();
        // The first spelling wins: ":a + :A" gives text ":A + :A", keys [A] and names [a].
        if (!s.keys.contains(key)) {
            s.keys << key;
            s.names << t.text.mid(1);
        }
        t.text = u':' + key;
    }
    s.text = joinTokens(tokens);
    return s;
}

void requireParams(const ParamStatement& statement, const ParamMap& params)
{
    for (qsizetype i = 0; i < statement.keys.size(); ++i)
        if (!params.contains(statement.keys[i]))
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(statement.names[i]));
}

QString statementWithParams(const QString& text, const ParamMap& params)
{
    ParamStatement s = scanParams(text);
    requireParams(s, params);
    return s.text;
}

QVariant boundValue(const ParamMap& params, const QString& key)
{
    const auto it = params.find(key);
    if (it == params.end())
        throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(key));
    switch (it->type) {
    case ParamType::Float:
    case ParamType::DateTime: return it->value.toDouble();
    case ParamType::Integer: return it->value.toLongLong();
    case ParamType::Text: {
        const QString t = it->value.toString();
        // An empty text binds as an invalid QVariant, which stands for NULL.
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    default: return {};
    }
}

QString paramValue(const QStringList& params, const QString& name)
{
    for (const auto& line : params) {
        // Only the first '=' splits, so a value may itself contain one.
        const auto eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        // A line without '=' gives an empty but non-null string, which callers can tell from no
        // match.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QStringLiteral("") : line.mid(eq + 1);
    }
    return {};
}

} // namespace kv::db
