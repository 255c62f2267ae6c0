/*
 * Builds the PostgreSQL statements that tie rows of child tables to the companies of their parent
 * rows and limit each login to the rows of its own companies. A trigger on each child works out
 * the row's companies and stores the company in codigo_empresa when there is exactly one;
 * otherwise the column stays null and the policy asks a function. Triggers on the parents set the
 * column to null, which makes the child's own trigger work it out again. All of it is generated
 * from kChildren. The tables and kovra.empresas_permitidas must exist first, then come the columns
 * and functions, and then the policies that use them. A bulk load runs between childTriggersOff
 * and childCompanyFill.
 */
#include "child_companies.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace kv::server {

namespace {

// The fields are pasted into SQL as they stand. `params` and `args` must list the same columns in
// the same order, separated by exactly ", ", and each parameter must be typed " double precision",
// because the code below splits and strips on those texts.
struct Child {
    const char* table;
    const char* name;   // of its functions: kovra.empresas_<name>, kovra.<name>_visivel
    const char* params; // the columns its companies follow from, as the functions' parameters
    const char* args;   // the same columns, as a row's
    const char* companies; // their companies, one per row, from the parameters
};

// Every function below runs as the administrator who made the schemas, who reads the tables
// without their row security: a policy may not read its own table through itself.
const Child kChildren[] = {
    {"kovra_pcp.quarteio", "quarteio", "p_linha double precision", "id_linha_producao",
     "select codigo_empresa from kovra_pcp.linha_producao where id_linha_producao = p_linha"},
    {"kovra_pec.historico_abertura_camara_item", "resultado_camara", "p_abertura double precision",
     "id_historico_abertura_camara",
     "select codigo_empresa from kovra_pec.historico_abertura_camara where id_historico_abertura_camara = p_abertura"},
    // The report reads a lot through the quarterings of the lots that share its box.
    {"kovra_pcp.lote_entrada", "lote", "p_lote double precision, p_caixa double precision",
     "id_lote_entrada, numero_caixa",
     "select lp.codigo_empresa from (select p_lote as id union select m.id_lote_entrada from kovra_pcp.lote_entrada m "
     "where m.numero_caixa = p_caixa) l join kovra_pcp.quarteio q on q.id_lote_entrada = l.id "
     "join kovra_pcp.linha_producao lp on lp.id_linha_producao = q.id_linha_producao"},
    {"kovra_ven.item_pedido_lote", "item_pedido", "p_item double precision", "id_item_pedido_lote",
     "select e from kovra_pcp.lote_entrada l, unnest(kovra.empresas_lote(l.id_lote_entrada, l.numero_caixa)) e "
     "where l.id_item_pedido_lote = p_item"},
    {"kovra_ven.consistencia_item_recepcao", "recepcao", "p_recepcao double precision", "id_item_recepcao_produto",
     "select e from kovra_pcp.lote_entrada l, unnest(kovra.empresas_lote(l.id_lote_entrada, l.numero_caixa)) e "
     "where l.id_item_recepcao_produto = p_recepcao"},
};

// With this fixed search path only the system catalogue's names resolve unqualified, so a function
// body that uses it must name its tables and the kovra functions with their schema.
QString definer() { return u"security definer set search_path = pg_catalog, pg_temp"_s; }

// Turns "id_lote_entrada, numero_caixa" into "new.id_lote_entrada, new.numero_caixa", for the call
// inside the child's trigger.
QString newArgs(const Child& c)
{
    QStringList out;
    for (const QString& a : QString::fromLatin1(c.args).split(u", "_s))
        out << u"new."_s + a;
    return out.join(u", "_s);
}

// Forgets the company of the lots of the boxes given (and of the lots given), and of their order
// items and receptions; each row's own trigger works it out again.
QString forgetBoxes()
{
    // Setting the column to null is how a recount is asked for: the before trigger of each touched
    // row replaces the null with the fresh result. These updates name only codigo_empresa, which
    // the column lists of quarteio_muda_caixa and lote_muda_caixa leave out, so they do not set
    // those triggers off in turn. If no lot matches, array_agg gives null and the last two updates
    // touch no row.
    return uR"(create function kovra.esquece_caixas(p_lotes double precision[], p_caixas double precision[])
returns void language plpgsql %1 as $$
declare
  v_caixas double precision[];
  v_itens double precision[];
  v_recepcoes double precision[];
begin
  -- Keys first, so that each update below is an index lookup.
  v_caixas := p_caixas || array(select numero_caixa from kovra_pcp.lote_entrada where id_lote_entrada = any(p_lotes));
  with l as (update kovra_pcp.lote_entrada set codigo_empresa = null
             where numero_caixa = any(v_caixas) or id_lote_entrada = any(p_lotes)
             returning id_item_pedido_lote, id_item_recepcao_produto)
  select array_agg(id_item_pedido_lote), array_agg(id_item_recepcao_produto) into v_itens, v_recepcoes from l;
  update kovra_ven.item_pedido_lote set codigo_empresa = null where id_item_pedido_lote = any(v_itens);
  update kovra_ven.consistencia_item_recepcao set codigo_empresa = null where id_item_recepcao_produto = any(v_recepcoes);
end $$)"_s.arg(definer());
}

