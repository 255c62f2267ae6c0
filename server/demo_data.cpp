/*
 * Writes an invented plant into a database whose tables exist and are empty. The constant tables
 * at the top give the reference rows; generateDemo writes those first, then goes day by day and
 * company by company, slaughtering heads, cutting them into pieces, packing the pieces into boxes
 * and shipping most of them. One Random supplies the draws, so the rows depend on seed, size and
 * first day alone, and adding, dropping or moving a draw changes what follows it. No transaction
 * is opened here: createDatabase calls generateDemo between its begin and commit.
 */
#include "demo_data.h"
#include "sqlite_file.h"

#include "db/date_time.h"
#include "db/error.h"

#include <QDateTime>
#include <QtEndian>
#include <algorithm>
#include <sqlite3.h>
#include <tuple>
#include <vector>

namespace kv::server {

namespace {

// A small generator of our own, so that a seed gives the same plant on every platform
// (the standard distributions are not specified bit for bit).
class Random {
public:
    explicit Random(quint64 seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    quint64 next()
    {
        // SplitMix64: the state advances by a fixed odd step and the output is a mix of it.
        // Unsigned arithmetic wraps, which the method relies on.
        quint64 z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must be above 0, since the remainder by 0 is undefined; a list whose size is passed here
    // must therefore not be empty.
    int below(int n) { return int(next() % quint64(n)); }      // 0 .. n-1
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // Index into `weights` chosen in proportion to them.
    template <size_t N>
    int pick(const int (&weights)[N])
    {
        int total = 0;
        for (int w : weights)
            total += w;
        // With weights 50, 20, 20, 10 and r = 65, the first entry takes off 50 and leaves 15,
        // which is below 20, so the index is 1. The weights need not add up to 100.
        int r = below(total);
        for (size_t i = 0; i < N; ++i) {
            if (r < weights[i])
                return int(i);
            r -= weights[i];
        }
        return int(N) - 1;
    }

private:
    quint64 s_;
};

struct Company {
    int code;
    const char* name;
    const char* fantasia;
    const char* sif;
    const char* city;
    const char* uf;
    quint32 logo; // 0: no logo
    int headsPerDay; // in the month and year demos
    int tinyHeads;
};

// The codes tie the tables together: kLines, kWarehouses and the user grants name companies by
// them, and the array's order fixes the order of the ids and draws.
const Company kCompanies[] = {
    {1, "Frigorífico Kovra Ltda", "KOVRA CAMPO GRANDE", "1234", "Campo Grande", "MS", 0x1F4E9A, 330, 8},
    {2, "Comércio Modelo Ltda", "MODELO GOIÂNIA", "2345", "Goiânia", "GO", 0x2E7D32, 180, 6},
    {3, "Frigorífico Pantanal S.A.", "PANTANAL CUIABÁ", "3456", "Cuiabá", "MT", 0, 90, 4},
};

// SIF numbers of plants that send traced transfers.
const char* const kOriginSifs[] = {"4567", "5678"};

struct Line {
    int id;
    const char* description;
    int company;
    bool active;
};

// Each company needs an active line here and a warehouse in kWarehouses: generateDemo draws from
// both lists, and an empty one would ask for below(0).
const Line kLines[] = {
    {1, "DESOSSA 01", 1, true},  {2, "DESOSSA 02", 1, true},  {3, "DESOSSA 03", 1, false},
    {4, "QUARTEIO 01", 2, true}, {5, "QUARTEIO 02", 2, true}, {6, "LINHA UNICA", 3, true},
};

struct Warehouse {
    int code;
    int company;
    const char* name;
};

const Warehouse kWarehouses[] = {
    {11, 1, "CÂMARA DE ESTOCAGEM 01"}, {12, 1, "CÂMARA DE ESTOCAGEM 02"}, {13, 1, "EXPEDIÇÃO"},
    {21, 2, "CÂMARA FRIA"},            {22, 2, "EXPEDIÇÃO"},              {31, 3, "ESTOQUE GERAL"},
};

struct Age {
    int id;
    const char* description;
    int from, to;
    int weight;
};

// The draw in generateDemo names these four entries one by one, so a fifth would be stored but not
// drawn until it is added there.
const Age kAges[] = {
    {1, "ATÉ 24 MESES", 0, 24, 35},
    {2, "25 A 36 MESES", 25, 36, 30},
    {3, "37 A 48 MESES", 37, 48, 20},
    {4, "ACIMA DE 48 MESES", 49, 96, 15},
};

struct Family {
    int id;
    const char* description;
    int reference; // 0: none
};

const Family kFamilies[] = {
    {1, "TRASEIRO", 1}, {2, "PONTA DE AGULHA", 2}, {3, "DIANTEIRO", 3}, {4, "MIÚDOS", 4}, {5, "SUBPRODUTOS", 0},
};

struct Material {
    int code;
    const char* description;
    int family; // 0: in no family (stands only through a composition)
};

const Material kMaterials[] = {
    {101, "TRASEIRO COM OSSO", 1},        {102, "TRASEIRO ESPECIAL", 1},  {201, "PONTA DE AGULHA", 2},
    {301, "DIANTEIRO COM OSSO", 3},       {302, "DIANTEIRO 5 COSTELAS", 3}, {401, "MIÚDOS DIVERSOS", 4},
    {501, "SEBO INDUSTRIAL", 5},          {901, "KIT TRASEIRO EXPORTAÇÃO", 0}, {902, "KIT DIANTEIRO", 0},
};

struct Product {
    int seq;
    const char* description;
    int material;
    int composition;  // romaneio_composicao
    int child;        // composition child, 0: none
};

// Children come before the products that contain them, so a child's row is there when the
// composition names it. The numbers 2001, 4001 and 5001 are also written out in generateDemo.
const Product kProducts[] = {
    {1001, "TRASEIRO BOI C/ OSSO", 101, 1, 0},
    {1002, "TRASEIRO ESPECIAL", 102, 1, 0},
    {2001, "PONTA DE AGULHA", 201, 1, 0},
    {3001, "DIANTEIRO BOI C/ OSSO", 301, 1, 0},
    {3002, "DIANTEIRO 5 COSTELAS", 302, 1, 0},
    {4001, "MIÚDOS", 401, 1, 0},
    {5001, "SEBO", 501, 1, 0},
    // Traced through their composition: the child's material names the cut.
    {9001, "KIT TRASEIRO EXPORTAÇÃO", 901, 0, 1002},
    {9002, "KIT DIANTEIRO", 902, 0, 3002},
    // A composition that does not count (romaneio_composicao 1): its own material does.
    {9003, "TRASEIRO CAIXA MISTA", 101, 1, 3001},
};

// The products each cut is packed as, with their weights.
const int kTraseiro[] = {1001, 1002, 9001, 9003};
// Parallel to kTraseiro: an index picked here is used there, so both must keep the same length and
// order. About half the pieces become 1001, a tenth 9003.
const int kTraseiroW[] = {50, 20, 20, 10};
const int kDianteiro[] = {3001, 3002, 9002};
const int kDianteiroW[] = {50, 30, 20};

const char* const kClasses[] = {"EX", "B", "C", "R"};
const int kClassW[] = {58, 20, 13, 9};

// One cut of one side, held in memory until it is boxed. received, line and product decide which
// pieces may share a box.
struct Piece {
    qint64 head;
    int seq;
    int side; // banda
    int product;
    int line;
    bool received;
    qint64 quarteio;
};

QDate defaultFirstDay(DemoSize size)
{
    switch (size) {
    case DemoSize::Tiny: return QDate(2024, 3, 4);
    case DemoSize::Month: return QDate(2024, 3, 1);
    case DemoSize::Year: return QDate(2023, 1, 1);
    }
    return {};
}

// A year runs to the same date a year later, so it has 365 days from 2023-01-01 and 366 from
// 2024-01-01; a month is 30 days whatever the calendar says.
int dayCount(DemoSize size, QDate first)
{
    switch (size) {
    case DemoSize::Tiny: return 4;
    case DemoSize::Month: return 30;
    case DemoSize::Year: return int(first.daysTo(first.addYears(1)));
    }
    return 0;
}

// Midnight of the day; a time of day is added to it as a fraction, 0.5 being noon.
double dayOf(QDate d) { return db::toDays(db::calendarDateTime(d)); }

} // namespace

bool parseDemoSize(const QString& text, DemoSize* size)
{
    if (text == u"tiny")
        *size = DemoSize::Tiny;
    else if (text == u"month")
        *size = DemoSize::Month;
    else if (text == u"year")
        *size = DemoSize::Year;
    else
        return false;
    return true;
}

// Builds an uncompressed 24-bit BMP in memory: a 14-byte file header, a 40-byte info header, then
// the rows. Fields not written below stay 0 from the fill, among them the compression.
QByteArray demoBitmap(int width, int height, quint32 rgb)
{
    // Rows are padded to a multiple of 4 bytes as the format requires: a width of 5 needs 15 bytes
    // and gets 16; 180 needs 540 and stays there.
    const int rowBytes = (width * 3 + 3) & ~3;
    const int imageBytes = rowBytes * height;
    QByteArray bmp(54 + imageBytes, '\0');
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, bmp.data() + at); };
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, bmp.data() + at); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, quint32(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    // A positive height means the rows run from the bottom up, so y = 0 is the lowest line of the
    // picture.
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    put32(34, quint32(imageBytes));
    put32(38, 3780); // 96 dpi
    put32(42, 3780);
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    for (int y = 0; y < height; ++y) {
        char* row = bmp.data() + 54 + y * rowBytes;
        for (int x = 0; x < width; ++x) {
            // The left third in the company colour, a white stripe through the middle.
            const bool band = x < width / 3;
            // At a height of 60 this is y from 25 to 35.
            const bool stripe = y > height * 2 / 5 && y < height * 3 / 5;
            int pr = 255, pg = 255, pb = 255;
            if (band && !stripe) {
                pr = r;
                pg = g;
                pb = b;
            } else if (!band && stripe) {
                // Halving and adding 100 gives a muted tint that tops out at 227, so it fits a
                // byte.
                pr = r / 2 + 100;
                pg = g / 2 + 100;
                pb = b / 2 + 100;
            }
            row[x * 3] = char(pb);
            row[x * 3 + 1] = char(pg);
            row[x * 3 + 2] = char(pr);
        }
    }
    return bmp;
}

DemoSummary generateDemo(SqliteFile& db, const DemoOptions& options, const LoadProgress& progress)
{
    Random rnd(options.seed);
    DemoSummary sum;
    sum.firstDay = options.firstDay.isValid() ? options.firstDay : defaultFirstDay(options.size);
    const int days = dayCount(options.size, sum.firstDay);
    sum.lastDay = sum.firstDay.addDays(days - 1);
    // Boxes leave up to this many days after slaughter (the shipping weights below); every day
    // written must be one the plant's date type holds.
    constexpr int kShippingDays = 4;
    const QDate lastDate(9999, 12, 31);
    // For a month the latest start is 29 + 4 days before 9999-12-31, which is 9999-11-28.
    if (sum.lastDay.addDays(kShippingDays) > lastDate)
        throw db::DatabaseError(QStringLiteral("The demo would run past %1: start it by %2")
                                    .arg(lastDate.toString(Qt::ISODate),
                                         lastDate.addDays(-(days - 1) - kShippingDays).toString(Qt::ISODate)));
    const bool tiny = options.size == DemoSize::Tiny;

    // Reference data.
    {
        // Except for almoxarifado, the inserts of this function name no columns, so their values
        // must follow the order of the table's definition.
        Statement st(db, QStringLiteral("insert into \"kovra_fis.empresa\" values (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));
        for (const auto& c : kCompanies) {
            st.bind(1, qint64(c.code)).bind(2, QString::fromUtf8(c.name)).bind(3, QString::fromUtf8(c.fantasia));
            st.bind(4, QString::fromUtf8(c.sif)).bind(5, QString::fromUtf8(c.city)).bind(6, QString::fromUtf8(c.uf));
            if (c.logo)
                st.bind(7, demoBitmap(180, 60, c.logo));
            else
                st.bindNull(7);
            st.run();
        }
    }
    {
        // Stored in mixed case on purpose: users compare without regard to case.
        const struct {
            const char* user;
            int company;
        } grants[] = {{"operador", 1}, {"Operador", 2}, {"GERENTE", 1}, {"GERENTE", 2},
                      {"GERENTE", 3},  {"visitante", 3}};
        Statement st(db, QStringLiteral("insert into \"kovra.usuario_empresa\" values (?1, ?2)"));
        for (const auto& g : grants)
            st.bind(1, QString::fromUtf8(g.user)).bind(2, qint64(g.company)).run();
    }
    {
        Statement st(db, QStringLiteral("insert into \"kovra_pcp.linha_producao\" values (?1, ?2, ?3, ?4)"));
        for (const auto& l : kLines)
            st.bind(1, qint64(l.id)).bind(2, QString::fromUtf8(l.description)).bind(3, qint64(l.company))
                .bind(4, qint64(l.active ? 1 : 0)).run();
    }
    {
        Statement st(db, QStringLiteral("insert into \"kovra_mat.almoxarifado\" (codigo_almoxarifado, codigo_empresa, nome) values (?1, ?2, ?3)"));
        for (const auto& w : kWarehouses)
            st.bind(1, qint64(w.code)).bind(2, qint64(w.company)).bind(3, QString::fromUtf8(w.name)).run();
    }
    {
        Statement st(db, QStringLiteral("insert into \"kovra_pec.idade\" values (?1, ?2, ?3, ?4)"));
        for (const auto& a : kAges)
            st.bind(1, qint64(a.id)).bind(2, QString::fromUtf8(a.description)).bind(3, qint64(a.from))
                .bind(4, qint64(a.to)).run();
    }
    {
        Statement fam(db, QStringLiteral("insert into \"kovra_pcp.familia\" values (?1, ?2, ?3)"));
        for (const auto& f : kFamilies) {
            fam.bind(1, qint64(f.id)).bind(2, QString::fromUtf8(f.description));
            if (f.reference)
                fam.bind(3, qint64(f.reference));
            else
                fam.bindNull(3);
            fam.run();
        }
        Statement mat(db, QStringLiteral("insert into \"kovra_mat.material\" values (?1, ?2)"));
        Statement fmp(db, QStringLiteral("insert into \"kovra_pcp.familia_materia_prima\" values (?1, ?2)"));
        for (const auto& m : kMaterials) {
            mat.bind(1, qint64(m.code)).bind(2, QString::fromUtf8(m.description)).run();
            // A material of family 0 gets no row here, so 901 and 902 have none.
            if (m.family)
                fmp.bind(1, qint64(m.code)).bind(2, qint64(m.family)).run();
        }
        Statement pr(db, QStringLiteral("insert into \"kovra_ven.produto\" values (?1, ?2, ?3, ?4)"));
        Statement cp(db, QStringLiteral("insert into \"kovra_ven.composicao_rastreabilidade\" values (?1, ?2)"));
        for (const auto& p : kProducts) {
            pr.bind(1, qint64(p.seq)).bind(2, QString::fromUtf8(p.description)).bind(3, qint64(p.material))
                .bind(4, qint64(p.composition)).run();
            if (p.child)
                cp.bind(1, qint64(p.seq)).bind(2, qint64(p.child)).run();
        }
    }
    {
        // A posting that will fail until the pending inconsistencies are cleared.
        Statement st(db, QStringLiteral("insert into \"kovra_fis.inconsistencia_pendente\" values (?1, ?2, ?3, ?4, ?5, ?6)"));
        const struct {
            int day;
            int key;
            const char* kind;
            const char* doc;
            const char* text;
        } pending[] = {
            {0, 1501, "NOTA FISCAL SAÍDA", "NF 000123", "Conta contábil não informada para o CFOP 5101."},
            {1, 1502, "NOTA FISCAL SAÍDA", "NF 000124", "Centro de custo inativo: 3.01.004."},
            {1, 1503, "TRANSFERÊNCIA", "TR 000045", "Histórico padrão 87 não cadastrado para a empresa."},
        };
        for (const auto& p : pending)
            st.bind(1, qint64(1)).bind(2, dayOf(sum.firstDay.addDays(p.day))).bind(3, qint64(p.key))
                .bind(4, QString::fromUtf8(p.kind)).bind(5, QString::fromUtf8(p.doc))
                .bind(6, QString::fromUtf8(p.text)).run();
    }

    // Day by day.
    Statement insR(db, QStringLiteral("insert into \"kovra_pec.registro_abate\" values (?1, ?2, ?3, ?4, ?5)"));
    Statement insH(db, QStringLiteral("insert into \"kovra_pec.historico_abertura_camara\" values (?1, ?2, ?3, ?4, ?5)"));
    Statement insHI(db, QStringLiteral("insert into \"kovra_pec.historico_abertura_camara_item\" values (?1, ?2, ?3, ?4)"));
    Statement insQ(db, QStringLiteral("insert into \"kovra_pcp.quarteio\" values (?1, ?2, ?3, ?4, ?5, ?6)"));
    Statement insL(db, QStringLiteral("insert into \"kovra_pcp.lote_entrada\" values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"));
    Statement insIPL(db, QStringLiteral("insert into \"kovra_ven.item_pedido_lote\" values (?1, ?2, ?3)"));
    Statement insCIR(db, QStringLiteral("insert into \"kovra_ven.consistencia_item_recepcao\" values (?1, ?2, ?3, ?4, ?5, ?6, ?7)"));

    // These run on through all days and companies, so a number is given out once. nextOrder is the
    // exception: it stays put as the base of the order numbers.
    qint64 nextHead = 1, nextOpening = 1, nextQuarteio = 1, nextLot = 1, nextBox = 100000001, nextOrderItem = 1,
           nextReception = 1, nextCir = 1, nextOrder = 500001;
    // The tiny demo has 18 heads a day for 4 days; 25 percent of 72 is about 18 received heads,
    // where 8 percent would be about 6.
    const int receivedPercent = tiny ? 25 : 8;

    for (int d = 0; d < days; ++d) {
        const QDate day = sum.firstDay.addDays(d);
        const double slaughter = dayOf(day);
        for (const auto& company : kCompanies) {
            // 330 a day becomes 320 to 340.
            const int heads = tiny ? company.tinyHeads : company.headsPerDay - 10 + rnd.below(21);
            // The company's lines working today: the inactive one worked in the first third.
            std::vector<int> lines;
            // Of 30 days the inactive line works the first 10; of the tiny demo's 4 it works one,
            // and max keeps that at one day or more.
            for (const auto& l : kLines)
                if (l.company == company.code && (l.active || d < std::max(1, days / 3)))
                    lines.push_back(l.id);
            std::vector<int> warehouses;
            for (const auto& w : kWarehouses)
                if (w.company == company.code)
                    warehouses.push_back(w.code);

            // Two chamber openings a day: a plain one and a matured one.
            const qint64 plain = nextOpening++, matured = nextOpening++;
            // Slaughter day plus 1.25 is 06:00 on the next day; id % 8 + 1 runs through 1 to 8.
            for (qint64 id : {plain, matured})
                insH.bind(1, id).bind(2, qint64(company.code)).bind(3, slaughter + 1.25)
                    .bind(4, qint64(id % 8 + 1)).bind(5, qint64(id == matured ? 1 : 0)).run();

            std::vector<Piece> pieces;
            // Two sides of three cuts make six, and one piece of another family may join them.
            pieces.reserve(size_t(heads) * 7);
            for (int seq = 1; seq <= heads; ++seq) {
                const qint64 head = nextHead++;
                const int age = kAges[rnd.pick({kAges[0].weight, kAges[1].weight, kAges[2].weight, kAges[3].weight})].id;
                insR.bind(1, head).bind(2, qint64(seq)).bind(3, slaughter).bind(4, qint64(company.code))
                    .bind(5, qint64(age)).run();
                ++sum.heads;
                // Line, origin, opening and class are drawn once a head, so both sides start from
                // the same ones.
                const int line = lines[size_t(rnd.below(int(lines.size())))];
                const bool received = rnd.chance(receivedPercent);
                const qint64 opening = rnd.chance(25) ? matured : plain;
                const int headClass = rnd.pick(kClassW);
                for (int side = 1; side <= 2; ++side) {
                    // A received side gets no chamber record, because its class comes with the
                    // reception; of the plant's own sides about 4 in 100 go without one.
                    if (!received && !rnd.chance(4)) {
                        // Most sides share their head's class; some differ.
                        const int cls = rnd.chance(85) ? headClass : rnd.pick(kClassW);
                        insHI.bind(1, opening).bind(2, head).bind(3, qint64(side))
                            .bind(4, QString::fromLatin1(kClasses[cls])).run();
                    }
                    pieces.push_back({head, seq, side, kTraseiro[rnd.pick(kTraseiroW)], line, received, 0});
                    pieces.push_back({head, seq, side, 2001, line, received, 0});
                    pieces.push_back({head, seq, side, kDianteiro[rnd.pick(kDianteiroW)], line, received, 0});
                }
                // Other families come off the same head and must never reach the report.
                if (rnd.chance(12))
                    pieces.push_back({head, seq, 1, rnd.chance(70) ? 4001 : 5001, line, received, 0});
            }

            // Pack pieces of one line and product into boxes of one to three pieces.
            std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
                // The stable sort keeps equal pieces in head order, so its result is fixed;
                // std::sort may order equals differently from one library to another, which would
                // change the demo.
                return std::tie(a.received, a.line, a.product) < std::tie(b.received, b.line, b.product);
            });
            size_t i = 0;
            while (i < pieces.size()) {
                size_t end = i + size_t(rnd.between(1, 3));
                end = std::min(end, pieces.size());
                // Ends the box where received, line or product changes: with 3 drawn and products
                // 1001, 1001, 1002 the box holds two. k starts after i, so a box has at least one
                // piece and the loop moves on.
                for (size_t k = i + 1; k < end; ++k)
                    if (pieces[k].received != pieces[i].received || pieces[k].line != pieces[i].line
                        || pieces[k].product != pieces[i].product) {
                        end = k;
                        break;
                    }
                const Piece& first = pieces[i];
                const qint64 box = nextBox++;
                ++sum.boxes;
                const QString sif = QString::fromLatin1(first.received ? kOriginSifs[rnd.below(2)] : company.sif);
                // The box's lot as produced, with no order item or reception. The quarterings
                // point to it, and a shipped box gets a second lot with the same box, product, sif
                // and weight.
                const qint64 produced = nextLot++;
                const int store = warehouses[size_t(rnd.below(int(warehouses.size())))];
                const double weight = 20.0 + rnd.below(900) / 10.0;
                insL.bind(1, produced).bind(2, box).bind(3, qint64(first.product)).bind(4, qint64(store))
                    .bind(5, sif).bindNull(6).bindNull(7).bind(8, weight).run();
                ++sum.lots;
                for (size_t k = i; k < end; ++k) {
                    Piece& p = pieces[k];
                    p.quarteio = nextQuarteio++;
                    // From noon to about 21:35 on the slaughter day.
                    insQ.bind(1, p.quarteio).bind(2, p.head).bind(3, qint64(p.side)).bind(4, qint64(p.line))
                        .bind(5, produced).bind(6, slaughter + 0.5 + rnd.below(400) / 1000.0).run();
                    ++sum.quarterings;
                }

                // Shipping: most boxes leave over the following days, at any time of day.
                if (!rnd.chance(3)) {
                    // The index is itself the number of days: 0 has weight 0, so no box leaves on
                    // its day of slaughter, and 45 in 100 leave the next day. A longer list needs
                    // a larger kShippingDays.
                    const int after = rnd.pick({0, 45, 35, 15, 5});
                    const double moved = dayOf(day.addDays(after)) + rnd.below(86400) / 86400.0;
                    const qint64 item = nextOrderItem++;
                    // The 400 order numbers from 500001 to 500400 are shared by the items of the
                    // whole demo.
                    insIPL.bind(1, item).bind(2, nextOrder + rnd.below(400)).bind(3, moved).run();
                    ++sum.orderItems;
                    qint64 reception = 0;
                    // A received box that is not shipped does not get this far and so has no
                    // reception.
                    if (first.received) {
                        reception = nextReception++;
                        ++sum.transfers;
                    }
                    const int shippedFrom = rnd.chance(70) ? store : warehouses[size_t(rnd.below(int(warehouses.size())))];
                    insL.bind(1, nextLot++).bind(2, box).bind(3, qint64(first.product)).bind(4, qint64(shippedFrom))
                        .bind(5, sif).bind(6, item);
                    // SQLite keeps a statement's bindings from one run to the next, so the NULL is
                    // bound outright; otherwise the reception of an earlier box could carry over.
                    if (reception)
                        insL.bind(7, reception);
                    else
                        insL.bindNull(7);
                    insL.bind(8, weight).run();
                    ++sum.lots;
                    // The reception record lists every side in the box, classified at the origin.
                    if (reception) {
                        for (size_t k = i; k < end; ++k) {
                            const Piece& p = pieces[k];
                            // The class is drawn afresh for each box, so one side may have
                            // different classes in different receptions.
                            insCIR.bind(1, nextCir++).bind(2, reception).bind(3, p.head).bind(4, qint64(p.side))
                                .bind(5, QString::fromLatin1(kClasses[rnd.pick(kClassW)]));
                            // About 20 in 100 stay NULL, 50 get 0 and 30 get 1 to 21.
                            const int maturation = rnd.pick({20, 50, 30});
                            if (maturation == 0)
                                insCIR.bindNull(6);
                            else
                                insCIR.bind(6, qint64(maturation == 1 ? 0 : rnd.between(1, 21)));
                            if (rnd.chance(90))
                                insCIR.bind(7, qint64(p.line));
                            else
                                insCIR.bindNull(7);
                            insCIR.run();
                        }
                    }
                }
                i = end;
            }
            sum.openings += 2;
        }
        // The count is of the rows the connection has changed since it was opened, so it includes
        // what was written before the demo.
        if (progress)
            progress(sqlite3_total_changes64(db.handle()), double(d + 1) / days);
    }
    return sum;
}

} // namespace kv::server
