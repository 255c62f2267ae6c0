// translate_statements sqlite|postgresql: reads NUL-separated statements on standard input and
// prints what the dialect makes of each for that database, once without and once with a context
// of typed columns and parameters, so that two revisions of the dialect can be compared text for
// text (scripts/compare-translations).
#if __has_include("db/oracle/backend.h")
#include "db/oracle/dialect.h"
#include "db/oracle/postgresql_backend.h"
#include "db/oracle/sqlite_backend.h"
using namespace kv::db::oracle;
// Both backends are built on the first call and kept for the rest of the run. The server one
// therefore keeps the schemas of that first call, which suits main because it passes one list for
// every statement.
Translation forDatabase(bool server, const QString& sql, const QStringList& schemas, const TypeContext& context = {})
{
    static const SqliteBackend file;
    static const PostgresqlBackend onServer(schemas);
    // The cast gives both arms of the conditional the type const Backend&; the two backend classes
    // alone would offer it no common type.
    return translate(sql, server ? static_cast<const Backend&>(onServer) : file, schemas, context);
}
#else // a revision whose server text was made from the embedded engine's
#if __has_include("db/oracle/dialect.h")
#include "db/oracle/dialect.h"
using namespace kv::db::oracle;
#else
#include "db/sqlite/oracle_dialect.h"
using namespace kv::db::sqlite;
// Lets the one call to translate below compile against this header too, where the function is
// called translateOracle.
#define translate translateOracle
#endif
#include "db/postgresql/pg_dialect.h"
Translation forDatabase(bool server, const QString& sql, const QStringList& schemas, const TypeContext& context = {})
{
    Translation t = translate(sql, schemas, context);
    // The server step takes only a translated single statement. A failed translation or a block is
    // returned as the first step left it.
    if (server && t.error.isEmpty() && !t.block) {
        QStringList keys;
        t.sql = kv::db::postgresql::serverStatement(t.sql, {schemas, {}}, &keys);
        // The keys go into the text here so that shown prints them on the same line, right after
        // the SQL, as it does for a revision whose Translation carries keys itself.
        if (!keys.isEmpty())
            t.sql += QStringLiteral("\nkeys: ") + keys.join(u',');
    }
    return t;
}
#endif

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

using namespace Qt::StringLiterals;
using kv::db::FieldType;

namespace {

// A column's or a parameter's type from its name, as the plant's names tell them.
SqlType typeFromName(const QString& name)
{
    // The test is on prefixes and ignores case: dataInicial gives Date, CODIGO_EMPRESA gives
    // Number, and DESCRICAO matches none and falls to Text.
    const QString n = name.toUpper();
    if (n.startsWith(u"DATA") || n.startsWith(u"DT_") || n.startsWith(u"DIA"))
        return SqlType::Date;
    if (n.startsWith(u"ID") || n.startsWith(u"CODIGO") || n.startsWith(u"QTDE") || n.startsWith(u"VALOR")
        || n.startsWith(u"PESO") || n.startsWith(u"QUEBRAR") || n.startsWith(u"EXIBIR"))
        return SqlType::Number;
    return SqlType::Text;
}

QString shown(const Translation& t)
{
    QString out = u"sql: "_s + t.sql;
#if __has_include("db/oracle/backend.h")
    if (!t.keys.isEmpty())
        out += u"\nkeys: "_s + t.keys.join(u',');
#endif
    out += u"\nerror: "_s + t.error + u"\ntypes:"_s;
    // Types are printed as their enum numbers, so renumbering FieldType also shows up as a
    // difference between two revisions.
    for (FieldType f : t.columnTypes)
        out += u' ' + QString::number(int(f));
    if (t.block) {
        for (const BlockStep& s : *t.block) {
            out += u"\nstep: "_s + s.procedure + u" | "_s + s.sql;
            for (const auto& a : s.args)
                out += u" | "_s + a.param + u'=' + a.value.toString() + u'/' + QString::number(a.value.typeId());
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const bool server = argc > 1 && qstrcmp(argv[1], "postgresql") == 0;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    // Empty parts are kept, so input that ends with a NUL yields a last, empty statement that is
    // translated and printed like the others.
    const QStringList statements = QString::fromUtf8(in.readAll()).split(QChar(0));
    const QStringList schemas{u"kovra"_s, u"kovra_fis"_s, u"kovra_pcp"_s, u"kovra_pec"_s, u"kovra_ven"_s,
                              u"loja"_s};
    TypeContext typed;
    // Each table is given the same seven columns, whatever its name, except one whose name
    // contains "dual" in lower case, which gets none.
    typed.tableColumns = [](const QString& table) {
        static const QStringList names{u"ID"_s, u"CODIGO_EMPRESA"_s, u"DESCRICAO"_s, u"DATA_MOVIMENTACAO"_s,
                                       u"NOME"_s, u"VALOR"_s, u"DIA"_s};
        QVector<TypedColumn> cols;
        if (!table.contains(u"dual"))
            for (const QString& n : names)
                cols.push_back({n, typeFromName(n)});
        return cols;
    };
    QTextStream out(stdout);
    for (const QString& sql : statements) {
        TypeContext withParams = typed;
        // The colon is kept as a word character, so "x=:dataInicial" splits into "x" and
        // ":dataInicial", and the latter is stored as DATAINICIAL with type Date. The context is
        // copied for each statement, so one statement's parameters do not reach the next.
        for (const QString& word : sql.split(QRegularExpression(u"[^A-Za-z0-9_:]"_s)))
            if (word.startsWith(u':') && word.size() > 1)
                withParams.paramTypes.insert(word.mid(1).toUpper(), typeFromName(word.mid(1)));
        out << "== " << sql << "\n" << shown(forDatabase(server, sql, schemas)) << "\n-- typed\n"
            << shown(forDatabase(server, sql, schemas, withParams)) << "\n";
    }
    return 0;
}