// What a parent's change does to the companies of its children.
QStringList parentTriggers()
{
    // The functions count on old being null on insert and new being null on delete, so that "in
    // (old.x, new.x)" then matches just the row that exists. On an update both sides count. The
    // null returned has no effect, since these are after triggers.
    const QString body = uR"(create function kovra.%1() returns trigger language plpgsql %2 as $$
begin
  %3
  return null;
end $$)"_s;
    // The trigger and its function share one name. The column list after "update of" matters: it
    // keeps a recount of codigo_empresa on quarteio or lote_entrada from firing the triggers that
    // ask for recounts.
    const auto trigger = [](const char* name, const char* table, const char* events) {
        return u"create trigger %1 after %3 on %2 for each row execute function kovra.%1()"_s.arg(
            QLatin1String(name), QLatin1String(table), QLatin1String(events));
    };
    // Each function comes just before its trigger, which needs it. A lot moved from box 5 to box 7
    // passes both numbers, because the lots left in 5 lose its companies and those in 7 gain them.
    // The lot's trigger also resets the old order item and reception by key: the lot no longer
    // points to them, so esquece_caixas would not find them through it.
    return {
        body.arg(u"linha_muda_filhos"_s, definer(),
                 u"perform kovra.esquece_caixas(array(select id_lote_entrada from kovra_pcp.quarteio "
                 "where id_linha_producao in (old.id_linha_producao, new.id_linha_producao)), '{}');\n"
                 "  update kovra_pcp.quarteio set codigo_empresa = null "
                 "where id_linha_producao in (old.id_linha_producao, new.id_linha_producao);"_s),
        trigger("linha_muda_filhos", "kovra_pcp.linha_producao",
                "insert or update of id_linha_producao, codigo_empresa or delete"),
        body.arg(u"abertura_muda_filhos"_s, definer(),
                 u"update kovra_pec.historico_abertura_camara_item set codigo_empresa = null where "
                 "id_historico_abertura_camara in (old.id_historico_abertura_camara, new.id_historico_abertura_camara);"_s),
        trigger("abertura_muda_filhos", "kovra_pec.historico_abertura_camara",
                "insert or update of id_historico_abertura_camara, codigo_empresa or delete"),
        body.arg(u"quarteio_muda_caixa"_s, definer(),
                 u"perform kovra.esquece_caixas(array[old.id_lote_entrada, new.id_lote_entrada], '{}');"_s),
        trigger("quarteio_muda_caixa", "kovra_pcp.quarteio",
                "insert or update of id_lote_entrada, id_linha_producao or delete"),
        body.arg(u"lote_muda_caixa"_s, definer(),
                 u"perform kovra.esquece_caixas(array[old.id_lote_entrada, new.id_lote_entrada], "
                 "array[old.numero_caixa, new.numero_caixa]);\n"
                 "  update kovra_ven.item_pedido_lote set codigo_empresa = null "
                 "where id_item_pedido_lote in (old.id_item_pedido_lote, new.id_item_pedido_lote);\n"
                 "  update kovra_ven.consistencia_item_recepcao set codigo_empresa = null "
                 "where id_item_recepcao_produto in (old.id_item_recepcao_produto, new.id_item_recepcao_produto);"_s),
        trigger("lote_muda_caixa", "kovra_pcp.lote_entrada",
                "insert or update of numero_caixa, id_item_pedido_lote, id_item_recepcao_produto or delete"),
    };
}

} // namespace

