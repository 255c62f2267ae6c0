SELECT tmp2.sif,
tmp2.Nome_Usuario,
tmp2.descricao_linha,
tmp2.data_movimentacao,
tmp2.data_abate,
tmp2.ALMOXARIFADO,
tmp2.referencia_rastreabilidade,
tmp2.descricao,
tmp2.resultado_classificacao,
TMP2.total_classificacao,
TMP2.total_geral,
TMP2.codigo_sif,
tmp2.CODIGO_ALMOXARIFADO ,
tmp2.codigo_empresa,
tmp2.id_linha_producao,
SUM(TMP2.total_classificacao) OVER (PARTITION BY tmp2.descricao_linha , tmp2.data_movimentacao , tmp2.data_abate,tmp2.ALMOXARIFADO)  TOTAL_ALMOXARIFADO
FROM(
SELECT /*PRG #8183*/ tmp.sif,
tmp.Nome_Usuario,
tmp.descricao_linha,
tmp.data_movimentacao,
tmp.data_abate,
tmp.ALMOXARIFADO,
tmp.referencia_rastreabilidade,
tmp.descricao,
tmp.resultado_classificacao,
tmp.codigo_sif,
tmp.CODIGO_ALMOXARIFADO ,
tmp.codigo_empresa ,
COUNT(1) total_classificacao,
tmp.qtde_geral total_geral ,
tmp.id_linha_producao
from (
select tmp3.sif,
tmp3.Nome_Usuario,
tmp3.descricao_linha,
tmp3.data_movimentacao,
tmp3.data_abate,
tmp3.ALMOXARIFADO,
tmp3.referencia_rastreabilidade,
tmp3.descricao,
tmp3.resultado_classificacao,
tmp3.codigo_sif,
tmp3.codigo_empresa ,
decode(:quebrar_almoxarifado , 1 ,tmp3.CODIGO_ALMOXARIFADO, 0 )  CODIGO_ALMOXARIFADO ,
count(1) over() qtde_geral  ,
tmp3.id_linha_producao
from (
SELECT x.*
FROM (
/* EX / Maturados*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
'EX / MATURADO' resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,
r.codigo_empresa   ,
LP.id_linha_producao
FROM kovra_pec.historico_abertura_camara H,
kovra_pec.historico_abertura_camara_item HI,
kovra_pec.registro_abate R,
kovra_pcp.quarteio Q,
kovra_pcp.familia_materia_prima FMP,
kovra_pcp.familia F,
kovra_mat.material M,
kovra_ven.produto PR,
(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C,
kovra_fis.empresa EMP,
kovra_pcp.linha_producao LP,
kovra_ven.item_pedido_lote IPL,
kovra_pcp.lote_entrada L,
kovra_pcp.lote_entrada lq,
kovra_mat.almoxarifado A
WHERE R.id_registro_abate             = Q.id_registro_abate
AND Q.id_lote_entrada               = Lq.id_lote_entrada
and lq.numero_caixa                 = l.numero_caixa
AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote
AND L.sequencial_produto            = PR.sequencial_produto
AND C.sequencial_produto(+)         = PR.sequencial_produto
AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)
AND M.codigo_material               = FMP.codigo_material
AND FMP.id_familia                  = F.id_familia
AND F.referencia_rastreabilidade    IN (1,2,3)
AND R.id_registro_abate             = HI.id_registro_abate
AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara
AND HI.banda                        = Q.banda
AND H.MATURACAO                     = 1
AND HI.resultado_classificacao      = 'EX'
AND Q.id_linha_producao             = LP.id_linha_producao
AND LP.codigo_empresa               = R.codigo_empresa
AND LP.codigo_empresa               = EMP.codigo_empresa
AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)
AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA
UNION all
/* EX / Maturados / Tranferencia Rastreada*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
'EX / MATURADO' resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO ,
r.codigo_empresa ,
LP.id_linha_producao
from kovra_pec.registro_abate r
,kovra_ven.consistencia_item_recepcao cir
,kovra_pcp.linha_producao lp
,kovra_fis.empresa emp
,kovra_pcp.familia_materia_prima FMP
,kovra_pcp.familia F
,kovra_mat.material M
,kovra_ven.produto PR
,(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C
,kovra_ven.item_pedido_lote ipl
,kovra_pcp.lote_entrada l
,kovra_pcp.lote_entrada lq
,kovra_pcp.quarteio q
,kovra_mat.almoxarifado A
where cir.id_registro_abate        = r.id_registro_abate
and q.id_lote_entrada            = lq.id_lote_entrada
and lq.numero_caixa              = l.numero_caixa
and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto
and l.id_item_pedido_lote        = ipl.id_item_pedido_lote
and lp.id_linha_producao         = q.id_linha_producao
and emp.codigo_empresa           = lp.codigo_empresa
and L.sequencial_produto         = PR.sequencial_produto
and C.sequencial_produto(+)      = PR.sequencial_produto
and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)
and M.codigo_material            = FMP.codigo_material
and FMP.id_familia               = F.id_familia
and cir.resultado_classificacao  = 'EX'
and nvl(cir.maturacao_sanitaria,0) > 0
and F.referencia_rastreabilidade IN (1,2,3)
and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)
and IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA
UNION ALL
/*EX / PRECOCE*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
hi.resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,
r.codigo_empresa ,
LP.id_linha_producao
FROM kovra_pec.historico_abertura_camara H,
kovra_pec.historico_abertura_camara_item HI,
kovra_pec.registro_abate R,
kovra_pec.idade idade,
kovra_pcp.quarteio Q,
kovra_pcp.familia_materia_prima FMP,
kovra_pcp.familia F,
kovra_mat.material M,
kovra_ven.produto PR,
(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C,
kovra_fis.empresa EMP,
kovra_pcp.linha_producao LP,
kovra_ven.item_pedido_lote IPL,
kovra_pcp.lote_entrada L,
kovra_pcp.lote_entrada lq,
kovra_mat.almoxarifado A
WHERE R.id_registro_abate             = Q.id_registro_abate
AND Q.id_lote_entrada               = Lq.id_lote_entrada
and lq.numero_caixa                 = l.numero_caixa
AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote
AND L.sequencial_produto            = PR.sequencial_produto
AND C.sequencial_produto(+)         = PR.sequencial_produto
AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)
AND M.codigo_material               = FMP.codigo_material
AND FMP.id_familia                  = F.id_familia
AND F.referencia_rastreabilidade    IN (1,2,3)
AND IDADE.Id_Idade                  = R.Id_Idade
AND IDADE.MESES_FIM                 <= 36
AND HI.resultado_classificacao      = 'EX'
AND H.maturacao                     = 0
AND R.id_registro_abate             = HI.id_registro_abate
AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara
AND HI.banda                        = Q.banda
AND Q.id_linha_producao             = LP.id_linha_producao
AND LP.codigo_empresa               = R.codigo_empresa
AND LP.codigo_empresa               = EMP.codigo_empresa
AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)
AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA
UNION ALL
/*EX / PRECOCE / Transferencia Rastreada*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
cir.resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' )  ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,
r.codigo_empresa ,
LP.id_linha_producao
from kovra_pec.registro_abate r
,kovra_ven.consistencia_item_recepcao cir
,kovra_pcp.linha_producao lp
,kovra_fis.empresa emp
,kovra_pcp.familia_materia_prima FMP
,kovra_pcp.familia F
,kovra_mat.material M
,kovra_ven.produto PR
,(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C
,kovra_ven.item_pedido_lote ipl
,kovra_pcp.lote_entrada l
,kovra_pcp.lote_entrada lq
,kovra_pcp.quarteio q
,kovra_pec.idade
,kovra_mat.almoxarifado A
where cir.id_registro_abate        = r.id_registro_abate
and q.id_lote_entrada            = lq.id_lote_entrada
and lq.numero_caixa              = l.numero_caixa
and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto
and l.id_item_pedido_lote        = ipl.id_item_pedido_lote
and lp.id_linha_producao         = q.id_linha_producao
and emp.codigo_empresa             = lp.codigo_empresa
and L.sequencial_produto         = PR.sequencial_produto
and C.sequencial_produto(+)      = PR.sequencial_produto
and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)
and M.codigo_material            = FMP.codigo_material
and FMP.id_familia               = F.id_familia
and nvl(cir.maturacao_sanitaria,0) = 0
and idade.id_idade               = r.id_idade
and idade.meses_fim             <= 36
and cir.resultado_classificacao   = 'EX'
and F.referencia_rastreabilidade IN (1,2,3)
and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)
and IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
and cir.id_linha_producao is not null
AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA            = A.CODIGO_EMPRESA
UNION ALL
/*EX*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
HI.resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO ,
r.codigo_empresa ,
LP.id_linha_producao
FROM kovra_pec.historico_abertura_camara H,
kovra_pec.historico_abertura_camara_item HI,
kovra_pec.registro_abate R,
kovra_pcp.quarteio Q,
kovra_pcp.familia_materia_prima FMP,
kovra_pcp.familia F,
kovra_mat.material M,
kovra_pec.idade IDADE,
kovra_ven.produto PR,
(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C,
kovra_fis.empresa EMP,
kovra_pcp.linha_producao LP,
kovra_ven.item_pedido_lote IPL,
kovra_pcp.lote_entrada L,
kovra_pcp.lote_entrada lq,
kovra_mat.almoxarifado A
WHERE R.id_registro_abate             = Q.id_registro_abate
AND Q.id_lote_entrada               = Lq.id_lote_entrada
and lq.numero_caixa                 = l.numero_caixa
AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote
AND L.sequencial_produto            = PR.sequencial_produto
AND C.sequencial_produto(+)         = PR.sequencial_produto
AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)
AND M.codigo_material               = FMP.codigo_material
AND FMP.id_familia                  = F.id_familia
AND IDADE.id_idade                  = R.id_idade
and IDADE.meses_fim                 >  36
AND H.maturacao                     = 0
AND F.referencia_rastreabilidade    IN (1,2,3)
AND R.id_registro_abate             = HI.id_registro_abate
AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara
AND HI.resultado_classificacao      = 'EX'
AND HI.banda                        = Q.banda
AND Q.id_linha_producao             = LP.id_linha_producao
AND LP.codigo_empresa               = R.codigo_empresa
AND LP.codigo_empresa               = EMP.codigo_empresa
AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)
AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
AND L.CODIGO_ALMOXARIFADO            = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA                = A.CODIGO_EMPRESA
UNION ALL
/*EX / Transferencia Rastreada*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
cir.resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,
r.codigo_empresa ,
LP.id_linha_producao
from kovra_pec.registro_abate r
,kovra_ven.consistencia_item_recepcao cir
,kovra_pcp.linha_producao lp
,kovra_fis.empresa emp
,kovra_pcp.familia_materia_prima FMP
,kovra_pcp.familia F
,kovra_mat.material M
,kovra_ven.produto PR
,(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C
,kovra_ven.item_pedido_lote ipl
,kovra_pcp.lote_entrada l
,kovra_pcp.lote_entrada lq
,kovra_pcp.quarteio q
,kovra_pec.idade
,kovra_mat.almoxarifado A
where cir.id_registro_abate        = r.id_registro_abate
and q.id_lote_entrada            = lq.id_lote_entrada
and lq.numero_caixa              = l.numero_caixa
and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto
and l.id_item_pedido_lote        = ipl.id_item_pedido_lote
and lp.id_linha_producao         = q.id_linha_producao
and emp.codigo_empresa           = lp.codigo_empresa
and L.sequencial_produto         = PR.sequencial_produto
and C.sequencial_produto(+)      = PR.sequencial_produto
and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)
and M.codigo_material            = FMP.codigo_material
and FMP.id_familia               = F.id_familia
and nvl(cir.maturacao_sanitaria,0) = 0
and cir.resultado_classificacao   = 'EX'
and idade.id_idade               = r.id_idade
and idade.meses_fim              > 36
and F.referencia_rastreabilidade  IN (1,2,3)
and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)
and IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
and cir.id_linha_producao is not null
AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA            = A.CODIGO_EMPRESA
UNION ALL
/*DEMAIS*/
SELECT  'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
HI.resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF,
L.CODIGO_ALMOXARIFADO CODIGO_ALMOXARIFADO ,
r.codigo_empresa ,
LP.id_linha_producao
FROM kovra_pec.historico_abertura_camara H,
kovra_pec.historico_abertura_camara_item HI,
kovra_pec.registro_abate R,
kovra_pcp.quarteio Q,
kovra_pcp.familia_materia_prima FMP,
kovra_pcp.familia F,
kovra_mat.material M,
kovra_ven.produto PR,
(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C,
kovra_fis.empresa EMP,
kovra_pcp.linha_producao LP,
kovra_ven.item_pedido_lote IPL,
kovra_pcp.lote_entrada L ,
kovra_pcp.lote_entrada lq,
kovra_mat.almoxarifado A
WHERE R.id_registro_abate             = Q.id_registro_abate
AND Q.id_lote_entrada               = Lq.id_lote_entrada
and lq.numero_caixa                 = l.numero_caixa
AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote
AND L.sequencial_produto            = PR.sequencial_produto
AND C.sequencial_produto(+)         = PR.sequencial_produto
AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)
AND M.codigo_material               = FMP.codigo_material
AND FMP.id_familia                  = F.id_familia
AND F.referencia_rastreabilidade    IN (1,2,3)
AND R.id_registro_abate             = HI.id_registro_abate
AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara
AND HI.resultado_classificacao      <> 'EX'
AND HI.banda                        = Q.banda
AND Q.id_linha_producao             = LP.id_linha_producao
AND LP.codigo_empresa               = R.codigo_empresa
AND LP.codigo_empresa               = EMP.codigo_empresa
AND LP.id_linha_producao            = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
AND LP.codigo_empresa in  (select codigo_empresa from kovra.empresas_permitidas)
AND IPL.data_movimentacao           BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA
UNION ALL
/*DEMAIS / Transferencia Rastreada*/
select 'Serviço de Inspeção Federal - SIF '|| emp.sif ||'           '|| emp.cidade ||' - '|| emp.uf sif,
USER Nome_Usuario,
to_char(LP.id_linha_producao,'00000000') || ' - ' || LP.descricao descricao_linha,
trunc(IPL.data_movimentacao) data_movimentacao,
R.data_abate,
F.referencia_rastreabilidade,
decode(F.referencia_rastreabilidade,1,'TRASEIRO', 2, 'PONTA DE AGULHA', 3, 'DIANTEIRO') descricao,
cir.resultado_classificacao,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
decode(:quebrar_almoxarifado , 1 , L.CODIGO_ALMOXARIFADO||' - '||A.NOME, '' ) ALMOXARIFADO,
L.CODIGO_SIF ,
L.CODIGO_ALMOXARIFADO  CODIGO_ALMOXARIFADO ,
r.codigo_empresa  ,
LP.id_linha_producao
from kovra_pec.registro_abate r
,kovra_ven.consistencia_item_recepcao cir
,kovra_pcp.linha_producao lp
,kovra_fis.empresa emp
,kovra_pcp.familia_materia_prima FMP
,kovra_pcp.familia F
,kovra_mat.material M
,kovra_ven.produto PR
,(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C
,kovra_ven.item_pedido_lote ipl
,kovra_pcp.lote_entrada l
,kovra_pcp.lote_entrada lq
,kovra_pcp.quarteio q
,kovra_mat.almoxarifado A
where cir.id_registro_abate        = r.id_registro_abate
and q.id_lote_entrada            = lq.id_lote_entrada
and l.numero_caixa               = lq.numero_caixa
and l.id_item_recepcao_produto   = cir.id_item_recepcao_produto
and l.id_item_pedido_lote        = ipl.id_item_pedido_lote
and lp.id_linha_producao         = q.id_linha_producao
and emp.codigo_empresa           = lp.codigo_empresa
and L.sequencial_produto         = PR.sequencial_produto
and C.sequencial_produto(+)      = PR.sequencial_produto
and M.codigo_material            = NVL(C.codigo_material,PR.codigo_material)
and M.codigo_material            = FMP.codigo_material
and FMP.id_familia               = F.id_familia
and cir.resultado_classificacao  <> 'EX'
and F.referencia_rastreabilidade IN (1,2,3)
and LP.id_linha_producao         = decode(:id_linha_producao, 0, LP.id_linha_producao, :id_linha_producao)
and LP.codigo_empresa in (select codigo_empresa from kovra.empresas_permitidas)
and IPL.data_movimentacao        BETWEEN trunc(:data_inicial) and (trunc(:data_final)+0.99999)
AND L.CODIGO_ALMOXARIFADO        = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA            = A.CODIGO_EMPRESA
) x
GROUP BY x.sif,
x.nome_usuario,
x.descricao_linha,
x.data_movimentacao,
x.data_abate,
x.referencia_rastreabilidade,
x.descricao,
x.resultado_classificacao,
x.sequencia,
x.almoxarifado,
x.codigo_sif ,
X.CODIGO_ALMOXARIFADO ,
X.codigo_empresa ,
X.id_linha_producao
ORDER BY x.sif,
x.nome_usuario,
x.descricao_linha,
x.data_movimentacao,
x.data_abate,
x.referencia_rastreabilidade,
x.descricao,
x.resultado_classificacao,
x.sequencia,
x.almoxarifado
) tmp3
) tmp
GROUP BY tmp.sif,
tmp.Nome_Usuario,
tmp.descricao_linha,
tmp.data_movimentacao,
tmp.data_abate,
tmp.almoxarifado,
tmp.referencia_rastreabilidade,
tmp.descricao,
tmp.resultado_classificacao,
tmp.codigo_sif ,
tmp.CODIGO_ALMOXARIFADO ,
tmp.codigo_empresa ,
tmp.qtde_geral ,
tmp.id_linha_producao
ORDER BY tmp.descricao_linha,
tmp.data_movimentacao,
tmp.data_abate,
tmp.almoxarifado,
tmp.descricao,
tmp.resultado_classificacao ,
tmp.codigo_sif ,
tmp.codigo_empresa
)TMP2
ORDER BY tmp2.descricao_linha,
tmp2.data_movimentacao,
tmp2.data_abate,
tmp2.almoxarifado,
tmp2.descricao,
tmp2.resultado_classificacao ,
tmp2.codigo_sif ,
tmp2.codigo_empresa
