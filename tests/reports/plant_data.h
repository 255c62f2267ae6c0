#pragma once
// A small plant database held in plain structs: written as CSV files for `kovra db import`, and
// read by the reference model that computes what the report must show.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace plant {

using Int = std::optional<qint64>;
using Text = std::optional<QString>;
using Days = std::optional<double>; // date-time as days since 30/12/1899

struct Empresa { qint64 codigo; Int sif; Text cidade, uf; };
struct UsuarioEmpresa { QString usuario; qint64 codigoEmpresa; };
struct Linha { qint64 id; Text descricao; Int codigoEmpresa; Int ativa; };
struct Almoxarifado { qint64 codigo; qint64 codigoEmpresa; Text nome; };
struct Idade { qint64 id; Int mesesFim; };
struct Registro { qint64 id; Int sequencia; Days dataAbate; Int codigoEmpresa; Int idIdade; };
struct Quarteio { qint64 id; Int idRegistro; Int idLote; Int idLinha; Int banda; };
struct Lote { qint64 id; Int numeroCaixa; Int idItemPedidoLote; Int idItemRecepcao; Int sequencialProduto; Text codigoSif; Int codigoAlmoxarifado; };
struct ItemPedidoLote { qint64 id; Days dataMovimentacao; };
struct Produto { qint64 sequencial; Int codigoMaterial; Int romaneioComposicao; };
struct Composicao { qint64 sequencial; qint64 filho; };
struct Material { qint64 codigo; };
struct FamiliaMateriaPrima { qint64 codigoMaterial; qint64 idFamilia; };
struct Familia { qint64 id; Int referencia; };
struct Historico { qint64 id; Int maturacao; };
struct HistoricoItem { qint64 idHistorico; qint64 idRegistro; Int banda; Text resultado; };
struct Consistencia { Int idRegistro; Int idItemRecepcao; Int banda; Text resultado; Int maturacaoSanitaria; Int idLinha; };

struct Dataset {
    std::vector<Empresa> empresas;
    std::vector<UsuarioEmpresa> usuarios;
    std::vector<Linha> linhas;
    std::vector<Almoxarifado> almoxarifados;
    std::vector<Idade> idades;
    std::vector<Registro> registros;
    std::vector<Quarteio> quarteios;
    std::vector<Lote> lotes;
    std::vector<ItemPedidoLote> itens;
    std::vector<Produto> produtos;
    std::vector<Composicao> composicoes;
    std::vector<Material> materiais;
    std::vector<FamiliaMateriaPrima> familiasMp;
    std::vector<Familia> familias;
    std::vector<Historico> historicos;
    std::vector<HistoricoItem> historicoItens;
    std::vector<Consistencia> consistencias;

    // Writes one `<schema>.<table>.csv` per table into dir; false with a message on failure.
    bool writeCsv(const QString& dir, QString* error) const;
    // The plant as a database file: its CSV written into `dir`, then loaded with `kovra db import`
    // into a copy of `emptyDb` (a file with the schema and no rows) named `dir`.db. The file's
    // path, or an empty string with a message in `error`.
    QString load(const QString& emptyDb, const QString& dir, QString* error) const;
    // The same on the tests' database server: a database of its own there, its schemas made and
    // the CSV imported by the command line; its address without a user (the run names one).
    QString loadOnServer(const QString& dir, QString* error) const;
};

Days day(int y, int m, int d, int h = 0, int min = 0, int s = 0);

// A random small plant where keys collide often and NULLs appear where the schema allows them:
// the joins' edge cases turn up without being planned.
Dataset randomDataset(quint32 seed, const QString& user);

} // namespace plant
