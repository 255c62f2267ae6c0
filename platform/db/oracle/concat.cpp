// Oracle's ||, as calls that treat NULL as empty text.
#include "translator.h"
#include "statement_limits.h"

namespace kv::db::oracle {

std::optional<int> operandAtom(const Nodes& v, int j)
{
    const Node& n = v[j];
    bool ok = false;
    if (n.kind != Node::Tok || n.generated)
        ok = true;
    else if (n.tok.kind == SqlToken::String || n.tok.kind == SqlToken::Number || n.tok.kind == SqlToken::Param
             || n.tok.kind == SqlToken::QuotedIdent)
        ok = true;
    else if (n.tok.kind == SqlToken::Word)
        ok = !isKeyword(n) || n.isWord(u"NULL");
    if (!ok)
        return std::nullopt;
    int end = j;
    while (end + 2 < v.size() && v[end + 1].isPunct(u".")
           && (v[end + 2].isPlainWord() || v[end + 2].isPunct(u"*") || v[end + 2].isQuotedIdent()))
        end += 2;
    const auto g = Navigator(v).after(end);
    if (n.kind == Node::Tok && g && v[*g].kind == Node::Group && !n.isWord(u"NULL"))
        end = *g; // a call, or the outer-join mark
    return end;
}

std::optional<int> additiveTerm(const Nodes& v, int k)
{
    const Navigator nav(v);
    auto pastSigns = [&](std::optional<int> j) {
        while (j && (v[*j].isPunct(u"-") || v[*j].isPunct(u"+")))
            j = nav.after(*j);
        return j;
    };
    const auto j = pastSigns(k);
    auto end = j ? operandAtom(v, *j) : std::nullopt;
    if (!end)
        return std::nullopt;
    while (true) {
        const auto op = nav.after(*end);
        if (!op || !(v[*op].isPunct(u"*") || v[*op].isPunct(u"/")))
            return end;
        const auto s = pastSigns(nav.after(*op));
        const auto e = s ? operandAtom(v, *s) : std::nullopt;
        if (!e)
            return end;
        end = e;
    }
}

// a || b - 1 || c -> KV_CONCAT(KV_CONCAT(a, b) - 1, c)
// Oracle's ||: NULL is empty text, numbers print as Oracle prints them. || shares its
// precedence with + and -, left to right.
void Translator::concat(Nodes& v)
{
    const Navigator nav(v);
    int i = 0;
    while (i < v.size()) {
        if (v[i].isSpace()) {
            ++i;
            continue;
        }
        struct Part {
            QString op; // empty for the first term
            int from, to; // node range [from, to]
        };
        const auto e0 = additiveTerm(v, i);
        if (!e0) {
            ++i;
            continue;
        }
        QVector<Part> parts{{QString(), i, *e0}};
        bool any = false;
        for (int k = *e0;;) {
            const auto o = nav.after(k);
            if (!o || !(v[*o].isPunct(u"||") || v[*o].isPunct(u"+") || v[*o].isPunct(u"-")))
                break;
            const auto s = nav.after(*o);
            const auto e = s ? additiveTerm(v, *s) : std::nullopt;
            if (!e)
                break;
            any = any || v[*o].isPunct(u"||");
            parts.push_back({v[*o].tok.text, *s, *e});
            k = *e;
        }
        const int first = parts.front().from, last = parts.back().to;
        if (!any) {
            i = last + 1;
            continue;
        }
        // Each return to || after a + or - nests the concatenation so far one level deeper.
        bool joined = false;
        for (int p = 1; p < parts.size(); ++p) {
            const bool cat = parts[p].op == u"||";
            if (cat && joined && parts[p - 1].op != u"||" && ++wraps_ > kMaxNesting) {
                error_ = nestedTooDeeply();
                return;
            }
            joined = joined || cat;
        }
        // Fold left to right.
        Nodes acc = v.mid(parts[0].from, parts[0].to - parts[0].from + 1);
        QVector<Nodes> cat;
        auto flush = [&] {
            if (cat.isEmpty())
                return;
            acc = {concatCall(std::move(cat))};
            cat.clear(); // NOLINT(bugprone-use-after-move): a moved-from vector is made empty again
        };
        const SqlType type = typeOf(v.mid(first, last - first + 1));
        for (int p = 1; p < parts.size(); ++p) {
            const Nodes t = v.mid(parts[p].from, parts[p].to - parts[p].from + 1);
            if (parts[p].op == u"||") {
                if (cat.isEmpty())
                    cat << asText(acc);
                cat << asText(t);
            } else {
                flush();
                acc << gen(u' ' + parts[p].op + u' ') << seq(t);
            }
        }
        flush();
        Node out = typed(seq(acc, compact(v.mid(first, last - first + 1))), type);
        v.remove(first, last - first + 1);
        v.insert(first, out);
        i = first + 1;
    }
}

// The back end's concatenation over the operands; long lists in calls of calls, as no back end takes any number
// of arguments (concatenating partial results gives the same text, and NULL when all are NULL).
Node Translator::concatCall(QVector<Nodes> operands)
{
    while (operands.size() > kMaxCallArgs) {
        QVector<Nodes> calls;
        for (int from = 0; from < operands.size(); from += kMaxCallArgs)
            calls.push_back({concatCall(operands.mid(from, kMaxCallArgs))});
        operands = std::move(calls);
    }
    Nodes kids{gen(backend_.concatOpen())};
    const QString open = backend_.concatOperandOpen(), close = backend_.concatOperandClose();
    for (int a = 0; a < operands.size(); ++a) {
        if (a)
            kids << gen(QStringLiteral(", "));
        if (!open.isEmpty())
            kids << gen(open);
        kids << seq(operands[a]);
        if (!close.isEmpty())
            kids << gen(close);
    }
    kids << gen(backend_.concatClose());
    return seq(kids);
}

} // namespace kv::db::oracle
