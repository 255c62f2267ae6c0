#include "server_access.h"
#include "server_session.h"

#include "db/error.h"
#include "db/postgresql/pg_session.h"

using namespace Qt::StringLiterals;

namespace kv::server {

namespace {

// The gate's objects. Every function that reads the secret or grants the role runs as the
// administrator who made the schemas (security definer, with a fixed search path that searches a
// caller's temporary tables last, so that none stands in for a catalog the gate trusts), and only
// the gate and the join are executable by logins.
QStringList gateStatements()
{
    return {
        // The role password's check on the server, as role_password.cpp computes it (PBKDF2 with
        // HMAC-SHA-256, one block), so that the salt and hash never leave it.
        uR"(create function kovra.papel_pbkdf2(p_senha text, p_sal bytea, p_iteracoes integer) returns bit(256)
language plpgsql immutable strict set search_path = pg_catalog as $$
declare
  k bytea := convert_to(p_senha, 'UTF8');
  ki bytea; ko bytea; u bytea; acc bit(256);
begin
  if length(k) > 64 then k := sha256(k); end if;
  k := k || decode(repeat('00', 64 - length(k)), 'hex');
  ki := k; ko := k;
  for i in 0..63 loop
    ki := set_byte(ki, i, get_byte(k, i) # 54);
    ko := set_byte(ko, i, get_byte(k, i) # 92);
  end loop;
  u := sha256(ko || sha256(ki || p_sal || '\x00000001'::bytea));
  acc := ('x' || encode(u, 'hex'))::bit(256);
  for i in 2..p_iteracoes loop
    u := sha256(ko || sha256(ki || u));
    acc := acc # ('x' || encode(u, 'hex'))::bit(256);
  end loop;
  return acc;
end $$)"_s,
        // Sessions that passed the gate, for the join: the backend (a process number is reused,
        // its start time is not), its login and role, and the hash of its token.
        uR"(create table kovra.sessao_papel (
  pid integer not null, inicio timestamptz not null, usuario name not null, papel name not null,
  ficha bytea not null, primary key (pid, inicio)))"_s,
        // Memberships the gate granted in the transaction under way; the deferred trigger revokes
        // each one as the transaction commits (an aborted one takes it back by itself).
        u"create table kovra.papel_pendente (usuario name not null, papel name not null)"_s,
        uR"(create function kovra.papel_revogar() returns trigger language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  delete from kovra.papel_pendente where usuario = new.usuario and papel = new.papel;
  if pg_has_role(new.usuario, new.papel, 'MEMBER') then
    execute format('revoke %I from %I', new.papel, new.usuario);
  end if;
  return null;
end $$)"_s,
        u"create constraint trigger papel_pendente_revoga after insert on kovra.papel_pendente "
        "deferrable initially deferred for each row execute function kovra.papel_revogar()"_s,
        uR"(create function kovra.papel_conceder(p_papel name) returns void language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
begin
  if pg_has_role(session_user, p_papel, 'MEMBER') then
    raise exception using message = format('ORA-01031: insufficient privileges: the login %s is a member of the role %s '
      'and could enable it without its password; an administrator must revoke that membership', session_user, p_papel);
  end if;
  execute format('grant %I to %I', p_papel, session_user);
  insert into kovra.papel_pendente values (session_user, p_papel);
end $$)"_s,
        uR"(create function kovra.papel_habilitar(p_nome text, p_senha text) returns text language plpgsql
security definer set search_path = pg_catalog, pg_temp as $$
declare
  r record;
  ficha bytea;
begin
  select nome, sal, hash, iteracoes into r from kovra.papel where nome = upper(p_nome);
  if not found or to_regrole(lower(r.nome)) is null then
    raise exception using message = format('ORA-01924: role ''%s'' not granted or does not exist', upper(p_nome));
  end if;
  if kovra.papel_pbkdf2(coalesce(p_senha, ''), decode(r.sal, 'hex'), cast(r.iteracoes as integer))
     <> cast('x' || r.hash as bit(256)) then
    raise exception using message = format('ORA-01979: missing or invalid password for role ''%s''', upper(p_nome));
  end if;
  perform kovra.papel_conceder(cast(lower(r.nome) as name));
  delete from kovra.sessao_papel s where not exists
    (select 1 from pg_catalog.pg_stat_activity a where a.pid = s.pid and a.backend_start = s.inicio);
  ficha := decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex');
  insert into kovra.sessao_papel
    select pg_backend_pid(), backend_start, session_user, lower(r.nome), sha256(ficha)
    from pg_catalog.pg_stat_activity where pid = pg_backend_pid()
  on conflict (pid, inicio) do update set usuario = excluded.usuario, papel = excluded.papel, ficha = excluded.ficha;
  return encode(ficha, 'hex');
end $$)"_s,
        uR"(create function kovra.papel_juntar(p_ficha text) returns text language plpgsql security definer
set search_path = pg_catalog, pg_temp as $$
declare
  v_papel name;
begin
  select s.papel into v_papel from kovra.sessao_papel s
    join pg_catalog.pg_stat_activity a on a.pid = s.pid and a.backend_start = s.inicio
  where s.ficha = sha256(decode(p_ficha, 'hex')) and s.usuario = session_user;
  if not found then
    raise exception using message = 'ORA-01924: role not granted or does not exist: no open session of this login passed its gate';
  end if;
  perform kovra.papel_conceder(v_papel);
  return v_papel;
end $$)"_s,
    };
}

