// Oracle's arithmetic: a division keeps its fraction; date ± days and date - date where a date
// is not a number of days.
#include "translator.h"

namespace kv::db::oracle {

// 1/3 -> 1/CAST(3 AS REAL): Oracle's numbers divide to a fraction whatever their values, where a
// database's whole numbers divide to a whole one.
void Translator::division(Nodes& v)
{
    const Navigator nav(v);
    for (int i = 0; i < v.size(); ++i) {
        if (!v[i].isPunct(u"/"))
            continue;
        const auto left = nav.before(i);
        // A slash with nothing before it, or with a punctuation token of the statement itself
        // there, has no left operand and is left alone.
        if (!left || (v[*left].kind == Node::Tok && !v[*left].generated && v[*left].tok.kind == SqlToken::Punct))
            continue;
        auto from = nav.after(i);
        // `from` stays on the first sign while j moves past the signs to the operand, so in a / -3
        // the sign goes inside the cast with the 3.
        auto j = from;
        while (j && (v[*j].isPunct(u"-") || v[*j].isPunct(u"+")))
            j = nav.after(*j);
        const auto end = j ? operandAtom(v, *j) : std::nullopt;
        if (!end)
            continue;
        const Nodes divisor = v.mid(*from, *end - *from + 1);
        Node out = typed(seq({gen(backend_.divisorOpen()), seq(divisor), gen(backend_.divisorClose())}, compact(divisor)),
                         SqlType::Number);
        // The divisor, signs included, is replaced by a single node, which changes the length of
        // v; the loop therefore reads v.size() afresh on each turn.
        v.remove(*from, *end - *from + 1);
        v.insert(*from, out);
    }
}

// d + 1 -> CAST(d + (1) * INTERVAL '1 day' AS TIMESTAMP(0)); d - e -> (EXTRACT(EPOCH FROM d - e) / 86400)
// A chain of + and - is folded left to right, each step by the types of its two sides.
void Translator::dateArithmetic(Nodes& v)
{
    // Where dates are plain day counts, ordinary + and - already give the right result.
    if (backend_.datesAreDays())
        return;
    const Navigator nav(v);
    int i = 0;
    while (i < v.size()) {
        const auto e0 = v[i].isSpace() ? std::nullopt : additiveTerm(v, i);
        if (!e0) {
            ++i;
            continue;
        }
        struct Part {
            QString op;
            int from, to;
        };
        // Collects the chain as terms with inclusive index ranges, each with the operator before
        // it; the first has none. A sign with no term after it ends the chain.
        QVector<Part> parts{{QString(), i, *e0}};
        for (int k = *e0;;) {
            const auto o = nav.after(k);
            if (!o || !(v[*o].isPunct(u"+") || v[*o].isPunct(u"-")))
                break;
            const auto s = nav.after(*o);
            const auto e = s ? additiveTerm(v, *s) : std::nullopt;
            if (!e)
                break;
            parts.push_back({v[*o].tok.text, *s, *e});
            k = *e;
        }
        const int first = parts.front().from, last = parts.back().to;
        auto nodes = [&](const Part& p) { return v.mid(p.from, p.to - p.from + 1); };
        QVector<SqlType> types;
        bool dates = false;
        for (const Part& p : parts) {
            types << typeOf(nodes(p));
            dates = dates || types.back() == SqlType::Date;
        }
        // A single term or a chain without a date stays as written, and the scan jumps past it so
        // that its tail is not taken for a new chain.
        if (parts.size() == 1 || !dates) {
            i = last + 1;
            continue;
        }
        auto shift = [&](const Nodes& date, const QString& op, const Nodes& days) {
            return typed(seq({gen(backend_.shiftOpen()), seq(date), gen(backend_.shiftMiddle(op)), seq(days),
                              gen(backend_.shiftClose())}),
                         SqlType::Date);
        };
        // The fold works on copies and v stays untouched until the end, so the ranges in parts
        // remain valid. For d + 1 - e, the first step shifts d and stays a Date, and the second
        // takes the difference of two dates and becomes a Number.
        Nodes acc = nodes(parts[0]);
        SqlType type = types[0];
        for (int p = 1; p < parts.size(); ++p) {
            const Nodes t = nodes(parts[p]);
            const QString& op = parts[p].op;
            if (type == SqlType::Date && types[p] == SqlType::Number) {
                acc = {shift(acc, op, t)};
            } else if (type == SqlType::Date && types[p] == SqlType::Date && op == u"-") {
                acc = {typed(seq({gen(backend_.diffOpen()), seq(acc), gen(backend_.diffMiddle()), seq(t),
                                  gen(backend_.diffClose())}),
                             SqlType::Number)};
                type = SqlType::Number;
            } else if (type == SqlType::Number && types[p] == SqlType::Date && op == u"+") {
                // In 1 + d the sides are swapped, since the shift form wants the date first.
                acc = {shift(t, op, acc)};
                type = SqlType::Date;
            } else {
                // Any other pair keeps its operator as written. One side of unknown type makes the
                // result Unknown, so later steps do not rewrite it on a guess; otherwise the left
                // type stands.
                acc << gen(u' ' + op + u' ') << seq(t);
                type = type == SqlType::Unknown || types[p] == SqlType::Unknown ? SqlType::Unknown : type;
            }
        }
        Node out = typed(seq(acc, compact(v.mid(first, last - first + 1))), type);
        v.remove(first, last - first + 1);
        v.insert(first, out);
        // The chain is now the one node at `first`, so the scan goes on right after it.
        i = first + 1;
    }
}

} // namespace kv::db::oracle
