/*
 * Joins the plant tables with plain loops and turns them into grouped report rows, the per-group
 * list of sides, the line list and a count of printed sides. report() walks quarterings to the
 * lots of their box, classifies each lot through two sources (chamber openings and traced
 * transfers), folds duplicate rows in a map, counts groups and sorts them. Only then does it call
 * sequenceList() per master row, which searches the raw tables again with that row's values as its
 * criteria. printedSides() works on the finished rows and their items. Nothing is kept between
 * calls, and the lookups return pointers into the caller's Dataset, so it must stay unchanged
 * while a call runs.
 */
#include "report_model.h"

#include "db/date_time.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace model {

namespace {

using namespace plant;

// EX is the one stored result that is not used as it stands: maturation and age decide whether it
// stays EX, becomes the matured label or is dropped.
const QString kEx = QStringLiteral("EX");
const QString kExMaturado = QStringLiteral("EX / MATURADO");

// Linear search that returns the first row whose key equals v, or nullptr when v is NULL or
// unmatched. Callers chain lookups on this: a NULL foreign key behaves like an inner join that
// finds no row.
template <typename T, typename K>
const T* find(const std::vector<T>& rows, K T::*key, const std::optional<qint64>& v)
{
    if (!v)
        return nullptr;
    for (const auto& r : rows)
        if (r.*key == *v)
            return &r;
    return nullptr;
}

bool same(const Int& a, const Int& b) { return a && b && *a == *b; } // SQL equality: NULL matches nothing

QString text(const Int& v) { return v ? QString::number(*v) : QString(); } // NULL concatenates as empty
QString text(const Text& v) { return v.value_or(QString()); }

// User names match without regard to case, and a user with no rows gets an empty set, which leaves
// report() with no rows and linhas() with just its first entry.
QSet<qint64> permitted(const Dataset& d, const QString& user)
{
    QSet<qint64> s;
    for (const auto& u : d.usuarios)
        if (u.usuario.compare(user, Qt::CaseInsensitive) == 0)
            s.insert(u.codigoEmpresa);
    return s;
}

// Cut references (1..3) of a product: through its composition child's material when it has a
// composition and is not itself a composition shipment, else its own material.
std::set<qint64> references(const Dataset& d, const Int& sequencial)
{
    std::set<qint64> refs;
    const Produto* pr = find(d.produtos, &Produto::sequencial, sequencial);
    if (!pr)
        return refs;
    std::vector<Int> materials;
    bool composed = false;
    // A composition counts only when both its products exist and the parent's romaneioComposicao
    // is exactly 0; NULL does not pass. With several children each adds its material, so one
    // product can yield several cuts.
    for (const auto& c : d.composicoes) {
        if (c.sequencial != pr->sequencial)
            continue;
        const Produto* prd = find(d.produtos, &Produto::sequencial, Int(c.sequencial));
        const Produto* prf = find(d.produtos, &Produto::sequencial, Int(c.filho));
        if (prd && prf && same(prd->romaneioComposicao, Int(0))) {
            composed = true;
            // A child without a material falls back to the parent's material.
            materials.push_back(prf->codigoMaterial ? prf->codigoMaterial : pr->codigoMaterial);
        }
    }
    // Reached also when compositions exist but none qualified, so such a product is still
    // classified by its own material.
    if (!composed)
        materials.push_back(pr->codigoMaterial);
    for (const Int& m : materials) {
        if (!find(d.materiais, &Material::codigo, m))
            continue;
        for (const auto& fmp : d.familiasMp) {
            if (fmp.codigoMaterial != *m)
                continue;
            const Familia* f = find(d.familias, &Familia::id, Int(fmp.idFamilia));
            // The range check is what makes cuts[ref - 1] in emitRow a valid index. The set folds
            // a cut reached through several families or materials, so each reference comes out
            // once.
            if (f && f->referencia && *f->referencia >= 1 && *f->referencia <= 3)
                refs.insert(*f->referencia);
        }
    }
    return refs;
}

// A warehouse is identified by code and company together, so the same code under another company
// is no match.
const Almoxarifado* almoxarifado(const Dataset& d, const Int& codigo, const Int& empresa)
{
    if (!codigo || !empresa)
        return nullptr;
    for (const auto& a : d.almoxarifados)
        if (a.codigo == *codigo && a.codigoEmpresa == *empresa)
            return &a;
    return nullptr;
}

// Only side 1 gives A; NULL and every other value give B. Sequence 7 with side 2 therefore reads
// "7B".
QString letter(const Int& banda) { return same(banda, Int(1)) ? QStringLiteral("A") : QStringLiteral("B"); }

QString lineNumber(qint64 id)
{
    // Oracle's '00000000' format: a sign position (blank when not negative) and eight digits.
    return (id < 0 ? QStringLiteral("-") : QStringLiteral(" ")) + QStringLiteral("%1").arg(std::abs(id), 8, 10, QLatin1Char('0'));
}

// Both ends are inclusive, and a NULL date is in no range.
bool inDay(const Days& when, double from, double to) { return when && *when >= from && *when <= to; }

// Lots shipped with the box of the quartering's lot.
std::vector<const Lote*> boxLots(const Dataset& d, const Quarteio& q)
{
    std::vector<const Lote*> out;
    const Lote* lq = find(d.lotes, &Lote::id, q.idLote);
    if (!lq)
        return out;
    // The quartering's own lot is among the results when it has a box number. If that number is
    // NULL, same() matches nothing, not even the lot itself, and the quartering yields no rows.
    for (const auto& l : d.lotes)
        if (same(l.numeroCaixa, lq->numeroCaixa))
            out.push_back(&l);
    return out;
}

const Idade* ageClass(const Dataset& d, const Registro& r) { return find(d.idades, &Idade::id, r.idIdade); }

// One row of the grouped union: the thirteen group columns and the sequence code.
struct SeqRow {
    Text sif, descricaoLinha;
    Days dataMovimentacao, dataAbate;
    Int referencia;
    Text descricao, resultado, sequencia, almoxarifado, codigoSif;
    Int codigoAlmoxarifado, codigoEmpresa, idLinha;

