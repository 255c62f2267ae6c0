// Names: CASE grouped into one operand, schema objects, server functions, USER, SYSDATE, ''
// and date literals.
#include "translator.h"

namespace kv::db::oracle {

// CASE WHEN x THEN y END -> one node, so that it is an operand like any other.
void Translator::groupCase(Nodes& v)
{
    for (int i = 0; i < v.size(); ++i) {
        if (!v[i].isWord(u"CASE"))
            continue;
        int depth = 0;
        for (int j = i; j < v.size(); ++j) {
            if (v[j].isWord(u"CASE"))
                ++depth;
            else if (v[j].isWord(u"END") && --depth == 0) {
                Node s;
                s.kind = Node::Seq;
                s.kids = v.mid(i, j - i + 1);
                v.remove(i, j - i + 1);
                v.insert(i, s);
                break;
            }
        }
    }
}

// Identifiers, schema objects, server functions, USER, SYSDATE, '' and date literals.
void Translator::names(Nodes& v)
{
    for (int i = 0; i < v.size(); ++i) {
        Node& n = v[i];
        // '' -> NULL: empty text is NULL on the server.
        if (n.kind == Node::Tok && !n.generated && n.tok.kind == SqlToken::String && n.tok.text == u"''") {
            const bool blob = i > 0 && v[i - 1].isPlainWord() && v[i - 1].tok.text.compare(u"X", Qt::CaseInsensitive) == 0;
            if (!blob)
                v[i] = gen(QStringLiteral("NULL"));
            continue;
        }
        if (!n.isPlainWord() || (i > 0 && v[i - 1].isPunct(u".")))
            continue;
        // The dotted chain starting here.
        QVector<int> parts{i};
        while (parts.back() + 2 < v.size() && v[parts.back() + 1].isPunct(u".")
               && (v[parts.back() + 2].isPlainWord() || v[parts.back() + 2].isQuotedIdent()))
            parts.push_back(parts.back() + 2);
        const int last = parts.back();
        const Navigator nav(v);
        const auto after = nav.after(last);
        const auto before = nav.before(i);
        // TABLE t (...), INTO t (...): a column list, not a call.
        static const QStringList tableWords{QStringLiteral("TABLE"), QStringLiteral("INTO"), QStringLiteral("VIEW"),
                                            QStringLiteral("ON"), QStringLiteral("REFERENCES"), QStringLiteral("EXISTS")};
        bool afterTableWord = false;
        for (const auto& w : tableWords)
            afterTableWord = afterTableWord || (before && v[*before].isWord(w));
        const bool call = after && v[*after].kind == Node::Group && !v[*after].outerMark && !afterTableWord;
        bool allWords = true;
        for (int p : parts)
            allWords = allWords && v[p].isPlainWord();
        const QString first = n.tok.text.toLower();
        // kovra.pkg.fn(x) -> kovra__pkg__fn(x); kovra.empresa -> "kovra.empresa"
        if (allWords && parts.size() >= 2 && schemas_.contains(first)) {
            QStringList dotted;
            for (int p : parts)
                dotted << v[p].tok.text.toUpper();
            if (parts.size() == 3 || (parts.size() == 2 && call)) {
                QStringList lower;
                for (const auto& d : dotted)
                    lower << d.toLower();
                Node f = gen(backend_.schemaFunction(lower) + (call ? QString() : QStringLiteral("()")));
                f.orig = dotted.join(u'.');
                v.remove(i, last - i + 1);
                v.insert(i, f);
            } else if (parts.size() == 2) {
                Node t = gen(backend_.table(first, dotted[1].toLower()));
                t.object = dotted[1];
                t.orig = dotted.join(u'.');
                v.remove(i, last - i + 1);
                v.insert(i, t);
            }
            continue;
        }
        // Identifiers keep their spelling (SQLite matches them without regard to case, and
        // messages then name them as written); only result column names are upper-cased.
        if (parts.size() != 1)
            continue;
        const QString w = n.tok.text.toUpper();
        // USER -> KV_USER(), SYSDATE -> KV_SYSDATE(); ROWNUM numbers the rows as they are
        // produced, before any sort (a WHERE's ROWNUM is read by the clauses, rownum.cpp).
        if (!call && w == u"ROWNUM") {
            v[i] = typed(gen(QStringLiteral("ROW_NUMBER() OVER ()")), SqlType::Number);
            v[i].orig = w;
        } else if (!call && w == u"USER") {
            v[i] = typed(gen(backend_.user()), SqlType::Text);
            v[i].orig = w;
        } else if (!call && w == u"SYSDATE") {
            v[i] = typed(gen(backend_.sysdate()), SqlType::Date);
            v[i].orig = w;
        } else if (w == u"DATE" && after && v[*after].kind == Node::Tok && v[*after].tok.kind == SqlToken::String
                   && !v[*after].generated) {
            // DATE '2024-03-01' -> KV_TO_DATE('2024-03-01', 'YYYY-MM-DD'): a date as the back end
            // stores it.
            const QString lit = v[*after].tok.text;
            Node d = typed(gen(QStringLiteral("%1(%2, 'YYYY-MM-DD')").arg(backend_.function(Backend::Function::ToDate), lit)),
                           SqlType::Date);
            d.orig = QStringLiteral("DATE") + lit;
            v.remove(i, *after - i + 1);
            v.insert(i, d);
        }
    }
}

} // namespace kv::db::oracle
