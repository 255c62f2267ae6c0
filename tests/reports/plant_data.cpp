/*
 * Makes small random sets of plant data and turns them into databases for tests. randomDataset
 * fills a Dataset from a seed, deliberately mixing in NULLs, repeated values and references to
 * rows that do not exist. writeCsv puts each table in a CSV file of its own, and both loaders
 * start from it: load imports the files into a copy of an empty database file, loadOnServer into a
 * newly created server database. Both return an empty string on failure.
 */
#include "plant_data.h"

#include "db/date_time.h"
#include "tests/support/kovra_process.h"
#include "tests/support/pg_cluster.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>

namespace plant {

namespace {

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b". The copy is needed because replace changes the string in place.
QString csvField(const QString& v)
{
    if (v.contains(u',') || v.contains(u'"') || v.contains(u'\n') || v.contains(u'\r'))
        return u'"' + QString(v).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return v;
}

// The overloads of cell turn each field type into CSV text, and the compiler picks one by the
// field's type. Optional values without content become an empty field.
QString cell(const Int& v) { return v ? QString::number(*v) : QString(); }
QString cell(qint64 v) { return QString::number(v); }
QString cell(const QString& v) { return csvField(v); }
QString cell(const Text& v)
{
    // An empty field reads as NULL; an empty text is NULL on the server anyway.
    return v ? csvField(*v) : QString();
}
// Day counts leave the program as ISO date and time text, so the files do not depend on how Days
// is stored.
QString cell(const Days& v) { return v ? kv::db::isoDateTime(kv::db::fromDays(*v)) : QString(); }

// Holds one table as finished text lines, the header first, and touches the disk only in write.
class Table {
public:
    Table(QString name, QStringList columns) : name_(std::move(name)) { lines_ << columns.join(u','); }
    // Takes the values in the order of the header's columns. Neither their number nor their order
    // is checked, so a change to a header has to be matched in its row call.
    template <typename... T>
    void row(const T&... v)
    {
        lines_ << QStringList{cell(v)...}.join(u',');
    }
    bool write(const QString& dir, QString* error) const
    {
        // The table's qualified name is the file name, as in kovra.usuario_empresa.csv.
        QFile f(QDir(dir).filePath(name_ + QStringLiteral(".csv")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *error = f.fileName() + QStringLiteral(": ") + f.errorString();
            return false;
        }
        // Lines end in CR LF, the last one included, and the text is UTF-8 for the accented names.
        f.write((lines_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return true;
    }

private:
    QString name_;
    QStringList lines_;
};

} // namespace

// Builds the stored day count from calendar parts, the reverse of the path by which cell writes it
// out.
Days day(int y, int m, int d, int h, int min, int s)
{
    return kv::db::toDays(kv::db::calendarDateTime(QDate(y, m, d), QTime(h, min, s)));
}

// Builds all tables in memory first and then writes them, stopping at the first that fails; files
// written before that stay. The directory must already exist.
bool Dataset::writeCsv(const QString& dir, QString* error) const
{
    std::vector<Table> tables;
    // The reference points into the vector, and the next add may move its elements. Each block
    // below therefore fills its table completely before another one is added.
    auto add = [&](const char* name, QStringList cols) -> Table& {
        tables.emplace_back(QString::fromLatin1(name), std::move(cols));
        return tables.back();
    };
    {
        auto& t = add("kovra_fis.empresa", {"codigo_empresa", "razao_social", "sif", "cidade", "uf"});
        // Odd codes get a name made from the code and even ones a NULL, so company 1 is "Empresa
        // 1" and company 2 has no name.
        for (const auto& r : empresas)
            t.row(r.codigo, r.codigo % 2 ? Text(QStringLiteral("Empresa %1").arg(r.codigo)) : Text(), r.sif, r.cidade, r.uf);
    }
    {
        auto& t = add("kovra.usuario_empresa", {"usuario", "codigo_empresa"});
        for (const auto& r : usuarios) t.row(r.usuario, r.codigoEmpresa);
    }
    {
        auto& t = add("kovra_pcp.linha_producao", {"id_linha_producao", "descricao", "codigo_empresa", "ativa"});
        for (const auto& r : linhas) t.row(r.id, r.descricao, r.codigoEmpresa, r.ativa);
    }
    {
        auto& t = add("kovra_mat.almoxarifado", {"codigo_almoxarifado", "codigo_empresa", "nome"});
        for (const auto& r : almoxarifados) t.row(r.codigo, r.codigoEmpresa, r.nome);
    }
    {
        auto& t = add("kovra_pec.idade", {"id_idade", "meses_fim"});
        for (const auto& r : idades) t.row(r.id, r.mesesFim);
    }
    {
        auto& t = add("kovra_pec.registro_abate",
                      {"id_registro_abate", "sequencia_abate", "data_abate", "codigo_empresa", "id_idade"});
        for (const auto& r : registros) t.row(r.id, r.sequencia, r.dataAbate, r.codigoEmpresa, r.idIdade);
    }
    {
        // Without the surrogate key: the database numbers the rows, as the server's sequence does.
        auto& t = add("kovra_pcp.quarteio", {"id_registro_abate", "id_lote_entrada", "id_linha_producao", "banda"});
        for (const auto& r : quarteios) t.row(r.idRegistro, r.idLote, r.idLinha, r.banda);
    }
    {
        auto& t = add("kovra_pcp.lote_entrada",
                      {"id_lote_entrada", "numero_caixa", "id_item_pedido_lote", "id_item_recepcao_produto",
                       "sequencial_produto", "codigo_sif", "codigo_almoxarifado"});
        for (const auto& r : lotes)
            t.row(r.id, r.numeroCaixa, r.idItemPedidoLote, r.idItemRecepcao, r.sequencialProduto, r.codigoSif,
                  r.codigoAlmoxarifado);
    }
    {
        auto& t = add("kovra_ven.item_pedido_lote", {"id_item_pedido_lote", "data_movimentacao"});
        for (const auto& r : itens) t.row(r.id, r.dataMovimentacao);
    }
    {
        auto& t = add("kovra_ven.produto", {"sequencial_produto", "codigo_material", "romaneio_composicao"});
        for (const auto& r : produtos) t.row(r.sequencial, r.codigoMaterial, r.romaneioComposicao);
    }
    {
        auto& t = add("kovra_ven.composicao_rastreabilidade", {"sequencial_produto", "sequencial_produto_filho"});
        for (const auto& r : composicoes) t.row(r.sequencial, r.filho);
    }
    {
        auto& t = add("kovra_mat.material", {"codigo_material"});
        for (const auto& r : materiais) t.row(r.codigo);
    }
    {
        auto& t = add("kovra_pcp.familia_materia_prima", {"codigo_material", "id_familia"});
        for (const auto& r : familiasMp) t.row(r.codigoMaterial, r.idFamilia);
    }
    {
        auto& t = add("kovra_pcp.familia", {"id_familia", "referencia_rastreabilidade"});
        for (const auto& r : familias) t.row(r.id, r.referencia);
    }
    {
        auto& t = add("kovra_pec.historico_abertura_camara", {"id_historico_abertura_camara", "maturacao"});
        for (const auto& r : historicos) t.row(r.id, r.maturacao);
    }
    {
        auto& t = add("kovra_pec.historico_abertura_camara_item",
                      {"id_historico_abertura_camara", "id_registro_abate", "banda", "resultado_classificacao"});
        for (const auto& r : historicoItens) t.row(r.idHistorico, r.idRegistro, r.banda, r.resultado);
    }
    {
        auto& t = add("kovra_ven.consistencia_item_recepcao",
                      {"id_registro_abate", "id_item_recepcao_produto", "banda", "resultado_classificacao",
                       "maturacao_sanitaria", "id_linha_producao"});
        for (const auto& r : consistencias)
            t.row(r.idRegistro, r.idItemRecepcao, r.banda, r.resultado, r.maturacaoSanitaria, r.idLinha);
    }
    for (const auto& t : tables)
        if (!t.write(dir, error))
            return false;
    return true;
}

// All draws come from one generator in sequence, so the seed fixes the data. Adding, removing or
// moving a draw changes everything generated after it, and with it the data behind a known seed.
Dataset randomDataset(quint32 seed, const QString& user)
{
    QRandomGenerator rng(seed);
    // Gives 0 to n - 1, so n must be at least 1; calls that need values from 1 add it themselves.
    auto pick = [&](int n) { return int(rng.bounded(n)); };
    // True for percent of the 100 equally likely values: chance(5) holds for 0 to 4.
    auto chance = [&](int percent) { return pick(100) < percent; };
    // The value is an argument and so is drawn before the NULL is decided, which means that its
    // draw is used up either way.
    auto maybe = [&](qint64 v, int nullPercent = 10) -> Int { return chance(nullPercent) ? Int() : Int(v); };
    // A nullptr in the list stands for NULL, and repeating an entry makes it likelier: with three
    // "EX" among six entries half the results are "EX".
    auto oneOf = [&](std::initializer_list<const char*> list) -> Text {
        const char* v = *(list.begin() + pick(int(list.size())));
        return v ? Text(QString::fromUtf8(v)) : Text();
    };

    Dataset d;
    const int nEmpresas = 1 + pick(2);
    for (int c = 1; c <= nEmpresas; ++c) {
        d.empresas.push_back({c, maybe(1000 + pick(9000), 5), oneOf({"Goiânia", "Cuiabá", "Marabá", nullptr}),
                              oneOf({"GO", "MT", "PA", nullptr})});
        // Company 1 is always assigned to the user, so the user has at least one company; a second
        // one is assigned in 60 percent of cases.
        if (c == 1 || chance(60))
            d.usuarios.push_back({c % 2 ? user : user.toLower(), c}); // users match without regard to case
    }
    const int nLinhas = 2 + pick(3);
    qint64 linha = 0;
    for (int i = 0; i < nLinhas; ++i) {
        // Steps of 1 to 4 leave gaps between the ids, so later tables take a line's id from
        // d.linhas and do not count from 1.
        linha += 1 + pick(4);
        d.linhas.push_back({linha, oneOf({"Desossa", "Quarteio Sul", "Linha 'A'", nullptr}), maybe(1 + pick(nEmpresas), 5),
                            maybe(chance(75) ? 1 : 0, 5)});
    }
    // Warehouses are numbered within their company, so codes repeat across companies; lots may
    // name a code their line's company does not have.
    for (int c = 1; c <= nEmpresas; ++c)
        for (int a = 1; a <= 4; ++a)
            if (chance(70))
                d.almoxarifados.push_back({a, c, oneOf({"Câmara 1", "Expedição", "Túnel", nullptr})});
    const int meses[] = {12, 24, 36, 48, 60};
    // Ages stop at 4 while the slaughter records draw 1 to 5, so some records point to an age that
    // does not exist.
    for (int i = 1; i <= 4; ++i)
        d.idades.push_back({i, chance(10) ? Int() : Int(meses[pick(5)])});
    // Material 5 is missing half the time although products and family links may still name it.
    for (int m = 1; m <= 5; ++m)
        if (m != 5 || chance(50))
            d.materiais.push_back({m});
    // About 5 percent have no reference, and of the rest 85 percent get 1 to 3 and the others 4.
    for (int f = 1; f <= 5; ++f)
        d.familias.push_back({f, chance(5) ? Int() : Int(chance(85) ? 1 + pick(3) : 4)});
    for (int m = 1; m <= 5; ++m) {
        const int f = 1 + pick(5);
        d.familiasMp.push_back({m, f});
        // The expression can give any family but f: with f = 2 and draws of 0 to 3 it gives 3, 4,
        // 5 and 1.
        if (chance(20))
            d.familiasMp.push_back({m, 1 + (f + pick(4)) % 5}); // a second, different family
    }
    for (int p = 1; p <= 6; ++p)
        d.produtos.push_back({p, maybe(1 + pick(5), 5), maybe(pick(2), 5)});
    // Children run to 7 while products stop at 6, so a composition may name a missing product, and
    // a product may also be its own child. Repeated pairs are dropped, leaving one to three rows.
    for (int i = 0; i < 3; ++i) {
        const Composicao c{1 + pick(6), 1 + pick(7)};
        if (std::none_of(d.composicoes.begin(), d.composicoes.end(),
                         [&](const Composicao& o) { return o.sequencial == c.sequencial && o.filho == c.filho; }))
            d.composicoes.push_back(c);
    }

    // Four days of slaughter and shipping; movements often at the edges of a day.
    const int nRegistros = 6 + pick(6);
    // Sequence numbers come from 1 to 12 and may repeat between records. Most dates are at
    // midnight and about 15 percent at ten o'clock, so comparisons of whole days meet both.
    for (int r = 1; r <= nRegistros; ++r)
        d.registros.push_back({r, maybe(1 + pick(12), 5), chance(5) ? Days() : day(2024, 3, 1 + pick(3), chance(15) ? 10 : 0),
                               maybe(1 + pick(nEmpresas), 5), chance(10) ? Int() : Int(1 + pick(5))});
    const int nItens = 5 + pick(5);
    for (int i = 1; i <= nItens; ++i) {
        const int dd = 2 + pick(4);
        Days when;
        // A quarter of the movements fall on the first second of a day, a quarter on the last, and
        // the other half at any time. Date ranges that treat either end wrongly then give
        // different rows.
        switch (pick(4)) {
        case 0: when = day(2024, 3, dd); break;
        case 1: when = day(2024, 3, dd, 23, 59, 59); break;
        default: when = day(2024, 3, dd, pick(24), pick(60), pick(60)); break;
        }
        d.itens.push_back({i, chance(5) ? Days() : when});
    }
    const int nLotes = 8 + pick(8);
    // Item numbers reach one past the last item, products reach 7 and warehouses 5, each beyond
    // what exists, so lots with broken references occur as well as NULL ones.
    for (int l = 1; l <= nLotes; ++l)
        d.lotes.push_back({l, maybe(1 + pick(6), 5), maybe(1 + pick(nItens + 1), 10), maybe(1 + pick(4), 30),
                           maybe(1 + pick(7), 5), oneOf({"1234", "567", "567", nullptr}), maybe(1 + pick(5), 5)});
    const int nQuarteios = 10 + pick(10);
    // Lines are picked from those generated, so a line that is set always exists; only the NULL
    // case leaves it out.
    for (int q = 1; q <= nQuarteios; ++q)
        d.quarteios.push_back({q, maybe(1 + pick(nRegistros), 5), maybe(1 + pick(nLotes), 5),
                               maybe(d.linhas[size_t(pick(nLinhas))].id, 5), chance(10) ? Int() : Int(1 + pick(3))});
    for (int h = 1; h <= 4; ++h)
        d.historicos.push_back({h, maybe(pick(2), 5)});
    // Most sides have a chamber result, some two (two openings), a few none.
    const int nHi = nRegistros * 2;
    for (int i = 0; i < nHi; ++i) {
        // Walks the records two rows at a time: i = 0 and 1 give record 1 with sides 1 and 2, i =
        // 2 and 3 give record 2. One row in ten gets side 3 instead.
        const HistoricoItem hi{1 + pick(4), 1 + i / 2, Int(chance(90) ? 1 + i % 2 : 3),
                               oneOf({"EX", "EX", "EX", "B", "C", nullptr})};
        // The key is opening, record and side. Two rows of one record can only collide when both
        // drew side 3 and the same opening, and then the second is dropped.
        if (std::none_of(d.historicoItens.begin(), d.historicoItens.end(), [&](const HistoricoItem& o) {
                return o.idHistorico == hi.idHistorico && o.idRegistro == hi.idRegistro && o.banda == hi.banda;
            }))
            d.historicoItens.push_back(hi);
    }
    // Between two and six attempts; a row repeating the record, item and side of an earlier one is
    // skipped, so fewer may remain.
    const int nCir = 2 + pick(5);
    for (int i = 0; i < nCir; ++i) {
        const Consistencia c{maybe(1 + pick(nRegistros), 5), maybe(1 + pick(4), 5), chance(10) ? Int() : Int(1 + pick(2)),
                             oneOf({"EX", "EX", "B", nullptr}), chance(30) ? Int() : Int(pick(3)),
                             chance(30) ? Int() : Int(d.linhas[size_t(pick(nLinhas))].id)};
        if (std::none_of(d.consistencias.begin(), d.consistencias.end(), [&](const Consistencia& o) {
                return o.idRegistro == c.idRegistro && o.idItemRecepcao == c.idItemRecepcao && o.banda == c.banda;
            }))
            d.consistencias.push_back(c);
    }
    return d;
}

// Returns the path of the new database. The CSV directory is created if needed and stays on disk
// afterwards.
QString Dataset::load(const QString& emptyDb, const QString& dir, QString* error) const
{
    if (!QDir().mkpath(dir) || !writeCsv(dir, error))
        return {};
    // Placed beside the directory and not inside it, so the import finds only CSV files there:
    // plant1 gives plant1.db.
    const QString db = dir + QStringLiteral(".db");
    // QFile::copy does not overwrite, so each call needs a directory name whose database does not
    // exist yet.
    if (!QFile::copy(emptyDb, db)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(emptyDb, db);
        return {};
    }
    // The import runs through the kovra program itself, so a nonzero exit code is the sign of
    // failure and its error output the explanation.
    const kvtest::KovraRun r = kvtest::runKovra({QStringLiteral("db"), QStringLiteral("import"), db, dir});
    if (r.code != 0) {
        *error = QStringLiteral("import failed: ") + QString::fromUtf8(r.err);
        return {};
    }
    return db;
}

QString Dataset::loadOnServer(const QString& dir, QString* error) const
{
    if (!QDir().mkpath(dir) || !writeCsv(dir, error))
        return {};
    const QString address = kvtest::pgCreateDatabase(QStringLiteral("plant_"));
    // The order matters: create prepares the new database for the import that follows. A failing
    // command ends the loop, and the error text begins with its arguments, which tells the two
    // steps apart.
    for (const QStringList& args : {QStringList{"db", "create", address}, QStringList{"db", "import", address, dir}}) {
        const kvtest::KovraRun r = kvtest::runKovra(args);
        if (r.code != 0) {
            *error = args.join(u' ') + QStringLiteral(": ") + QString::fromUtf8(r.err);
            return {};
        }
    }
    return kvtest::pgAddressAs(address, {});
}

} // namespace plant