// The module's statements filter by the permitted companies; the same rule, as a policy, holds
// for any statement whatever it filters by. A row of no company (a chamber opening an extract
// left without one) is no other company's, and the report reads it as it always has. So is the
// slaughter record of a side another company sent as a traced transfer: the receiving company's
// report shows where it came from.
QStringList rowSecurityStatements()
{
    QStringList out;
    for (const QString& table : companyTables()) {
        QString rule = u"codigo_empresa is null or codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)"_s;
        // As a set the server hashes once per statement: a correlated test here led the planner
        // to a report's master plan three times as slow.
        if (table == u"kovra_pec.registro_abate")
            rule += u" or id_registro_abate in (select id_registro_abate from kovra_ven.consistencia_item_recepcao)"_s;
        out << u"alter table %1 enable row level security"_s.arg(table);
        out << u"create policy empresas_permitidas on %1 for all using (%2)"_s.arg(table, rule);
    }
    return out;
}

} // namespace

const QStringList& companyTables()
{
    static const QStringList tables{
        u"kovra_fis.empresa"_s,
        u"kovra_pec.registro_abate"_s,
        u"kovra_pec.historico_abertura_camara"_s,
        u"kovra_pcp.linha_producao"_s,
        u"kovra_mat.almoxarifado"_s,
        u"kovra_fis.inconsistencia_contabilizacao"_s,
        u"kovra_fis.inconsistencia_pendente"_s,
    };
    return tables;
}

QString moduleRoleMark() { return u"kovra: the group role of the report module"_s; }

QStringList accessStatements(const QString& group)
{
    QStringList out = gateStatements();
    out << u"comment on role %1 is '%2'"_s.arg(group, moduleRoleMark());
    for (const QString& schema : serverSchemas()) {
        // What the module's statements read and run, and nothing for anyone else.
        out << u"revoke all on schema %1 from public"_s.arg(schema);
        out << u"revoke execute on all functions in schema %1 from public"_s.arg(schema);
        out << u"grant usage on schema %1 to %2"_s.arg(schema, group);
        out << u"grant select on all tables in schema %1 to %2"_s.arg(schema, group);
        out << u"grant execute on all functions in schema %1 to %2"_s.arg(schema, group);
    }
    // Company grants, roles and the secret are the administrator's; the role reads the companies
    // granted to its login through kovra.empresas_permitidas.
    for (const char* table : {"kovra.papel", "kovra.usuario_empresa", "kovra.sessao_papel", "kovra.papel_pendente"})
        out << u"revoke all on %1 from %2"_s.arg(QLatin1String(table), group);
    // The error window clears the recorded inconsistencies itself (of its companies, by the policy).
    out << u"grant delete on kovra_fis.inconsistencia_contabilizacao to %1"_s.arg(group);
    for (const char* function : {"kovra.papel_pbkdf2(text, bytea, integer)", "kovra.papel_revogar()",
                                 "kovra.papel_conceder(name)"})
        out << u"revoke execute on function %1 from %2"_s.arg(QLatin1String(function), group);
    // The way in: any login may knock.
    out << u"grant usage on schema kovra to public"_s;
    out << u"grant execute on function kovra.papel_habilitar(text, text) to public"_s;
    out << u"grant execute on function kovra.papel_juntar(text) to public"_s;
    out << rowSecurityStatements();
    return out;
}

void requireAdministrator(db::postgresql::Session& s)
{
    const auto rows = s.query(u"select current_user, rolsuper or pg_has_role(current_user, 'pg_read_all_stats', 'USAGE') "
                              "from pg_roles where rolname = current_user"_s);
    if (rows.value(0).value(1).toString() != u"t")
        throw db::DatabaseError(
            u"The administrator %1 is no superuser and no member of pg_read_all_stats: the role's gate, which "
            "runs with the administrator's rights, reads when every session began. Grant pg_read_all_stats "
            "to %1; nothing was created"_s.arg(rows.value(0).value(0).toString()));
}

void requireModuleRole(db::postgresql::Session& s, const QString& group)
{
    const auto rows = s.query(
        u"select rolsuper, rolcreaterole, rolbypassrls, rolcanlogin, rolreplication, "
        "rolname in (current_user, session_user), coalesce(shobj_description(r.oid, 'pg_authid'), '') = $2, "
        "(select string_agg(m.rolname, ', ' order by m.rolname) from pg_auth_members a join pg_roles m on m.oid = a.member "
        " where a.roleid = r.oid and m.rolname not in (current_user, session_user)), "
        "(select string_agg(g.rolname, ', ' order by g.rolname) from pg_auth_members a join pg_roles g on g.oid = a.roleid "
        " where a.member = r.oid) "
        "from pg_roles r where rolname = $1"_s,
        {group, moduleRoleMark()});
    if (rows.isEmpty())
        return;
    const auto is = [&](int column) { return rows[0][column].toString() == u"t"; };
    QString why;
    if (is(5))
        why = u"it is the administrator who runs this"_s;
    else if (is(0))
        why = u"it is a superuser"_s;
    else if (is(1))
        why = u"it may create roles"_s;
    else if (is(2))
        why = u"it bypasses row-level security"_s;
    else if (is(4))
        why = u"it may replicate the server"_s;
    else if (is(3))
        why = u"it logs in"_s;
    // Roles belong to the whole server: a group an earlier database's administrator granted to a
    // login lets that login enable it with SET ROLE alone, password or not.
    else if (const QString members = rows[0][7].toString(); !members.isEmpty())
        why = u"it has members (%1), who could enable it without its password"_s.arg(members);
    else if (const QString groups = rows[0][8].toString(); !groups.isEmpty())
        why = u"it is a member of %1, whose rights it would pass on"_s.arg(groups);
    else if (!is(6))
        why = u"kovra db create did not make it for the module"_s;
    if (!why.isEmpty())
        throw db::DatabaseError(
            u"The role %1 (KOVRA_ROLE_NAME) exists and %2: every plant user would get its rights. Name a "
            "role for the module alone; nothing was created"_s.arg(group, why));
}

} // namespace kv::server