    // Builds the text that stands for the row in a map. NULL is written as a control character so
    // that it stays apart from an empty string, the separator keeps "1","23" from equalling
    // "12","3", and 17 significant digits keep distinct doubles distinct. With the sequence the
    // key identifies one side's row; without it, the group that row is counted in.
    QString key(bool withSequence) const
    {
        QStringList k;
        auto add = [&](const auto& v) {
            if (!v)
                k << QStringLiteral("\x01");
            else if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, QString>)
                k << *v;
            else
                k << QString::number(*v, 'g', 17);
        };
        add(sif), add(descricaoLinha), add(dataMovimentacao), add(dataAbate), add(referencia), add(descricao),
            add(resultado), add(almoxarifado), add(codigoSif), add(codigoAlmoxarifado), add(codigoEmpresa),
            add(idLinha);
        if (withSequence)
            add(sequencia);
        return k.join(QChar(0x1f));
    }
};

// Ascending with NULLs last, as the server orders.
template <typename T>
int cmp(const std::optional<T>& a, const std::optional<T>& b)
{
    if (!a || !b)
        return a ? -1 : (b ? 1 : 0);
    if constexpr (std::is_same_v<T, QString>)
        return a->compare(*b);
    else
        return *a < *b ? -1 : (*b < *a ? 1 : 0);
}

