// The SQL the lookups write: predicates, the WHERE and ORDER BY lines at their markers, the first
// generation's rewrite of a statement's own clauses, and a fuzz of typed text and field names
// that must never change a statement's structure.
#include "lookups/pesquisa_sql.h"

#include "db/sql_lexer.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Pesquisa;

namespace {

// The statement's structure: its tokens' kinds, and the text of every token that is neither a
// literal nor a quoted name (what typed text may change lives only inside those two).
QStringList estrutura(const QString& sql)
{
    // Each token becomes one list entry, so two statements compare equal when they have the same
    // tokens in the same order, whatever their literals and quoted names hold. Text that closed
    // its literal early would spill out as extra entries: = 'x' or 1=1 gives more tokens than =
    // 'x'' or 1=1'.
    QStringList s;
    for (const auto& t : kv::db::tokenizeSql(sql)) {
        if (t.is(kv::db::SqlToken::String))
            s << QStringLiteral("<literal>");
        else if (t.is(kv::db::SqlToken::QuotedIdent))
            s << QStringLiteral("<name>");
        else
            s << t.text;
    }
    return s;
}

} // namespace

// Qt Test runs the private slots and pairs each one with the slot of the same name ending in
// _data, calling the test once per row. The rows compare whole strings, so every blank in an
// expected value counts.
class TstPesquisaSql : public QObject {
    Q_OBJECT

private slots:
    void predicado_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado");
        // The predicate ends in a blank in every row, and the operator decides on which side of
        // the text the % goes.
        QTest::newRow("contendo") << "Contendo" << "boi" << "LIKE '%boi%' ";
        QTest::newRow("iniciado") << "Iniciado" << "boi" << "LIKE 'boi%' ";
        QTest::newRow("finalizado") << "Finalizado" << "boi" << "LIKE '%boi' ";
        QTest::newRow("igual") << "=" << "10" << "= '10' ";
        QTest::newRow("diferente") << "<>" << "10" << "<> '10' ";
        QTest::newRow("blanks trimmed") << "=" << "  a b  " << "= 'a b' ";
        QTest::newRow("quote doubled") << "Contendo" << "O'Brien" << "LIKE '%O''Brien%' ";
        // The typed quote is doubled, so the literal runs on to the final quote and the or and the
        // -- stay inside it as plain text.
        QTest::newRow("quote ending the text") << "=" << "x' or 1=1 --" << "= 'x'' or 1=1 --' ";
        // A typed % or _ isn't escaped and keeps its wildcard meaning in LIKE.
        QTest::newRow("wildcards kept") << "Iniciado" << "10%_a" << "LIKE '10%_a%' ";
        // Empty text still gives a valid predicate: '%%' matches every value that isn't null.
        QTest::newRow("empty") << "Contendo" << "" << "LIKE '%%' ";
    }
    void predicado()
    {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QCOMPARE(Predicado(operador, valor), esperado);
    }

    void predicadoRefusesOtherOperators()
    {
        // The operator is written outside any literal, where doubling quotes can't contain it, so
        // an unknown one, the null string included, must throw rather than reach the statement.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Predicado(QString(), QStringLiteral("a")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Predicado(QStringLiteral("= 1 or 1 ="), QStringLiteral("a")));
    }

    void linhaWhere_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        // The mode changes both sides: the column is wrapped in Upper or Lower, and the typed text
        // is already folded in the literal, accented letters too (Ação becomes AÇÃO).
        QTest::newRow("upper") << int(ModoCaixa::Maiusculas) << "DESCRICAO"
                               << "WHERE Upper(\"DESCRICAO\") LIKE '%AÇÃO 03%' ";
        QTest::newRow("lower") << int(ModoCaixa::Minusculas) << "DESCRICAO"
                               << "WHERE Lower(\"DESCRICAO\") LIKE '%ação 03%' ";
        QTest::newRow("as typed") << int(ModoCaixa::Identico) << "DESCRICAO" << "WHERE \"DESCRICAO\" LIKE '%Ação 03%' ";
        // A quote inside a field name is doubled, so A"B stays one quoted name.
        QTest::newRow("quote in name") << int(ModoCaixa::Identico) << "A\"B" << "WHERE \"A\"\"B\" LIKE '%Ação 03%' ";
    }
    void linhaWhere()
    {
        QFETCH(int, modo);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        // The mode travels through the table as an int and is cast back here. The blanks around
        // the typed text must be gone from the literal.
        QCOMPARE(LinhaWhere(campo, ModoCaixa(modo), QStringLiteral("Contendo"), QStringLiteral(" Ação 03 ")), esperado);
    }

    // Searches and sorts in any order each replace only their own line.
    void linesAtTheMarkers()
    {
        // The line break inside the statement checks that it stays a single list item, which keeps
        // the markers at fixed positions.
        const QString sql = QStringLiteral("select a,\n b from t");
        QStringList l = Envolver(sql, QStringLiteral("SELECT * FROM ("), QStringLiteral(")"));
        QCOMPARE(l, (QStringList{"SELECT * FROM (", sql, ")", MarcadorWhere, MarcadorOrderBy}));
        EscreverWhere(l, QStringLiteral("WHERE 1"));
        EscreverOrderBy(l, QStringLiteral("B"));
        // The second search must replace WHERE 1 and leave the ORDER BY written in between
        // untouched.
        EscreverWhere(l, QStringLiteral("WHERE 2"));
        QCOMPARE(l, (QStringList{"SELECT * FROM (", sql, ")", MarcadorWhere, "WHERE 2", MarcadorOrderBy, "ORDER BY \"B\""}));
        EscreverOrderBy(l, QStringLiteral("A\"x"));
        QCOMPARE(l.mid(3), (QStringList{MarcadorWhere, "WHERE 2", MarcadorOrderBy, "ORDER BY \"A\"\"x\""}));
        // A caller's statement that holds a marker's text itself is left alone.
        QStringList m = Envolver(QStringLiteral("select 1 x from dual /* Clausula WHERE */"), "SELECT * FROM (", ")");
        // Here item 1 contains the marker's text, yet the new line must follow the marker that
        // stands as its own item at index 3.
        EscreverWhere(m, QStringLiteral("WHERE 3"));
        QCOMPARE(m[1], QStringLiteral("select 1 x from dual /* Clausula WHERE */"));
        QCOMPARE(m.mid(3), (QStringList{MarcadorWhere, "WHERE 3", MarcadorOrderBy}));
    }

    void ordenarTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("esperado");
        // With no clause to rewrite, the order is appended after the text's final line break,
        // which stays.
        QTest::newRow("neither") << "select * from t\n" << "A" << "select * from t\n order by \"A\" ASC /* ORDER ASC */";
        QTest::newRow("where only") << "select * from t\nwhere x = :WordSearch\n" << "A"
                                    << "select * from t\n where x = :WordSearch order by \"A\" ASC /* ORDER ASC */";
        QTest::newRow("order only") << "select * from t\norder by b\n" << "A"
                                    << "select * from t\n order by \"A\" ASC /* ORDER ASC */";
        // The blank before where stays and the rewrite adds another, hence the two blanks; the old
        // order, desc included, is gone.
        QTest::newRow("both") << "select * from t where x = 1 order by b desc\n" << "A"
                              << "select * from t  where x = 1 order by \"A\" ASC /* ORDER ASC */";
        // OrdenarTexto gets only the text and the field, so the previous direction has to be read
        // from the statement itself. The input is the result of an earlier pass, and each pass
        // adds one more blank before the where.
        QTest::newRow("second click descends")
            << "select * from t  where x = 1 order by \"A\" ASC /* ORDER ASC */\n" << "A"
            << "select * from t   where x = 1 order by \"A\" DESC /* ORDER DESC */";
        QTest::newRow("third click ascends")
            << "select * from t  where x = 1 order by \"A\" DESC /* ORDER DESC */\n" << "A"
            << "select * from t   where x = 1 order by \"A\" ASC /* ORDER ASC */";
        QTest::newRow("other title ascends")
            << "select * from t order by \"A\" ASC /* ORDER ASC */\n" << "B"
            << "select * from t  order by \"B\" ASC /* ORDER ASC */";
        // An order on the same title without a direction is removed and not replaced; only the
        // blank before it remains.
        QTest::newRow("order exactly the title is dropped") << "select * from t order by \"A\"\n" << "A"
                                                            << "select * from t ";
        QTest::newRow("quote in name doubled") << "select * from t\n" << "A\"B"
                                               << "select * from t\n order by \"A\"\"B\" ASC /* ORDER ASC */";
        // Keywords inside parentheses, literals, comments or longer words are not the statement's.
        QTest::newRow("analytic order before where")
            << "select a, row_number() over (order by b) n from t where c = 1\n" << "A"
            << "select a, row_number() over (order by b) n from t  where c = 1 order by \"A\" ASC /* ORDER ASC */";
        QTest::newRow("sub-query where")
            << "select * from (select * from u where k = 2) v where c = 1\n" << "A"
            << "select * from (select * from u where k = 2) v  where c = 1 order by \"A\" ASC /* ORDER ASC */";
        QTest::newRow("words containing where")
            << "select nowhere, 'where' w from t /* where */ where c = 1\n" << "A"
            << "select nowhere, 'where' w from t /* where */  where c = 1 order by \"A\" ASC /* ORDER ASC */";
        // The line break after the condition must survive here, otherwise the -- comment would
        // swallow the new order by.
        QTest::newRow("condition ending in a comment")
            << "select * from t where c = 1 -- only these\n" << "A"
            << "select * from t  where c = 1 -- only these\n order by \"A\" ASC /* ORDER ASC */";
    }
    void ordenarTexto()
    {
        QFETCH(QString, texto);
        QFETCH(QString, campo);
        QFETCH(QString, esperado);
        QCOMPARE(OrdenarTexto(texto, campo), esperado);
    }

    // Typed text and field names of every awkward kind, up to 10,000 characters: the WHERE line
    // and the ORDER BY line keep the structure of a plain search.
    void fuzzNeverChangesTheStructure()
    {
        const QStringList pecas = {"'", "''", "\"", "%", "_", "\n", "\r\n", "ção", "É", " ", "--", "/*", "*/", ")", "(",
                                   ";", ":x", "\\", "a", "0", "\t", "ü", "or 1=1"};
        const QStringList operadores = {"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>"};
        // The fixed seed gives the same inputs on every run, so a failure can be repeated.
        QRandomGenerator rng(15);
        auto aleatorio = [&](int maximo) {
            QString s;
            // The upper bound of bounded() is exclusive, so n runs from 0 to maximo and empty text
            // and names occur too. The last piece may carry the result a few characters past n.
            const int n = int(rng.bounded(maximo + 1));
            while (s.size() < n)
                s += pecas[int(rng.bounded(pecas.size()))];
            return s;
        };
        for (int i = 0; i < 400; ++i) {
            // Only 8 of the 400 rounds (0, 50, up to 350) may draw a long text, which keeps the
            // run short.
            const QString texto = aleatorio(i % 50 == 0 ? 10000 : 40);
            const QString campo = aleatorio(20);
            const QString op = operadores[i % operadores.size()];
            for (auto modo : {ModoCaixa::Maiusculas, ModoCaixa::Minusculas, ModoCaixa::Identico}) {
                QStringList l = Envolver(QStringLiteral("select * from t"), "SELECT * FROM (", ")");
                // The copy is taken before any WHERE is written, so both lists start from the same
                // wrapped statement.
                QStringList base = l;
                EscreverWhere(l, LinhaWhere(campo, modo, op, texto));
                // The plain search shares the mode and the operator, since both change tokens
                // outside the literal; only the field and the text may differ.
                EscreverWhere(base, LinhaWhere(QStringLiteral("A"), modo, op, QStringLiteral("x")));
                // The lines are joined before the comparison because an unclosed literal or
                // comment would show by swallowing the lines after it.
                QCOMPARE(estrutura(l.join(u'\n')), estrutura(base.join(u'\n')));
            }
            // Neither input has an order yet, so both results ascend and only the quoted name can
            // differ.
            QCOMPARE(estrutura(OrdenarTexto(QStringLiteral("select * from t where a = 1\n"), campo)),
                     estrutura(OrdenarTexto(QStringLiteral("select * from t where a = 1\n"), QStringLiteral("A"))));
        }
    }
};

QTEST_APPLESS_MAIN(TstPesquisaSql)
#include "tst_pesquisa_sql.moc"
