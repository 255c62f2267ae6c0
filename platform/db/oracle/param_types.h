#pragma once
#include "../driver.h"
#include "dialect.h"

#include <QStringList>

namespace kv::db::oracle {

// The server's type of a parameter as it is set.
inline SqlType sqlTypeOf(ParamType t)
{
    switch (t) {
    case ParamType::Float:
    case ParamType::Integer: return SqlType::Number;
    case ParamType::Text: return SqlType::Text;
    case ParamType::DateTime: return SqlType::Date;
    default: return SqlType::Unknown;
    }
}

// The parameters' types, as the dialect's translation depends on them: a key for the
// translations of one statement text, and the translation's context.
inline QString paramTypesKey(const ParamMap& params)
{
    QStringList typed;
    for (auto p = params.begin(); p != params.end(); ++p)
        typed << p.key() + u'=' + QString::number(int(sqlTypeOf(p->type)));
    typed.sort();
    return typed.join(u',');
}

inline void addParamTypes(TypeContext& context, const ParamMap& params)
{
    for (auto p = params.begin(); p != params.end(); ++p)
        context.paramTypes.insert(p.key(), sqlTypeOf(p->type));
}

} // namespace kv::db::oracle