const QStringList& childTables()
{
    static const QStringList tables = [] {
        QStringList t;
        for (const Child& c : kChildren)
            t << QString::fromLatin1(c.table);
        return t;
    }();
    return tables;
}

// The statements must run in the order given, and only once, since none of them replaces an
// existing object. Rows already in the tables get a null column here, which the policy treats as
// undecided until childCompanyFill or a later update fills it.
QStringList childCompanyStatements()
{
    // For empresa_unica, {3} gives 3, while {3,5} and {} give null. For permite, {3,5} passes for
    // a login that has either company, a set with a null element passes for every login, and {}
    // passes for none. The null element comes from a parent row that has no company.
    QStringList out{
        // The one company of a set, or none.
        u"create function kovra.empresa_unica(p double precision[]) returns double precision language sql immutable "
        "as $$ select case when cardinality(p) = 1 then p[1] end $$"_s,
        // Whether a set holds a company of the session's login, or a row of no company.
        u"create function kovra.permite(p double precision[]) returns boolean language sql stable %1 as $$ "
        "select exists (select 1 from unnest(p) e where e is null or e in (select codigo_empresa from kovra.empresas_permitidas)) $$"_s
            .arg(definer()),
    };
    // The order of kChildren counts here: the queries of item_pedido and recepcao call
    // kovra.empresas_lote, and PostgreSQL checks the body of an SQL function when it is created,
    // so lote must come before them.
    for (const Child& c : kChildren) {
        const QString table = QString::fromLatin1(c.table), name = QString::fromLatin1(c.name);
        out << u"alter table %1 add column codigo_empresa double precision"_s.arg(table);
        // The alias s(e) names the query's one column, whatever it was called. array(select ...)
        // gives an empty array rather than null when there are no rows, which is what
        // empresa_unica and permite count on. The lot's query adds p_lote itself to the lots of
        // the box, so a lot with no box, or one being inserted and not yet in the table, still
        // finds its own quarterings.
        out << u"create function kovra.empresas_%1(%2) returns double precision[] language sql stable %3 as "
               "$$ select array(select distinct e from (%4) s(e)) $$"_s.arg(name, QLatin1String(c.params), definer(),
                                                                          QLatin1String(c.companies));
        // Called for the few rows the column leaves open, so costed as an operator: the planner
        // charges a policy's every term to every row it scans.
        out << u"create function kovra.%1_visivel(%2) returns boolean language sql stable cost 1 %3 as "
               "$$ select kovra.permite(kovra.empresas_%1(%4)) $$"_s.arg(
                   name, QLatin1String(c.params), definer(),
                   QString::fromLatin1(c.params).split(u", "_s).replaceInStrings(u" double precision"_s, QString()).join(u", "_s));
        // Whatever a writer puts in codigo_empresa is overwritten here, so a plain "set
        // codigo_empresa = null" ends up storing the computed company.
        out << u"create function kovra.%1_empresa() returns trigger language plpgsql %2 as $$ begin "
               "new.codigo_empresa := kovra.empresa_unica(kovra.empresas_%1(%3)); return new; end $$"_s.arg(
                   name, definer(), newArgs(c));
        // It must be a before trigger, as only that can change the row being stored. It has no
        // column list, so an update of codigo_empresa alone fires it too, and the recounts depend
        // on that.
        out << u"create trigger %1_empresa before insert or update on %2 for each row execute function kovra.%1_empresa()"_s
                   .arg(name, table);
    }
    out << forgetBoxes() << parentTriggers();
    return out;
}