// Finds the sides behind one master row by rerunning the joins with the row's line, day, slaughter
// date, cut and class. Its conditions are not the same as those of report(): here both sources
// need the quartering's own record and side, and an age class must exist for every result, so the
// list can be shorter than the row's count.
std::vector<Item> sequenceList(const Dataset& d, const Master& m, const Filter& f)
{
    const QString cls = text(m.resultado);
    const Int referencia = m.referencia;
    const double dataAbate = m.dataAbate.value_or(0.0); // an empty master row reads the zero date
    const double dayFrom = std::floor(m.dataMovimentacao.value_or(0.0));
    // 0.99999 of a day is about 86,399.1 seconds, so a shipment at 23:59:59 (0.999988) still falls
    // inside and the next midnight does not.
    const double dayTo = dayFrom + 0.99999;
    const Int linha = m.idLinha ? m.idLinha : Int(0);
    // 0 means any warehouse, as tested in common().
    const qint64 almox = f.quebrarAlmoxarifado ? m.codigoAlmoxarifado.value_or(0) : 0;
    // "0" switches the origin test off, so without origins shown the list takes lots of every
    // non-NULL codigoSif.
    const Text sif = f.exibirSifOrigem ? m.codigoSif : Text(QStringLiteral("0")); // a NULL code selects nothing

    auto classMatches = [&](const Text& result, bool matured, bool notMatured, const Idade& idade) {
        if (!result)
            return false;
        // Results other than EX match by plain equality. EX is held back even when cls is EX,
        // because it must still pass the maturation and age test below.
        if (*result == cls && cls != kEx)
            return true;
        if (*result != kEx)
            return false;
        if (cls == kExMaturado)
            return matured;
        if (cls == kEx)
            return notMatured && idade.mesesFim.has_value();
        return false;
    };

    struct Key {
        Int seqAbate;
        QString sequencia;
        Text codigoSif;
        Int almox;
    };
    // Keyed by sequence, side, origin and warehouse, so a side reached through several history
    // rows, or through both sources, is listed once for each origin and warehouse.
    std::map<QString, Key> rows; // distinct
    auto add = [&](const Registro& r, const Quarteio& q, const Lote& l) {
        const QString seq = text(r.sequencia) + letter(q.banda);
        const QString k = QStringList{text(r.sequencia), seq, l.codigoSif ? *l.codigoSif : QStringLiteral("\x01"),
                                      text(l.codigoAlmoxarifado)}
                              .join(QChar(0x1f));
        rows.emplace(k, Key{r.sequencia, seq, l.codigoSif, l.codigoAlmoxarifado});
    };
    // Conditions both parts share, on the quartering, its slaughter record and a lot of its box.
    auto common = [&](const Registro& r, const Quarteio& q, const Lote& l, const Idade*& idade) {
        // The plant:: qualifier is needed because model declares a Linha of its own, which would
        // be found first.
        const plant::Linha* lp = find(d.linhas, &plant::Linha::id, q.idLinha);
        const ItemPedidoLote* ipl = find(d.itens, &ItemPedidoLote::id, l.idItemPedidoLote);
        idade = ageClass(d, r);
        return lp && ipl && idade && same(lp->id, linha) && same(lp->codigoEmpresa, r.codigoEmpresa)
            && inDay(ipl->dataMovimentacao, dayFrom, dayTo) && r.dataAbate && *r.dataAbate == dataAbate
            && referencia && references(d, l.sequencialProduto).count(*referencia)
            && l.codigoAlmoxarifado && (almox == 0 || *l.codigoAlmoxarifado == almox)
            && almoxarifado(d, l.codigoAlmoxarifado, lp->codigoEmpresa) && l.codigoSif && sif
            && (*sif == QStringLiteral("0") || *l.codigoSif == *sif);
    };

    for (const auto& q : d.quarteios) {
        const Registro* r = find(d.registros, &Registro::id, q.idRegistro);
        if (!r)
            continue;
        for (const Lote* l : boxLots(d, q)) {
            const Idade* idade = nullptr;
            if (!common(*r, q, *l, idade))
                continue;
            for (const auto& hi : d.historicoItens) {
                if (hi.idRegistro != r->id || !same(hi.banda, q.banda))
                    continue;
                const Historico* h = find(d.historicos, &Historico::id, Int(hi.idHistorico));
                if (!h)
                    continue;
                const bool notMatured = same(h->maturacao, Int(0));
                if (classMatches(hi.resultado, same(h->maturacao, Int(1)), notMatured, *idade))
                    add(*r, q, *l);
            }
            for (const auto& c : d.consistencias) {
                // Traced rows must have a line here whatever their result, while report() asks for
                // one only when the result is EX.
                if (!same(c.idRegistro, Int(r->id)) || !same(c.banda, q.banda) || !c.idLinha
                    || !same(l->idItemRecepcao, c.idItemRecepcao))
                    continue;
                // NULL maturation counts as 0, not matured. A negative value is neither matured
                // nor unmatured, so an EX result with one matches no class.
                const qint64 mat = c.maturacaoSanitaria.value_or(0);
                if (classMatches(c.resultado, mat > 0, mat == 0, *idade))
                    add(*r, q, *l);
            }
        }
    }

    std::vector<Key> keys;
    for (auto& [k, v] : rows)
        keys.push_back(v);
    // The numeric sequence is compared before its text form, which puts "2A" ahead of "10A"; as
    // text alone the order would be reversed.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (int c = cmp(a.seqAbate, b.seqAbate))
            return c < 0;
        if (int c = a.sequencia.compare(b.sequencia))
            return c < 0;
        if (int c = cmp(a.codigoSif, b.codigoSif))
            return c < 0;
        return cmp(a.almox, b.almox) < 0;
    });
    std::vector<Item> items;
    for (const auto& k : keys) {
        // Each item carries both totals: with two keys in warehouse 1 and one in warehouse 2, all
        // three show 3 overall, and 2, 2 and 1 per warehouse.
        const auto perAlmox = std::count_if(keys.begin(), keys.end(), [&](const Key& o) { return o.almox == k.almox; });
        items.push_back({k.sequencia, k.codigoSif, k.almox, qint64(keys.size()), qint64(perAlmox)});
    }
    return items;
}

} // namespace

