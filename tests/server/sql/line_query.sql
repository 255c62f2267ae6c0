select /*PRG #8183*/ *
from(
select l.id_linha_producao,
(l.id_linha_producao||' - '||l.descricao) descricao
from kovra_pcp.linha_producao l
where l.codigo_empresa IN (SELECT codigo_empresa FROM kovra.empresas_permitidas)
and l.ativa = 1
union all
select 0 id_linha_producao,
'<Todas>' descricao
from dual
)order by id_linha_producao
