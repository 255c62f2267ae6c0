/*
 * Turns raw database error text into the Portuguese sentence a user reads. errorWording trims the
 * text, looks first for an application error's own message, then walks the compiled rules in
 * order, and falls back to genericWording when nothing matches. The rules have one source,
 * ruleList: rules() compiles it for local matching and errorWordingRules hands the same list out,
 * so the two can't drift apart. Both lists are built on first use and are only read afterwards.
 */
#include "error_wording.h"

#include <QRegularExpression>
#include <vector>

namespace kv::server {

namespace {

// The compiled form of a WordingRule, kept so that an error doesn't compile each pattern again.
struct Rule {
    QRegularExpression pattern;
    QString wording;
};

// The wordings hold accented letters, so the literals are read as UTF-8 and the source must stay
// in that encoding.
WordingRule rule(const char* pattern, const char* wording)
{
    return {QString::fromUtf8(pattern), QString::fromUtf8(wording)};
}

// Oracle codes first, then the embedded engine's own texts for the same situations.
const QList<WordingRule>& ruleList()
{
    // Position in this list decides, not position in the text: a stack naming ORA-06502 and then
    // ORA-01403 gets the "no record" wording, because that rule stands earlier. Put a narrower
    // rule before a broader one. The \b after a code stops it from matching the start of a longer
    // run of digits.
    static const QList<WordingRule> list = {
        rule(R"(ORA-00001\b|UNIQUE constraint failed|PRIMARY KEY constraint failed)",
             "Já existe um registro com estes dados. Verifique os valores informados."),
        rule(R"(ORA-01400\b|ORA-01407\b|NOT NULL constraint failed)",
             "Um campo obrigatório não foi preenchido."),
        rule(R"(ORA-02291\b)", "O registro informado não existe no cadastro relacionado."),
        rule(R"(ORA-02292\b)", "Este registro não pode ser excluído: existem outros registros que dependem dele."),
        rule(R"(FOREIGN KEY constraint failed)",
             "A operação não pode ser concluída: ela desfaz a ligação entre registros relacionados."),
        rule(R"(ORA-02290\b|CHECK constraint failed)", "Um valor informado não é permitido para este campo."),
        rule(R"(ORA-01403\b|no data found)", "Nenhum registro encontrado."),
        rule(R"(ORA-01422\b)", "A consulta retornou mais de um registro onde se esperava apenas um."),
        rule(R"(ORA-00060\b|deadlock)",
             "Dois usuários tentaram alterar os mesmos registros ao mesmo tempo. Tente novamente."),
        rule(R"(ORA-00054\b|ORA-30006\b|database (table )?is locked|database is busy)",
             "O registro está sendo alterado por outro usuário. Aguarde um momento e tente novamente."),
        rule(R"(ORA-03113\b|ORA-03114\b|ORA-03135\b|ORA-12170\b|ORA-12541\b|ORA-12543\b|ORA-12560\b|ORA-01012\b|ORA-02396\b|not connected|connection (was )?lost|disk I/O error|unable to open database)",
             "A conexão com o banco de dados foi perdida. Feche o sistema e entre novamente."),
        rule(R"(ORA-01031\b|ORA-01924\b|ORA-01979\b|ORA-01045\b|insufficient privileges|not authorized|readonly database|attempt to write a readonly)",
             "Você não tem permissão para executar esta operação. Procure o administrador do sistema."),
        rule(R"(ORA-01017\b)", "Usuário ou senha inválidos."),
        rule(R"(ORA-28000\b)", "O usuário está bloqueado. Procure o administrador do sistema."),
        rule(R"(ORA-00942\b|ORA-00904\b|ORA-04043\b|ORA-06550\b|no such table|no such column|no such function)",
             "O sistema tentou usar um objeto que não existe no banco de dados. Procure o suporte técnico."),
        rule(R"(ORA-12899\b|ORA-01438\b|ORA-01401\b|ORA-06502\b|string or blob too big|too big)",
             "Um valor informado é maior do que o campo permite."),
        rule(R"(ORA-01722\b)", "Um valor informado não é um número válido."),
        rule(R"(ORA-018(4[0-9]|5[0-9]|6[0-9])\b)", "Uma data informada não é válida."),
        rule(R"(ORA-01476\b|division by zero)", "Ocorreu uma divisão por zero no cálculo."),
        rule(R"(ORA-01555\b|ORA-01652\b|ORA-01653\b|ORA-01654\b|database or disk is full)",
             "O banco de dados está sem espaço para concluir a operação. Procure o suporte técnico."),
    };
    return list;
}

const std::vector<Rule>& rules()
{
    static const std::vector<Rule> compiled = [] {
        std::vector<Rule> out;
        for (const auto& r : ruleList())
            out.push_back({QRegularExpression(r.pattern, QRegularExpression::CaseInsensitiveOption), r.wording});
        return out;
    }();
    return compiled;
}

// A raised application error (ORA-20000 to ORA-20999) carries the text meant for the user;
// the lines of the error stack that follow it are for the technicians.
QString applicationMessage(const QString& raw)
{
    static const QRegularExpression re(QStringLiteral(R"(ORA-20\d{3}:\s*(.*?)\s*(?:\n|ORA-\d{5}:|$))"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(raw);
    // Empty means either no such error or one without a message; the caller goes on to the rules
    // in both cases.
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

} // namespace

QString errorWording(const QString& raw)
{
    const QString text = raw.trimmed();
    // Must come before the rules: the application's text, or the stack below it, may contain words
    // or codes that a rule would match.
    const QString app = applicationMessage(text);
    if (!app.isEmpty())
        return app;
    for (const auto& r : rules())
        if (r.pattern.match(text).hasMatch())
            return r.wording;
    return genericWording(text);
}

QList<WordingRule> errorWordingRules() { return ruleList(); }

QString genericWording(const QString& raw)
{
    // Nothing is trimmed here, so only a truly empty text gets the short sentence; errorWording
    // passes text it has already trimmed.
    if (raw.isEmpty())
        return QStringLiteral("Ocorreu um erro no banco de dados.");
    return QStringLiteral("Ocorreu um erro no banco de dados:\n") + raw;
}

} // namespace kv::server
