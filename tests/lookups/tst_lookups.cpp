// The lookup dialogs over a small plant database, driven through real keys and clicks while their
// modal run is scripted: the key table of each generation, searches finding none, one or many
// rows, hidden ROWIDs, sorts, the report lookup's marks and active flag, the first generation's
// statement rewrite, and what failures leave behind.
#include "data/U_Datamodule_Library.h"
#include "lookups/C_PesquisaGlobal.h"
#include "lookups/C_PesquisaGlobal2.h"
#include "lookups/C_PesquisaGlobal5.h"
#include "lookups/C_PesquisaGlobal5Report.h"
#include "lookups/modelo_pesquisa_report.h"
#include "tests/support/kovra_process.h"

#include "db/database.h"
#include "db/query.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/query_table_model.h"
#include "ui/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

// Each dialog test installs a script with roteiro() and then calls Open on one of four long-lived
// forms. Open runs the script in place of a modal loop; the script sends keys and copies what it
// sees into locals, which the test compares once Open has returned. The forms, the data module and
// the connection are built once, so typed text and case modes carry from test to test, and tests
// reset what they depend on. Errors reported through the data module gather in one list, emptied
// before each run. Other tests start the kovra program on the same database file.
const QString kLinhas = QStringLiteral("select id_linha_producao, descricao, ativa from kovra_pcp.linha_producao");
// The leading constant fills the report lookup's mark column in a multiple choice. The alias ativo
// is what turns on the active-flag panel; the same column under its own name, as in kLinhas,
// leaves the panel off.
const QString kLinhasAtivo =
    QStringLiteral("select 0 sel, id_linha_producao, descricao, ativa ativo from kovra_pcp.linha_producao");

// What a key did: closed the dialog with OK or Cancel, ran a search, or nothing.
QString efeito(QDialog& d, int linhasAntes, int linhasDepois)
{
    // Visibility is asked first because the result code means something only once the dialog has
    // closed. A closing code other than Accepted counts as a cancel.
    if (!d.isVisible())
        return d.result() == QDialog::Accepted ? QStringLiteral("ok") : QStringLiteral("cancel");
    // A search is recognised by a changed row count alone, so the text searched for has to change
    // it. The key tests type "desossa", which takes the grid from 6 rows to 3; a search that kept
    // 6 would read as "nothing".
    return linhasDepois != linhasAntes ? QStringLiteral("search") : QStringLiteral("nothing");
}

