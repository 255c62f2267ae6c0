/*
 * Cuts SQL text into tokens whose texts, joined, give the input back. tokenizeSql() looks at the
 * current character, and at the next one where needed, tries the kinds in a fixed order and pushes
 * the span it has passed; each branch moves on by at least one character. Nothing is refused: an
 * open quote or block comment runs to the end of the text, and a character that fits no kind
 * becomes Punct.
 */
#include "sql_lexer.h"

namespace kv::db {

namespace {

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Index just past a quoted run starting at i (quote char q), doubled quotes staying inside.
qsizetype skipQuoted(const QString& s, qsizetype i, QChar q)
{
    ++i;
    while (i < s.size()) {
        if (s[i] == q) {
            // In 'it''s' the two inner quotes are stepped over together, so the whole is one run
            // and the last quote ends it.
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i; // unterminated: the rest of the text
}

} // namespace

QVector<SqlToken> tokenizeSql(const QString& s)
{
    QVector<SqlToken> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto push = [&](SqlToken::Kind k, qsizetype from, qsizetype to) { out.push_back({k, s.mid(from, to - from)}); };
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            push(SqlToken::Space, start, i);
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            push(SqlToken::Comment, start, i);
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype end = s.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            push(SqlToken::Comment, start, i);
        } else if (c == u'\'') {
            i = skipQuoted(s, i, u'\'');
            push(SqlToken::String, start, i);
        } else if (c == u'"') {
            i = skipQuoted(s, i, u'"');
            push(SqlToken::QuotedIdent, start, i);
        } else if (c == u':' && i + 1 < n && isWordChar(s[i + 1])) {
            // A colon counts only with a word character right behind it, so := stays punctuation
            // and :1 is a parameter.
            i += 1;
            while (i < n && isWordChar(s[i]))
                ++i;
            push(SqlToken::Param, start, i);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            // The exponent is taken only when digits follow: 1e-3 is one number, while 1em gives
            // the number 1 and the word em.
            if (i < n && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            push(SqlToken::Number, start, i);
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(s[i]))
                ++i;
            push(SqlToken::Word, start, i);
        } else {
            static const QString twoChar[] = {QStringLiteral("||"), QStringLiteral("<>"), QStringLiteral("!="),
                                              QStringLiteral("<="), QStringLiteral(">="), QStringLiteral(":=")};
            i += 1;
            for (const auto& t : twoChar) {
                if (s.mid(start, 2) == t) {
                    i = start + 2;
                    break;
                }
            }
            push(SqlToken::Punct, start, i);
        }
    }
    return out;
}

bool isPlainIdentifier(const QString& text)
{
    // Narrower than isWordChar(), which also takes letters and digits outside ASCII and lets a
    // word begin with _, $ or #.
    auto letter = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    if (text.isEmpty() || !letter(text[0]))
        return false;
    for (QChar c : text)
        if (!letter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$' && c != u'#')
            return false;
    return true;
}

QString joinTokens(const QVector<SqlToken>& tokens)
{
    QString s;
    for (const auto& t : tokens)
        s += t.text;
    return s;
}

} // namespace kv::db
