#include "schema.h"
#include "role_password.h"
#include "sqlite_file.h"

#include "db/error.h"
#include "db/sql_lexer.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kv::server {

namespace {

QString inconsistencyTable(const QString& name)
{
    return uR"(create table "%1" (
  codigo_empresa number,
  data date,
  chave number,
  especie varchar2(30),
  documento varchar2(30),
  descricao_erro varchar2(4000)))"_s.arg(name);
}

} // namespace

QStringList tableStatements()
{
    return {
        // Companies, users and the role. The plant's tables constrain only what identifies a row:
        // every other column takes NULL, and texts take what the server's VARCHAR2 takes.
        uR"(create table "kovra_fis.empresa" (
  codigo_empresa number not null primary key,
  razao_social varchar2(4000),
  nome_fantasia varchar2(4000),
  sif varchar2(4000),
  cidade varchar2(4000),
  uf varchar2(4000),
  logotipo blob))"_s,
        uR"(create table "kovra.usuario_empresa" (
  usuario varchar2(30) not null,
  codigo_empresa number not null,
  primary key (usuario, codigo_empresa)) without rowid)"_s,
        uR"(create table "kovra.papel" (
  nome varchar2(30) not null primary key,
  sal varchar2(64) not null,
  hash varchar2(128) not null,
  iteracoes number not null))"_s,

        // Slaughter and chamber openings.
        uR"(create table "kovra_pec.idade" (
  id_idade number not null primary key,
  descricao varchar2(4000),
  meses_inicio number,
  meses_fim number) without rowid)"_s,
        uR"(create table "kovra_pec.registro_abate" (
  id_registro_abate number not null primary key,
  sequencia_abate number,
  data_abate date,
  codigo_empresa number,
  id_idade number) without rowid)"_s,
        uR"(create table "kovra_pec.historico_abertura_camara" (
  id_historico_abertura_camara number not null primary key,
  codigo_empresa number,
  data_abertura date,
  numero_camara number,
  maturacao number) without rowid)"_s,
        uR"(create table "kovra_pec.historico_abertura_camara_item" (
  id_historico_abertura_camara number not null,
  id_registro_abate number not null,
  banda number not null,
  resultado_classificacao varchar2(4000),
  primary key (id_historico_abertura_camara, id_registro_abate, banda)) without rowid)"_s,

        // Production: lines, families, quartering, box lots. A quartering's identifier is a
        // surrogate the server takes from a sequence: the database numbers rows that come without one.
        uR"(create table "kovra_pcp.linha_producao" (
  id_linha_producao number not null primary key,
  descricao varchar2(4000),
  codigo_empresa number,
  ativa number) without rowid)"_s,
        uR"(create table "kovra_pcp.familia" (
  id_familia number not null primary key,
  descricao varchar2(4000),
  referencia_rastreabilidade number) without rowid)"_s,
        uR"(create table "kovra_pcp.familia_materia_prima" (
  codigo_material number not null,
  id_familia number not null,
  primary key (codigo_material, id_familia)) without rowid)"_s,
        uR"(create table "kovra_pcp.quarteio" (
  id_quarteio integer primary key,
  id_registro_abate number,
  banda number,
  id_linha_producao number,
  id_lote_entrada number,
  data_quarteio date))"_s,
        uR"(create table "kovra_pcp.lote_entrada" (
  id_lote_entrada number not null primary key,
  numero_caixa number,
  sequencial_produto number,
  codigo_almoxarifado number,
  codigo_sif varchar2(4000),
  id_item_pedido_lote number,
  id_item_recepcao_produto number,
  peso number) without rowid)"_s,

        // Materials; warehouses, numbered within their company.
        uR"(create table "kovra_mat.material" (
  codigo_material number not null primary key,
  descricao varchar2(4000)) without rowid)"_s,
        uR"(create table "kovra_mat.almoxarifado" (
  codigo_empresa number not null,
  codigo_almoxarifado number not null,
  nome varchar2(4000),
  primary key (codigo_empresa, codigo_almoxarifado)) without rowid)"_s,

        // Sales: products, orders, receptions of traced transfers (a surrogate key, as above).
        uR"(create table "kovra_ven.produto" (
  sequencial_produto number not null primary key,
  descricao varchar2(4000),
  codigo_material number,
  romaneio_composicao number) without rowid)"_s,
        uR"(create table "kovra_ven.composicao_rastreabilidade" (
  sequencial_produto number not null,
  sequencial_produto_filho number not null,
  primary key (sequencial_produto, sequencial_produto_filho)) without rowid)"_s,
        uR"(create table "kovra_ven.item_pedido_lote" (
  id_item_pedido_lote number not null primary key,
  numero_pedido number,
  data_movimentacao date) without rowid)"_s,
        uR"(create table "kovra_ven.consistencia_item_recepcao" (
  id_consistencia_item_recepcao integer primary key,
  id_item_recepcao_produto number,
  id_registro_abate number,
  banda number,
  resultado_classificacao varchar2(4000),
  maturacao_sanitaria number,
  id_linha_producao number))"_s,

        // Accounting inconsistencies: those recorded for the user, and those the next online
        // posting will find (a failed posting is staged there), in rows of the same shape.
        inconsistencyTable(u"kovra_fis.inconsistencia_contabilizacao"_s),
        inconsistencyTable(u"kovra_fis.inconsistencia_pendente"_s),
    };
}

