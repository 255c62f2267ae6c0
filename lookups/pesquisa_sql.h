#pragma once
#include <QString>
#include <QStringList>

// The SQL the lookup dialogs write around a caller's statement. The caller's statement becomes an
// inline view; searches and title sorts write one line after a fixed comment line each (the clause
// markers), so that the next search or sort finds and replaces exactly its own line. User text
// enters only as a string literal with its single quotes doubled, field names only as quoted
// identifiers with their double quotes doubled: nothing typed can change the statement's structure.
namespace Pesquisa {

inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// "nome" with every inner double quote doubled.
QString Identificador(const QString& nome);
// 'valor' with every inner single quote doubled.
QString Literal(const QString& valor);

// The predicate for an operator of the operator lists and the search text: LIKE with the
// wildcards of "Contendo", "Iniciado", "Finalizado", or the comparison itself. Ends in a blank.
QString Predicado(const QString& operador, const QString& valor);

// How the search compares: both sides in upper case, both in lower case, or as they are.
enum class ModoCaixa { Maiusculas, Minusculas, Identico };

// "WHERE <column expression> <predicate>" for a search on `campo`.
QString LinhaWhere(const QString& campo, ModoCaixa modo, const QString& operador, const QString& texto);

// The wrapped statement: `abertura`, the caller's statement as one entry, `fechamento`, then the
// two markers.
QStringList Envolver(const QString& sql, const QString& abertura, const QString& fechamento);

// Replaces the previous search's line (if any) by `linhaWhere`, right after the WHERE marker.
void EscreverWhere(QStringList& linhas, const QString& linhaWhere);
// Drops everything from the ORDER BY marker on and writes the marker and an ORDER BY `campo`.
void EscreverOrderBy(QStringList& linhas, const QString& campo);

// The first generation's title sort, on the caller's own statement text (every line ended by a
// line break): the statement's top-level WHERE condition kept, its ORDER BY replaced by `campo`,
// ascending, or descending when the text already sorts ascending by it.
QString OrdenarTexto(const QString& texto, const QString& campo);

} // namespace Pesquisa
