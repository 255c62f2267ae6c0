-- a comment
select /* inline */ :x, ':y', "Quoted""Id" from t where s like 'a%' escape '\'