const QStringList& childInternalFunctions()
{
    // Only the test of the session's own rows (kovra.<name>_visivel) is the role's to call.
    static const QStringList functions = [] {
        // A new helper or parent trigger function must be added here by hand; only those made for
        // each child come from kChildren. The role can do without these because
        // kovra.<name>_visivel runs as its owner, so the calls inside it are checked against the
        // owner's rights.
        QStringList f{u"kovra.esquece_caixas(double precision[], double precision[])"_s, u"kovra.linha_muda_filhos()"_s,
                      u"kovra.abertura_muda_filhos()"_s, u"kovra.quarteio_muda_caixa()"_s, u"kovra.lote_muda_caixa()"_s,
                      u"kovra.permite(double precision[])"_s};
        for (const Child& c : kChildren) {
            f << u"kovra.empresas_%1(%2)"_s.arg(QLatin1String(c.name), QLatin1String(c.params));
            f << u"kovra.%1_empresa()"_s.arg(QLatin1String(c.name));
        }
        return f;
    }();
    return functions;
}

QStringList childPolicyStatements()
{
    QStringList out;
    for (const Child& c : kChildren) {
        out << u"alter table %1 enable row level security"_s.arg(QLatin1String(c.table));
        // "and" binds tighter than "or", so the function decides only for rows whose column is
        // null. For a login with companies 1 and 2, a row with 2 is shown and a row with 9 is not,
        // both by the column; a lot shared by 2 and 5 has null and is shown through lote_visivel.
        // The array(select ...) does not depend on the row, so it can be computed once per scan.
        // With no separate check clause, the same test applies to rows being written, after the
        // before trigger has filled the column.
        out << u"create policy empresas_permitidas on %1 for all using (codigo_empresa = any(array(select codigo_empresa "
               "from kovra.empresas_permitidas)) or codigo_empresa is null and kovra.%2_visivel(%3))"_s.arg(
                   QLatin1String(c.table), QLatin1String(c.name), QLatin1String(c.args));
    }
    return out;
}

namespace {

// `verb`: "disable" or "enable", for every table whose triggers keep the children's companies.
QStringList childTriggers(QLatin1String verb)
{
    QStringList out;
    // These two parents are not in kChildren, so they are named here; quarteio and lote_entrada,
    // which are parents as well, come from the loop below. "trigger user" switches every user
    // trigger of the table, not just those created here, and leaves the internal ones of foreign
    // keys alone.
    for (const char* table : {"kovra_pcp.linha_producao", "kovra_pec.historico_abertura_camara"})
        out << u"alter table %1 %2 trigger user"_s.arg(QLatin1String(table), verb);
    for (const Child& c : kChildren)
        out << u"alter table %1 %2 trigger user"_s.arg(QLatin1String(c.table), verb);
    return out;
}

} // namespace

// While the triggers are off nothing maintains codigo_empresa, so childCompanyFill has to follow
// once the rows are in.
QStringList childTriggersOff() { return childTriggers(QLatin1String("disable")); }

