// The dialect translator on any text, for both back ends: it ends, within bounded memory, with a
// translation or a refusal in the server's wording; the same text always translates the same way.
#include "db/oracle/dialect.h"
#include "db/oracle/postgresql_backend.h"
#include "db/oracle/sqlite_backend.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kv::db::oracle;
    static const QStringList schemas{QStringLiteral("kovra"), QStringLiteral("kovra_fis"), QStringLiteral("kovra_pcp"),
                                     QStringLiteral("kovra_pec")};
    static const SqliteBackend file;
    static const PostgresqlBackend server(schemas);
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const Backend* backend : {static_cast<const Backend*>(&file), static_cast<const Backend*>(&server)}) {
        const auto t = translate(sql, *backend, schemas);
        if (!t.error.isEmpty() && !t.error.startsWith(u"ORA-"))
            std::abort();
        const auto again = translate(sql, *backend, schemas);
        if (again.sql != t.sql || again.error != t.error || again.isBlock() != t.isBlock())
            std::abort();
    }
    return 0;
}