// Lines with a NULL company or a NULL active flag are left out.
std::vector<Linha> linhas(const Dataset& d, const QString& user)
{
    const auto allowed = permitted(d, user);
    std::vector<Linha> out{{0, QStringLiteral("<Todas>")}};
    for (const auto& l : d.linhas)
        if (l.codigoEmpresa && allowed.contains(*l.codigoEmpresa) && same(l.ativa, Int(1)))
            out.push_back({l.id, QString::number(l.id) + QStringLiteral(" - ") + text(l.descricao)});
    std::sort(out.begin(), out.end(), [](const Linha& a, const Linha& b) { return a.id < b.id; });
    return out;
}

std::vector<Master> report(const Dataset& d, const Filter& f)
{
    const auto allowed = permitted(d, f.user);
    const double from = kv::db::toDays(kv::db::calendarDateTime(f.from));
    const double to = kv::db::toDays(kv::db::calendarDateTime(f.to)) + 0.99999;
    const QString user = f.user.toUpper();

    // Both sources feed this map, so a side found by a chamber opening and by a transfer with
    // equal columns counts once.
    std::map<QString, SeqRow> grouped; // the union grouped on all its columns
    // Builds one row for one cut. The company comes from the slaughter record and the heading from
    // the line's company, and for transfers these may differ.
    auto emitRow = [&](const Registro& r, const Quarteio& q, const Lote& l, const plant::Linha& lp, const Empresa& emp,
                    const Almoxarifado& a, double movimento, qint64 ref, const QString& cls) {
        static const char* const cuts[] = {"TRASEIRO", "PONTA DE AGULHA", "DIANTEIRO"};
        SeqRow s;
        s.sif = QStringLiteral("Serviço de Inspeção Federal - SIF ") + text(emp.sif) + QString(11, u' ')
            + text(emp.cidade) + QStringLiteral(" - ") + text(emp.uf);
        s.descricaoLinha = lineNumber(lp.id) + QStringLiteral(" - ") + text(lp.descricao);
        // Dropping the time makes shipments of one day share a group: 02/12/2023 10:00 is
        // 45262.4167 and becomes 45262.
        s.dataMovimentacao = std::floor(movimento);
        s.dataAbate = r.dataAbate;
        s.referencia = ref;
        s.descricao = QString::fromLatin1(cuts[ref - 1]);
        s.resultado = cls;
        s.sequencia = text(r.sequencia) + letter(q.banda);
        // Left NULL without the warehouse break, but codigoAlmoxarifado below keeps the real code,
        // so at this stage sides in different warehouses remain separate rows.
        if (f.quebrarAlmoxarifado)
            s.almoxarifado = QString::number(a.codigo) + QStringLiteral(" - ") + text(a.nome);
        s.codigoSif = l.codigoSif;
        s.codigoAlmoxarifado = l.codigoAlmoxarifado;
        s.codigoEmpresa = r.codigoEmpresa;
        s.idLinha = lp.id;
        grouped.emplace(s.key(true), s);
    };

    for (const auto& q : d.quarteios) {
        const plant::Linha* lp = find(d.linhas, &plant::Linha::id, q.idLinha);
        if (!lp || !lp->codigoEmpresa || !allowed.contains(*lp->codigoEmpresa) || (f.linha != 0 && lp->id != f.linha))
            continue;
        const Empresa* emp = find(d.empresas, &Empresa::codigo, lp->codigoEmpresa);
        if (!emp)
            continue;
        // A missing record does not skip the quartering: it rules out the chamber openings only,
        // since transfers bring a record of their own.
        const Registro* rq = find(d.registros, &Registro::id, q.idRegistro);
        for (const Lote* l : boxLots(d, q)) {
            const ItemPedidoLote* ipl = find(d.itens, &ItemPedidoLote::id, l->idItemPedidoLote);
            const Almoxarifado* a = almoxarifado(d, l->codigoAlmoxarifado, lp->codigoEmpresa);
            if (!ipl || !a || !inDay(ipl->dataMovimentacao, from, to))
                continue;
            const auto refs = references(d, l->sequencialProduto);
            // Chamber openings: the quartering's own slaughter record, same side, same company.
            if (rq && same(lp->codigoEmpresa, rq->codigoEmpresa)) {
                for (const auto& hi : d.historicoItens) {
                    if (hi.idRegistro != rq->id || !same(hi.banda, q.banda) || !hi.resultado)
                        continue;
                    const Historico* h = find(d.historicos, &Historico::id, Int(hi.idHistorico));
                    if (!h)
                        continue;
                    QString cls;
                    const Idade* idade = ageClass(d, *rq);
                    if (*hi.resultado != kEx)
                        cls = *hi.resultado;
                    else if (same(h->maturacao, Int(1)))
                        cls = kExMaturado;
                    else if (same(h->maturacao, Int(0)) && idade && idade->mesesFim)
                        cls = kEx;
                    // Still empty when the stored result is empty, or when it is EX and the
                    // maturation is neither 0 nor 1, or is 0 without an age class that has an
                    // upper limit in months. Such rows are not reported.
                    if (cls.isEmpty())
                        continue;
                    for (qint64 ref : refs)
                        emitRow(*rq, q, *l, *lp, *emp, *a, *ipl->dataMovimentacao, ref, cls);
                }
            }
            // Traced transfers: the slaughter record of the lot's reception, whatever the
            // quartering's own record, side or company.
            for (const auto& c : d.consistencias) {
                if (!same(l->idItemRecepcao, c.idItemRecepcao) || !c.resultado)
                    continue;
                const Registro* r = find(d.registros, &Registro::id, c.idRegistro);
                if (!r)
                    continue;
                // Same reading as in sequenceList(): NULL is 0, above 0 is matured, and a negative
                // value leaves EX without a class.
                const qint64 mat = c.maturacaoSanitaria.value_or(0);
                const Idade* idade = ageClass(d, *r);
                QString cls;
                if (*c.resultado != kEx)
                    cls = *c.resultado;
                else if (mat > 0)
                    cls = kExMaturado;
                else if (mat == 0 && c.idLinha && idade && idade->mesesFim)
                    cls = kEx;
                if (cls.isEmpty())
                    continue;
                for (qint64 ref : refs)
                    emitRow(*r, q, *l, *lp, *emp, *a, *ipl->dataMovimentacao, ref, cls);
            }
        }
    }

    // Count each group; without the warehouse break, rows of every warehouse fall together.
    std::map<QString, Master> groups;
    for (auto& [k, s] : grouped) {
        SeqRow g = s;
        if (!f.quebrarAlmoxarifado)
            g.codigoAlmoxarifado = 0;
        auto [it, fresh] = groups.try_emplace(g.key(false));
        Master& m = it->second;
        if (fresh) {
            m.sif = g.sif;
            m.nomeUsuario = user;
            m.descricaoLinha = g.descricaoLinha;
            m.dataMovimentacao = g.dataMovimentacao;
            m.dataAbate = g.dataAbate;
            m.almoxarifado = g.almoxarifado;
            m.referencia = g.referencia;
            m.descricao = g.descricao;
            m.resultado = g.resultado;
            m.codigoSif = g.codigoSif;
            m.codigoAlmoxarifado = g.codigoAlmoxarifado;
            m.codigoEmpresa = g.codigoEmpresa;
            m.idLinha = g.idLinha;
            // Counts the distinct rows before grouping, so every master row carries the same
            // figure, equal to the sum of all totalClassificacao.
            m.totalGeral = qint64(grouped.size());
        }
        ++m.totalClassificacao;
    }
    std::vector<Master> rows;
    for (auto& [k, m] : groups)
        rows.push_back(m);
    // Needs the group counts to be final, hence a pass of its own. Rows that share line, day,
    // slaughter date and warehouse each get the group's sum: counts of 3 and 2 give 5 on both. The
    // comparison is that of std::optional, where NULL equals NULL, unlike same(); without the
    // break every warehouse text is NULL and the rows must still add up.
    for (auto& m : rows) {
        for (const auto& o : rows)
            if (o.descricaoLinha == m.descricaoLinha && o.dataMovimentacao == m.dataMovimentacao
                && o.dataAbate == m.dataAbate && o.almoxarifado == m.almoxarifado)
                m.totalAlmoxarifado += o.totalClassificacao;
    }
    // The map's order follows the concatenated key, which starts with the sif text and holds dates
    // as text, so the report order has to be made here.
    std::sort(rows.begin(), rows.end(), [](const Master& a, const Master& b) {
        int c = cmp(a.descricaoLinha, b.descricaoLinha);
        if (!c) c = cmp(a.dataMovimentacao, b.dataMovimentacao);
        if (!c) c = cmp(a.dataAbate, b.dataAbate);
        if (!c) c = cmp(a.almoxarifado, b.almoxarifado);
        if (!c) c = cmp(a.descricao, b.descricao);
        if (!c) c = cmp(a.resultado, b.resultado);
        if (!c) c = cmp(a.codigoSif, b.codigoSif);
        if (!c) c = cmp(a.codigoEmpresa, b.codigoEmpresa);
        return c < 0;
    });
    for (auto& m : rows)
        m.itens = sequenceList(d, m, f);
    return rows;
}

// Adds up distinct sides over the finished rows, so the items must already be filled in. Here NULL
// and empty text count as the same value.
qint64 printedSides(const std::vector<Master>& rows, const Filter& f)
{
    const auto text = [](const Text& t) { return t.value_or(QString()); };
    const auto days = [](const Days& d) { return d ? QString::number(*d, 'g', 17) : QString(); };
    std::set<QStringList> sides;
    for (const Master& m : rows) {
        // The origin is not part of the group. Side 1A with lots of origins 1234 and 5678 appears
        // under two master rows, yet counts once; with exibirSifOrigem the origin joins the key
        // and it counts twice.
        const QStringList group{text(m.descricaoLinha), days(m.dataMovimentacao), days(m.dataAbate),
                                text(m.almoxarifado),   text(m.descricao),       text(m.resultado)};
        for (const Item& i : m.itens)
            sides.insert(group + QStringList{f.exibirSifOrigem ? text(i.codigoSif) : QString(), text(i.sequencia)});
    }
    return qint64(sides.size());
}

} // namespace model
