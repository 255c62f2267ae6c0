// What the connection runs itself rather than as one statement: anonymous blocks and SET ROLE.
#include "block.h"

namespace kv::db::oracle {

namespace {

// Drops spaces and comments so that callers can test tokens by position.
QVector<SqlToken> significant(const QVector<SqlToken>& toks)
{
    QVector<SqlToken> out;
    for (const auto& t : toks)
        if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment)
            out.push_back(t);
    return out;
}

// Gives a name as Oracle compares it: unquoted names fold to upper case, while quoted ones lose
// their quotes, turn "" into " and keep their case.
QString identifierText(const SqlToken& t)
{
    if (t.kind == SqlToken::QuotedIdent)
        return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return t.text.toUpper();
}

} // namespace

Translation refuse(const QString& message)
{
    Translation t;
    t.error = message;
    return t;
}

// Joins the first `count` significant tokens in upper case; punctuation counts as a word too.
// `next` receives the index just after the last token looked at: for "SET ROLE x" and a count of
// 2, the result is "SET ROLE" and next is 3, the space before x.
QString firstWords(const QVector<SqlToken>& toks, int count, int* next)
{
    QStringList words;
    int i = 0;
    for (; i < toks.size() && words.size() < count; ++i) {
        if (toks[i].kind == SqlToken::Space || toks[i].kind == SqlToken::Comment)
            continue;
        words << toks[i].text.toUpper();
    }
    if (next)
        *next = i;
    return words.join(u' ');
}

// SET ROLE name IDENTIFIED BY password: the password is never put in a message.
Translation setRole(const QVector<SqlToken>& all)
{
    // The first two tokens are taken to be SET ROLE without a check, so the caller must have
    // recognised them. Closing semicolons are removed first because the sizes tested below count
    // tokens exactly.
    auto s = significant(all);
    while (!s.isEmpty() && s.back().isPunct(u";"))
        s.pop_back();
    if (s.size() < 3 || (s[2].kind != SqlToken::Word && s[2].kind != SqlToken::QuotedIdent))
        return refuse(QStringLiteral("ORA-00922: missing or invalid option"));
    BlockStep step;
    step.procedure = QStringLiteral("SET ROLE");
    step.args.push_back({{}, identifierText(s[2])});
    if (s.size() > 3) {
        if (s.size() < 6 || !s[3].isWord(u"IDENTIFIED") || !s[4].isWord(u"BY"))
            return refuse(QStringLiteral("ORA-00922: missing or invalid option"));
        // The password as written: everything after BY, quotes removed when quoted.
        QString pw;
        for (int k = 5; k < s.size(); ++k)
            pw += s[k].text;
        // Only a password that is one quoted token is unquoted; this keeps its case and turns a
        // doubled quote into one.
        if (s.size() == 6 && s[5].kind == SqlToken::QuotedIdent)
            pw = identifierText(s[5]);
        // The step has a second argument only when a password was given.
        step.args.push_back({{}, pw});
    }
    Translation t;
    t.block = std::make_shared<const QVector<BlockStep>>(QVector<BlockStep>{step});
    return t;
}

