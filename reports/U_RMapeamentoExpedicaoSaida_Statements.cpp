/*
 * Holds the SQL of a report on shipped carcass sides and the code that binds it: one statement
 * offers production lines, a master statement counts sides per group, and a list statement names
 * the sides of one group. The text is kept as arrays of lines, converted on first use and handed
 * to a query by its prepare function. The filter is then bound to the master, and each master row
 * is turned into a set of values for the list. Those values decide whether an open list is kept or
 * closed and bound again. The binding functions never open a query; that is left to the caller.
 */
#include "U_RMapeamentoExpedicaoSaida_Statements.h"

#include "db/date_time.h"

namespace U_RMapeamentoExpedicaoSaida {

using kv::db::FieldType;
using kv::db::ParamType;
using kv::db::ParamValue;
using kv::db::Query;
using kv::db::toDays;

namespace {

// One entry per line; leading indentation dropped, every inner blank kept (they reach the
// report: eleven blanks separate the SIF number from the city).
const char* const kLinha[] = {
    "select /*PRG #8183*/ *",
    "from(",
    "select l.id_linha_producao,",
    "(l.id_linha_producao||' - '||l.descricao) descricao",
    "from kovra_pcp.linha_producao l",
    "where l.codigo_empresa IN (SELECT codigo_empresa FROM kovra.empresas_permitidas)",
    "and l.ativa = 1",
    "union all",
    "select 0 id_linha_producao,",
    "'<Todas>' descricao",
    "from dual",
    ")order by id_linha_producao",
};

// Read it from the inside out. Eight UNION ALL branches find sides: matured EX, EX up to 36
// months, EX above 36 and the rest, each once through the chamber history (H, HI) and once through
// the reception check (cir). GROUP BY x.* then folds repeated joins, leaving one row per side and
// set of columns. tmp3 counts all those rows as the grand total, tmp counts them per
// classification, and the outer SUM adds up a warehouse. Two classifications of 3 and 5 sides
// under one line, dates and warehouse give TOTAL_CLASSIFICACAO 3 and 5, and TOTAL_ALMOXARIFADO 8
// on both rows.
const char* const kRelatorio[] = {
    "SELECT tmp2.sif,",
    "tmp2.Nome_Usuario,",
    "tmp2.descricao_linha,",
    "tmp2.data_movimentacao,",
    "tmp2.data_abate,",
    "tmp2.ALMOXARIFADO,",
    "tmp2.referencia_rastreabilidade,",
    "tmp2.descricao,",
    "tmp2.resultado_classificacao,",
    "TMP2.total_classificacao,",
    "TMP2.total_geral,",
    "TMP2.codigo_sif,",
    "tmp2.CODIGO_ALMOXARIFADO ,",
    "tmp2.codigo_empresa,",
    "tmp2.id_linha_producao,",
    "SUM(TMP2.total_classificacao) OVER (PARTITION BY tmp2.descricao_linha , tmp2.data_movimentacao , tmp2.data_abate,tmp2.ALMOXARIFADO)  TOTAL_ALMOXARIFADO",
    "FROM(",
    "SELECT /*PRG #8183*/ tmp.sif,",
    "tmp.Nome_Usuario,",
    "tmp.descricao_linha,",
    "tmp.data_movimentacao,",
    "tmp.data_abate,",
    "tmp.ALMOXARIFADO,",
    "tmp.referencia_rastreabilidade,",
    "tmp.descricao,",
    "tmp.resultado_classificacao,",
    "tmp.codigo_sif,",
    "tmp.CODIGO_ALMOXARIFADO ,",
    "tmp.codigo_empresa ,",
    "COUNT(1) total_classificacao,",
    "tmp.qtde_geral total_geral ,",
    "tmp.id_linha_producao",
    "from (",
    "select tmp3.sif,",
    "tmp3.Nome_Usuario,",
    "tmp3.descricao_linha,",
    "tmp3.data_movimentacao,",
    "tmp3.data_abate,",
    "tmp3.ALMOXARIFADO,",
    "tmp3.referencia_rastreabilidade,",
    "tmp3.descricao,",
    "tmp3.resultado_classificacao,",
    "tmp3.codigo_sif,",
    "tmp3.codigo_empresa ,",
    "decode(:quebrar_almoxarifado , 1 ,tmp3.CODIGO_ALMOXARIFADO, 0 )  CODIGO_ALMOXARIFADO ,",
    "count(1) over() qtde_geral  ,",
    "tmp3.id_linha_producao",
    "from (",
    "SELECT x.*",
    "FROM (",
    "/* EX / Maturados*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "'EX / MATURADO' resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa   ,",
    "LP.id_linha_producao",
    "FROM kovra_pec.historico_abertura_camara H,",
    "kovra_pec.historico_abertura_camara_item HI,",
    "kovra_pec.registro_abate R,",
    "kovra_pcp.quarteio Q,",
    "kovra_pcp.familia_materia_prima FMP,",
    "kovra_pcp.familia F,",
    "kovra_mat.material M,",
    "kovra_ven.produto PR,",
    "(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C,",
    "kovra_fis.empresa EMP,",
    "kovra_pcp.linha_producao LP,",
    "kovra_ven.item_pedido_lote IPL,",
    "kovra_pcp.lote_entrada L,",
    "kovra_pcp.lote_entrada lq,",
    "kovra_mat.almoxarifado A",
    "WHERE R.id_registro_abate             = Q.id_registro_abate",
    "AND Q.id_lote_entrada               = Lq.id_lote_entrada",
    "and lq.numero_caixa                 = l.numero_caixa",
    "AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote",
    "AND L.sequencial_produto            = PR.sequencial_produto",
    "AND C.sequencial_produto(+)         = PR.sequencial_produto",
    "AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)",
    "AND M.codigo_material               = FMP.codigo_material",
    "AND FMP.id_familia                  = F.id_familia",
    "AND F.referencia_rastreabilidade    IN (1,2,3)",
    "AND R.id_registro_abate             = HI.id_registro_abate",
    "AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara",
    "AND HI.banda                        = Q.banda",
    "AND H.MATURACAO                     = 1",
    "AND HI.resultado_classificacao      = 'EX'",
    "AND Q.id_linha_producao             = LP.id_linha_producao",
    "AND LP.codigo_empresa               = R.codigo_empresa",
    "AND LP.codigo_empresa               = EMP.codigo_empresa",
    "AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)",
    "AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA",
    "UNION all",
    "/* EX / Maturados / Tranferencia Rastreada*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "'EX / MATURADO' resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa ,",
    "LP.id_linha_producao",
    "from kovra_pec.registro_abate r",
    ",kovra_ven.consistencia_item_recepcao cir",
    ",kovra_pcp.linha_producao lp",
    ",kovra_fis.empresa emp",
    ",kovra_pcp.familia_materia_prima FMP",
    ",kovra_pcp.familia F",
    ",kovra_mat.material M",
    ",kovra_ven.produto PR",
    ",(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C",
    ",kovra_ven.item_pedido_lote ipl",
    ",kovra_pcp.lote_entrada l",
    ",kovra_pcp.lote_entrada lq",
    ",kovra_pcp.quarteio q",
    ",kovra_mat.almoxarifado A",
    "where cir.id_registro_abate        = r.id_registro_abate",
    "and q.id_lote_entrada            = lq.id_lote_entrada",
    "and lq.numero_caixa              = l.numero_caixa",
    "and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto",
    "and l.id_item_pedido_lote        = ipl.id_item_pedido_lote",
    "and lp.id_linha_producao         = q.id_linha_producao",
    "and emp.codigo_empresa           = lp.codigo_empresa",
    "and L.sequencial_produto         = PR.sequencial_produto",
    "and C.sequencial_produto(+)      = PR.sequencial_produto",
    "and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)",
    "and M.codigo_material            = FMP.codigo_material",
    "and FMP.id_familia               = F.id_familia",
    "and cir.resultado_classificacao  = 'EX'",
    "and nvl(cir.maturacao_sanitaria,0) > 0",
    "and F.referencia_rastreabilidade IN (1,2,3)",
    "and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)",
    "and IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA",
    "UNION ALL",
    "/*EX / PRECOCE*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "hi.resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa ,",
    "LP.id_linha_producao",
    "FROM kovra_pec.historico_abertura_camara H,",
    "kovra_pec.historico_abertura_camara_item HI,",
    "kovra_pec.registro_abate R,",
    "kovra_pec.idade idade,",
    "kovra_pcp.quarteio Q,",
    "kovra_pcp.familia_materia_prima FMP,",
    "kovra_pcp.familia F,",
    "kovra_mat.material M,",
    "kovra_ven.produto PR,",
    "(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C,",
    "kovra_fis.empresa EMP,",
    "kovra_pcp.linha_producao LP,",
    "kovra_ven.item_pedido_lote IPL,",
    "kovra_pcp.lote_entrada L,",
    "kovra_pcp.lote_entrada lq,",
    "kovra_mat.almoxarifado A",
    "WHERE R.id_registro_abate             = Q.id_registro_abate",
    "AND Q.id_lote_entrada               = Lq.id_lote_entrada",
    "and lq.numero_caixa                 = l.numero_caixa",
    "AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote",
    "AND L.sequencial_produto            = PR.sequencial_produto",
    "AND C.sequencial_produto(+)         = PR.sequencial_produto",
    "AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)",
    "AND M.codigo_material               = FMP.codigo_material",
    "AND FMP.id_familia                  = F.id_familia",
    "AND F.referencia_rastreabilidade    IN (1,2,3)",
    "AND IDADE.Id_Idade                  = R.Id_Idade",
    "AND IDADE.MESES_FIM                 <= 36",
    "AND HI.resultado_classificacao      = 'EX'",
    "AND H.maturacao                     = 0",
    "AND R.id_registro_abate             = HI.id_registro_abate",
    "AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara",
    "AND HI.banda                        = Q.banda",
    "AND Q.id_linha_producao             = LP.id_linha_producao",
    "AND LP.codigo_empresa               = R.codigo_empresa",
    "AND LP.codigo_empresa               = EMP.codigo_empresa",
    "AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)",
    "AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA",
    "UNION ALL",
    "/*EX / PRECOCE / Transferencia Rastreada*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "cir.resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' )  ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa ,",
    "LP.id_linha_producao",
    "from kovra_pec.registro_abate r",
    ",kovra_ven.consistencia_item_recepcao cir",
    ",kovra_pcp.linha_producao lp",
    ",kovra_fis.empresa emp",
    ",kovra_pcp.familia_materia_prima FMP",
    ",kovra_pcp.familia F",
    ",kovra_mat.material M",
    ",kovra_ven.produto PR",
    ",(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C",
    ",kovra_ven.item_pedido_lote ipl",
    ",kovra_pcp.lote_entrada l",
    ",kovra_pcp.lote_entrada lq",
    ",kovra_pcp.quarteio q",
    ",kovra_pec.idade",
    ",kovra_mat.almoxarifado A",
    "where cir.id_registro_abate        = r.id_registro_abate",
    "and q.id_lote_entrada            = lq.id_lote_entrada",
    "and lq.numero_caixa              = l.numero_caixa",
    "and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto",
    "and l.id_item_pedido_lote        = ipl.id_item_pedido_lote",
    "and lp.id_linha_producao         = q.id_linha_producao",
    "and emp.codigo_empresa             = lp.codigo_empresa",
    "and L.sequencial_produto         = PR.sequencial_produto",
    "and C.sequencial_produto(+)      = PR.sequencial_produto",
    "and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)",
    "and M.codigo_material            = FMP.codigo_material",
    "and FMP.id_familia               = F.id_familia",
    "and nvl(cir.maturacao_sanitaria,0) = 0",
    "and idade.id_idade               = r.id_idade",
    "and idade.meses_fim             <= 36",
    "and cir.resultado_classificacao   = 'EX'",
    "and F.referencia_rastreabilidade IN (1,2,3)",
    "and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)",
    "and IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "and cir.id_linha_producao is not null",
    "AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA            = A.CODIGO_EMPRESA",
    "UNION ALL",
    "/*EX*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "HI.resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa ,",
    "LP.id_linha_producao",
    "FROM kovra_pec.historico_abertura_camara H,",
    "kovra_pec.historico_abertura_camara_item HI,",
    "kovra_pec.registro_abate R,",
    "kovra_pcp.quarteio Q,",
    "kovra_pcp.familia_materia_prima FMP,",
    "kovra_pcp.familia F,",
    "kovra_mat.material M,",
    "kovra_pec.idade IDADE,",
    "kovra_ven.produto PR,",
    "(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C,",
    "kovra_fis.empresa EMP,",
    "kovra_pcp.linha_producao LP,",
    "kovra_ven.item_pedido_lote IPL,",
    "kovra_pcp.lote_entrada L,",
    "kovra_pcp.lote_entrada lq,",
    "kovra_mat.almoxarifado A",
    "WHERE R.id_registro_abate             = Q.id_registro_abate",
    "AND Q.id_lote_entrada               = Lq.id_lote_entrada",
    "and lq.numero_caixa                 = l.numero_caixa",
    "AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote",
    "AND L.sequencial_produto            = PR.sequencial_produto",
    "AND C.sequencial_produto(+)         = PR.sequencial_produto",
    "AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)",
    "AND M.codigo_material               = FMP.codigo_material",
    "AND FMP.id_familia                  = F.id_familia",
    "AND IDADE.id_idade                  = R.id_idade",
    "and IDADE.meses_fim                 >  36",
    "AND H.maturacao                     = 0",
    "AND F.referencia_rastreabilidade    IN (1,2,3)",
    "AND R.id_registro_abate             = HI.id_registro_abate",
    "AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara",
    "AND HI.resultado_classificacao      = 'EX'",
    "AND HI.banda                        = Q.banda",
    "AND Q.id_linha_producao             = LP.id_linha_producao",
    "AND LP.codigo_empresa               = R.codigo_empresa",
    "AND LP.codigo_empresa               = EMP.codigo_empresa",
    "AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)",
    "AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "AND L.CODIGO_ALMOXARIFADO            = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA                = A.CODIGO_EMPRESA",
    "UNION ALL",
    "/*EX / Transferencia Rastreada*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "cir.resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa ,",
    "LP.id_linha_producao",
    "from kovra_pec.registro_abate r",
    ",kovra_ven.consistencia_item_recepcao cir",
    ",kovra_pcp.linha_producao lp",
    ",kovra_fis.empresa emp",
    ",kovra_pcp.familia_materia_prima FMP",
    ",kovra_pcp.familia F",
    ",kovra_mat.material M",
    ",kovra_ven.produto PR",
    ",(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C",
    ",kovra_ven.item_pedido_lote ipl",
    ",kovra_pcp.lote_entrada l",
    ",kovra_pcp.lote_entrada lq",
    ",kovra_pcp.quarteio q",
    ",kovra_pec.idade",
    ",kovra_mat.almoxarifado A",
    "where cir.id_registro_abate        = r.id_registro_abate",
    "and q.id_lote_entrada            = lq.id_lote_entrada",
    "and lq.numero_caixa              = l.numero_caixa",
    "and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto",
    "and l.id_item_pedido_lote        = ipl.id_item_pedido_lote",
    "and lp.id_linha_producao         = q.id_linha_producao",
    "and emp.codigo_empresa           = lp.codigo_empresa",
    "and L.sequencial_produto         = PR.sequencial_produto",
    "and C.sequencial_produto(+)      = PR.sequencial_produto",
    "and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)",
    "and M.codigo_material            = FMP.codigo_material",
    "and FMP.id_familia               = F.id_familia",
    "and nvl(cir.maturacao_sanitaria,0) = 0",
    "and cir.resultado_classificacao   = 'EX'",
    "and idade.id_idade               = r.id_idade",
    "and idade.meses_fim              > 36",
    "and F.referencia_rastreabilidade  IN (1,2,3)",
    "and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)",
    "and IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "and cir.id_linha_producao is not null",
    "AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA            = A.CODIGO_EMPRESA",
    "UNION ALL",
    "/*DEMAIS*/",
    "SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "HI.resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF,",
    "L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa ,",
    "LP.id_linha_producao",
    "FROM kovra_pec.historico_abertura_camara H,",
    "kovra_pec.historico_abertura_camara_item HI,",
    "kovra_pec.registro_abate R,",
    "kovra_pcp.quarteio Q,",
    "kovra_pcp.familia_materia_prima FMP,",
    "kovra_pcp.familia F,",
    "kovra_mat.material M,",
    "kovra_ven.produto PR,",
    "(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C,",
    "kovra_fis.empresa EMP,",
    "kovra_pcp.linha_producao LP,",
    "kovra_ven.item_pedido_lote IPL,",
    "kovra_pcp.lote_entrada L ,",
    "kovra_pcp.lote_entrada lq,",
    "kovra_mat.almoxarifado A",
    "WHERE R.id_registro_abate             = Q.id_registro_abate",
    "AND Q.id_lote_entrada               = Lq.id_lote_entrada",
    "and lq.numero_caixa                 = l.numero_caixa",
    "AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote",
    "AND L.sequencial_produto            = PR.sequencial_produto",
    "AND C.sequencial_produto(+)         = PR.sequencial_produto",
    "AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)",
    "AND M.codigo_material               = FMP.codigo_material",
    "AND FMP.id_familia                  = F.id_familia",
    "AND F.referencia_rastreabilidade    IN (1,2,3)",
    "AND R.id_registro_abate             = HI.id_registro_abate",
    "AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara",
    "AND HI.resultado_classificacao      <> 'EX'",
    "AND HI.banda                        = Q.banda",
    "AND Q.id_linha_producao             = LP.id_linha_producao",
    "AND LP.codigo_empresa               = R.codigo_empresa",
    "AND LP.codigo_empresa               = EMP.codigo_empresa",
    "AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)",
    "AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA",
    "UNION ALL",
    "/*DEMAIS / Transferencia Rastreada*/",
    "select 'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,",
    "USER Nome_Usuario,",
    "to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,",
    "trunc(IPL.data_movimentacao) data_movimentacao,",
    "R.data_abate,",
    "F.referencia_rastreabilidade,",
    "decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,",
    "cir.resultado_classificacao,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,",
    "L.CODIGO_SIF ,",
    "L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,",
    "r.codigo_empresa  ,",
    "LP.id_linha_producao",
    "from kovra_pec.registro_abate r",
    ",kovra_ven.consistencia_item_recepcao cir",
    ",kovra_pcp.linha_producao lp",
    ",kovra_fis.empresa emp",
    ",kovra_pcp.familia_materia_prima FMP",
    ",kovra_pcp.familia F",
    ",kovra_mat.material M",
    ",kovra_ven.produto PR",
    ",(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C",
    ",kovra_ven.item_pedido_lote ipl",
    ",kovra_pcp.lote_entrada l",
    ",kovra_pcp.lote_entrada lq",
    ",kovra_pcp.quarteio q",
    ",kovra_mat.almoxarifado A",
    "where cir.id_registro_abate        = r.id_registro_abate",
    "and q.id_lote_entrada            = lq.id_lote_entrada",
    "and l.numero_caixa               = lq.numero_caixa",
    "and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto",
    "and l.id_item_pedido_lote        = ipl.id_item_pedido_lote",
    "and lp.id_linha_producao         = q.id_linha_producao",
    "and emp.codigo_empresa           = lp.codigo_empresa",
    "and L.sequencial_produto         = PR.sequencial_produto",
    "and C.sequencial_produto(+)      = PR.sequencial_produto",
    "and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)",
    "and M.codigo_material            = FMP.codigo_material",
    "and FMP.id_familia               = F.id_familia",
    "and cir.resultado_classificacao  <> 'EX'",
    "and F.referencia_rastreabilidade IN (1,2,3)",
    "and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)",
    "and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)",
    "and IPL.data_movimentacao        BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)",
    "AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA            = A.CODIGO_EMPRESA",
    ") x",
    "GROUP BY x.sif,",
    "x.nome_usuario,",
    "x.descricao_linha,",
    "x.data_movimentacao,",
    "x.data_abate,",
    "x.referencia_rastreabilidade,",
    "x.descricao,",
    "x.resultado_classificacao,",
    "x.sequencia,",
    "x.almoxarifado,",
    "x.codigo_sif ,",
    "X.CODIGO_ALMOXARIFADO ,",
    "X.codigo_empresa ,",
    "X.id_linha_producao",
    "ORDER BY x.sif,",
    "x.nome_usuario,",
    "x.descricao_linha,",
    "x.data_movimentacao,",
    "x.data_abate,",
    "x.referencia_rastreabilidade,",
    "x.descricao,",
    "x.resultado_classificacao,",
    "x.sequencia,",
    "x.almoxarifado",
    ") tmp3",
    ") tmp",
    "GROUP BY tmp.sif,",
    "tmp.Nome_Usuario,",
    "tmp.descricao_linha,",
    "tmp.data_movimentacao,",
    "tmp.data_abate,",
    "tmp.almoxarifado,",
    "tmp.referencia_rastreabilidade,",
    "tmp.descricao,",
    "tmp.resultado_classificacao,",
    "tmp.codigo_sif ,",
    "tmp.CODIGO_ALMOXARIFADO ,",
    "tmp.codigo_empresa ,",
    "tmp.qtde_geral ,",
    "tmp.id_linha_producao",
    "ORDER BY tmp.descricao_linha,",
    "tmp.data_movimentacao,",
    "tmp.data_abate,",
    "tmp.almoxarifado,",
    "tmp.descricao,",
    "tmp.resultado_classificacao ,",
    "tmp.codigo_sif ,",
    "tmp.codigo_empresa",
    ")TMP2",
    "ORDER BY tmp2.descricao_linha,",
    "tmp2.data_movimentacao,",
    "tmp2.data_abate,",
    "tmp2.almoxarifado,",
    "tmp2.descricao,",
    "tmp2.resultado_classificacao ,",
    "tmp2.codigo_sif ,",
    "tmp2.codigo_empresa",
};

// Turns a master row back into its sides, so its conditions on :classificacao have to follow the
// master's labels. 'EX / MATURADO' is a label made by the master, not a stored result: here it
// becomes result 'EX' plus maturation. Plain 'EX' means not matured, at any age, since the tests
// for up to 36 and above 36 months are joined by OR. Any other label is compared as it is.
// DISTINCT removes repeats within and across the two branches before the window counts run. Code 0
// for the warehouse and '0' for the SIF compare the column with itself, which lifts that
// restriction.
const char* const kRelatorioItem[] = {
    "SELECT /*PRG #8183*/ TMP.sequencia,TMP.codigo_sif, tmp.codigo_almoxarifado,",
    "COUNT(1) over()   total ,",
    "COUNT(1) over(partition by  tmp.codigo_almoxarifado ) total_por_almoxarifado",
    "FROM (",
    "select distinct t.*",
    "from (",
    "SELECT R.sequencia_abate,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "L.codigo_sif ,",
    "l.codigo_almoxarifado ,",
    "lp.id_linha_producao",
    "FROM kovra_pec.registro_abate R,",
    "kovra_pcp.quarteio Q,",
    "kovra_ven.item_pedido_lote IPL,",
    "kovra_pcp.lote_entrada L,",
    "kovra_pcp.lote_entrada lq,",
    "kovra_ven.produto PR,",
    "(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C,",
    "kovra_mat.material M,",
    "kovra_pcp.familia_materia_prima FMP,",
    "kovra_pcp.familia F,",
    "kovra_pec.idade IDADE,",
    "kovra_pcp.linha_producao LP,",
    "kovra_pec.historico_abertura_camara_item HI,",
    "kovra_pec.historico_abertura_camara H ,",
    "kovra_mat.almoxarifado A",
    "WHERE R.id_registro_abate             = Q.id_registro_abate",
    "AND Q.id_lote_entrada               = Lq.id_lote_entrada",
    "and lq.numero_caixa                 = l.numero_caixa",
    "AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote",
    "AND Q.id_linha_producao             = LP.id_linha_producao",
    "AND LP.codigo_empresa               = R.codigo_empresa",
    "AND L.sequencial_produto            = PR.sequencial_produto",
    "AND C.sequencial_produto(+)         = PR.sequencial_produto",
    "AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)",
    "AND M.codigo_material               = FMP.codigo_material",
    "AND FMP.id_familia                  = F.id_familia",
    "AND IDADE.id_idade                  = R.id_idade",
    "AND R.id_registro_abate             = HI.id_registro_abate",
    "AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara",
    "AND HI.banda                        = Q.banda",
    "AND ((HI.resultado_classificacao      = :classificacao and :classificacao <> 'EX') or",
    "('EX / MATURADO' = :classificacao and H.maturacao = 1 and HI.resultado_classificacao = 'EX') or",
    "('EX'  = :classificacao and H.maturacao = 0 AND IDADE.meses_fim <= 36 and  HI.resultado_classificacao = 'EX') or",
    "('EX'            = :classificacao and IDADE.meses_fim >  36 AND  H.maturacao = 0 AND HI.resultado_classificacao = 'EX'))",
    "AND F.referencia_rastreabilidade    = :referencia",
    "AND R.data_abate                    = :data_abate",
    "AND IPL.data_movimentacao           BETWEEN trunc(:data_movimentacao) AND (trunc(:data_movimentacao)+0.99999)",
    "AND l.codigo_almoxarifado          = DECODE(:CODIGO_ALMOXARIFADO , 0 ,l.codigo_almoxarifado , :CODIGO_ALMOXARIFADO )",
    "AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA",
    "AND L.codigo_sif                    = decode(:codigo_sif, '0' , L.codigo_sif ,:codigo_sif )",
    "AND LP.ID_LINHA_PRODUCAO            = :ID_LINHA_PRODUCAO",
    "UNION ALL",
    "/*Transferencia Rastreada*/",
    "SELECT R.sequencia_abate,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,",
    "L.codigo_sif ,",
    "l.codigo_almoxarifado ,",
    "lp.id_linha_producao",
    "FROM kovra_pec.registro_abate R,",
    "kovra_ven.consistencia_item_recepcao cir,",
    "kovra_pcp.quarteio Q,",
    "kovra_ven.item_pedido_lote IPL,",
    "kovra_pcp.lote_entrada L,",
    "kovra_pcp.lote_entrada lq,",
    "kovra_ven.produto PR,",
    "(select CP.sequencial_produto,",
    "PRF.codigo_material",
    "from kovra_ven.composicao_rastreabilidade CP,",
    "kovra_ven.produto PRD,",
    "kovra_ven.produto PRF",
    "where PRD.sequencial_produto = CP.sequencial_produto",
    "and PRF.sequencial_produto = CP.sequencial_produto_filho",
    "and PRD.romaneio_composicao = 0) C,",
    "kovra_mat.material M,",
    "kovra_pcp.familia_materia_prima FMP,",
    "kovra_pcp.familia F,",
    "kovra_pec.idade IDADE,",
    "kovra_pcp.linha_producao LP ,",
    "kovra_mat.almoxarifado A",
    "WHERE cir.id_registro_abate           = r.id_registro_abate",
    "AND R.id_registro_abate             = Q.id_registro_abate",
    "AND Q.id_lote_entrada               = Lq.id_lote_entrada",
    "and lq.numero_caixa                 = l.numero_caixa",
    "AND l.id_item_recepcao_produto      = cir.id_item_recepcao_produto",
    "AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote",
    "AND Q.id_linha_producao             = LP.id_linha_producao",
    "AND LP.codigo_empresa               = R.codigo_empresa",
    "AND L.sequencial_produto            = PR.sequencial_produto",
    "AND C.sequencial_produto(+)         = PR.sequencial_produto",
    "AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)",
    "AND M.codigo_material               = FMP.codigo_material",
    "AND FMP.id_familia                  = F.id_familia",
    "AND IDADE.id_idade                  = R.id_idade",
    "AND cir.banda                       = Q.banda",
    "and cir.id_linha_producao is not null",
    "AND ((cir.resultado_classificacao      = :classificacao and :classificacao <> 'EX') or",
    "('EX / MATURADO' = :classificacao and nvl(cir.maturacao_sanitaria,0) > 0 and cir.resultado_classificacao = 'EX') or",
    "('EX'  = :classificacao and nvl(cir.maturacao_sanitaria,0) = 0 AND IDADE.meses_fim <= 36 and  cir.resultado_classificacao = 'EX') or",
    "('EX'            = :classificacao and cir.resultado_classificacao = 'EX' AND IDADE.meses_fim > 36 and nvl(cir.maturacao_sanitaria,0) = 0))",
    "AND F.referencia_rastreabilidade    = :referencia",
    "AND R.data_abate                    = :data_abate",
    "AND IPL.data_movimentacao           BETWEEN trunc(:data_movimentacao) AND (trunc(:data_movimentacao)+0.99999)",
    "AND l.codigo_almoxarifado          = DECODE(:CODIGO_ALMOXARIFADO , 0 ,l.codigo_almoxarifado , :CODIGO_ALMOXARIFADO )",
    "AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO",
    "AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA",
    "AND LP.ID_LINHA_PRODUCAO            = :ID_LINHA_PRODUCAO",
    "AND L.codigo_sif                    = decode(:codigo_sif, '0' , L.codigo_sif ,:codigo_sif )",
    "GROUP BY R.sequencia_abate,",
    "R.sequencia_abate || decode(Q.banda, 1, 'A', 'B'),",
    "L.codigo_sif ,",
    "l.codigo_almoxarifado ,",
    "lp.id_linha_producao",
    ") t",
    ")TMP",
    "ORDER BY TMP.sequencia_abate,",
    "TMP.sequencia,",
    "TMP.codigo_sif",
};

// Takes the array by reference so that N, its number of lines, is deduced from the type; a plain
// pointer would not match. Lines can be added to or removed from a statement without a count to
// keep in step.
template <size_t N>
QStringList toLines(const char* const (&lines)[N])
{
    QStringList list;
    // The size is known beforehand, so the list is allocated once instead of growing through the
    // several hundred lines of the report statement.
    list.reserve(int(N));
    // The SQL carries accented text that ends up on the report ('Serviço de Inspeção Federal'), so
    // these literals must be UTF-8 bytes. Saving or compiling the source in another encoding would
    // garble that heading.
    for (const char* l : lines)
        list << QString::fromUtf8(l);
    return list;
}

// An invalid day stays an invalid QDateTime and is not passed to calendarDateTime. The time of day
// has no effect on the report's period, because the master statement truncates both bounds itself.
QDateTime dayStart(const QDate& d) { return d.isValid() ? kv::db::calendarDateTime(d) : QDateTime(); }

} // namespace

// Offers the active lines of the permitted companies plus a made-up row with id 0, '<Todas>'. The
// report statement reads 0 as every line, so the chosen id can be bound as it is, with no special
// case. Changing that 0 here means changing the decode on :id_linha_producao in the report too.
const QStringList& Q_LinhaSql()
{
    // Converted on the first call and kept until the program ends, so a caller may hold on to the
    // reference. The language runs this initialisation only once, even if several threads arrive
    // together.
    static const QStringList lines = toLines(kLinha);
    return lines;
}

// The rows are sorted by the line's text, which begins with its id padded to eight digits. That
// makes the text order follow the numeric order: 9 becomes 00000009 and comes before 00000010,
// while unpadded text would put 10 first. Whoever groups rows by reading them in sequence depends
// on this ORDER BY.
const QStringList& Q_RelatorioSql()
{
    // Shared by all callers and const, so nobody can alter the statement for the others. A
    // variation of it has to be made on a copy.
    static const QStringList lines = toLines(kRelatorio);
    return lines;
}

// The text is the same for every master row. What differs from row to row goes through seven
// parameters, set by bindQ_RelatorioItem, so the statement never has to be put together again.
const QStringList& Q_RelatorioItemSql()
{
    static const QStringList lines = toLines(kRelatorioItem);
    return lines;
}

// The keys are the column names of the outer SELECT in upper case, the way Oracle reports unquoted
// names. There are sixteen entries for its sixteen columns, so a column added or renamed there
// needs the same change here. Counts, ids and codes are declared Float; whole numbers of that size
// are held exactly, which lets later code compare them with plain equality.
const QHash<QString, FieldType>& Q_RelatorioFieldTypes()
{
    // CODIGO_SIF is Text because the list binds it as text and tests it against the text '0'.
    // DATA_ABATE is selected untruncated and the list compares it with a plain equals sign, so any
    // time of day it holds has to survive the trip; as a bare date it could stop matching its own
    // sides.
    static const QHash<QString, FieldType> types{
        {QStringLiteral("SIF"), FieldType::Text},
        {QStringLiteral("NOME_USUARIO"), FieldType::Text},
        {QStringLiteral("DESCRICAO_LINHA"), FieldType::Text},
        {QStringLiteral("DATA_MOVIMENTACAO"), FieldType::DateTime},
        {QStringLiteral("DATA_ABATE"), FieldType::DateTime},
        {QStringLiteral("ALMOXARIFADO"), FieldType::Text},
        {QStringLiteral("REFERENCIA_RASTREABILIDADE"), FieldType::Float},
        {QStringLiteral("DESCRICAO"), FieldType::Text},
        {QStringLiteral("RESULTADO_CLASSIFICACAO"), FieldType::Text},
        {QStringLiteral("TOTAL_CLASSIFICACAO"), FieldType::Float},
        {QStringLiteral("TOTAL_GERAL"), FieldType::Float},
        {QStringLiteral("CODIGO_SIF"), FieldType::Text},
        {QStringLiteral("CODIGO_ALMOXARIFADO"), FieldType::Float},
        {QStringLiteral("CODIGO_EMPRESA"), FieldType::Float},
        {QStringLiteral("ID_LINHA_PRODUCAO"), FieldType::Float},
        {QStringLiteral("TOTAL_ALMOXARIFADO"), FieldType::Float},
    };
    return types;
}

// Five entries for the five columns of the list's outer SELECT. SEQUENCIA has to be Text: it joins
// the slaughter sequence with a letter for the half, so sequence 12 gives 12A for banda 1 and 12B
// for any other.
const QHash<QString, FieldType>& Q_RelatorioItemFieldTypes()
{
    // TOTAL and TOTAL_POR_ALMOXARIFADO are window counts, repeated on each row. The first row
    // already gives the size of the whole list, without reading to its end; an empty list has no
    // row to take them from.
    static const QHash<QString, FieldType> types{
        {QStringLiteral("SEQUENCIA"), FieldType::Text},
        {QStringLiteral("CODIGO_SIF"), FieldType::Text},
        {QStringLiteral("CODIGO_ALMOXARIFADO"), FieldType::Float},
        {QStringLiteral("TOTAL"), FieldType::Float},
        {QStringLiteral("TOTAL_POR_ALMOXARIFADO"), FieldType::Float},
    };
    return types;
}

// This statement has no parameters, so the query can be opened right after this. Its column types
// are not declared, unlike those of the other two.
void prepareQ_Linha(Query& q) { q.setSql(Q_LinhaSql()); }

// Gives the query its text and types but no parameter values. setQ_RelatorioParams has to follow
// before the query is opened, and can be called again for a new filter without repeating this
// step.
void prepareQ_Relatorio(Query& q)
{
    q.setSql(Q_RelatorioSql());
    q.setDeclaredTypes(Q_RelatorioFieldTypes());
    q.setRunsOnce(true); // once per report, over every shipping of the days asked for
}

// Not marked as running once, unlike the master: the list is run again whenever a master row asks
// for different values. bindQ_RelatorioItem sets those values and needs this to have been done
// first.
void prepareQ_RelatorioItem(Query& q)
{
    q.setSql(Q_RelatorioItemSql());
    q.setDeclaredTypes(Q_RelatorioItemFieldTypes());
}

// The same day is the default lower limit of Qt's date edits, so a limit taken from here and an
// untouched edit agree.
QDate PrimeiroDiaDoFiltro() { return QDate(1752, 9, 14); } // the first day of the calendar the edits show
// Also the last day an Oracle DATE can hold. The report's upper bound still fits, because the SQL
// adds only 0.99999 of a day to it and so stays on 31 December 9999; adding a whole day would
// overflow.
QDate UltimoDiaDoFiltro() { return QDate(9999, 12, 31); }

// Tells a period typed the wrong way round from one that is merely incomplete. With either date
// missing the answer is false, because there is nothing to compare.
bool PeriodoInvertido(const Filtro& filtro)
{
    // Equal dates are not inverted: from the 10th to the 10th asks for that one day. From the 10th
    // to the 9th gives true. The validity checks come first because QDate also orders invalid
    // dates, and a missing final date would otherwise count as earlier than the initial one.
    return filtro.dataInicial.isValid() && filtro.dataFinal.isValid() && filtro.dataFinal < filtro.dataInicial;
}

// Picks the message for a report already known to have no rows; it does not look at the rows
// itself.
QString AvisoRelatorioVazio(const Filtro& filtro)
{
    // An inverted period always comes back empty. From the 10th to the 9th the SQL asks for dates
    // between the 10th at 00:00:00 and the 9th at 23:59:59, which no date satisfies. Naming that
    // cause spares the user from thinking that nothing was shipped.
    return PeriodoInvertido(filtro) ? QStringLiteral("A data final é anterior à inicial.")
                                    : QStringLiteral("Nenhuma expedição no período.");
}

// Answers whether an id, for example one kept from earlier, is among the lines the query returned.
// The id 0 is found as well, through the '<Todas>' row. Q_Linha must already be open, since
// nothing here opens it.
bool LinhaOferecida(Query& Q_Linha, double idLinhaProducao)
{
    // The scan moves the query's own cursor and does not put it back: on a match it rests on the
    // matching row, otherwise past the last one. Callers that depend on the current row have to
    // reposition. Comparing doubles with == works here because the ids are whole numbers.
    for (Q_Linha.first(); !Q_Linha.eof(); Q_Linha.next())
        if (Q_Linha.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat() == idLinhaProducao)
            return true;
    // Reached when no row matches, which includes a query without rows.
    return false;
}

// Binds the four parameters of the report statement and leaves the query closed, ready to be
// opened. The switch for showing the origin SIF is not among them: the master always groups by
// CODIGO_SIF, and that switch acts only on the list, in sequenceListValues.
void setQ_RelatorioParams(Query& q, const Filtro& filtro)
{
    // The rows of the previous filter are dropped before the values change, so old rows are never
    // left open under new parameters.
    q.close();
    q.bindDateTime(QStringLiteral("DATA_INICIAL"), dayStart(filtro.dataInicial));
    // The final day is included in full. The SQL truncates it and adds 0.99999 of a day,
    // 86,399.136 seconds, so a final date of the 10th reaches the 10th at 23:59:59. Binding the
    // following day here would add a whole day to the report.
    q.bindDateTime(QStringLiteral("DATA_FINAL"), dayStart(filtro.dataFinal));
    // With 0 the decode in each branch compares the line's id with itself and lets every line
    // through; any other value keeps that line alone.
    q.bindFloat(QStringLiteral("ID_LINHA_PRODUCAO"), filtro.idLinhaProducao);
    // The SQL tests for exactly 1. With 0 the warehouse text becomes '', which Oracle treats as
    // null, and the outer warehouse code becomes 0. The rows then fall into one partition per line
    // and dates, so TOTAL_ALMOXARIFADO covers all warehouses together.
    q.bindInteger(QStringLiteral("QUEBRAR_ALMOXARIFADO"), filtro.quebrarAlmoxarifado ? 1 : 0);
}

// Takes the values from the master's current row, so the master must be open and standing on one.
// The filter has to be the one the master was run with, because its switches decide how the
// warehouse and SIF columns are used.
SequenceListValues sequenceListValues(const Query& master, const Filtro& filtro)
{
    // recNo() is passed on as the row of fieldAt, so both have to count rows from the same base.
    return sequenceListValues(master, master.recNo(), filtro);
}

// Reads the given row by its index and leaves the master's cursor where it is, so the values of
// another row can be worked out while the current one is still in use. Nothing is bound here; the
// result can be compared or bound later.
SequenceListValues sequenceListValues(const Query& master, int row, const Filtro& filtro)
{
    const auto texto = [](const QString& v) { return ParamValue{ParamType::Text, v}; };
    const auto numero = [](double v) { return ParamValue{ParamType::Float, v}; };
    // A missing date becomes a typed Null and is not converted to a day number. In SQL neither =
    // nor BETWEEN holds against null, so a master row without one of its dates gets an empty list,
    // not the sides of some other day.
    const auto data = [](const QDateTime& v) {
        return v.isValid() ? ParamValue{ParamType::DateTime, toDays(v)} : ParamValue{ParamType::Null, {}};
    };
    // Looks the column up by name and reads it from the requested row, not from the current one.
    // Using fieldByName for a column that exists would ignore the row argument.
    const auto campo = [&](const QString& nome) {
        const int coluna = master.fieldIndex(nome);
        return coluna < 0 ? master.fieldByName(nome) : master.fieldAt(row, coluna); // absent: fails by name
    };
    // The initialisers must keep the order in which the struct declares its members, as C++
    // requires. A switch that is off sends the "all" value and leaves the column unread. Take a
    // row with warehouse 12 and SIF 345, split by warehouse on and origin SIF off: the list gets
    // warehouse 12 and SIF "0", so it shows the sides of warehouse 12 from every origin. Two
    // master rows that differ only in SIF then ask for the same list.
    return {
        .classificacao = texto(campo(QStringLiteral("RESULTADO_CLASSIFICACAO")).asString()),
        .referencia = numero(campo(QStringLiteral("REFERENCIA_RASTREABILIDADE")).asFloat()),
        .dataAbate = data(campo(QStringLiteral("DATA_ABATE")).asDateTime()),
        .dataMovimentacao = data(campo(QStringLiteral("DATA_MOVIMENTACAO")).asDateTime()),
        .idLinhaProducao = numero(campo(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat()),
        .codigoAlmoxarifado =
            numero(filtro.quebrarAlmoxarifado ? campo(QStringLiteral("CODIGO_ALMOXARIFADO")).asFloat() : 0.0),
        .codigoSif =
            texto(filtro.exibirSIFOrigem ? campo(QStringLiteral("CODIGO_SIF")).asString() : QStringLiteral("0")),
    };
}

namespace {

// Each of the list's parameters and the value that binds it, in the order they are bound.
struct ParametroDaLista {
    // The parameter's name in the list statement, without the colon.
    QString nome;
    // A pointer to the member, not a value: the same table can then read from or write to
    // whichever SequenceListValues it is applied to.
    ParamValue SequenceListValues::*valor;
};
// Comparing, reading back and binding all loop over this table, so a new parameter needs a struct
// member, its place in the SQL and one entry here. Without the entry the parameter would not be
// bound, and a change in its value would go unnoticed when deciding whether the open list can be
// kept.
const ParametroDaLista parametrosDaLista[] = {
    {QStringLiteral("CLASSIFICACAO"), &SequenceListValues::classificacao},
    {QStringLiteral("REFERENCIA"), &SequenceListValues::referencia},
    {QStringLiteral("DATA_ABATE"), &SequenceListValues::dataAbate},
    {QStringLiteral("DATA_MOVIMENTACAO"), &SequenceListValues::dataMovimentacao},
    {QStringLiteral("ID_LINHA_PRODUCAO"), &SequenceListValues::idLinhaProducao},
    {QStringLiteral("CODIGO_ALMOXARIFADO"), &SequenceListValues::codigoAlmoxarifado},
    {QStringLiteral("CODIGO_SIF"), &SequenceListValues::codigoSif},
};

} // namespace

// True when two sets of values would make the list statement return the same sides, so that one
// result can serve both.
bool sameSequenceListValues(const SequenceListValues& a, const SequenceListValues& b)
{
    // Type and value both have to agree, so a Null never passes for a real value of another type.
    // Two Nulls count as equal here, unlike in SQL, which is right for this purpose: both lead to
    // the same list. Exact comparison of the numbers is enough because they are read in the same
    // way from the same columns.
    for (const ParametroDaLista& p : parametrosDaLista)
        if ((a.*p.valor).type != (b.*p.valor).type || (a.*p.valor).value != (b.*p.valor).value)
            return false;
    // No parameter differed.
    return true;
}

// Leaves the list in one of two states: still open on its first row when the values are unchanged,
// or closed with the new values bound. The caller therefore opens it afterwards if it is not open.
// Reusing the rows relies on the master staying open; once it has been closed and run again, the
// list should be closed too, or rows from the earlier state could be kept.
void bindQ_RelatorioItem(Query& item, const SequenceListValues& valores)
{
    // Consecutive master rows often differ only in columns the list does not read (the origin SIF
    // or the company with both switches off). While the master is open the session reads one
    // state of the database, so running the list again would return the rows it already has.
    if (item.isOpen()) {
        // Filled from the query itself, not from a remembered copy, so the comparison is with what
        // the open rows were really run with.
        SequenceListValues atuais;
        for (const ParametroDaLista& p : parametrosDaLista)
            atuais.*p.valor = item.param(p.nome);
        // For example, two neighbouring master rows with SIF 345 and 678 and the origin switch off
        // both yield "0" here. With all else equal the second keeps the rows of the first and
        // saves a run of the statement.
        if (sameSequenceListValues(atuais, valores)) {
            // The previous reader may have left the cursor at the end. Without the rewind a kept
            // list would look empty or cut short, while a newly opened one starts at its first
            // row.
            item.first();
            return;
        }
    }
    // From here on the old rows do not fit the new values. Closing before binding keeps the test
    // above valid: an open list always stands for the parameters it holds.
    item.close();
    // All seven are set on each pass, including those that did not change, so no value from an
    // earlier master row can linger.
    for (const ParametroDaLista& p : parametrosDaLista)
        item.bindParam(p.nome, valores.*p.valor);
}

// Serves the master's current row, which makes it the one to call as the master moves along. Like
// the overload it uses, it may leave the list open or closed.
void bindQ_RelatorioItem(Query& item, const Query& master, const Filtro& filtro)
{
    // Every value is read before any is set: a missing master column fails with the list untouched.
    bindQ_RelatorioItem(item, sequenceListValues(master, filtro));
}

// Asks the database for the name of the connected user. The report's rows carry the same USER in
// NOME_USUARIO, but a report without rows has none to offer, whereas this works with no report at
// all.
QString sessionUser(kv::db::Database& db)
{
    // A query of its own, so that neither the master nor the list is disturbed. It goes out of
    // scope on return.
    Query q(db);
    q.setSqlText(QStringLiteral("SELECT USER FROM DUAL"));
    q.open();
    // DUAL has exactly one row, so the first field can be read without testing for the end. The
    // name is returned by value and outlives the query.
    return q.field(0).asString();
}

} // namespace U_RMapeamentoExpedicaoSaida