// Each index names the columns a statement looks up first, then the ones it reads, so that the
// lookup never visits the table (covering indexes).
QStringList indexStatements()
{
    return {
        // Shipping day: the order-item lots' movement date drives the master query.
        uR"(create index "ix_item_pedido_lote_data" on "kovra_ven.item_pedido_lote" (data_movimentacao, id_item_pedido_lote))"_s,
        uR"(create index "ix_lote_entrada_pedido" on "kovra_pcp.lote_entrada" (id_item_pedido_lote, numero_caixa, sequencial_produto, codigo_almoxarifado, codigo_sif, id_item_recepcao_produto))"_s,
        uR"(create index "ix_lote_entrada_caixa" on "kovra_pcp.lote_entrada" (numero_caixa, id_lote_entrada, id_item_pedido_lote, sequencial_produto, codigo_almoxarifado, codigo_sif, id_item_recepcao_produto))"_s,
        uR"(create index "ix_lote_entrada_recepcao" on "kovra_pcp.lote_entrada" (id_item_recepcao_produto, numero_caixa))"_s,
        uR"(create index "ix_quarteio_lote" on "kovra_pcp.quarteio" (id_lote_entrada, id_registro_abate, banda, id_linha_producao))"_s,
        uR"(create index "ix_quarteio_registro" on "kovra_pcp.quarteio" (id_registro_abate, banda, id_lote_entrada, id_linha_producao))"_s,
        uR"(create index "ix_registro_abate_data" on "kovra_pec.registro_abate" (data_abate, codigo_empresa, id_registro_abate, sequencia_abate, id_idade))"_s,
        uR"(create index "ix_hac_item_registro" on "kovra_pec.historico_abertura_camara_item" (id_registro_abate, banda, id_historico_abertura_camara, resultado_classificacao))"_s,
        uR"(create index "ix_cir_recepcao" on "kovra_ven.consistencia_item_recepcao" (id_item_recepcao_produto, id_registro_abate, banda, resultado_classificacao, maturacao_sanitaria, id_linha_producao))"_s,
        uR"(create index "ix_cir_registro" on "kovra_ven.consistencia_item_recepcao" (id_registro_abate, banda, id_item_recepcao_produto, resultado_classificacao, maturacao_sanitaria, id_linha_producao))"_s,
        uR"(create index "ix_produto_material" on "kovra_ven.produto" (codigo_material))"_s,
        uR"(create index "ix_composicao_filho" on "kovra_ven.composicao_rastreabilidade" (sequencial_produto_filho))"_s,
        uR"(create index "ix_familia_mp_familia" on "kovra_pcp.familia_materia_prima" (id_familia, codigo_material))"_s,
        uR"(create index "ix_linha_empresa" on "kovra_pcp.linha_producao" (codigo_empresa, ativa))"_s,
        uR"(create index "ix_usuario_empresa_empresa" on "kovra.usuario_empresa" (codigo_empresa))"_s,
        uR"(create index "ix_inconsistencia_data" on "kovra_fis.inconsistencia_contabilizacao" (data, especie))"_s,
    };
}