// Works in two passes: first the body is cut into statements, then each becomes a step, either
// translated SQL with its keys or a procedure name with its arguments. bodyStart is the index of
// the first token of the body. The first statement that cannot be handled refuses the whole block,
// so no partial list of steps is returned.
Translation block(const QVector<SqlToken>& toks, int bodyStart, const QStringList& schemas, const Backend& backend)
{
    // Statements of the body, split at ';' outside parentheses, up to END.
    QVector<QVector<SqlToken>> stmts(1);
    int depth = 0;
    bool ended = false;
    for (int i = bodyStart; i < toks.size(); ++i) {
        const SqlToken& t = toks[i];
        if (ended) {
            if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment && !t.isPunct(u";"))
                return refuse(QStringLiteral("ORA-06550: PLS-00103: text after END of the block"));
            continue;
        }
        if (t.isPunct(u"("))
            ++depth;
        else if (t.isPunct(u")"))
            --depth;
        if (depth == 0 && t.isPunct(u";")) {
            stmts.push_back({});
            continue;
        }
        // END closes the block only where a statement would begin. The END of a CASE inside an
        // UPDATE has tokens before it and stays in its statement; for the same reason the last
        // statement needs its own ';' before END.
        if (depth == 0 && t.isWord(u"END") && significant(stmts.back()).isEmpty()) {
            ended = true;
            continue;
        }
        stmts.back().push_back(t);
    }
    if (!ended)
        return refuse(QStringLiteral("ORA-06550: PLS-00103: END expected at the end of the block"));
    QVector<BlockStep> steps;
    for (const auto& st : stmts) {
        const auto s = significant(st);
        // Empty statements, such as the one left after the last ';', and a lone NULL produce no
        // step.
        if (s.isEmpty() || (s.size() == 1 && s[0].isWord(u"NULL")))
            continue;
        if (s[0].isWord(u"DELETE") || s[0].isWord(u"INSERT") || s[0].isWord(u"UPDATE")) {
            // Translated from the original tokens, spaces included, since `s` has lost the gaps
            // between words.
            const Translation sub = translate(joinTokens(st), backend, schemas);
            if (!sub.error.isEmpty())
                return sub;
            BlockStep step;
            step.sql = sub.sql;
            step.keys = sub.keys;
            steps.push_back(step);
            continue;
        }
        // A call: NAME(.NAME)* [ ( arg, ... ) ]
        BlockStep step;
        // Each part of the name folds on its own, so pkg."Load" becomes PKG.Load. A name with
        // nothing after it is a call without arguments.
        int k = 0;
        QStringList name;
        while (k < s.size() && (s[k].kind == SqlToken::Word || s[k].kind == SqlToken::QuotedIdent)) {
            name << identifierText(s[k]);
            ++k;
            if (k < s.size() && s[k].isPunct(u"."))
                ++k;
            else
                break;
        }
        if (name.isEmpty())
            return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported statement in the block"));
        step.procedure = name.join(u'.');
        if (k < s.size()) {
            if (!s[k].isPunct(u"(") || !s.back().isPunct(u")"))
                return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported statement in the block"));
            QVector<SqlToken> arg;
            // Turns the tokens gathered since the last comma into one argument and empties `arg`
            // for the next. A parameter is kept by its key, and a literal by its value. Anything
            // else, such as 1 + 2 or a nested call, returns false.
            auto take = [&]() -> bool {
                BlockStep::Arg a;
                if (arg.size() == 1 && arg[0].kind == SqlToken::Param) {
                    a.param = arg[0].paramName();
                } else if (arg.size() == 1 && arg[0].kind == SqlToken::String) {
                    QString v = arg[0].text.mid(1, arg[0].text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                    // As in Oracle, '' is NULL; 'it''s' becomes it's.
                    a.value = v.isEmpty() ? QVariant() : QVariant(v);
                } else if (arg.size() == 1 && arg[0].isWord(u"NULL")) {
                    a.value = QVariant();
                } else if ((arg.size() == 1 && arg[0].kind == SqlToken::Number)
                           || (arg.size() == 2 && (arg[0].isPunct(u"-") || arg[0].isPunct(u"+")) && arg[1].kind == SqlToken::Number)) {
                    bool ok = false;
                    double d = arg.back().text.toDouble(&ok);
                    if (!ok)
                        return false;
                    // The sign is a token of its own, so -5 arrives as two tokens and is stored as
                    // the double -5.
                    a.value = arg[0].isPunct(u"-") ? -d : d;
                } else {
                    return false;
                }
                step.args.push_back(a);
                arg.clear();
                return true;
            };
            // Runs from after the opening parenthesis to before the last token, which is known to
            // be the closing one.
            for (int j = k + 1; j + 1 < s.size(); ++j) {
                if (s[j].isPunct(u",")) {
                    if (!take())
                        return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported argument of %1").arg(step.procedure));
                } else {
                    arg.push_back(s[j]);
                }
            }
            // The last argument has no comma after it and is taken here. An empty list, as in p(),
            // is skipped, but p(1,) reaches take() with no tokens and is refused.
            if (!(arg.isEmpty() && step.args.isEmpty()) && !take())
                return refuse(QStringLiteral("ORA-06550: PLS-00103: unsupported argument of %1").arg(step.procedure));
        }
        steps.push_back(step);
    }
    Translation t;
    // A block holding only NULL still gets a list, an empty one, rather than a null pointer.
    t.block = std::make_shared<const QVector<BlockStep>>(steps);
    return t;
}

} // namespace kv::db::oracle
