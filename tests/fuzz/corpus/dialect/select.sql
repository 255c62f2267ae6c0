select a.id, nvl(b.nome, 'x') || ' - ' || to_char(a.data, 'dd/mm/yyyy') nome
from kovra_pec.registro_abate a, kovra_pcp.linha_producao b
where b.id_linha_producao(+) = a.id and a.data between trunc(:d) and trunc(:d) + 0.99999
order by 1 desc