// Run the whole list in one transaction: the temporary table is dropped at commit, and later
// statements read it. The updates reach only rows for which a parent was found, so a lot without
// any quartering in its box keeps the value it had, and the column should be null beforehand.
// array_agg(distinct e) keeps a null as an element, as the functions do, so {3,null} counts as two
// and gives no single company.
QStringList childCompanyFill()
{
    // The same companies the functions above give one row at a time, for every row at once.
    QStringList out{
        u"update kovra_pcp.quarteio q set codigo_empresa = lp.codigo_empresa from kovra_pcp.linha_producao lp "
        "where lp.id_linha_producao = q.id_linha_producao"_s,
        u"update kovra_pec.historico_abertura_camara_item i set codigo_empresa = h.codigo_empresa "
        "from kovra_pec.historico_abertura_camara h where h.id_historico_abertura_camara = i.id_historico_abertura_camara"_s,
        // Each lot's companies, one row each: those of its box's quarterings and of its own.
        uR"(create temp table kv_empresa_lote on commit drop as
with quartejado as (
  select q.id_lote_entrada as lote, lp.codigo_empresa as e from kovra_pcp.quarteio q
  join kovra_pcp.linha_producao lp on lp.id_linha_producao = q.id_linha_producao)
select l.id_lote_entrada as lote, q.e from kovra_pcp.lote_entrada l
  join kovra_pcp.lote_entrada m on m.numero_caixa = l.numero_caixa join quartejado q on q.lote = m.id_lote_entrada
union
select lote, e from quartejado)"_s,
        u"update kovra_pcp.lote_entrada l set codigo_empresa = kovra.empresa_unica(s.e) from (select lote, "
        "array_agg(distinct e) e from kv_empresa_lote group by lote) s where s.lote = l.id_lote_entrada"_s,
        u"update kovra_ven.item_pedido_lote i set codigo_empresa = kovra.empresa_unica(s.e) from (select "
        "l.id_item_pedido_lote as item, array_agg(distinct k.e) e from kovra_pcp.lote_entrada l join kv_empresa_lote k "
        "on k.lote = l.id_lote_entrada group by 1) s where s.item = i.id_item_pedido_lote"_s,
        u"update kovra_ven.consistencia_item_recepcao c set codigo_empresa = kovra.empresa_unica(s.e) from (select "
        "l.id_item_recepcao_produto as recepcao, array_agg(distinct k.e) e from kovra_pcp.lote_entrada l "
        "join kv_empresa_lote k on k.lote = l.id_lote_entrada group by 1) s where s.recepcao = c.id_item_recepcao_produto"_s,
    };
    // The triggers come back last; with them on, each row updated above would also run its own
    // company lookup and the parents' recounts could follow.
    return out + childTriggers(QLatin1String("enable"));
}

// Adds to an index the columns the table's policy reads, so that a scan of the index alone can be
// enough to test it. An index on lote_entrada (numero_caixa) gains "include (codigo_empresa,
// id_lote_entrada)". The clause is appended at the end, so the statement must end with its key
// list.
QString withChildCompany(const QString& createIndex)
{
    // Captures the table with its schema and the text between the parentheses. If the statement
    // does not have this form, the captures are empty, no child matches and it is returned
    // unchanged.
    static const QRegularExpression on(uR"( on ([\w.]+) \(([^)]*)\))"_s);
    const QRegularExpressionMatch m = on.match(createIndex);
    for (const Child& c : kChildren) {
        if (m.captured(1) != QLatin1String(c.table))
            continue;
        const QStringList keys = m.captured(2).split(u", "_s);
        QStringList read{u"codigo_empresa"_s};
        // Columns already among the index's keys are left out, as the index holds them anyway. The
        // comparison is on the exact text between ", " separators.
        for (const QString& column : QString::fromLatin1(c.args).split(u", "_s))
            if (!keys.contains(column))
                read << column;
        return createIndex + u" include (%1)"_s.arg(read.join(u", "_s));
    }
    return createIndex;
}

// Gives one row when the column exists and none when it does not; if the table itself is missing,
// the regclass cast raises an error instead. One table answers for all the children, which holds
// as long as childCompanyStatements is applied as a whole.
QString childCompanyProbe()
{
    return u"select 1 from pg_attribute where attrelid = 'kovra_pcp.lote_entrada'::regclass and attname = 'codigo_empresa' "
           "and not attisdropped"_s;
}

} // namespace kv::server