void createTables(SqliteFile& db)
{
    for (const QString& sql : tableStatements())
        db.exec(sql);
    db.exec(QStringLiteral("pragma user_version = %1").arg(kSchemaVersion));
}

void requireCurrentSchema(SqliteFile& db)
{
    const int version = db.scalar(QStringLiteral("pragma user_version")).toInt();
    if (version >= kSchemaVersion)
        return;
    const bool plant = db.scalar(QStringLiteral("select count(*) from sqlite_schema where type = 'table' and "
                                                "name = 'kovra_pec.registro_abate'")).toInt() > 0;
    if (plant)
        throw db::DatabaseError(olderSchemaRefusal());
}

QString olderSchemaRefusal()
{
    return QStringLiteral("This database was made by an earlier version of kovra, whose tables refuse rows a plant's "
                          "tables hold; nothing was loaded. Recreate it with kovra db create and load the extracts "
                          "again.");
}

void createIndexes(SqliteFile& db)
{
    for (const QString& sql : indexStatements())
        db.exec(sql);
}

// Hand-written statistics (sqlite_stat1), the same for every database: a month of a plant's
// rows for the large tables, measured on the month demo. The small reference tables (companies,
// lines, warehouses, families, materials, products, age classes, users) are described as large
// on purpose: with their true handful of rows the planner makes them outer loops and repeats the
// date-range scan of the order-item lots under every combination of them (seconds per branch).
// Described as large, they are reached by primary key from the rows the date range selects.
// Two more figures are set below their measure on purpose, because the planner cannot know
// how much a join prunes: a slaughter record's chamber results (about 1.8 per record, written
// as 1) are joined before its quarterings, so the classification filters sides before their
// lots are looked up; and a box lot's traced-transfer rows (about 2 per reception, written as
// 1) are joined right after the lot, where most lots, not being transfers, drop out at once.
void writePlannerStatistics(SqliteFile& db)
{
    struct Stat {
        const char* table;
        const char* index; // null: the table itself (a rowid table's row count)
        const char* stat;
    };
    static const Stat stats[] = {
        {"kovra_ven.item_pedido_lote", "kovra_ven.item_pedido_lote", "54000 1"},
        {"kovra_ven.item_pedido_lote", "ix_item_pedido_lote_data", "54000 1 1"},
        {"kovra_pcp.lote_entrada", "kovra_pcp.lote_entrada", "110000 1"},
        {"kovra_pcp.lote_entrada", "ix_lote_entrada_pedido", "110000 3 1 1 1 1 1"},
        {"kovra_pcp.lote_entrada", "ix_lote_entrada_caixa", "110000 2 1 1 1 1 1 1"},
        {"kovra_pcp.lote_entrada", "ix_lote_entrada_recepcao", "110000 23 2"},
        {"kovra_pcp.quarteio", nullptr, "110000"},
        {"kovra_pcp.quarteio", "ix_quarteio_lote", "110000 2 2 1 1"},
        {"kovra_pcp.quarteio", "ix_quarteio_registro", "110000 7 4 1 1"},
        {"kovra_pec.registro_abate", "kovra_pec.registro_abate", "18000 1"},
        {"kovra_pec.registro_abate", "ix_registro_abate_data", "18000 600 300 1 1 1"},
        {"kovra_pec.historico_abertura_camara_item", "kovra_pec.historico_abertura_camara_item", "32000 175 2 1"},
        {"kovra_pec.historico_abertura_camara_item", "ix_hac_item_registro", "32000 1 1 1 1"},
        {"kovra_pec.historico_abertura_camara", "kovra_pec.historico_abertura_camara", "100000 1"},
        {"kovra_ven.consistencia_item_recepcao", nullptr, "9000"},
        {"kovra_ven.consistencia_item_recepcao", "ix_cir_recepcao", "9000 1 1 1 1 1 1"},
        {"kovra_ven.consistencia_item_recepcao", "ix_cir_registro", "9000 1 1 1 1 1 1"},
        {"kovra_fis.empresa", "sqlite_autoindex_kovra_fis.empresa_1", "100000 1"},
        {"kovra.usuario_empresa", "kovra.usuario_empresa", "100000 10 1"},
        {"kovra.usuario_empresa", "ix_usuario_empresa_empresa", "100000 10"},
        {"kovra_mat.almoxarifado", "kovra_mat.almoxarifado", "100000 10 1"},
        {"kovra_mat.material", "kovra_mat.material", "100000 1"},
        {"kovra_pcp.familia", "kovra_pcp.familia", "100000 1"},
        {"kovra_pcp.familia_materia_prima", "kovra_pcp.familia_materia_prima", "100000 1 1"},
        {"kovra_pcp.familia_materia_prima", "ix_familia_mp_familia", "100000 1000 1"},
        {"kovra_pcp.linha_producao", "kovra_pcp.linha_producao", "100000 1"},
        {"kovra_pcp.linha_producao", "ix_linha_empresa", "100000 10 10"},
        {"kovra_pec.idade", "kovra_pec.idade", "100000 1"},
        {"kovra_ven.produto", "kovra_ven.produto", "100000 1"},
        {"kovra_ven.produto", "ix_produto_material", "100000 2"},
        {"kovra_ven.composicao_rastreabilidade", "kovra_ven.composicao_rastreabilidade", "100000 1 1"},
        {"kovra_ven.composicao_rastreabilidade", "ix_composicao_filho", "100000 1"},
    };
    db.exec(QStringLiteral("analyze sqlite_schema")); // creates sqlite_stat1, gathers nothing
    db.exec(QStringLiteral("delete from sqlite_stat1"));
    Statement st(db, QStringLiteral("insert into sqlite_stat1 (tbl, idx, stat) values (?1, ?2, ?3)"));
    for (const auto& s : stats) {
        st.bind(1, QString::fromLatin1(s.table)).bind(3, QString::fromLatin1(s.stat));
        if (s.index)
            st.bind(2, QString::fromLatin1(s.index));
        else
            st.bindNull(2);
        st.run();
    }
}

