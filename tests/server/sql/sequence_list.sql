SELECT /*PRG #8183*/ TMP.sequencia,TMP.codigo_sif, tmp.codigo_almoxarifado,
COUNT(1) over()   total ,
COUNT(1) over(partition by  tmp.codigo_almoxarifado ) total_por_almoxarifado
FROM (
select distinct t.*
from (
SELECT R.sequencia_abate,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
L.codigo_sif ,
l.codigo_almoxarifado ,
lp.id_linha_producao
FROM kovra_pec.registro_abate R,
kovra_pcp.quarteio Q,
kovra_ven.item_pedido_lote IPL,
kovra_pcp.lote_entrada L,
kovra_pcp.lote_entrada lq,
kovra_ven.produto PR,
(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C,
kovra_mat.material M,
kovra_pcp.familia_materia_prima FMP,
kovra_pcp.familia F,
kovra_pec.idade IDADE,
kovra_pcp.linha_producao LP,
kovra_pec.historico_abertura_camara_item HI,
kovra_pec.historico_abertura_camara H ,
kovra_mat.almoxarifado A
WHERE R.id_registro_abate             = Q.id_registro_abate
AND Q.id_lote_entrada               = Lq.id_lote_entrada
and lq.numero_caixa                 = l.numero_caixa
AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote
AND Q.id_linha_producao             = LP.id_linha_producao
AND LP.codigo_empresa               = R.codigo_empresa
AND L.sequencial_produto            = PR.sequencial_produto
AND C.sequencial_produto(+)         = PR.sequencial_produto
AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)
AND M.codigo_material               = FMP.codigo_material
AND FMP.id_familia                  = F.id_familia
AND IDADE.id_idade                  = R.id_idade
AND R.id_registro_abate             = HI.id_registro_abate
AND HI.id_historico_abertura_camara = H.id_historico_abertura_camara
AND HI.banda                        = Q.banda
AND ((HI.resultado_classificacao      = :classificacao and :classificacao <> 'EX') or
('EX / MATURADO' = :classificacao and H.maturacao = 1 and HI.resultado_classificacao = 'EX') or
('EX'  = :classificacao and H.maturacao = 0 AND IDADE.meses_fim <= 36 and  HI.resultado_classificacao = 'EX') or
('EX'            = :classificacao and IDADE.meses_fim >  36 AND  H.maturacao = 0 AND HI.resultado_classificacao = 'EX'))
AND F.referencia_rastreabilidade    = :referencia
AND R.data_abate                    = :data_abate
AND IPL.data_movimentacao           BETWEEN trunc(:data_movimentacao) AND (trunc(:data_movimentacao)+0.99999)
AND l.codigo_almoxarifado          = DECODE(:CODIGO_ALMOXARIFADO , 0 ,l.codigo_almoxarifado , :CODIGO_ALMOXARIFADO )
AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA
AND L.codigo_sif                    = decode(:codigo_sif, '0' , L.codigo_sif ,:codigo_sif )
AND LP.ID_LINHA_PRODUCAO            = :ID_LINHA_PRODUCAO
UNION ALL
/*Transferencia Rastreada*/
SELECT R.sequencia_abate,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B') sequencia,
L.codigo_sif ,
l.codigo_almoxarifado ,
lp.id_linha_producao
FROM kovra_pec.registro_abate R,
kovra_ven.consistencia_item_recepcao cir,
kovra_pcp.quarteio Q,
kovra_ven.item_pedido_lote IPL,
kovra_pcp.lote_entrada L,
kovra_pcp.lote_entrada lq,
kovra_ven.produto PR,
(select CP.sequencial_produto,
PRF.codigo_material
from kovra_ven.composicao_rastreabilidade CP,
kovra_ven.produto PRD,
kovra_ven.produto PRF
where PRD.sequencial_produto = CP.sequencial_produto
and PRF.sequencial_produto = CP.sequencial_produto_filho
and PRD.romaneio_composicao = 0) C,
kovra_mat.material M,
kovra_pcp.familia_materia_prima FMP,
kovra_pcp.familia F,
kovra_pec.idade IDADE,
kovra_pcp.linha_producao LP ,
kovra_mat.almoxarifado A
WHERE cir.id_registro_abate           = r.id_registro_abate
AND R.id_registro_abate             = Q.id_registro_abate
AND Q.id_lote_entrada               = Lq.id_lote_entrada
and lq.numero_caixa                 = l.numero_caixa
AND l.id_item_recepcao_produto      = cir.id_item_recepcao_produto
AND L.id_item_pedido_lote           = IPL.id_item_pedido_lote
AND Q.id_linha_producao             = LP.id_linha_producao
AND LP.codigo_empresa               = R.codigo_empresa
AND L.sequencial_produto            = PR.sequencial_produto
AND C.sequencial_produto(+)         = PR.sequencial_produto
AND M.codigo_material               = NVL(C.codigo_material,PR.codigo_material)
AND M.codigo_material               = FMP.codigo_material
AND FMP.id_familia                  = F.id_familia
AND IDADE.id_idade                  = R.id_idade
AND cir.banda                       = Q.banda
and cir.id_linha_producao is not null
AND ((cir.resultado_classificacao      = :classificacao and :classificacao <> 'EX') or
('EX / MATURADO' = :classificacao and nvl(cir.maturacao_sanitaria,0) > 0 and cir.resultado_classificacao = 'EX') or
('EX'  = :classificacao and nvl(cir.maturacao_sanitaria,0) = 0 AND IDADE.meses_fim <= 36 and  cir.resultado_classificacao = 'EX') or
('EX'            = :classificacao and cir.resultado_classificacao = 'EX' AND IDADE.meses_fim > 36 and nvl(cir.maturacao_sanitaria,0) = 0))
AND F.referencia_rastreabilidade    = :referencia
AND R.data_abate                    = :data_abate
AND IPL.data_movimentacao           BETWEEN trunc(:data_movimentacao) AND (trunc(:data_movimentacao)+0.99999)
AND l.codigo_almoxarifado          = DECODE(:CODIGO_ALMOXARIFADO , 0 ,l.codigo_almoxarifado , :CODIGO_ALMOXARIFADO )
AND L.CODIGO_ALMOXARIFADO           = A.CODIGO_ALMOXARIFADO
AND LP.CODIGO_EMPRESA               = A.CODIGO_EMPRESA
AND LP.ID_LINHA_PRODUCAO            = :ID_LINHA_PRODUCAO
AND L.codigo_sif                    = decode(:codigo_sif, '0' , L.codigo_sif ,:codigo_sif )
GROUP BY R.sequencia_abate,
R.sequencia_abate || decode(Q.banda, 1, 'A', 'B'),
L.codigo_sif ,
l.codigo_almoxarifado ,
lp.id_linha_producao
) t
)TMP
ORDER BY TMP.sequencia_abate,
TMP.sequencia,
TMP.codigo_sif
