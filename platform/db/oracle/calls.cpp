// Server functions with Oracle's meaning, as SQLite expressions or functions of ours.
#include "translator.h"

namespace kv::db::oracle {

// NVL(a, 0) -> IFNULL(a, 0): server functions with Oracle's meaning.
void Translator::functions(Nodes& v)
{
    decodeFilters(v);
    const Navigator nav(v);
    for (int i = 0; i < v.size(); ++i) {
        if (!v[i].isPlainWord() || (i > 0 && v[i - 1].isPunct(u".")))
            continue;
        const auto call = nav.after(i);
        if (!call || v[*call].kind != Node::Group || v[*call].outerMark)
            continue;
        const int g = *call;
        const QString name = v[i].tok.text.toUpper();
        using F = Backend::Function;
        static const QHash<QString, F> renamed{
            {QStringLiteral("NVL"), F::Nvl},         {QStringLiteral("TO_CHAR"), F::ToChar},
            {QStringLiteral("SUBSTR"), F::Substr},   {QStringLiteral("UPPER"), F::Upper},
            {QStringLiteral("LOWER"), F::Lower},     {QStringLiteral("TO_NUMBER"), F::ToNumber},
            {QStringLiteral("TO_DATE"), F::ToDate},  {QStringLiteral("GREATEST"), F::Greatest},
            {QStringLiteral("LEAST"), F::Least},     {QStringLiteral("INITCAP"), F::Initcap},
            {QStringLiteral("TRUNC"), F::Trunc},     {QStringLiteral("REPLACE"), F::Replace},
        };
        auto args = splitCommas(v[g].kids);
        const QString orig = compact(v.mid(i, g - i + 1));
        const SqlType type = functionType(name, args);
        // Text functions read a date as the session's date format prints it.
        static const QSet<QString> textFunctions{QStringLiteral("UPPER"), QStringLiteral("LOWER"),
                                                 QStringLiteral("INITCAP"), QStringLiteral("SUBSTR"),
                                                 QStringLiteral("TO_CHAR")};
        if (textFunctions.contains(name) && !args.isEmpty() && typeOf(args[0]) == SqlType::Date
            && (name != u"TO_CHAR" || args.size() == 1)) {
            args[0] = asText(args[0]);
            v[g].kids = joinCommas(args);
        }
        Node out;
        if (name == u"DECODE" && args.size() >= 3) {
            // DECODE(a, 1, 'x', 'y') -> CASE a WHEN 1 THEN 'x' ELSE 'y' END
            out = decode(args, orig);
        } else if (name == u"NVL2" && args.size() == 3) {
            // NVL2(a, 1, 2) -> CASE WHEN a IS NOT NULL THEN 1 ELSE 2 END
            out = seq({gen(QStringLiteral("CASE WHEN ")), seq(args[0]), gen(QStringLiteral(" IS NOT NULL THEN ")),
                       seq(args[1]), gen(QStringLiteral(" ELSE ")), seq(args[2]), gen(QStringLiteral(" END"))},
                      orig);
        } else if (name == u"TRUNC" && args.size() == 1) {
            // TRUNC(d) -> CAST(d AS INTEGER), or the back end's truncation of a day or a number.
            out = seq({gen(backend_.truncDayOpen()), seq(args[0]), gen(backend_.truncDayClose())}, orig);
        } else if (renamed.contains(name)) {
            v[i] = gen(backend_.function(renamed.value(name)));
            v[i].orig = name;
            continue;
        } else {
            continue;
        }
        out.type = type;
        v.remove(i, g - i + 1);
        v.insert(i, out);
    }
}

Node Translator::decode(QVector<Nodes> args, const QString& orig)
{
    bool literals = [&] {
        for (int k = 1; k + 1 < args.size(); k += 2)
            if (!isLiteral(args[k]))
                return false;
        return true;
    }();
    // Each search meets the expression as a comparison would: a text search meeting a number or
    // a date converts; a text expression meeting a number search converts, for that search.
    const SqlType type = typeOf(args[0]);
    QVector<Nodes> operands(args.size(), args[0]);
    for (int k = 1; k + 1 < args.size(); k += 2) {
        args[k] = meeting(args[k], type);
        const SqlType search = typeOf(args[k]);
        if (type == SqlType::Text && (search == SqlType::Number || search == SqlType::Date)) {
            operands[k] = meeting(args[0], search);
            literals = false;
        }
    }
    Nodes kids;
    if (literals) {
        // Literal searches never match NULL, so the simple form (one evaluation) is exact.
        kids << gen(QStringLiteral("CASE ")) << seq(args[0]);
        for (int k = 1; k + 1 < args.size(); k += 2)
            kids << gen(QStringLiteral(" WHEN ")) << seq(args[k]) << gen(QStringLiteral(" THEN ")) << seq(args[k + 1]);
    } else {
        kids << gen(QStringLiteral("CASE"));
        for (int k = 1; k + 1 < args.size(); k += 2)
            kids << gen(QStringLiteral(" WHEN ")) << seq(operands[k]) << gen(u' ' + backend_.nullSafeEquals() + u' ') << seq(args[k])
                 << gen(QStringLiteral(" THEN ")) << seq(args[k + 1]);
    }
    if (args.size() % 2 == 0)
        kids << gen(QStringLiteral(" ELSE ")) << seq(args.back());
    kids << gen(QStringLiteral(" END"));
    return seq(kids, orig);
}

// a.id = DECODE(:P, 0, a.id, :P) -> (a.id IS NOT NULL AND (:P IS 0 OR a.id = :P))
// "COL equals :P unless :P is K", as a plain predicate: the planner keeps seeing COL = :P, and
// no function hides the column.
void Translator::decodeFilters(Nodes& v)
{
    const Navigator nav(v);
    for (int i = 0; i < v.size(); ++i) {
        if (!v[i].isPunct(u"="))
            continue;
        const auto d = nav.after(i);
        const auto call = d ? nav.after(*d) : std::nullopt;
        if (!call || !v[*d].isWord(u"DECODE") || v[*call].kind != Node::Group)
            continue;
        const int g = *call;
        // The column before '=': WORD(.WORD)*
        const auto colEnd = nav.before(i);
        if (!colEnd || !v[*colEnd].isPlainWord())
            continue;
        int start = *colEnd;
        while (start >= 2 && v[start - 1].isPunct(u".") && v[start - 2].isPlainWord())
            start -= 2;
        if (start > 0 && v[start - 1].isPunct(u"."))
            continue;
        const Nodes col = v.mid(start, *colEnd - start + 1);
        const auto args = splitCommas(v[g].kids);
        if (args.size() != 4)
            continue;
        const QString p = compact(args[0]);
        const auto p0 = trimmed(args[0]);
        const bool simple = p0.size() == 1 && p0[0].kind == Node::Tok
            && (p0[0].tok.kind == SqlToken::Param || p0[0].tok.kind == SqlToken::Number || p0[0].tok.kind == SqlToken::String);
        if (!simple || compact(args[3]).toUpper() != p.toUpper() || compact(args[2]).toUpper() != compact(col).toUpper()
            || !isLiteral(args[1]))
            continue;
        const QString orig = compact(v.mid(start, g - start + 1));
        Node out = seq({gen(QStringLiteral("(")), seq(col), gen(QStringLiteral(" IS NOT NULL AND (")), seq(args[0]),
                        gen(u' ' + backend_.nullSafeEquals() + u' '), seq(args[1]), gen(QStringLiteral(" OR ")), seq(col),
                        gen(QStringLiteral(" = ")), seq(args[0]), gen(QStringLiteral("))"))},
                       orig);
        v.remove(start, g - start + 1);
        v.insert(start, out);
        i = start;
    }
}

} // namespace kv::db::oracle
