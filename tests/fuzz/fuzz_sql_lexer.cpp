// The SQL lexer and the parameter scanner on any text: the tokens give the text back exactly,
// and scanning a scanned statement changes nothing.
#include "db/driver.h"
#include "db/sql_lexer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto tokens = kv::db::tokenizeSql(sql);
    for (const auto& t : tokens)
        if (t.text.isEmpty())
            std::abort();
    if (kv::db::joinTokens(tokens) != sql)
        std::abort();
    const kv::db::ParamStatement once = kv::db::scanParams(sql);
    if (once.keys.size() != once.names.size())
        std::abort();
    const kv::db::ParamStatement twice = kv::db::scanParams(once.text);
    if (twice.text != once.text || twice.keys != once.keys)
        std::abort();
    return 0;
}
