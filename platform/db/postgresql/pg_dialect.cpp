/*
 * Turns SQL written for the embedded engine into SQL that PostgreSQL takes. A statement is cut
 * into tokens and rewritten in one pass: a token's text changes in place, while a stack with an
 * entry for each open parenthesis remembers what must still be done at its closing one or at the
 * end of a FROM clause. Table and index definitions take a simpler path, a list of text
 * replacements. Rewritten statements may call helper functions in pg_temp, which the script from
 * dialectSupport() creates, so that script has to run in a session before such a statement does.
 */
#include "pg_dialect.h"
#include "../sql_lexer.h"

#include <QRegularExpression>
#include <QVector>

using namespace Qt::StringLiterals;

namespace kv::db::postgresql {

namespace {

// Spaces and comments stay in the token list, so the statement keeps its layout; the rewrites look
// past them with this test.
bool significant(const SqlToken& t) { return t.kind != SqlToken::Space && t.kind != SqlToken::Comment; }

// What an open parenthesis belongs to, for the rewrites that end at its closing one.
struct Open {
    // Plain needs no rewriting of its own. Cast turns into DayCast only once its AS INTEGER has
    // been seen, since other casts stay as they are.
    enum Kind { Plain, Cast, DayCast, Concat, Extremum } kind = Plain;
    // Stays -1 when no word stands before the parenthesis. Cast and Extremum, the kinds that use
    // it as an index, are set only together with a name.
    qsizetype name = -1; // the function name's token
    bool comma = false;  // an argument list of more than one
    bool from = false;   // inside it, the FROM clause of a SELECT is being read
    bool derived = false; // a subquery in a FROM clause: the server wants it named
    // The FROM clause's commas, and whether an outer join follows them: the embedded engine's
    // "a, b LEFT JOIN c ON (c.x = a.y)" joins c to both, the server's only to b, unless the
    // commas are joins too.
    QVector<qsizetype> fromCommas;
    bool outer = false;
};

// Words that end a FROM item where an alias would stand.
bool endsFromItem(const SqlToken& t)
{
    // A word not listed here is taken for the item's alias, AS included. A keyword left out would
    // therefore leave a subquery before it without a name.
    static const QStringList words{u"WHERE"_s, u"GROUP"_s, u"ORDER"_s, u"UNION"_s, u"INTERSECT"_s, u"EXCEPT"_s,
                                   u"MINUS"_s, u"HAVING"_s, u"LEFT"_s, u"RIGHT"_s, u"INNER"_s, u"JOIN"_s,
                                   u"CROSS"_s, u"FULL"_s, u"ON"_s, u"LIMIT"_s, u"OFFSET"_s, u"FETCH"_s,
                                   u"WINDOW"_s, u"NATURAL"_s, u"CONNECT"_s, u"START"_s};
    // A quoted name cannot be a keyword, so after a subquery it is its alias.
    if (t.kind == SqlToken::QuotedIdent)
        return false;
    return t.kind != SqlToken::Word || words.contains(t.text.toUpper());
}

} // namespace

// Parameters become $1, $2... in the order they first appear, and their names are appended to
// `keys`, so keys[n - 1] is the value to send for $n. A list that already has entries keeps them,
// and numbering goes on after them.
QString serverStatement(const QString& translated, const ServerNames& names, QStringList* keys)
{
    // No token is added or removed below, even where one grows into several words: the indexes
    // kept in `stack`, `fromCommas` and `prev` rely on it.
    QVector<SqlToken> t = tokenizeSql(translated);
    // Gives t.size() when nothing significant follows, so callers check the bound before they read
    // the token.
    auto nextSig = [&](qsizetype i) {
        for (++i; i < t.size() && !significant(t[i]); ++i) {
        }
        return i;
    };
    QVector<Open> stack;
    // Stands in for the text outside all parentheses, so that the outermost FROM clause has a
    // place for its state too.
    Open top;
    int derived = 0;
    auto level = [&]() -> Open& { return stack.isEmpty() ? top : stack.back(); };
    auto fromHere = [&]() -> bool& { return level().from; };
    // Closes a FROM clause. Only here is it known whether an outer join followed the commas: "a, b
    // LEFT JOIN c" becomes "a CROSS JOIN b LEFT JOIN c", while "a, b" keeps its comma.
    auto endFrom = [&](Open& l) {
        if (l.from && l.outer)
            for (qsizetype c : l.fromCommas)
                t[c].text = u" CROSS JOIN "_s;
        // The same level can read another FROM, after a UNION for example, and must not touch the
        // commas of this one again.
        l.from = l.outer = false;
        l.fromCommas.clear();
    };
    qsizetype prev = -1; // the previous significant token
    // The step sets `prev` from the token just handled before it moves `i`, so inside the body
    // `prev` always lies before `i`.
    for (qsizetype i = 0; i < t.size(); prev = significant(t[i]) ? i : prev, ++i) {
        SqlToken& k = t[i];
        switch (k.kind) {
        case SqlToken::QuotedIdent: {
            // "schema.table", as the embedded engine names a schema's table.
            const QString inner = k.text.mid(1, k.text.size() - 2);
            // With mes among the schemas, "MES.Orders" becomes mes.orders without quotes, or
            // whatever names.objects holds for mes.orders when the table stands elsewhere.
            const qsizetype dot = inner.indexOf(u'.');
            if (dot > 0 && names.schemas.contains(inner.left(dot).toLower()) && isPlainIdentifier(inner.mid(dot + 1)))
                k.text = names.objects.value(inner.toLower(), inner.toLower());
            // A name the plant's server holds in upper case (unquoted names, as it reads them) is
            // the lower-case name here, as this server reads unquoted names.
            else if (isPlainIdentifier(inner) && inner == inner.toUpper())
                k.text = u'"' + inner.toLower() + u'"';
            break;
        }
        case SqlToken::Param: {
            const QString key = k.paramName();
            // A parameter used twice keeps one number: :A + :B + :A becomes $1 + $2 + $1, with two
            // keys.
            qsizetype n = keys->indexOf(key);
            if (n < 0) {
                n = keys->size();
                *keys << key;
            }
            k.text = u'$' + QString::number(n + 1);
            break;
        }
        case SqlToken::Word: {
            const QString upper = k.text.toUpper();
            if (upper == u"FROM") {
                // A FROM still open at this level is settled first; its commas would otherwise be
                // mixed with those of the new one.
                endFrom(level());
                fromHere() = true;
            } else if (upper == u"LEFT" && fromHere()) {
                // Counts only while a FROM clause is open, so a LEFT in the select list does not
                // turn commas into joins.
                level().outer = true;
            } else if (upper == u"WHERE" || upper == u"GROUP" || upper == u"ORDER" || upper == u"UNION"
                       || upper == u"INTERSECT" || upper == u"EXCEPT" || upper == u"HAVING" || upper == u"SELECT") {
                endFrom(level());
            }
            // Only the first double underscore separates the schema: MES__PKG__FN becomes
            // mes.pkg__fn, the name under which the server holds a package's function.
            const qsizetype sep = k.text.indexOf(u"__");
            if (sep > 0 && names.schemas.contains(k.text.left(sep).toLower())) // schema__pkg__fn
                k.text = k.text.left(sep).toLower() + u'.' + k.text.mid(sep + 2).toLower();
            else if (upper == u"IFNULL")
                k.text = u"COALESCE"_s;
            else if (upper == u"IS") { // IS between two values is the NULL-safe comparison
                // IS NULL and IS NOT stay as written. With any other operand, x IS :P becomes x IS
                // NOT DISTINCT FROM $1, which is true when both are NULL.
                const qsizetype n = nextSig(i);
                if (n < t.size() && !t[n].isWord(u"NULL") && !t[n].isWord(u"NOT"))
                    k.text = u"IS NOT DISTINCT FROM"_s;
            } else if (upper == u"AS" && !stack.isEmpty() && stack.back().kind == Open::Cast) {
                // CAST(x AS INTEGER) truncates a day count (toward zero) on the embedded engine.
                const qsizetype type = nextSig(i);
                const qsizetype close = type < t.size() ? nextSig(type) : type;
                if (close < t.size() && t[type].isWord(u"INTEGER") && t[close].isPunct(u")")) {
                    // The server's own cast to integer rounds, 2.7 to 3. CAST(2.7 AS INTEGER)
                    // becomes TRUNC(CAST(2.7 AS DOUBLE PRECISION)), which gives 2. The parenthesis
                    // opened here is closed when the DayCast entry is popped.
                    t[stack.back().name].text = u"TRUNC(CAST"_s;
                    t[type].text = u"DOUBLE PRECISION"_s;
                    stack.back().kind = Open::DayCast;
                }
            }
            break;
        }
        case SqlToken::Punct:
            if (k.isPunct(u"(")) {
                Open open;
                const qsizetype first = nextSig(i);
                // Looks at the enclosing level, so it must come before the push. A subquery after
                // IN or EXISTS, or in a select list, is no FROM item and gets no name.
                open.derived = fromHere() && first < t.size() && t[first].isWord(u"SELECT") && prev >= 0
                               && (t[prev].isPunct(u",") || t[prev].isWord(u"FROM") || t[prev].isWord(u"JOIN"));
                if (prev >= 0 && t[prev].kind == SqlToken::Word) {
                    const QString name = t[prev].text.toUpper();
                    open.name = prev;
                    if (name == u"CAST") {
                        open.kind = Open::Cast;
                    } else if (name == u"MAX" || name == u"MIN") {
                        open.kind = Open::Extremum;
                    } else if (name == u"KV_CONCAT") {
                        // Each argument as the embedded engine prints it; NULLs add nothing.
                        open.kind = Open::Concat;
                        // KV_CONCAT(a, b) ends up as pg_temp.kv_concat(pg_temp.kv_text(a),
                        // pg_temp.kv_text(b)): this step opens the first kv_text, each comma
                        // closes one and opens the next, and the closing parenthesis is doubled.
                        t[prev].text = u"pg_temp.kv_concat"_s;
                        k.text = u"(pg_temp.kv_text("_s;
                    } else if (name.startsWith(u"KV_")) {
                        // The server does not search the temporary schema for functions, so an
                        // unqualified name would not be found.
                        t[prev].text = u"pg_temp."_s + name.toLower();
                    }
                }
                // Plain parentheses are pushed too, so that each closing one pops its own partner.
                stack.push_back(open);
            } else if (k.isPunct(u",") && fromHere()) {
                // Only noted here; endFrom decides later whether it becomes a join.
                level().fromCommas << i;
            } else if (k.isPunct(u",") && !stack.isEmpty()) {
                // Separates MAX(a, b), which becomes GREATEST, from the aggregate MAX(a), which
                // keeps its name.
                stack.back().comma = true;
                if (stack.back().kind == Open::Concat)
                    k.text = u"), pg_temp.kv_text("_s;
            } else if (k.isPunct(u")") && !stack.isEmpty()) {
                // A subquery's FROM clause may run up to its parenthesis; its commas are rewritten
                // before the entry that lists them is popped.
                endFrom(stack.back());
                const Open open = stack.takeLast();
                if (open.kind == Open::Concat || open.kind == Open::DayCast)
                    k.text = u"))"_s;
                else if (open.kind == Open::Extremum && open.comma) // the embedded engine's max(a, b)
                    t[open.name].text = t[open.name].text.toUpper() == u"MAX" ? u"GREATEST"_s : u"LEAST"_s;
                // "FROM (SELECT ...) WHERE" gets kv_derived1 after the parenthesis, unless an
                // alias follows. The counter keeps the names distinct within a statement, and the
                // space keeps the name apart from the next word.
                const qsizetype after = nextSig(i);
                if (open.derived && (after >= t.size() || endsFromItem(t[after])))
                    k.text += u" kv_derived"_s + QString::number(++derived) + u' ';
            }
            break;
        default: break;
        }
    }
    // A statement without WHERE or ORDER BY can end inside its FROM clause, where no later word
    // has closed it.
    endFrom(top);
    return joinTokens(t);
}

// "id INTEGER PRIMARY KEY, qty NUMBER" becomes "id bigint generated by default as identity primary
// key, qty double precision".
QString serverTypes(QString ddl)
{
    // The type rules match whole words, so a column start_date or order_number keeps its name. No
    // replacement yields text that a later rule would match.
    static const QList<std::pair<QRegularExpression, QString>> rules = {
        {QRegularExpression(uR"re(create index "(\w+)")re"_s, QRegularExpression::CaseInsensitiveOption), u"create index \\1"_s},
        {QRegularExpression(uR"(\binteger primary key\b)"_s, QRegularExpression::CaseInsensitiveOption),
         u"bigint generated by default as identity primary key"_s},
        {QRegularExpression(uR"(\bnumber\b)"_s, QRegularExpression::CaseInsensitiveOption), u"double precision"_s},
        {QRegularExpression(uR"(\bvarchar2\s*\()"_s, QRegularExpression::CaseInsensitiveOption), u"varchar("_s},
        {QRegularExpression(uR"(\bdate\b)"_s, QRegularExpression::CaseInsensitiveOption), u"date_days"_s},
        {QRegularExpression(uR"(\bblob\b)"_s, QRegularExpression::CaseInsensitiveOption), u"bytea"_s},
        {QRegularExpression(uR"(\)\s*without rowid)"_s, QRegularExpression::CaseInsensitiveOption), u")"_s},
    };
    for (const auto& [re, to] : rules)
        ddl.replace(re, to);
    return ddl;
}

// The script runs once per session: its plain CREATEs fail when the objects exist. SQL functions
// stand after those they call, because the server checks their bodies on creation; plpgsql ones
// may call later functions. Text results that come out empty turn into NULL. kv_text gives 5 for
// 5.0 and .5 for 0.5; kv_timestamp rounds to milliseconds, so 2.5 is 01/01/1900 12:00;
// kv_substr('ABCDE', -3, 2) starts at 5 - 3 + 1 = 3 and gives CD. Errors raised with an ORA code
// reach the user unchanged through serverError.
const char* dialectSupport()
{
    // Day counts are days since 30/12/1899 (25569 before the Unix epoch); numbers print as the
    // plant's server prints them: no trailing ".0", no leading zero.
    return R"sql(
create temp view dual as select 'X'::varchar as dummy;
grant select on dual to public; -- the session's own, still read after SET ROLE
create function pg_temp.kv_text(x double precision) returns text language sql immutable as $$
  select case when x = trunc(x) and abs(x) < 1e15 then trunc(x)::bigint::text
              else regexp_replace(x::text, '^(-?)0\.', '\1.') end $$;
create function pg_temp.kv_text(x bigint) returns text language sql immutable as $$ select x::text $$;
create function pg_temp.kv_text(x integer) returns text language sql immutable as $$ select x::text $$;
create function pg_temp.kv_text(x numeric) returns text language sql immutable as $$ select pg_temp.kv_text(x::double precision) $$;
create function pg_temp.kv_text(x text) returns text language sql immutable as $$ select x $$;
create function pg_temp.kv_concat(variadic parts text[]) returns text language sql immutable as $$
  select nullif(array_to_string(parts, ''), '') $$;
create function pg_temp.kv_user() returns text language sql stable as $$ select upper(session_user::text) $$;
create function pg_temp.kv_sysdate() returns double precision language sql stable as $$
  select extract(epoch from localtimestamp)::double precision / 86400 + 25569 $$;
create function pg_temp.kv_timestamp(x double precision) returns timestamp language sql immutable as $$
  select timestamp '1899-12-30' + make_interval(secs => round(x * 86400000) / 1000.0) $$;
create function pg_temp.kv_days(t timestamp) returns double precision language sql immutable as $$
  select extract(epoch from t - timestamp '1899-12-30')::double precision / 86400 $$;
create function pg_temp.kv_date_format() returns text language sql stable as $$
  select coalesce(nullif(current_setting('kovra.nls_date_format', true), ''), 'DD/MM/YYYY') $$;
create function pg_temp.kv_date_text(x double precision) returns text language sql stable as $$
  select to_char(pg_temp.kv_timestamp(x), pg_temp.kv_date_format()) $$;
create function pg_temp.kv_date_text(x text) returns text language sql immutable as $$ select x $$;
create function pg_temp.kv_is_number_format(f text) returns boolean language sql immutable as $$
  select upper(f) ~ '^(FM)?[09,.DGS$]+$' $$;
create function pg_temp.kv_to_char(x double precision, f text default null) returns text language plpgsql stable as $$
begin
  if x is null then return null; end if;
  if f is null then return pg_temp.kv_text(x); end if;
  if pg_temp.kv_is_number_format(f) then
    -- A number too wide for its format is '#' all over, the sign's place included.
    return regexp_replace(to_char(x::numeric, f), '^.*#.*$', repeat('#', length(to_char(x::numeric, f))));
  end if;
  return to_char(pg_temp.kv_timestamp(x), f);
end $$;
create function pg_temp.kv_to_char(x text, f text default null) returns text language plpgsql stable as $$
begin
  if x is null or f is null then return x; end if;
  return pg_temp.kv_to_char(pg_temp.kv_to_number(x), f);
end $$;
create function pg_temp.kv_to_number(x text) returns double precision language plpgsql immutable as $$
begin
  return btrim(x)::double precision;
exception when invalid_text_representation then
  raise exception using message = 'ORA-01722: invalid number';
end $$;
create function pg_temp.kv_to_number(x double precision) returns double precision language sql immutable as $$ select x $$;
create function pg_temp.kv_to_date(x text, f text default null) returns double precision language plpgsql stable as $$
begin
  if x is null then return null; end if;
  if upper(x) !~ '^\s*[0-9]' or length(regexp_replace(x, '[^0-9]', '', 'g')) < 4 then
    raise exception using message = 'ORA-01861: literal does not match format string';
  end if;
  return pg_temp.kv_days(to_timestamp(btrim(x), coalesce(f, pg_temp.kv_date_format()))::timestamp);
exception when invalid_datetime_format or datetime_field_overflow then
  raise exception using message = 'ORA-01861: literal does not match format string';
end $$;
create function pg_temp.kv_to_date(x double precision, f text default null) returns double precision language sql immutable as $$ select x $$;
create function pg_temp.kv_trunc(x double precision, places integer) returns double precision language sql immutable as $$
  select trunc(x * 10 ^ places) / 10 ^ places $$;
create function pg_temp.kv_trunc(x double precision, unit text) returns double precision language plpgsql immutable as $$
declare
  field text := case upper(unit) when 'DD' then 'day' when 'DDD' then 'day' when 'J' then 'day'
                  when 'MM' then 'month' when 'MON' then 'month' when 'MONTH' then 'month'
                  when 'YYYY' then 'year' when 'YY' then 'year' when 'YEAR' then 'year'
                  when 'HH' then 'hour' when 'HH24' then 'hour' when 'MI' then 'minute' end;
begin
  if x is null or unit is null then return null; end if;
  if field is null then raise exception using message = 'ORA-01898: too many precision specifiers'; end if;
  return pg_temp.kv_days(date_trunc(field, pg_temp.kv_timestamp(x)));
end $$;
create function pg_temp.kv_upper(x text) returns text language sql immutable as $$ select nullif(upper(x), '') $$;
create function pg_temp.kv_upper(x double precision) returns text language sql immutable as $$ select pg_temp.kv_text(x) $$;
create function pg_temp.kv_lower(x text) returns text language sql immutable as $$ select nullif(lower(x), '') $$;
create function pg_temp.kv_lower(x double precision) returns text language sql immutable as $$ select pg_temp.kv_text(x) $$;
create function pg_temp.kv_initcap(x text) returns text language sql immutable as $$ select nullif(initcap(x), '') $$;
create function pg_temp.kv_substr(s text, pos double precision, len double precision) returns text
language plpgsql immutable as $$
declare
  p bigint := trunc(pos);
  n bigint := length(s);
begin
  if s is null or pos is null or len is null or trunc(len) < 1 then return null; end if;
  if p = 0 then p := 1; end if;
  if p < 0 then p := n + p + 1; end if;
  if p < 1 or p > n then return null; end if;
  return nullif(substr(s, p::integer, least(trunc(len), n - p + 1)::integer), '');
end $$;
create function pg_temp.kv_substr(s text, pos double precision) returns text language sql immutable as $$
  select pg_temp.kv_substr(s, pos, length(s)) $$;
create function pg_temp.kv_substr(s double precision, pos double precision, len double precision) returns text
language sql immutable as $$ select pg_temp.kv_substr(pg_temp.kv_text(s), pos, len) $$;
create function pg_temp.kv_substr(s double precision, pos double precision) returns text language sql immutable as $$
  select pg_temp.kv_substr(pg_temp.kv_text(s), pos) $$;
)sql";
}

} // namespace kv::db::postgresql
