/*
 * Builds the SQL text for lookup searches and sorts. LinhaWhere joins a quoted column to the
 * predicate from Predicado, and EscreverWhere and EscreverOrderBy put such lines into the list
 * that Envolver lays out, finding their places by the marker lines. OrdenarTexto works on a single
 * text instead and finds the clauses by token offsets from clausulas. Nothing is remembered
 * between calls: the previous search or sort is read back from the text itself, so the markers and
 * the exact ORDER BY wording must stay as written here.
 */
#include "pesquisa_sql.h"

#include "db/sql_lexer.h"

#include <stdexcept>

namespace Pesquisa {

QString Identificador(const QString& nome)
{
    QString s = nome;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

QString Literal(const QString& valor)
{
    QString s = valor;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

QString Predicado(const QString& operador, const QString& valor)
{
    // Only the ends are trimmed; blanks between words stay part of the search. Blank text with
    // "Contendo" gives LIKE '%%', which matches every value that is not null.
    const QString v = valor.trimmed();
    if (operador == u"Contendo")
        return QStringLiteral("LIKE ") + Literal(u'%' + v + u'%') + u' ';
    if (operador == u"Iniciado")
        return QStringLiteral("LIKE ") + Literal(v + u'%') + u' ';
    if (operador == u"Finalizado")
        return QStringLiteral("LIKE ") + Literal(u'%' + v) + u' ';
    // Only the comparisons of the operator lists: the operator is written into the statement as it is.
    static const QStringList comparacoes = {QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral("<="),
                                            QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("<>")};
    // The match is exact, so an empty operator, or "= " with a blank, throws as well.
    if (!comparacoes.contains(operador))
        throw std::invalid_argument(QStringLiteral("Operador de pesquisa inválido: \"%1\"").arg(operador).toStdString());
    return operador + u' ' + Literal(v) + u' ';
}

// Column and text are folded the same way, so the comparison ignores case in the first two modes.
// For example, NOME, Maiusculas, "Iniciado" and "jo" give WHERE Upper("NOME") LIKE 'JO%' and a
// closing blank.
QString LinhaWhere(const QString& campo, ModoCaixa modo, const QString& operador, const QString& texto)
{
    const QString coluna = Identificador(campo);
    switch (modo) {
    case ModoCaixa::Maiusculas:
        return QStringLiteral("WHERE Upper(") + coluna + QStringLiteral(") ") + Predicado(operador, texto.toUpper());
    case ModoCaixa::Minusculas:
        return QStringLiteral("WHERE Lower(") + coluna + QStringLiteral(") ") + Predicado(operador, texto.toLower());
    case ModoCaixa::Identico:
        break;
    }
    return QStringLiteral("WHERE ") + coluna + u' ' + Predicado(operador, texto);
}

QStringList Envolver(const QString& sql, const QString& abertura, const QString& fechamento)
{
    return {abertura, sql, fechamento, MarcadorWhere, MarcadorOrderBy};
}

namespace {

// Index of the last line holding `marcador`, -1 when none does.
qsizetype ultimaLinha(const QStringList& linhas, const QString& marcador)
{
    // Searched from the end because the caller's statement is an earlier entry and may hold the
    // same marker text; the wrapper's own markers come after it.
    for (qsizetype i = linhas.size() - 1; i >= 0; --i)
        if (linhas[i].contains(marcador))
            return i;
    return -1;
}

} // namespace

// With the entries abertura, sql, fechamento, WHERE marker, old line, ORDER BY marker, w is 3 and
// o is 5: entries 3 and 4 go, and the marker and the new line take their places. The ORDER BY
// marker and the sort below it survive a new search.
void EscreverWhere(QStringList& linhas, const QString& linhaWhere)
{
    qsizetype w = ultimaLinha(linhas, MarcadorWhere);
    const qsizetype o = ultimaLinha(linhas, MarcadorOrderBy);
    if (w < 0) // no marker: the lines go where the wrapper's marker would be
        w = o < 0 ? linhas.size() : o;
    else if (o > w)
        linhas.remove(w, o - w);
    linhas.insert(w, MarcadorWhere);
    linhas.insert(w + 1, linhaWhere);
}

void EscreverOrderBy(QStringList& linhas, const QString& campo)
{
    // A search line lies above this marker, so cutting the list here keeps it. With no marker
    // nothing is cut and both lines are appended.
    const qsizetype o = ultimaLinha(linhas, MarcadorOrderBy);
    if (o >= 0)
        linhas.resize(o);
    linhas << MarcadorOrderBy << QStringLiteral("ORDER BY ") + Identificador(campo);
}

namespace {

// Where the statement's own top-level WHERE and ORDER BY keywords start and end (character
// offsets; -1 when absent). Words inside parentheses, comments and literals never count, so an
// analytic "over (order by ...)" or a sub-query's condition cannot be taken for the statement's.
struct Clausulas {
    qsizetype where = -1, fimWhere = -1, order = -1, fimOrder = -1;
};

Clausulas clausulas(const QString& texto)
{
    using kv::db::SqlToken;
    const QVector<SqlToken> tokens = kv::db::tokenizeSql(texto);
    Clausulas c;
    int profundidade = 0;
    qsizetype pos = 0;
    // `pos` adds up the lengths of the tokens passed so far. It is an offset into `texto` only as
    // long as the tokens, blanks and comments included, cover the text without gaps.
    for (qsizetype i = 0; i < tokens.size(); pos += tokens[i].text.size(), ++i) {
        const SqlToken& t = tokens[i];
        if (t.isPunct(u"("))
            ++profundidade;
        else if (t.isPunct(u")"))
            profundidade = std::max(0, profundidade - 1);
        if (profundidade != 0 || !t.is(SqlToken::Word))
            continue;
        if (c.where < 0 && c.order < 0 && t.isWord(u"where")) {
            c.where = pos;
            c.fimWhere = pos + t.text.size();
        } else if (c.order < 0 && t.isWord(u"order")) {
            // "order" counts only when "by" follows, with blanks or comments allowed between. For
            // "order", two blanks and "by" at offset 10, `fim` goes from 15 to 17 and fimOrder
            // becomes 19.
            qsizetype j = i + 1, fim = pos + t.text.size();
            while (j < tokens.size() && (tokens[j].is(SqlToken::Space) || tokens[j].is(SqlToken::Comment)))
                fim += tokens[j++].text.size();
            if (j < tokens.size() && tokens[j].isWord(u"by")) {
                c.order = pos;
                c.fimOrder = fim + tokens[j].text.size();
            }
        }
    }
    return c;
}

// Text from `inicio` to `fim`, past the one blank that follows a keyword.
QString trecho(const QString& texto, qsizetype inicio, qsizetype fim)
{
    if (inicio < fim && texto[inicio].isSpace())
        ++inicio;
    // mid() takes a length of -1 as "up to the end", so the length is kept from going negative.
    return texto.mid(inicio, std::max<qsizetype>(0, fim - inicio));
}

} // namespace

QString OrdenarTexto(const QString& texto, const QString& campo)
{
    const Clausulas c = clausulas(texto);
    // A closing line break belongs to neither clause. When the text has no clause it stays in
    // `cabeca`, and the new ORDER BY starts on the line after it.
    const qsizetype fim = texto.endsWith(u'\n') ? texto.size() - 1 : texto.size();
    QString cabeca = texto, parteWhere, parteOrder;
    if (c.where >= 0) {
        cabeca = texto.left(c.where);
        parteWhere = trecho(texto, c.fimWhere, c.order >= 0 ? c.order : fim);
    } else if (c.order >= 0) {
        cabeca = texto.left(c.order);
    }
    if (c.order >= 0)
        parteOrder = trecho(texto, c.fimOrder, fim);

    QString novo = cabeca;
    parteWhere = parteWhere.trimmed();
    // An empty condition is dropped together with its keyword, since a bare WHERE would not parse.
    if (!parteWhere.isEmpty()) {
        novo += QStringLiteral(" where ") + parteWhere;
        // A condition ending in a line comment would swallow the ORDER BY written after it.
        const QVector<kv::db::SqlToken> tokens = kv::db::tokenizeSql(parteWhere);
        if (!tokens.isEmpty() && tokens.last().is(kv::db::SqlToken::Comment) && tokens.last().text.startsWith(u"--"))
            novo += u'\n';
    }
    const QString q = Identificador(campo);
    const QString ascendente = QStringLiteral(" ASC /* ORDER ASC */");
    // The direction is recognised only in the exact wording written below. Sorting repeatedly by
    // one field therefore gives ASC, then DESC, then ASC again, while a hand-written "order by" in
    // other wording counts as not yet sorted and gives ASC.
    const QString direcao = texto.contains(QStringLiteral(" order by ") + q + ascendente)
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : ascendente;
    if (parteOrder != q)
        novo += QStringLiteral(" order by ") + q + direcao;
    return novo;
}

} // namespace Pesquisa