// A grid that has no model yet counts as empty instead of dereferencing a null pointer.
int linhasNaGrade(TPesquisaBase& d) { return d.DBGrid1->model() ? d.DBGrid1->model()->rowCount() : 0; }

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each one from the slot
// of the same name ending in _data, once per row.
class TstLookups : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // The test's own connection. The data module receives its handle in initTestCase, so it has to
    // stay open until the forms and the module are gone.
    std::unique_ptr<kv::db::Database> host;
    // Filled by the handler passed to DBSync, it plays the part of the error window: an empty list
    // means that nothing was reported there. Exceptions that leave Open do not pass through it.
    QStringList errors;
    // The generation names in the data tables map to these four: "current" is g5, "report" is rep,
    // "second" is g2 and "first" is g1.
    std::unique_ptr<TF_PesquisaGlobal5> g5;
    std::unique_ptr<TF_PesquisaGlobal5Report> rep;
    std::unique_ptr<TF_PesquisaGlobal2> g2;
    std::unique_ptr<TF_PesquisaGlobal> g1;

    // Uses a query of its own rather than a dialog's, so it can also change the database while a
    // dialog is open, as the failed sort test does.
    void executar(const QString& sql)
    {
        kv::db::Query q(*host);
        q.setSqlText(sql);
        q.execute();
    }

    // The modal run: the dialog shown, `acoes` done by a person, then Cancel if still open.
    static void roteiro(kv::ui::ScriptedDialogs& script, const std::function<void(QDialog&)>& acoes)
    {
        // The actions are copied into the handler because it runs later, inside Open, after
        // roteiro() has returned. The tests' lambdas hold references to the test's locals, so Open
        // has to be called while those are still in scope.
        script.onExec = [acoes](QDialog& d) {
            d.show();
            d.activateWindow();
            // Key delivery and the hasFocus() checks depend on an active window. A timeout only
            // warns, and the checks that follow tell whether it mattered.
            if (!QTest::qWaitForWindowActive(&d))
                qWarning("dialog not active");
            QCoreApplication::processEvents(); // the grid fetches its first screen as it lays out
            acoes(d);
            // A failed QVERIFY or QCOMPARE inside the actions returns from that lambda alone.
            // Rejecting here closes the dialog even then, so Open can return to the test.
            if (d.isVisible())
                d.reject();
            return d.result();
        };
    }

    static void digitar(QLineEdit* caixa, const QString& texto)
    {
        // The selection makes the typed text replace whatever an earlier test left in the box. An
        // empty text types nothing and would leave the old one standing, so tests that want an
        // empty box call clear().
        caixa->selectAll();
        QTest::keyClicks(caixa, texto);
        QCOMPARE(caixa->text(), texto);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        const QString db = tmp.filePath(QStringLiteral("plant.db"));
        // The program under test creates the database file, so the file and its tables have to
        // exist before the host connection opens it and the rows below go in.
        const kvtest::KovraRun created = kvtest::runKovra({"db", "create", db});
        QVERIFY2(created.code == 0, created.err.constData());
        host = std::make_unique<kv::db::Database>(QStringLiteral("host"));
        host->setParams({"SERVER NAME=" + db, QStringLiteral("USER NAME=TESTE")});
        host->open();
        // The values are ID, description, company and active flag. The tests count on them: three
        // DESOSSA and two QUARTEIO rows, four active (1, 2, 4, 6) and two inactive (3, 5), three
        // rows of company 1. The last description carries a quote, a percent sign and an
        // underscore for the matching tests; its doubled quote is SQL's way to write one.
        const char* linhas[] = {"1, 'DESOSSA 01', 1, 1", "2, 'DESOSSA 02', 1, 1", "3, 'DESOSSA 03', 1, 0",
                                "4, 'QUARTEIO 01', 2, 1", "5, 'QUARTEIO 02', 2, 0", "6, 'O''BRIEN 10% A_B', 3, 1"};
        for (const char* l : linhas)
            executar(QStringLiteral("insert into kovra_pcp.linha_producao (id_linha_producao, descricao, codigo_empresa, "
                                    "ativa) values (%1)")
                         .arg(QLatin1String(l)));
        // Gives the sequences 7, 14 and 21 on 1, 2 and 3 March 2024. The first arg() replaces both
        // places marked %1, so i = 2 yields ID 2, sequence 14 and the date 02/03/2024.
        for (int i = 1; i <= 3; ++i)
            executar(QStringLiteral("insert into kovra_pec.registro_abate (id_registro_abate, sequencia_abate, data_abate, "
                                    "codigo_empresa) values (%1, %2, to_date('0%1/03/2024', 'DD/MM/YYYY'), 1)")
                         .arg(i)
                         .arg(i * 7));

        DataModule_Library = kv::ui::Application::instance().createForm<TDataModule_Library>();
        // Connects the module to the host's handle before the dialogs are built. The handler
        // stores each reported exception as text, which lets a test tell an error shown to the
        // user from one thrown at the caller.
        DataModule_Library->DBSync(host->handle(), [this](QObject*, const std::exception& e) {
            errors << kv::ui::errorMessage(e);
        });
        g5 = std::make_unique<TF_PesquisaGlobal5>();
        rep = std::make_unique<TF_PesquisaGlobal5Report>();
        g2 = std::make_unique<TF_PesquisaGlobal2>();
        g1 = std::make_unique<TF_PesquisaGlobal>();
    }

    void cleanupTestCase()
    {
        // Undoes initTestCase backwards: dialogs, then the data module, then the connection whose
        // handle the module was given. The global pointer is cleared after the delete so that it
        // does not dangle.
        g5.reset();
        rep.reset();
        g2.reset();
        g1.reset();
        delete DataModule_Library;
        DataModule_Library = nullptr;
        host.reset();
    }

    // Qt Test calls this before each data row as well as before each plain test, so errors from
    // one row cannot fail the next.
    void init() { errors.clear(); }

    // Enter, Esc and F3 from every control, generation by generation. The search box holds
    // "desossa" when the key is pressed, so a search shows three of the six rows.
    void keys_data()
    {
        // QFETCH finds these columns by name at run time and insists on the type, so a column
        // renamed or retyped here has to change in keys() too.
        QTest::addColumn<QString>("geracao");
        QTest::addColumn<QString>("controle");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<QString>("esperado");
        // One control with the expected effect of each of the three keys, in the words that
        // efeito() returns.
        struct Linha {
            const char* controle;
            const char *enter, *esc, *f3;
        };
        // The control names are Qt object names, looked up with findChild, so the report lookup's
        // grid appears as cxGrid1 although the code reaches it through DBGrid1. The generations
        // differ mostly on Enter away from the search box: the first two confirm, the second
        // generation's lists and radio buttons search. In the first generation Esc and F3 work
        // from the grid only.
        const std::pair<const char*, std::vector<Linha>> tabela[] = {
            {"current",
             {{"Word_Search", "search", "cancel", "search"},
              {"ComboBox1", "ok", "cancel", "search"},
              {"ComboBox2", "ok", "cancel", "search"},
              {"RadioMinuscula", "ok", "cancel", "search"},
              {"DBGrid1", "ok", "cancel", "search"}}},
            {"report",
             {{"Word_Search", "search", "cancel", "search"},
              {"ComboBox2", "ok", "cancel", "search"},
              {"RadioIdentico", "ok", "cancel", "search"},
              {"cxGrid1", "ok", "cancel", "search"}}},
            {"second",
             {{"Word_Search", "search", "cancel", "search"},
              {"ComboBox1", "search", "cancel", "search"},
              {"RadioMaiuscula", "search", "cancel", "search"},
              {"DBGrid1", "ok", "cancel", "search"}}},
            {"first",
             {{"Word_Search", "search", "nothing", "nothing"},
              {"RadioButton1", "search", "nothing", "nothing"},
              {"DBGrid1", "ok", "cancel", "search"}}},
        };
        // Sixteen controls times three keys make 48 rows, with tags such as "current DBGrid1
        // Enter" that can be named on the command line to run one case.
        for (const auto& [geracao, linhas] : tabela)
            for (const Linha& l : linhas)
                for (const auto& [tecla, nome, esperado] :
                     {std::tuple{int(Qt::Key_Return), "Enter", l.enter}, std::tuple{int(Qt::Key_Escape), "Esc", l.esc},
                      std::tuple{int(Qt::Key_F3), "F3", l.f3}})
                    QTest::addRow("%s %s %s", geracao, l.controle, nome)
                        << QString::fromLatin1(geracao) << QString::fromLatin1(l.controle) << tecla
                        << QString::fromLatin1(esperado);
    }
    void keys()
    {
        QFETCH(QString, geracao);
        QFETCH(QString, controle);
        QFETCH(int, tecla);
        QFETCH(QString, esperado);
        kv::ui::ScriptedDialogs script;
        QString visto;
        roteiro(script, [&](QDialog& d) {
            // The cast is unchecked: it holds because the dialogs run under this script are the
            // four forms, which share this base.
            auto& base = static_cast<TPesquisaBase&>(d);
            digitar(base.Word_Search, QStringLiteral("desossa"));
            auto* alvo = d.findChild<QWidget*>(controle);
            QVERIFY(alvo);
            alvo->setFocus();
            const int antes = linhasNaGrade(base);
            // Six rows with "desossa" already typed also shows that typing alone does not search;
            // the key that follows has to do it.
            QCOMPARE(antes, 6);
            // Sent to the control rather than to the dialog, so the key takes the route it takes
            // when that control has the focus.
            QTest::keyClick(alvo, Qt::Key(tecla));
            visto = efeito(d, antes, linhasNaGrade(base));
            if (visto == u"search" && tecla == Qt::Key_Return && d.isVisible())
                QVERIFY(base.DBGrid1->hasFocus()); // Enter's search hands the focus to the grid
        });
        if (geracao == u"current") {
            // The numbers are the result field, the default field and the default operator,
            // counted from 1. Here the dialog returns ID_LINHA_PRODUCAO, searches DESCRICAO and
            // starts with "Contendo".
            g5->Open(kLinhas, 1, 2, 3, pgWordSearch, {});
        } else if (geracao == u"report") {
            // The report lookup searches as it shows, so text left in the box by an earlier test
            // would cut down the six rows that the script expects.
            rep->Word_Search->clear();
            // Open puts the parameters back to their defaults before it returns, so each call has
            // to fill in again what it needs.
            rep->parametrosPesquisa.Sql = kLinhas;
            rep->Open();
        } else if (geracao == u"second") {
            // Operator numbers differ between generations: "Contendo" is 1 here and 3 in the
            // current one.
            g2->Open(kLinhas, 1, 2, 1, pgWordSearch);
        } else {
            // The first generation does not build the condition itself. The caller's statement
            // carries a :WordSearch parameter, and since the pattern is sent in capitals, the
            // column side needs Upper().
            g1->consulta().setSqlText(kLinhas + QStringLiteral(" where Upper(descricao) like :WordSearch"));
            g1->WordSearch = true;
            g1->Open();
        }
        // Compared after Open has returned. If the script stopped at a failed check, visto is
        // still empty and this fails as well.
        QCOMPARE(visto, esperado);
        QVERIFY(errors.isEmpty());
    }

    // Search, move with the keys, Enter: the row returned is the one highlighted, in every
    // generation, with a hidden first column (a ROWID, the report lookup's unused check-box
    // column) and without. 300 rows: End fetches past the first batch.
    void keysPickTheHighlightedRow_data()
    {
        QTest::addColumn<QString>("geracao");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<int>("esperado"); // the row's ID; 0: wherever PgDown lands
        // The five variants and seven key scripts below are crossed into 35 rows.
        const struct {
            const char* geracao;
        } geracoes[] = {{"current"}, {"current rowid"}, {"report"}, {"second"}, {"first"}};
        // "Enter" in the search box searches and moves the focus to the grid's first row, so two
        // Downs reach row 3. "search" leaves the focus in the box: the first Down only enters the
        // grid at row 1, and the second reaches row 2.
        const struct {
            const char* teclas;
            int esperado;
        } roteiros[] = {{"Enter Down Down", 3}, {"Enter Down Down Up", 2}, {"Enter End", 300}, {"Enter End Home", 1},
                        {"Enter PgDown", 0},    {"search Down Down", 2}, {"search Down", 1}};
        for (const auto& g : geracoes)
            for (const auto& r : roteiros)
                QTest::addRow("%s: %s", g.geracao, r.teclas) << g.geracao << r.teclas << r.esperado;
    }
    void keysPickTheHighlightedRow()
    {
        QFETCH(QString, geracao);
        QFETCH(QString, teclas);
        QFETCH(int, esperado);
        // Counts x from 1 to 300 and describes each row as "linha x". The search for "linha" keeps
        // them all, so a row's ID equals its position and the expected numbers can be read as row
        // numbers.
        const QString linhas = QStringLiteral("with n(x) as (select 1 from dual union all select x + 1 from n where x < 300) ");
        // The ROWID variant puts an extra first column in front, which moves the ID to field 2 and
        // the description to field 3.
        const QString colunas = geracao == u"current rowid" ? QStringLiteral("select 'R' || x rowid, x id, 'linha ' || x descricao from n")
                                                            : QStringLiteral("select x id, 'linha ' || x descricao from n");
        kv::ui::ScriptedDialogs script;
        int destacada = -1;
        bool colunaVisivel = false;
        roteiro(script, [&](QDialog& d) {
            auto& base = static_cast<TPesquisaBase&>(d);
            digitar(base.Word_Search, QStringLiteral("linha"));
            // Each word is one step. A word other than those tested for below is sent as PgDown,
            // so a new key name needs its own branch.
            for (const QString& tecla : teclas.split(u' ')) {
                // Asked again before each key, so that the keys follow the focus wherever the
                // dialog moves it, as they do for a person typing.
                QWidget* foco = QApplication::focusWidget();
                if (tecla == u"search")
                    base.Pesquisar(); // the search button: the focus stays in the search box
                else
                    QTest::keyClick(foco, tecla == u"Enter" ? Qt::Key_Return
                                          : tecla == u"Down" ? Qt::Key_Down
                                          : tecla == u"Up"   ? Qt::Key_Up
                                          : tecla == u"End"  ? Qt::Key_End
                                          : tecla == u"Home" ? Qt::Key_Home
                                                             : Qt::Key_PageDown);
            }
            QVERIFY(base.DBGrid1->hasFocus());
            // The highlight and the current row are separate states in a Qt view. They have to
            // agree, because the user sees the first while the keys move the second.
            const QModelIndexList selecionadas = base.DBGrid1->selectionModel()->selectedRows();
            QCOMPARE(selecionadas.size(), 1);
            QCOMPARE(selecionadas[0].row(), base.DBGrid1->currentIndex().row());
            // The current cell must not sit in a hidden first column. Noted here and checked after
            // Open has returned, together with the row.
            colunaVisivel = !base.DBGrid1->isColumnHidden(base.DBGrid1->currentIndex().column());
            // The row has to be in sight too; after End that means the grid has scrolled down to
            // row 300.
            QVERIFY(base.DBGrid1->viewport()->rect().intersects(base.DBGrid1->visualRect(base.DBGrid1->currentIndex())));
            QAbstractItemModel* m = base.DBGrid1->model();
            // The ID is found by its title, since a ROWID or the mark column in front of it shifts
            // its index from one variant to another.
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == u"ID")
                    destacada = m->index(selecionadas[0].row(), c).data().toInt();
            QTest::keyClick(base.DBGrid1, Qt::Key_Return);
        });
        int devolvida = -1;
        if (geracao.startsWith(u"current")) {
            const bool rowid = geracao == u"current rowid";
            // Result and default field move up by one when the ROWID is there: 2 and 3 instead of
            // 1 and 2.
            devolvida = g5->Open(linhas + colunas, rowid ? 2 : 1, rowid ? 3 : 2, 3, pgWordSearch, {}).toInt();
        } else if (geracao == u"report") {
            rep->parametrosPesquisa.Sql = linhas + colunas;
            rep->parametrosPesquisa.ResultField = 1;
            const auto lista = rep->Open();
            // A single choice still comes back as a list, holding the one value. A cancel would
            // give no list at all, which the first half of the test catches.
            QVERIFY(lista && lista->size() == 1);
            devolvida = lista->first().toInt();
        } else if (geracao == u"second") {
            devolvida = g2->Open(linhas + colunas, 1, 2, 1, pgWordSearch).toInt();
        } else {
            g1->consulta().setSqlText(linhas + colunas + QStringLiteral(" where upper(descricao) like :WordSearch"));
            g1->WordSearch = true;
            g1->ResultField = 1;
            devolvida = g1->Open().toInt();
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QVERIFY(colunaVisivel);
        // First the general rule, that what is returned is what was highlighted, then the exact
        // row. PgDown depends on the grid's height, so for it any ID above 2 will do.
        QCOMPARE(devolvida, destacada);
        if (esperado > 0)
            QCOMPARE(devolvida, esperado);
        else
            QVERIFY2(devolvida > 2, qPrintable(QString::number(devolvida)));
    }

    // The first generation lists its statement unfiltered at every show, and offers the last
    // search's text again, selected.
    void firstGenerationOffersTheLastSearch()
    {
        kv::ui::ScriptedDialogs script;
        // The first show filters the list down to the two QUARTEIO rows and is then cancelled by
        // roteiro(), leaving the text in the box.
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal&>(d);
            digitar(g.Word_Search, QStringLiteral("quarteio"));
            QTest::keyClick(g.Word_Search, Qt::Key_Return);
            QCOMPARE(linhasNaGrade(g), 2);
        });
        g1->consulta().setSqlText(kLinhas + QStringLiteral(" where Upper(descricao) like :WordSearch"));
        g1->WordSearch = true;
        g1->Open();
        QString texto, selecionado;
        int linhas = -1;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal&>(d);
            texto = g.Word_Search->text();
            selecionado = g.Word_Search->selectedText();
            linhas = linhasNaGrade(g);
        });
        // No statement is set again. This show has to run the one already there without the
        // filter: six rows, even though the box offers "quarteio".
        g1->Open();
        QCOMPARE(texto, QStringLiteral("quarteio"));
        QCOMPARE(selecionado, texto);
        QCOMPARE(linhas, 6);
    }

    // Defaults outside their lists (a one-column report list keeps DefaultField at 2) select the
    // first field and "Contendo": the list shows and the server sees a search it can run.
    void defaultsOutsideTheirLists_data()
    {
        // Field and operator count from 1, so 0 and -1 fall below the lists and 9, 10 and 12
        // beyond them. Because the test queries a single column, field 2 is outside as well.
        QTest::addColumn<QString>("geracao");
        QTest::addColumn<int>("campo");
        QTest::addColumn<int>("operador");
        QTest::newRow("report, one column, defaults") << "report" << 2 << 3;
        QTest::newRow("report, operator 0") << "report" << 1 << 0;
        QTest::newRow("report, operator 10") << "report" << 1 << 10;
        QTest::newRow("current, field 0") << "current" << 0 << 3;
        QTest::newRow("current, field 9, operator 12") << "current" << 9 << 12;
        QTest::newRow("second, field -1, operator 0") << "second" << -1 << 0;
    }
    void defaultsOutsideTheirLists()
    {
        QFETCH(QString, geracao);
        QFETCH(int, campo);
        QFETCH(int, operador);
        kv::ui::ScriptedDialogs script;
        QString selecao;
        int linhas = -1, depois = -1;
        roteiro(script, [&](QDialog& d) {
            // The common base of the generations that have a field list and an operator list. The
            // first generation is not in this table.
            auto& g = static_cast<TPesquisaCampos&>(d);
            // Both choices are joined into one text, "DESCRICAO|Contendo", so a single comparison
            // after Open covers them.
            selecao = g.ComboBox1->currentText() + u'|' + g.ComboBox2->currentText();
            linhas = linhasNaGrade(g);
            digitar(g.Word_Search, QStringLiteral("quarteio"));
            // F3 with "quarteio" has to leave two of the six rows. This shows that the fallback
            // choice also makes a statement that runs, not just a list that looks right.
            QTest::keyClick(g.Word_Search, Qt::Key_F3);
            depois = linhasNaGrade(g);
        });
        const QString umaColuna = QStringLiteral("select descricao from kovra_pcp.linha_producao");
        if (geracao == u"report") {
            rep->Word_Search->clear();
            rep->parametrosPesquisa.Sql = umaColuna;
            rep->parametrosPesquisa.DefaultField = campo;
            rep->parametrosPesquisa.DefaultOperator = operador;
            rep->Open();
        } else if (geracao == u"current") {
            g5->Open(umaColuna, 1, campo, operador, pgWordSearch, {});
        } else {
            g2->Open(umaColuna, 1, campo, operador, pgWordSearch);
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(selecao, QStringLiteral("DESCRICAO|Contendo"));
        QCOMPARE(linhas, 6);
        QCOMPARE(depois, 2);
    }

    // "&Localizar" reads grey while the search box is empty and dark once it holds text; "&OK" is
    // the tool bar's navy caption.
    void disabledCaptionLooksDisabled()
    {
        kv::ui::ScriptedDialogs script;
        QImage vazia, cheia;
        QColor ok;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            g.Word_Search->clear();
            // The button draws itself into an image in each state: first disabled, with the box
            // empty, then enabled by a single typed letter.
            vazia = g.B_Localiza->grab().toImage();
            QTest::keyClicks(g.Word_Search, QStringLiteral("a"));
            cheia = g.B_Localiza->grab().toImage();
            ok = g.B_OK->palette().color(QPalette::Active, QPalette::ButtonText);
        });
        g5->Open(kLinhas, 1, 2, 3, pgWordSearch, {});
        // The darkest pixel of the caption, as lightness.
        const auto maisEscuro = [](const QImage& img) {
            // Starts at the highest lightness, so an image without pixels would give 255. On a
            // button face the darkest pixel belongs to the caption.
            int menor = 255;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    menor = qMin(menor, QColor(img.pixel(x, y)).lightness());
            return menor;
        };
        QCOMPARE(vazia.size(), cheia.size());
        QVERIFY(vazia != cheia);
        // The margin keeps a barely visible difference from passing: if the enabled caption's
        // darkest pixel is 0, the disabled one has to be at least 61.
        QVERIFY2(maisEscuro(vazia) > maisEscuro(cheia) + 60,
                 qPrintable(QStringLiteral("%1 / %2").arg(maisEscuro(vazia)).arg(maisEscuro(cheia))));
        QCOMPARE(ok, QColor(0, 0, 128));
        // The search button keeps the dialog's ordinary caption colour and weight, unlike the bold
        // navy OK.
        QCOMPARE(g5->B_Localiza->palette().color(QPalette::Active, QPalette::ButtonText),
                 g5->palette().color(QPalette::Active, QPalette::ButtonText));
        QVERIFY(!g5->B_Localiza->font().bold());
        QVERIFY(g5->B_OK->font().bold());
    }

    // The report lookup's title sort and its fetch of the whole list run under the hourglass.
    void reportSortShowsTheHourglass()
    {
        kv::ui::ScriptedDialogs script;
        // Holds the cursor shape seen at each model signal, with -1 where no override cursor was
        // set.
        QList<int> cursores;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            const auto ver = [&] {
                cursores << (QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
            };
            // Both signals arrive while sortByColumn is still running: rowsInserted as the missing
            // rows are fetched, layoutAboutToBeChanged just before the new order. Looking after
            // the call would find the cursor already restored.
            connect(r.DBGrid1->model(), &QAbstractItemModel::layoutAboutToBeChanged, &r, ver);
            connect(r.DBGrid1->model(), &QAbstractItemModel::rowsInserted, &r, ver);
            r.DBGrid1->sortByColumn(1, Qt::DescendingOrder);
            // Ends the recording with the sort, so that later changes to the model, made without
            // the hourglass, do not enter the list.
            QObject::disconnect(r.DBGrid1->model(), nullptr, &r, nullptr);
            // The current row stays in sight in the new order.
            QVERIFY(r.DBGrid1->viewport()->rect().intersects(r.DBGrid1->visualRect(r.DBGrid1->currentIndex())));
        });
        rep->Word_Search->clear();
        // 2000 rows are more than the grid fetches for its first screen, so the sort has rows left
        // to fetch.
        rep->parametrosPesquisa.Sql =
            QStringLiteral("with n(x) as (select 1 from dual union all select x + 1 from n where x < 2000) select x from n");
        rep->parametrosPesquisa.DefaultField = 1;
        rep->Open();
        QVERIFY(cursores.size() >= 2); // rows fetched, then the order changed
        for (int c : cursores)
            QCOMPARE(c, int(Qt::WaitCursor));
        // The cursor is a stack in Qt; a missing restore would leave the hourglass up after the
        // dialog has gone.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // One row closes the dialog with that row; several leave the first current; none leaves an
    // empty grid, and OK then returns null.
    void searchFindsNoneOneOrMany_data()
    {
        QTest::addColumn<QString>("texto");
        // The rows left in the grid after the search, or -1 when the search finds one row and
        // closes the dialog by itself.
        QTest::addColumn<int>("linhas");
        QTest::addColumn<QVariant>("resultado");
        // The first of the three DESOSSA rows is current after the search, so confirming returns
        // ID 1.
        QTest::newRow("many") << "desossa" << 3 << QVariant(1.0);
        QTest::newRow("one") << "desossa 03" << -1 << QVariant(3.0);
        QTest::newRow("quote matched as a character") << "o'brien" << -1 << QVariant(6.0);
        QTest::newRow("blanks around ignored") << "  quarteio 02  " << -1 << QVariant(5.0);
        // In a LIKE pattern the underscore stands for one character and the percent sign for any
        // run. "A_B" finds only the end of row 6, and "DESOSSA%3" only DESOSSA 03.
        QTest::newRow("underscore keeps its meaning") << "A_B" << -1 << QVariant(6.0);
        QTest::newRow("percent keeps its meaning") << "DESOSSA%3" << -1 << QVariant(3.0);
        QTest::newRow("none") << "zzz" << 0 << QVariant();
    }
    void searchFindsNoneOneOrMany()
    {
        QFETCH(QString, texto);
        QFETCH(int, linhas);
        QFETCH(QVariant, resultado);
        kv::ui::ScriptedDialogs script;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            digitar(g.Word_Search, texto);
            QTest::keyClick(g.Word_Search, Qt::Key_Return);
            if (linhas < 0) {
                QVERIFY(!d.isVisible());
                // The dialog has already closed with its row, so no Enter may follow.
                return;
            }
            QVERIFY(d.isVisible());
            QCOMPARE(linhasNaGrade(g), linhas);
            if (linhas > 0)
                QCOMPARE(g.DBGrid1->currentIndex().row(), 0);
            // Confirms the current row. With no rows the same key still closes the dialog, and the
            // value returned is null.
            QTest::keyClick(g.DBGrid1, Qt::Key_Return);
        });
        const QVariant v = g5->Open(kLinhas, 1, 2, 3, pgWordSearch, {});
        QCOMPARE(v.isNull(), resultado.isNull());
        if (!resultado.isNull())
            QCOMPARE(v.toDouble(), resultado.toDouble());
    }

    // A ROWID field is hidden and missing from the field list, yet counts in DefaultField and
    // ResultField.
    void rowidHiddenYetReturned()
    {
        kv::ui::ScriptedDialogs script;
        QStringList campos;
        QString selecionado;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            // Collects the whole list, so the comparison after Open shows both that DESCRICAO is
            // offered and that ROWID is not.
            for (int i = 0; i < g.ComboBox1->count(); ++i)
                campos << g.ComboBox1->itemText(i);
            selecionado = g.ComboBox1->currentText();
            QVERIFY(g.DBGrid1->isColumnHidden(0));
            QVERIFY(!g.DBGrid1->isColumnHidden(1));
            // The second row, set on its visible column. The list is ordered by description, so
            // this is DESOSSA 02, whose hidden field 1 holds R2.
            g.DBGrid1->setCurrentIndex(g.DBGrid1->model()->index(1, 1));
            QTest::keyClick(g.DBGrid1, Qt::Key_Return);
        });
        const QVariant v = g5->Open(QStringLiteral("select 'R'||id_linha_producao as rowid, descricao from "
                                                   "kovra_pcp.linha_producao"),
                                    1, 2, 3, pgWordSearch, QStringLiteral("  DESCRICAO "));
        QCOMPARE(campos, QStringList{"DESCRICAO"});
        QCOMPARE(selecionado, QStringLiteral("DESCRICAO"));
        QCOMPARE(v.toString(), QStringLiteral("R2"));
        // The order argument was passed with blanks around it; the statement has to end with the
        // trimmed name in quotes.
        QCOMPARE(g5->Query->sql().last(), QStringLiteral("ORDER BY \"DESCRICAO\""));
    }

    // The second generation shows and offers a ROWID, and a one-row search leaves it open.
    void secondGenerationDifferences()
    {
        kv::ui::ScriptedDialogs script;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal2&>(d);
            // The call below asks for operator 3, which is "Finalizado" in this generation, and
            // for field 1, the ROWID.
            QCOMPARE(g.ComboBox2->currentText(), QStringLiteral("Finalizado"));
            QCOMPARE(g.ComboBox1->itemText(0), QStringLiteral("ROWID"));
            QVERIFY(!g.DBGrid1->isColumnHidden(0));
            g.ComboBox1->setCurrentIndex(0);
            g.ComboBox2->setCurrentIndex(0); // "Contendo"
            // Searches the ROWID itself: "r3" is contained in R3 alone. The single row does not
            // close the dialog, so Enter on the grid is needed, and result field 2 gives its
            // description.
            digitar(g.Word_Search, QStringLiteral("r3"));
            QTest::keyClick(g.Word_Search, Qt::Key_Return);
            QVERIFY(d.isVisible());
            QCOMPARE(linhasNaGrade(g), 1);
            QTest::keyClick(g.DBGrid1, Qt::Key_Return);
        });
        const QVariant v = g2->Open(QStringLiteral("select 'R'||id_linha_producao as rowid, descricao from "
                                                   "kovra_pcp.linha_producao"),
                                    2, 1, 3, pgWordSearch);
        QCOMPARE(v.toString(), QStringLiteral("DESOSSA 03"));
    }

    // Sorting writes the ORDER BY line, keeps the filter, and a later search keeps the sort;
    // clicking the same title again keeps the order ascending.
    void sortAndSearchKeepEachOther()
    {
        kv::ui::ScriptedDialogs script;
        QStringList primeiras;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            // Reads the description of the top row through the grid's model, so it shows the order
            // that the user sees.
            auto primeira = [&] { return g.DBGrid1->model()->index(0, 1).data().toString(); };
            digitar(g.Word_Search, QStringLiteral("desossa"));
            QTest::keyClick(g.Word_Search, Qt::Key_Return);
            QCOMPARE(linhasNaGrade(g), 3);
            // Emits the header's signal directly, as a click on the title would. Ascending by
            // ATIVA puts the inactive row on top, and among the three DESOSSA rows that is number
            // 3.
            g.DBGrid1->horizontalHeader()->sectionClicked(2); // ATIVA
            primeiras << primeira();
            QCOMPARE(linhasNaGrade(g), 3);
            // Had the second click turned the order round, an active row would now be first and
            // the second entry would not be DESOSSA 03.
            g.DBGrid1->horizontalHeader()->sectionClicked(2);
            primeiras << primeira();
            digitar(g.Word_Search, QStringLiteral("desossa 0"));
            QTest::keyClick(g.Word_Search, Qt::Key_F3);
            primeiras << primeira();
            // The first three lines are left out and the rest compared exactly: each marker is
            // followed by the one line it introduces. A new search replaces the WHERE line and
            // leaves the ORDER BY line alone.
            QCOMPARE(g.Query->sql().mid(3), (QStringList{Pesquisa::MarcadorWhere,
                                                         "WHERE Upper(\"DESCRICAO\") LIKE '%DESOSSA 0%' ",
                                                         Pesquisa::MarcadorOrderBy, "ORDER BY \"ATIVA\""}));
        });
        g5->Open(kLinhas, 1, 2, 3, pgWordSearch, {});
        QCOMPARE(primeiras, (QStringList{"DESOSSA 03", "DESOSSA 03", "DESOSSA 03"}));
    }

    // An empty search box still searches: the wildcards alone match every row whose column is
    // not null. The second call finds the text of the first, selected.
    void emptySearchAndCarriedText()
    {
        kv::ui::ScriptedDialogs script;
        int linhas = -1;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            g.Word_Search->clear();
            // With an empty box the button is disabled, yet F3 on the next line still searches.
            QVERIFY(!g.B_Localiza->isEnabled());
            QTest::keyClick(g.Word_Search, Qt::Key_F3);
            linhas = linhasNaGrade(g);
            // Typed without searching, so that the next show has a text to offer.
            digitar(g.Word_Search, QStringLiteral("quarteio"));
            QVERIFY(g.B_Localiza->isEnabled());
        });
        // The name is null for IDs 5 and 6. The pattern made of wildcards alone does not match a
        // null, which leaves 4 of the 6 rows.
        g5->Open(QStringLiteral("select case when id_linha_producao > 4 then null else descricao end nome from "
                                "kovra_pcp.linha_producao"),
                 1, 1, 3, pgWordSearch, {});
        QCOMPARE(linhas, 4);
        QString texto, selecionado;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            texto = g.Word_Search->text();
            selecionado = g.Word_Search->selectedText();
            QVERIFY(g.Word_Search->hasFocus());
        });
        g5->Open(kLinhas, 1, 2, 3, pgWordSearch, {});
        QCOMPARE(texto, QStringLiteral("quarteio"));
        QCOMPARE(selecionado, texto);
    }

    // Single style: no search panel, F3 does nothing, the grid has the focus; sorting works.
    void singleStyle()
    {
        kv::ui::ScriptedDialogs script;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            QVERIFY(!g.Panel1->isVisible());
            QVERIFY(!g.B_Localiza->isVisible());
            QVERIFY(g.DBGrid1->hasFocus());
            QTest::keyClick(g.DBGrid1, Qt::Key_F3);
            // The statement keeps its six lines. A search would have added a WHERE line and made
            // it seven.
            QCOMPARE(g.Query->sql().size(), 6);
            g.DBGrid1->horizontalHeader()->sectionClicked(1);
            QCOMPARE(g.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("DESOSSA 01"));
            // Sorted by description, O'BRIEN stands between the DESOSSA and the QUARTEIO rows, so
            // the sixth row is QUARTEIO 02.
            g.DBGrid1->setCurrentIndex(g.DBGrid1->model()->index(5, 1));
            QTest::keyClick(g.DBGrid1, Qt::Key_Return);
        });
        QCOMPARE(g5->Open(kLinhas, 2, 1, 1, pgSingle, QStringLiteral("ATIVA")).toString(), QStringLiteral("QUARTEIO 02"));
    }

    // The caller's statement rejected: the error goes to the caller and nothing is shown. A search
    // the server rejects goes to the error window; the dialog stays open with an empty grid, and
    // confirming returns null.
    void failures()
    {
        kv::ui::ScriptedDialogs script;
        // The statement fails before the dialog is run. The empty list of executed dialogs on the
        // next line confirms that nothing was shown.
        QVERIFY_THROWS_EXCEPTION(std::exception, g5->Open(QStringLiteral("select nada from lugar_nenhum"), 1, 1, 1,
                                                          pgWordSearch, {}));
        QVERIFY(script.executed.isEmpty());

        bool aberto = false;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal5&>(d);
            // A number compared as it stands with a text that is none.
            g.ComboBox1->setCurrentIndex(0);
            // Chosen by its text rather than its position, so the test does not depend on the
            // order of the operator list.
            g.ComboBox2->setCurrentIndex(g.ComboBox2->findText(QStringLiteral("<")));
            g.RadioIdentico->setChecked(true);
            digitar(g.Word_Search, QStringLiteral("x1"));
            QTest::keyClick(g.Word_Search, Qt::Key_Return);
            aberto = d.isVisible();
            QCOMPARE(linhasNaGrade(g), 0);
            // In the current generation Enter in the field list confirms. With the grid empty
            // there is no row to return, hence the null checked below.
            QTest::keyClick(g.ComboBox1, Qt::Key_Return);
        });
        const QVariant v = g5->Open(kLinhas, 1, 1, 3, pgWordSearch, {});
        // The case mode stays with the form between calls, so it is put back here for the tests
        // that follow.
        g5->RadioMaiuscula->setChecked(true);
        QVERIFY(aberto);
        QCOMPARE(errors.size(), 1);
        QVERIFY(v.isNull());
        // The hourglass must be gone after a failed search too, not just after one that worked.
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Dates and numbers searched in each case mode as the plant's server compares them.
    void dateAndNumberSearch_data()
    {
        // Field 1 is the sequence (7, 14, 21) and field 2 the date, 1 to 3 March. The operators
        // used are 1 contains, 2 starts with, 4 equal, 5 below and 7 above.
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("operador");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("linhas");
        QTest::newRow("date upper contains") << 2 << "RadioMaiuscula" << 1 << "/03/2024" << 3;
        QTest::newRow("date lower starts") << 2 << "RadioMinuscula" << 2 << "02/03" << 1;
        QTest::newRow("date identical equal") << 2 << "RadioIdentico" << 4 << "03/03/2024" << 1;
        QTest::newRow("date identical after") << 2 << "RadioIdentico" << 7 << "01/03/2024" << 2;
        // Read as text, only 14 starts with "1"; 7 and 21 do not.
        QTest::newRow("number upper starts") << 1 << "RadioMaiuscula" << 2 << "1" << 1;
        QTest::newRow("number identical equal") << 1 << "RadioIdentico" << 4 << "7" << 1;
        // Compared as numbers, 7 and 14 lie below 15. As text, "7" would sort after "15" and one
        // row would be lost.
        QTest::newRow("number identical below") << 1 << "RadioIdentico" << 5 << "15" << 2;
    }
    void dateAndNumberSearch()
    {
        QFETCH(int, campo);
        QFETCH(QString, modo);
        QFETCH(int, operador);
        QFETCH(QString, texto);
        QFETCH(int, linhas);
        kv::ui::ScriptedDialogs script;
        int vistas = -1;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal2&>(d);
            d.findChild<QRadioButton*>(modo)->setChecked(true);
            digitar(g.Word_Search, texto);
            QTest::keyClick(g.Word_Search, Qt::Key_Return);
            vistas = linhasNaGrade(g);
        });
        // The second generation stays open when a search finds one row, so a count of 1 can be
        // read from the grid like the others.
        g2->Open(QStringLiteral("select sequencia_abate, data_abate from kovra_pec.registro_abate"), 1, campo, operador,
                 pgWordSearch);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        QCOMPARE(vistas, linhas);
    }

    // The first generation: the pattern of each mode, the sort alternating ASC/DESC/ASC with the
    // statement's own condition and its parameter kept, GetResults of the last OK.
    void firstGeneration()
    {
        kv::ui::ScriptedDialogs script;
        QStringList padroes, ordem;
        QStringList sql;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal&>(d);
            // The pattern at the show, before any search: two wildcards around nothing, which
            // lists the statement unfiltered.
            padroes << g.Query->param(QStringLiteral("WordSearch")).value.toString();
            // The buttons are tried as starts with, ends with, contains. Ending with RadioButton1
            // matters: its pattern leaves three rows for the sorts below, while "%DESOSSA" matches
            // none.
            for (QRadioButton* r : {g.RadioButton2, g.RadioButton3, g.RadioButton1}) {
                r->setChecked(true);
                // The blanks around the word and its small letters are there to show that the
                // pattern is trimmed and put in capitals.
                digitar(g.Word_Search, QStringLiteral(" desossa "));
                QTest::keyClick(g.Word_Search, Qt::Key_Return);
                padroes << g.Query->param(QStringLiteral("WordSearch")).value.toString();
            }
            for (int i = 0; i < 3; ++i) {
                // Each click on the same title turns the order round, so the top row goes from
                // DESOSSA 01 to 03 and back. The count of 3 written beside it shows that the
                // filter survives.
                g.DBGrid1->horizontalHeader()->sectionClicked(0);
                ordem << g.DBGrid1->model()->index(0, 1).data().toString() + u'/'
                             + QString::number(linhasNaGrade(g));
            }
            sql = g.Query->sql();
            // After the third click the order is ascending, so the second row is ID 2, DESOSSA 02.
            g.DBGrid1->setCurrentIndex(g.DBGrid1->model()->index(1, 0));
            QTest::keyClick(g.DBGrid1, Qt::Key_Return);
        });
        // The statement brings an ORDER BY of its own, on descricao. After the clicks its end has
        // to be the order of the clicked title.
        g1->consulta().setSqlText(QStringLiteral("select id_linha_producao, descricao\nfrom kovra_pcp.linha_producao\n"
                                              "where Upper(descricao) like :WordSearch\norder by descricao desc"));
        g1->WordSearch = true;
        g1->ResultField = 2;
        const QVariant v = g1->Open();
        QCOMPARE(padroes, (QStringList{"%%", "DESOSSA%", "%DESOSSA", "%DESOSSA%"}));
        QCOMPARE(ordem, (QStringList{"DESOSSA 01/3", "DESOSSA 03/3", "DESOSSA 01/3"}));
        QVERIFY(sql.join(u'\n').endsWith(QStringLiteral("order by \"ID_LINHA_PRODUCAO\" ASC /* ORDER ASC */")));
        QCOMPARE(v.toString(), QStringLiteral("DESOSSA 02"));
        // GetResults reads another field of the row that was confirmed, counted from 1. Open
        // itself returned field 2 of that row.
        QCOMPARE(g1->GetResults(1).toDouble(), 2.0);

        // Cancelled: null, and GetResults still tells the last OK's row.
        roteiro(script, [](QDialog&) {});
        QVERIFY(g1->Open().isNull());
        QCOMPARE(g1->GetResults(2).toString(), QStringLiteral("DESOSSA 02"));
        // The statement has two fields, so a third gives null rather than an error.
        QVERIFY(g1->GetResults(3).isNull());
    }

    // A sort the server rejects: "Erro no filtro!", then the previous statement with its
    // parameter value back; when that cannot be reopened either, its error goes to the error window.
    void firstGenerationFailedSortRestores()
    {
        // The dialog reads a view of its own so that the test can take it away without touching
        // the tables that other tests use. Nothing remains of it afterwards.
        executar(QStringLiteral("create view kovra_pcp.v_linhas as select id_linha_producao, descricao, codigo_empresa "
                                "from kovra_pcp.linha_producao"));
        kv::ui::ScriptedDialogs script;
        QStringList antes, depois;
        QVariant empresa;
        roteiro(script, [&](QDialog& d) {
            auto& g = static_cast<TF_PesquisaGlobal&>(d);
            // Company 1 owns three of the six rows, which shows that the bound parameter reached
            // the first run.
            QCOMPARE(linhasNaGrade(g), 3);
            antes = g.Query->sql();
            executar(QStringLiteral("drop view kovra_pcp.v_linhas")); // the server loses what the statement reads
            // The sorted statement fails because the view is gone, and reopening the previous one
            // fails for the same reason. The first failure gives the message, the second the
            // single entry in errors.
            g.DBGrid1->horizontalHeader()->sectionClicked(0);
            depois = g.Query->sql();
            empresa = g.Query->param(QStringLiteral("EMPRESA")).value;
        });
        // This statement has a parameter of its own and no :WordSearch, so WordSearch is turned
        // off below.
        g1->consulta().setSqlText(QStringLiteral("select id_linha_producao, descricao from kovra_pcp.v_linhas\n"
                                              "where codigo_empresa = :EMPRESA"));
        g1->consulta().bindFloat(QStringLiteral("EMPRESA"), 1);
        g1->WordSearch = false;
        QVERIFY(g1->Open().isNull());
        QCOMPARE(script.messageTexts(), QStringList{"Erro no filtro!"});
        QCOMPARE(depois, antes);
        QCOMPARE(empresa.toDouble(), 1.0);
        QCOMPARE(errors.size(), 1);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // The report lookup in multi-select mode: marks, the one-row rule, the order of the result.
    void reportMultiSelect_data()
    {
        // The action names a branch of the script in reportMultiSelect(). "ok" has no branch: it
        // goes straight to the confirming Enter.
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("none marked") << "ok" << "" << QStringList{};
        // The search finds one row and closes the dialog, so that row is returned although nobody
        // marked it.
        QTest::newRow("one row, unmarked") << "ok" << "desossa 03" << QStringList{"DESOSSA 03"};
        QTest::newRow("all") << "all" << "" << QStringList{"DESOSSA 01", "DESOSSA 02", "DESOSSA 03", "QUARTEIO 01", "QUARTEIO 02", "O'BRIEN 10% A_B"};
        // Row 1 of three is marked and the marks are inverted, which leaves the other two.
        QTest::newRow("invert after marking one")
            << "invert" << "desossa" << QStringList{"DESOSSA 02", "DESOSSA 03"};
        QTest::newRow("clear") << "none" << "" << QStringList{};
        QTest::newRow("double click marks and confirms") << "dblclick" << "quarteio" << QStringList{"QUARTEIO 01", "QUARTEIO 02"};
        // In the descending grid the first and third rows are marked, DESOSSA 03 and then 01. The
        // result follows the order of the query, not that of the grid.
        QTest::newRow("sorted grid, result order") << "sorted" << "desossa" << QStringList{"DESOSSA 01", "DESOSSA 03"};
    }
    void reportMultiSelect()
    {
        QFETCH(QString, acao);
        QFETCH(QString, texto);
        QFETCH(QStringList, esperado);
        kv::ui::ScriptedDialogs script;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            QVERIFY(r.pnlMultiplasSelecao->isVisible());
            QVERIFY(!r.DBGrid1->isColumnHidden(TModeloPesquisaReport::ColunaMarca));
            QCOMPARE(r.ComboBox1->currentText(), QStringLiteral("DESCRICAO"));
            r.Word_Search->clear();
            QTest::keyClicks(r.Word_Search, texto);
            QTest::keyClick(r.Word_Search, Qt::Key_Return);
            // A search with one hit has closed the dialog already, and the remaining steps need it
            // open.
            if (!d.isVisible())
                return;
            // This model holds the marks in the order of the query. The grid's own model may show
            // the rows sorted, so a row number means different rows in the two.
            auto* m = r.colunas();
            if (acao == u"all")
                r.b_SelecionarTodos->click();
            if (acao == u"none") {
                r.b_SelecionarTodos->click();
                r.b_DesmarcarTodos->click();
            }
            if (acao == u"invert") {
                m->marcar(0, true);
                r.b_InverterSelecao->click();
            }
            if (acao == u"dblclick") {
                m->marcar(0, true);
                r.DBGrid1->setCurrentIndex(r.DBGrid1->model()->index(1, 2));
                // The double-click handler is called directly with row 1 current. It marks that
                // row as well and confirms, hence both QUARTEIO rows and no Enter after it.
                r.cxGrid1DBTableView1DblClick(r.DBGrid1);
                return;
            }
            if (acao == u"sorted") {
                r.DBGrid1->sortByColumn(2, Qt::DescendingOrder); // DESCRICAO
                QCOMPARE(r.DBGrid1->model()->index(0, 2).data().toString(), QStringLiteral("DESOSSA 03"));
                const int marca = TModeloPesquisaReport::ColunaMarca;
                // Ticked through the grid's model, as a click in the cell would do, so the row
                // numbers are those of the sorted view.
                r.DBGrid1->model()->setData(r.DBGrid1->model()->index(0, marca), Qt::Checked, Qt::CheckStateRole);
                r.DBGrid1->model()->setData(r.DBGrid1->model()->index(2, marca), Qt::Checked, Qt::CheckStateRole);
            }
            QTest::keyClick(r.DBGrid1, Qt::Key_Return);
        });
        rep->parametrosPesquisa.Sql =
            QStringLiteral("select 0 sel, id_linha_producao, descricao from kovra_pcp.linha_producao");
        // Fields count without the mark column: field 2 is DESCRICAO, although the select names it
        // third.
        rep->parametrosPesquisa.ResultField = 2;
        rep->parametrosPesquisa.DefaultField = 2;
        rep->parametrosPesquisa.utilizaMultiplasSelecao = true;
        const auto lista = rep->Open();
        // Having a list tells a confirmed dialog from a cancelled one; the list itself may be
        // empty, as when nothing is marked.
        QVERIFY(lista);
        QCOMPARE(*lista, esperado);
        QCOMPARE(rep->parametrosPesquisa.Sql, QString()); // back at the defaults
        QVERIFY(!rep->parametrosPesquisa.utilizaMultiplasSelecao);
    }

    // The active-flag panel: on only for a result with that column; its two boxes filter, none
    // checked asks for one; inactive rows red, the selected row white on dark blue.
    void reportActiveFlag()
    {
        kv::ui::ScriptedDialogs script;
        QStringList contagens;
        QString linhaSql;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            QVERIFY(r.pnlAtivo->isVisible());
            // The panel starts with active rows only, so the first count is 4. Ticking the other
            // box gives 6, and then unticking the first leaves the 2 inactive ones.
            QVERIFY(r.chkAtivos->isChecked());
            QVERIFY(!r.chkInativos->isChecked());
            QVERIFY(r.ComboBox1->findText(QStringLiteral("ATIVO")) < 0);
            contagens << QString::number(linhasNaGrade(r));
            r.chkInativos->click();
            contagens << QString::number(linhasNaGrade(r));
            r.chkAtivos->click();
            contagens << QString::number(linhasNaGrade(r));
            // Read while only the inactive box is ticked, so the last line holds the condition
            // that the panel adds.
            linhaSql = r.Query->sql().last();
            // Only inactive rows are listed at this point, so the top one has to be drawn in red.
            QBrush cor = r.DBGrid1->model()->index(0, 2).data(Qt::ForegroundRole).value<QBrush>();
            QCOMPARE(cor.color(), QColor(Qt::red));
            QCOMPARE(r.DBGrid1->palette().color(QPalette::Highlight), QColor(10, 36, 106));
            QCOMPARE(r.DBGrid1->palette().color(QPalette::HighlightedText), QColor(Qt::white));
            // Takes away the last tick. The dialog answers with the message checked below instead
            // of filtering on neither.
            r.chkInativos->click(); // neither checked
        });
        rep->Word_Search->clear();
        rep->parametrosPesquisa.Sql = kLinhasAtivo;
        rep->parametrosPesquisa.ResultField = 3;
        rep->parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(!rep->Open());
        QCOMPARE(contagens, (QStringList{"4", "6", "2"}));
        QCOMPARE(linhaSql, QStringLiteral(" AND \"ATIVO\" = 0 "));
        QCOMPARE(script.messageTexts(), QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});

        // The next call starts from "Ativos" alone, without a message, and one search.
        script.messages.clear();
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            QVERIFY(r.chkAtivos->isChecked() && !r.chkInativos->isChecked());
            contagens = {QString::number(linhasNaGrade(r))};
        });
        // The previous Open cleared the parameters, even though it was cancelled, so the statement
        // is given again.
        rep->parametrosPesquisa.Sql = kLinhasAtivo;
        rep->parametrosPesquisa.utilizaMultiplasSelecao = true;
        rep->Open();
        QCOMPARE(contagens, QStringList{"4"});
        QVERIFY(script.messages.isEmpty());

        // The letters alone, without such a column, leave the panel off and every search working.
        script.messages.clear();
        bool painel = true;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            painel = r.pnlAtivo->isVisible();
            contagens = {QString::number(linhasNaGrade(r))};
        });
        // The letters ATIVO occur here only inside a quoted text. The panel has to go by the
        // columns of the result; the condition holds for each description, so six rows remain.
        rep->parametrosPesquisa.Sql = kLinhas + QStringLiteral(" where 'INATIVO' <> descricao");
        rep->Open();
        QVERIFY(!painel);
        QCOMPARE(contagens, QStringList{"6"});
        QVERIFY(errors.isEmpty());
        QVERIFY(script.messages.isEmpty());
    }

    // Single-select report lookup: OK on an empty result is an empty list; an error inside Open
    // is shown, clears the parameters and returns none.
    void reportSingleAndFailures()
    {
        kv::ui::ScriptedDialogs script;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            QVERIFY(r.DBGrid1->isColumnHidden(TModeloPesquisaReport::ColunaMarca));
            QVERIFY(!r.pnlMultiplasSelecao->isVisible());
            QTest::keyClick(r.DBGrid1, Qt::Key_Return);
        });
        rep->Word_Search->clear();
        rep->parametrosPesquisa.Sql = kLinhas + QStringLiteral(" where 1 = 0");
        // An empty list, not a missing one: the user confirmed, and there was no row to give.
        // Callers can tell this from a cancel.
        auto vazia = rep->Open();
        QVERIFY(vazia);
        QVERIFY(vazia->isEmpty());

        // The search of the show never closes the dialog, even on a single row.
        bool aberto = false;
        roteiro(script, [&](QDialog& d) {
            // A search by the user that finds one row closes the dialog; the one that runs at the
            // show must leave it open, so that the user sees the row.
            aberto = d.isVisible() && linhasNaGrade(static_cast<TPesquisaBase&>(d)) == 1;
            QTest::keyClick(static_cast<TPesquisaBase&>(d).DBGrid1, Qt::Key_Return);
        });
        rep->parametrosPesquisa.Sql = kLinhas + QStringLiteral(" where id_linha_producao = 6");
        rep->parametrosPesquisa.ResultField = 2;
        auto uma = rep->Open();
        QVERIFY(aberto);
        QVERIFY(uma);
        QCOMPARE(*uma, QStringList{"O'BRIEN 10% A_B"});

        // Two ways to fail inside Open: a statement that the server rejects, and one with eleven
        // fields where a single choice has room for ten.
        for (const QString& sql : {QStringLiteral("select nada from lugar_nenhum"),
                                   QStringLiteral("select 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k from dual")}) {
            errors.clear();
            script.executed.clear();
            rep->parametrosPesquisa.Sql = sql;
            // A value other than the default, so the check after Open can see that a failed call
            // puts it back to 2.
            rep->parametrosPesquisa.DefaultField = 5;
            QVERIFY(!rep->Open());
            QCOMPARE(errors.size(), 1);
            QVERIFY(script.executed.isEmpty());
            QCOMPARE(rep->parametrosPesquisa.DefaultField.toInt(), 2);
        }
    }

    // The report lookup's grid holds nine data fields and the active flag, after the mark column
    // of a multiple choice: a query of exactly that many opens with every data field offered and
    // shown; one field more is refused, saying how many the grid holds.
    void reportFieldsUpToTheGridsColumns_data()
    {
        QTest::addColumn<bool>("multipla");
        QTest::addColumn<int>("dados"); // data fields besides the mark and the active flag
        QTest::addColumn<QString>("erro");
        QTest::newRow("one choice, nine fields and the flag") << false << 9 << QString();
        // Ten data fields and the flag make 11 against a limit of 10. In a multiple choice the
        // mark column adds one to both numbers, 12 against 11.
        QTest::newRow("one choice, one field too many") << false << 10 << "A consulta tem 11 campos; a grade mostra até 10";
        QTest::newRow("multiple choice, the mark, nine fields and the flag") << true << 9 << QString();
        QTest::newRow("multiple choice, one field too many")
            << true << 10 << "A consulta tem 12 campos; a grade mostra até 11";
    }
    void reportFieldsUpToTheGridsColumns()
    {
        QFETCH(bool, multipla);
        QFETCH(int, dados);
        QFETCH(QString, erro);
        QStringList campos{QStringLiteral("descricao")};
        // Adds constants named after their position. With dados = 9 the list is descricao, 2 c2
        // and so on up to 9 c9, and the flag and the optional mark are put around it below.
        for (int i = 2; i <= dados; ++i)
            campos << QStringLiteral("%1 c%1").arg(i);
        const QString sql = QStringLiteral("select %1%2, ativa ativo from kovra_pcp.linha_producao")
                                .arg(multipla ? QStringLiteral("0 sel, ") : QString(), campos.join(QStringLiteral(", ")));
        kv::ui::ScriptedDialogs script;
        QStringList oferecidos;
        bool ultimoVisivel = false;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            for (int i = 0; i < r.ComboBox1->count(); ++i)
                oferecidos << r.ComboBox1->itemText(i);
            // The column just before the flag holds the ninth data field, the last that has to be
            // shown.
            ultimoVisivel = !r.DBGrid1->isColumnHidden(TModeloPesquisaReport::ColunaAtivo - 1);
        });
        rep->Word_Search->clear();
        rep->parametrosPesquisa.Sql = sql;
        rep->parametrosPesquisa.utilizaMultiplasSelecao = multipla;
        rep->Open();
        if (erro.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            // The field list offers the data fields alone: neither the mark nor the flag may
            // appear in it, so its length is exactly dados.
            QCOMPARE(oferecidos.size(), dados);
            QCOMPARE(oferecidos.last(), QStringLiteral("C%1").arg(dados));
            QVERIFY(ultimoVisivel);
        } else {
            QCOMPARE(errors, QStringList{erro});
            // The refusal comes before the dialog is run, so the user sees the message and no
            // half-filled grid.
            QVERIFY(script.executed.isEmpty());
        }
    }

    // Only the report lookup's grid says it is empty, in the words of the suite's localization
    // file (Portuguese without one); the plain grids of the other generations say nothing.
    void emptyGridText()
    {
        // The file holds two languages with different texts, so the test can tell which section
        // was used.
        QFile ini(tmp.filePath(QStringLiteral("traducaodevexpress.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[English]\nscxGridNoDataInfoText=<No data>\n[Portugues]\nscxGridNoDataInfoText=<Nenhum registro>\n");
        ini.close();
        kv::ui::ScriptedDialogs script;
        QString texto;
        // The text is read while the dialog is showing. One script serves both calls of vazia()
        // below.
        roteiro(script, [&](QDialog& d) { texto = static_cast<TPesquisaBase&>(d).DBGrid1->emptyText(); });
        const auto vazia = [&] {
            rep->Word_Search->clear();
            rep->parametrosPesquisa.Sql = kLinhas + QStringLiteral(" where 1 = 0");
            rep->Open();
            return texto;
        };
        // Before a file is loaded the grid uses its built-in Portuguese text.
        QCOMPARE(vazia(), QStringLiteral("<Sem dados para exibir>"));
        auto& loc = DataModule_Library->cxLocalizer;
        loc.loadFromFile(ini.fileName());
        // Languages count from 0 in the order of the file, so 1 is the second section, Portugues.
        loc.setLanguageIndex(1);
        loc.setActive(true);
        QCOMPARE(vazia(), QStringLiteral("<Nenhum registro>"));
        // The localizer belongs to the shared data module; turning it off again keeps the file's
        // texts out of later tests.
        loc.setActive(false);
        for (TPesquisaBase* d : std::initializer_list<TPesquisaBase*>{g5.get(), g2.get(), g1.get()})
            QCOMPARE(d->DBGrid1->emptyText(), QString());
    }

    // `kovra lookup` draws each dialog as it shows over the plant database and cancels: nothing
    // printed, exit 1. A statement the server rejects is refused with its message.
    void kovraLookup_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        // The size of the picture in pixels, which is that of the dialog as drawn.
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("current") << QStringList{"--sql", kLinhas, "--default-field", "2"} << QSize(540, 438);
        QTest::newRow("report") << QStringList{"--sql", kLinhasAtivo, "--dialog", "report", "--multi"} << QSize(526, 380);
        QTest::newRow("second") << QStringList{"--sql", kLinhas, "--dialog", "second", "--style", "single"} << QSize(705, 440);
        QTest::newRow("first") << QStringList{"--sql", kLinhas + " where Upper(descricao) like :WordSearch", "--dialog", "first"}
                               << QSize(426, 336);
    }
    void kovraLookup()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QSize, tamanho);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child process needs no screen with Qt's offscreen platform. The rest of the
        // environment is passed on unchanged.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Each row writes a picture named after its tag, such as current.png, so one row cannot
        // pass on the picture of another.
        const QString png = tmp.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
        const kvtest::KovraRun r =
            kvtest::runKovra(QStringList{"lookup", tmp.filePath(QStringLiteral("plant.db"))} + argumentos + QStringList{"--png", png}, env);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray());
        // A missing or unreadable picture loads as a null image of size 0 by 0, so this also fails
        // when nothing was drawn.
        QCOMPARE(QImage(png).size(), tamanho);
    }
    // `kovra lookup` typing as a person: what it prints and how it exits.
    void kovraLookupExitCodes_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QByteArray>("saida");
        QTest::addColumn<QByteArray>("aviso"); // what standard error holds, when it must
        // The second field is null in both rows, for the cases where a row is confirmed but its
        // value is empty.
        const QString nulos = QStringLiteral("select id_linha_producao, null nada from kovra_pcp.linha_producao where id_linha_producao <= 2");
        const QString vazia = kLinhas + QStringLiteral(" where 1 = 0");
        // The focus starts in the search box, so the first Down enters the grid at row 1 and the
        // second moves to row 2.
        QTest::newRow("OK on a value") << QStringList{"--sql", kLinhas, "--result-field", "2", "--keys", "Down Down Enter"} << 0
                                       << QByteArray("DESOSSA 02\n") << QByteArray();
        // A null value prints an empty line, while an empty grid prints nothing at all. Both exit
        // with 0, so the output is what tells them apart.
        QTest::newRow("OK on a null") << QStringList{"--sql", nulos, "--result-field", "2", "--keys", "Down Enter"} << 0
                                      << QByteArray("\n") << QByteArray();
        QTest::newRow("OK on an empty grid") << QStringList{"--sql", vazia, "--keys", "Enter Enter"} << 0 << QByteArray() << QByteArray();
        // The quoted word is typed as text. Enter then finds two rows and moves to the grid, Down
        // goes to the second, and the last Enter confirms it.
        QTest::newRow("report, OK on a value")
            << QStringList{"--sql", kLinhas, "--dialog", "report", "--result-field", "2", "--keys", "\"quarteio\" Enter Down Enter"}
            << 0 << QByteArray("QUARTEIO 02\n") << QByteArray();
        // The default field is set to 1 because the report lookup searches as it shows: field 2 is
        // null throughout, and a null matches no pattern, so the grid would be empty.
        QTest::newRow("report, OK on a null")
            << QStringList{"--sql", nulos, "--dialog", "report", "--result-field", "2", "--default-field", "1", "--keys",
                           "Down Enter"}
            << 0 << QByteArray("\n") << QByteArray();
        QTest::newRow("report, OK on an empty grid") << QStringList{"--sql", vazia, "--dialog", "report", "--keys", "Enter Enter"}
                                                     << 0 << QByteArray() << QByteArray();
        QTest::newRow("second, OK on a null")
            << QStringList{"--sql", nulos, "--dialog", "second", "--result-field", "2", "--keys", "Down Enter"} << 0
            << QByteArray("\n") << QByteArray();
        QTest::newRow("first, OK on a value")
            << QStringList{"--sql", kLinhas + " where Upper(descricao) like :WordSearch", "--dialog", "first", "--keys",
                           "\"quarteio\" Enter Enter"}
            << 0 << QByteArray("4\n") << QByteArray();
        QTest::newRow("Cancel") << QStringList{"--sql", kLinhas, "--keys", "Down Esc"} << 1 << QByteArray() << QByteArray();
        // When the keys end with the dialog still open, it is cancelled rather than left waiting.
        QTest::newRow("keys run out: cancelled") << QStringList{"--sql", kLinhas, "--keys", "Down"} << 1 << QByteArray() << QByteArray();
        QTest::newRow("a refused statement") << QStringList{"--sql", "select nada from lugar_nenhum", "--keys", "Enter"} << 1
                                             << QByteArray() << QByteArray();
        // A box the lookup opens while the keys run (both situations unticked) is answered by its
        // default button, not waited for; Enter then confirms the row still shown.
        QTest::newRow("report, a message while typing")
            << QStringList{"--sql", kLinhas, "--dialog", "report", "--active-field", "ATIVA", "--keys",
                           "Shift+Tab Shift+Tab Space Enter"}
            << 0 << QByteArray("1\n") << QByteArray("kovra: Informe uma das situações, \"Ativo\" ou \"Inativo\" !\n");
        // An unknown key name exits with 2, apart from the 1 of a cancel or a refused statement.
        QTest::newRow("no such key") << QStringList{"--sql", kLinhas, "--keys", "Dwon"} << 2 << QByteArray() << QByteArray();
    }
    void kovraLookupExitCodes()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigo);
        QFETCH(QByteArray, saida);
        QFETCH(QByteArray, aviso);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const kvtest::KovraRun r = kvtest::runKovra(QStringList{"lookup", tmp.filePath(QStringLiteral("plant.db"))} + argumentos, env);
        QVERIFY2(r.code == codigo, r.err.constData());
        QCOMPARE(r.out, saida);
        // An empty aviso is contained in whatever was printed, so rows without one do not check
        // standard error.
        QVERIFY2(r.err.contains(aviso), r.err.constData());
    }

    void kovraLookupRefusesARejectedStatement()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const kvtest::KovraRun r =
            kvtest::runKovra({"lookup", tmp.filePath(QStringLiteral("plant.db")), "--sql", "select nada from lugar_nenhum",
                              "--keys", "Enter"},
                             env);
        // The exit code is the same as for a cancel; the message on standard error is what sets a
        // rejected statement apart.
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out, QByteArray());
        QVERIFY2(r.err.contains("kovra: ORA-00942: table or view does not exist (no such table: lugar_nenhum)"),
                 r.err.constData());
    }

    // A 100,000-row result shows its first screen without fetching the rest; the report lookup's
    // title sort and selecting all fetch every row first.
    void largeResultsAreFetchedOnDemand()
    {
        const QString grande = QStringLiteral("with n(x) as (select 1 from dual union all select x + 1 from n where x < 100000) "
                                              "select 0 sel, x from n");
        kv::ui::ScriptedDialogs script;
        int buscadas = -1, marcadas = -1;
        roteiro(script, [&](QDialog& d) {
            auto& r = static_cast<TF_PesquisaGlobal5Report&>(d);
            // Gives the grid one more chance to fetch before the count is taken, so the count
            // covers what the first screen really asks for.
            QCoreApplication::processEvents();
            buscadas = r.Query->fetchedCount();
            // The value 100000 can come first only if the last row was fetched and the sort
            // compares numbers; as text, 99999 would be on top.
            r.DBGrid1->sortByColumn(1, Qt::DescendingOrder);
            QCOMPARE(r.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("100000"));
            r.b_SelecionarTodos->click();
            marcadas = 0;
            // Counts the marks in the model that holds them, adding 1 for each marked row. Rows
            // left unfetched would show up as a smaller total.
            for (int i = 0; i < r.colunas()->rowCount(); ++i)
                marcadas += r.colunas()->marcada(i);
        });
        rep->Word_Search->clear();
        rep->parametrosPesquisa.Sql = grande;
        // The statement has one data field after the mark, so the usual default of 2 would lie
        // outside the list.
        rep->parametrosPesquisa.DefaultField = 1;
        rep->parametrosPesquisa.utilizaMultiplasSelecao = true;
        rep->Open();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
        // The exact number depends on the grid's height and the batch size; staying under 1000 of
        // 100,000 is enough to show that the rest was left alone.
        QVERIFY2(buscadas < 1000, qPrintable(QString::number(buscadas)));
        QCOMPARE(marcadas, 100000);
    }
};

// Creates the QApplication that the widgets need before the test object runs. The include after it
// brings in the meta-object code, which a Q_OBJECT class declared in a .cpp file needs.
QTEST_MAIN(TstLookups)
#include "tst_lookups.moc"
