// The dialect translator on any text: it ends, within bounded memory, with a translation or a
// refusal in the server's wording; the same text always translates the same way.
#include "db/oracle/dialect.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using kv::db::oracle::translate;
    static const QStringList schemas{QStringLiteral("kovra"), QStringLiteral("kovra_fis"), QStringLiteral("kovra_pcp"),
                                     QStringLiteral("kovra_pec")};
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto t = translate(sql, schemas);
    if (!t.error.isEmpty() && !t.error.startsWith(u"ORA-"))
        std::abort();
    const auto again = translate(sql, schemas);
    if (again.sql != t.sql || again.error != t.error || again.isBlock() != t.isBlock())
        std::abort();
    return 0;
}
