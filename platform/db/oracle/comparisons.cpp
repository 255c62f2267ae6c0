// Where a number or a date meets text, the text converts, as the server converts it.
#include "translator.h"

namespace kv::db::oracle {

namespace {

// An expression wrapped in a function of ours, keeping its source text for column names.
Node wrapped(const QString& function, const Nodes& e, SqlType type)
{
    return typed(seq({gen(function + u'('), seq(e), gen(QStringLiteral(")"))}, compact(e)), type);
}

// Text meeting a number or a date converts to it, as the server converts it.
Node converted(const Nodes& e, SqlType to, const Backend& backend)
{
    using F = Backend::Function;
    return to == SqlType::Date ? wrapped(backend.function(F::ToDate), trimmed(e), SqlType::Date)
                               : wrapped(backend.function(F::ToNumber), trimmed(e), SqlType::Number);
}

bool operandEnds(const Node& n)
{
    return (isKeyword(n) && !n.isWord(u"NULL")) || n.isPunct(u",") || n.isPunct(u";") || isComparison(n);
}

// The operand left of v[op]: [from, op).
int operandStart(const Nodes& v, int op)
{
    int from = op;
    const Navigator nav(v);
    for (auto j = nav.before(op); j && !operandEnds(v[*j]); j = nav.before(*j))
        from = *j;
    return from;
}

// The operand right of v[op]: (op, end).
int operandEnd(const Nodes& v, int op)
{
    int end = op + 1;
    const Navigator nav(v);
    for (auto j = nav.after(op); j && !operandEnds(v[*j]); j = nav.after(*j))
        end = *j + 1;
    return end;
}

} // namespace

// Text meeting a number or a date (of type `other`) converts to it; anything else stays.
Nodes Translator::meeting(const Nodes& e, SqlType other)
{
    if ((other == SqlType::Number || other == SqlType::Date) && typeOf(e) == SqlType::Text)
        return {converted(e, other, backend_)};
    return e;
}

// CASE x WHEN '5' THEN ... -> CASE x WHEN KV_TO_NUMBER('5') THEN ...: each value meets the
// operand as a comparison would; a text operand meeting a number converts to it.
void Translator::simpleCase(Nodes& kids)
{
    QVector<std::pair<int, int>> values; // [from, end) of each WHEN's value
    int operandEnd = -1;
    for (int i = 1; i < kids.size(); ++i) {
        if (!kids[i].isWord(u"WHEN"))
            continue;
        if (operandEnd < 0)
            operandEnd = i;
        int j = i + 1;
        while (j < kids.size() && !kids[j].isWord(u"THEN"))
            ++j;
        values.push_back({i + 1, j});
        i = j;
    }
    if (operandEnd < 0 || Navigator(kids.mid(1, operandEnd - 1)).all().isEmpty())
        return; // a searched CASE
    const Nodes operand = kids.mid(1, operandEnd - 1);
    SqlType type = typeOf(operand);
    QVector<Nodes> converted;
    for (const auto& [from, end] : values)
        converted << kids.mid(from, end - from);
    if (type == SqlType::Text || type == SqlType::Unknown) {
        const SqlType first = values.isEmpty() ? SqlType::Unknown : typeOf(converted.front());
        if (type == SqlType::Text && (first == SqlType::Number || first == SqlType::Date)) {
            replaceRange(kids, 1, operandEnd, seq(meeting(operand, first)));
            return simpleCase(kids);
        }
        return;
    }
    for (int k = int(values.size()) - 1; k >= 0; --k)
        if (typeOf(converted[k]) == SqlType::Text)
            replaceRange(kids, values[k].first, values[k].second, seq(meeting(converted[k], type)));
}

// A date where the server wants text prints by the session's date format.
Nodes Translator::asText(const Nodes& e)
{
    if (typeOf(e) == SqlType::Date)
        return {wrapped(backend_.function(Backend::Function::DateText), trimmed(e), SqlType::Text)};
    return e;
}

// a.id = '12' -> a.id = KV_TO_NUMBER('12'); a.data LIKE '%/03' -> KV_DATE_TEXT(a.data) LIKE '%/03'
// Comparisons where a number or a date meets text convert the text (=, <>, <, BETWEEN, IN);
// LIKE reads a date or a number as its text.
void Translator::comparisons(Nodes& v)
{
    const Navigator nav(v);
    for (int i = 0; i < v.size(); ++i) {
        const bool like = v[i].isWord(u"LIKE");
        const bool between = v[i].isWord(u"BETWEEN");
        const bool in = v[i].isWord(u"IN");
        if (!like && !between && !in && !isComparison(v[i]))
            continue;
        int leftEnd = i;
        if (const auto p = nav.before(i); (like || between || in) && p && v[*p].isWord(u"NOT"))
            leftEnd = *p;
        const int leftFrom = operandStart(v, leftEnd);
        if (leftFrom >= leftEnd)
            continue;
        const Nodes left = v.mid(leftFrom, leftEnd - leftFrom);
        const SqlType lt = typeOf(left);
        if (like) {
            if (lt == SqlType::Date || lt == SqlType::Number)
                i -= replaceRange(v, leftFrom, leftEnd,
                                  wrapped(backend_.function(lt == SqlType::Date ? Backend::Function::DateText
                                                                                 : Backend::Function::ToChar),
                                          trimmed(left), SqlType::Text));
            continue;
        }
        // The other operands, as ranges [from, end) right of the operator.
        QVector<std::pair<int, int>> others;
        if (in) {
            const auto g = nav.after(i);
            if (!g || v[*g].kind != Node::Group || hasSelect(v[*g].kids))
                continue;
            auto items = splitCommas(v[*g].kids);
            bool changed = false;
            for (auto& item : items) {
                if (typeOf(item) == SqlType::Text && (lt == SqlType::Number || lt == SqlType::Date)) {
                    item = {converted(item, lt, backend_)};
                    changed = true;
                }
            }
            if (changed)
                v[*g].kids = joinCommas(items);
            continue;
        }
        if (between) {
            std::optional<int> andAt = nav.after(i);
            while (andAt && !v[*andAt].isWord(u"AND"))
                andAt = nav.after(*andAt);
            if (!andAt)
                continue;
            others = {{i + 1, *andAt}, {*andAt + 1, operandEnd(v, *andAt)}};
        } else {
            others = {{i + 1, operandEnd(v, i)}};
        }
        // The number or date side decides; right operands first, so the left range stays put.
        SqlType target = lt;
        if (lt == SqlType::Text || lt == SqlType::Unknown)
            for (const auto& [from, end] : others)
                if (const SqlType t = typeOf(v.mid(from, end - from)); t == SqlType::Number || t == SqlType::Date)
                    target = t;
        if (target != SqlType::Number && target != SqlType::Date)
            continue;
        for (int k = int(others.size()) - 1; k >= 0; --k) {
            const auto [from, end] = others[k];
            const Nodes operand = v.mid(from, end - from);
            if (typeOf(operand) == SqlType::Text)
                replaceRange(v, from, end, converted(operand, target, backend_));
        }
        if (lt == SqlType::Text)
            i -= replaceRange(v, leftFrom, leftEnd, converted(left, target, backend_));
    }
}

} // namespace kv::db::oracle