void requireUsableRole(const QString& name, const QString& password)
{
    if (name.trimmed().isEmpty())
        throw db::DatabaseError(QStringLiteral("The role needs a name"));
    if (password.isEmpty())
        throw db::DatabaseError(QStringLiteral("The role needs a password"));
    // The module sends nothing else, so a role installed with more could never be enabled.
    if (!db::isPlainIdentifier(name.trimmed()) || !db::isPlainIdentifier(password))
        throw db::DatabaseError(
            QStringLiteral("The role's name and password must each be a letter followed by letters, digits, "
                           "_, $ or #"));
}

void installRole(SqliteFile& db, const QString& name, const QString& password)
{
    requireUsableRole(name, password);
    const RoleSecret s = hashRolePassword(password);
    Statement st(db, QStringLiteral("insert or replace into \"kovra.papel\" (nome, sal, hash, iteracoes) values (?1, ?2, ?3, ?4)"));
    st.bind(1, name.trimmed().toUpper())
        .bind(2, QString::fromLatin1(s.salt.toHex()))
        .bind(3, QString::fromLatin1(s.hash.toHex()))
        .bind(4, qint64(s.iterations))
        .run();
}

QList<TableColumn> tableColumns(SqliteFile& db, const QString& table)
{
    QList<TableColumn> cols;
    Statement st(db, QStringLiteral("select name, type from pragma_table_info(?1)"));
    st.bind(1, table);
    while (st.step()) {
        TableColumn c;
        c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 0))).toLower();
        c.type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.handle(), 1))).toUpper();
        cols << c;
    }
    return cols;
}

} // namespace kv::server
