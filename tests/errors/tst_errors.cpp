/*
 * Raises database errors and other errors through the interface's guard and checks what the user
 * then meets: the error window with the server's wording or the raw text, a plain error box, or
 * the window that lists accounting inconsistencies. Before a test the fake plant is reset, the
 * module is synchronized with its handle and the log is emptied, so the log holds what the test
 * itself causes. ScriptedDialogs stands in for the modal runs and records windows, messages and
 * the clipboard; tests look into a window from onExec, while it counts as open. The error window
 * is one object shared by the tests, while a listing window is made per use and must be gone
 * afterwards.
 */
#include "fake_plant.h"

#include "data/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/U_Mapeamento.h"

#include "server/database_file.h"
#include "server/error_wording.h"

#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "report/pdf_output.h"
#include "report/display_list.h"
#include "report/generator.h"
#include "report/report.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/guard.h"
#include "ui/scripted_dialogs.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using kv::ui::ScriptedDialogs;

namespace {

// An error raised by a window's handler, on its way to the module's error handler.
void falhar(const QString& mensagem)
{
    // The guard takes the exception in, so this returns normally and the caller can check the
    // outcome on its next line. The exception's type decides the route: a DatabaseError is looked
    // up in the server's wording, a plain kv::Error is not, which is why
    // otherErrorsAreNotTheDatabases calls the guard itself.
    kv::ui::guarded(nullptr, [&] { throw kv::db::DatabaseError(mensagem); });
}

// Finds the listing windows still alive among the objects the application owns. It looks past the
// global pointer, which can be null while the window still exists. A window whose deletion is
// merely posted still counts, so call processarLiberacoes first when it should be gone.
QList<TF_ProcessarContabilizacaoInconsistencia*> janelasInconsistencia()
{
    QList<TF_ProcessarContabilizacaoInconsistencia*> janelas;
    for (QObject* o : kv::ui::Application::instance().owned())
        if (auto* j = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(o))
            janelas << j;
    return janelas;
}

// A deleteLater is an event that waits for an event loop, and a test function checks its results
// before returning to one. This delivers the waiting deletions at once; the null receiver means
// those of all objects.
void processarLiberacoes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Row number n, predictable from n: 1 gives key 1001, document DOC-1 and 15/03/2024, while 99
// gives 14/03/2024 because 99 % 3 is 0. The company is fixed at 3. An empty description is
// replaced by the default text, so a row with no description cannot be made here.
FakePlant::Inconsistencia inconsistencia(int n, const QString& descricao = {})
{
    FakePlant::Inconsistencia i;
    i.empresa = 3;
    i.data = QDate(2024, 3, 14).addDays(n % 3);
    i.chave = 1000 + n;
    i.especie = QStringLiteral("NF-e SAIDA");
    i.documento = QStringLiteral("DOC-%1").arg(n);
    i.descricao = descricao.isEmpty() ? QStringLiteral("Conta contábil não informada para o item %1").arg(n) : descricao;
    return i;
}

// A description of `n` characters made of words, so that it wraps at words.
QString descricaoLonga(int n)
{
    // A word with its space takes 10 characters while its number has two digits, so for n = 300
    // the loop stops after 30 words with exactly 300 characters.
    QString s;
    for (int w = 0; s.size() < n; ++w)
        s += QStringLiteral("palavra%1 ").arg(w, 2, 10, QLatin1Char('0'));
    // One character is given up for the full stop, which keeps the length at n: with 300 the last
    // space goes and the text ends in "palavra29.".
    return s.left(n - 1) + u'.';
}

} // namespace

// QtTest finds the private slots by name: initTestCase once, init before a test function and again
// before each of its data rows, cleanupTestCase at the end. A slot ending in _data fills the table
// that its namesake reads with QFETCH, so column names and types must agree in both.
class TstErrors : public QObject {
    Q_OBJECT

    FakePlant& plant = FakePlant::instance();
    // The fake plant's handle, open for the whole run. realServer points the module at another one
    // and must bring it back to this before closing its own.
    kv::db::Handle handle = 0;

private slots:
    void initTestCase()
    {
        // Loading creates the error window, hidden. It has to come before init, which synchronizes
        // the module, and the tests use F_Erro without checking it for null again.
        CarregarBiblioteca();
        QVERIFY(F_Erro);
        QVERIFY(F_Erro->isHidden());
        handle = plant.open();
    }

    void init()
    {
        // Reset comes first, so that failures scripted by the previous test cannot hit the
        // synchronization. The log is emptied last: tests compare it whole or look at its first
        // entry, and whatever the synchronization ran would shift it.
        plant.reset();
        SincronizarBiblioteca(handle);
        plant.log.clear();
    }

    void cleanupTestCase()
    {
        // The module is released while its handle is still open; closing the handle first would
        // leave the module holding a dead one.
        LiberarBiblioteca();
        QVERIFY(!F_Erro);
        kv::db::Engine::instance().close(handle);
    }

    // The normal path: the server's wording in the memo, the raw text kept.
    void normalPath_data()
    {
        // The wording column has three states: an invalid variant lets the fake word the error as
        // the server does, a string is returned as it stands, and a valid but null variant makes
        // the wording function return NULL.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QVariant>("wording"); // invalid: the server's own wording
        QTest::addColumn<QString>("failure");  // the lookup fails with this text
        QTest::addColumn<QString>("shown");

        // The expected text comes from the server's own wording function. Its line feeds are
        // turned into CR LF because memoText() gives the memo's lines with that break.
        const QString unique = QStringLiteral("ORA-00001: unique constraint (KOVRA_PCP.PK_LOTE_ENTRADA) violated");
        QTest::newRow("unique constraint") << unique << QVariant() << QString()
                                           << kv::server::errorWording(unique).replace(u'\n', QStringLiteral("\r\n"));
        // The marker that selects the inconsistency path is matched by case: "ctb_online" must end
        // in the error window like an ordinary error.
        const QString lower = QStringLiteral("ORA-20010: ctb_online indisponível");
        QTest::newRow("lower-case marker takes the normal path")
            << lower << QVariant() << QString() << kv::server::errorWording(lower).replace(u'\n', QStringLiteral("\r\n"));
        // A lone LF, a lone CR and a CR LF pair in one text. The pair must count as one break, so
        // three breaks go in and three come out; replacing CR and LF separately would give four.
        QTest::newRow("any line break becomes CR LF")
            << QStringLiteral("ORA-20001: x") << QVariant(QStringLiteral("um\ndois\rtrês\r\nquatro")) << QString()
            << QStringLiteral("um\r\ndois\r\ntrês\r\nquatro");
        // The lookup's own failure must not hide the error it was meant to explain: ORA-03113 is
        // shown and ORA-03114 appears nowhere.
        QTest::newRow("lookup fails: the raw text is shown")
            << QStringLiteral("ORA-03113: end-of-file on communication channel") << QVariant()
            << QStringLiteral("ORA-03114: not connected to ORACLE")
            << QStringLiteral("ORA-03113: end-of-file on communication channel");
        // A QVariant built from a type alone is valid but null, which is how this row asks for a
        // NULL answer rather than for the server's wording.
        QTest::newRow("no wording: the raw text is shown")
            << QStringLiteral("ORA-01403: no data found") << QVariant(QMetaType(QMetaType::QString)) << QString()
            << QStringLiteral("ORA-01403: no data found");
    }
    void normalPath()
    {
        QFETCH(QString, raw);
        QFETCH(QVariant, wording);
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        plant.wordingOverride = wording;
        if (!failure.isEmpty())
            plant.failures.insert(QStringLiteral("mensagem_erro"), failure);

        ScriptedDialogs dialogs;
        QString memo;
        bool visible = false;
        // Runs where the modal loop would, so reading the memo here proves that it was filled
        // before the window came up.
        dialogs.onExec = [&](QDialog&) {
            memo = F_Erro->memoText();
            visible = true;
            return int(QDialog::Accepted);
        };
        falhar(raw);

        QVERIFY(visible);
        QCOMPARE(dialogs.executed, QStringList{QStringLiteral("TF_Erro")});
        QCOMPARE(memo, shown);
        QCOMPARE(F_Erro->sMensagemTecnica, raw);
        // Exactly one statement, with the raw text bound as parameter 1. A retry or a second
        // lookup would make the list longer and fail here.
        QCOMPARE(plant.log, QStringList{FakePlant::lookup() + QStringLiteral(" [1=") + raw + u']'});
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Errors that are not the database's speak to the user already: shown as they are, never
    // looked up in the server's wording (which would present them as a database error).
    void otherErrorsAreNotTheDatabases_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("page number") << QStringLiteral("'3,5' não é um valor inteiro válido");
        QTest::newRow("file not written") << QStringLiteral("Não foi possível gravar o arquivo /tmp/x/a.pdf.");
    }
    void otherErrorsAreNotTheDatabases()
    {
        QFETCH(QString, raw);
        ScriptedDialogs dialogs;
        QString memo;
        dialogs.onExec = [&](QDialog&) {
            memo = F_Erro->memoText();
            return int(QDialog::Accepted);
        };
        // Thrown directly, since falhar would wrap the text in a DatabaseError and send it to the
        // lookup. The empty log below is the proof that the server was not asked.
        kv::ui::guarded(nullptr, [&] { throw kv::Error(raw); });
        QCOMPARE(dialogs.executed, QStringList{QStringLiteral("TF_Erro")});
        QCOMPARE(memo, raw);
        QCOMPARE(F_Erro->sMensagemTecnica, raw);
        QVERIFY(plant.log.isEmpty());
    }

    // The copy is taken while the window is up and joins the text shown with the raw one. The
    // wording arrives with a bare LF and leaves with CR LF, and the last line is ended as well.
    void copyGivesTheFiveLines()
    {
        const QString raw = QStringLiteral("ORA-00001: unique constraint (KOVRA.PK_X) violated");
        plant.wordingOverride = QStringLiteral("Registro já cadastrado.\nVerifique os dados.");
        ScriptedDialogs dialogs;
        dialogs.onExec = [&](QDialog&) {
            F_Erro->Copiarinformaestcnicas1->trigger();
            return int(QDialog::Accepted);
        };
        falhar(raw);
        QCOMPARE(dialogs.clipboard, QStringLiteral("****** Mensagem Exibida ******\r\n"
                                                   "Registro já cadastrado.\r\nVerifique os dados.\r\n"
                                                   "\r\n"
                                                   "****** Mensagem Técnica ******\r\n"
                                                   "ORA-00001: unique constraint (KOVRA.PK_X) violated\r\n"));
    }

    // The window runs modally for real and each of its ways out ends the run with OK.
    void closes_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("OK button") << 0;
        QTest::newRow("Fechar menu item") << 1;
        QTest::newRow("Enter in the memo") << 2;
        QTest::newRow("Escape does not close") << 3;
    }
    void closes()
    {
        QFETCH(int, way);
        ScriptedDialogs dialogs;
        int result = -1;
        dialogs.onExec = [&](QDialog& d) {
            // Queued before exec(), which blocks until the window closes; the loop inside exec()
            // then runs it. A failing QVERIFY in here leaves just this lambda, and the timer below
            // ends the run.
            QTimer::singleShot(0, &d, [&] {
                QVERIFY(QTest::qWaitForWindowActive(&d));
                switch (way) {
                case 0: QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton); break;
                case 1: F_Erro->Fechar1->trigger(); break;
                case 2: QTest::keyClick(F_Erro->Memo1, Qt::Key_Return); break;
                case 3: QTest::keyClick(F_Erro->Memo1, Qt::Key_Escape); break;
                }
            });
            // A way that fails to close lets the test go on after a while instead of hanging.
            QTimer::singleShot(3000, &d, [&d] { d.done(42); });
            result = d.exec();
            return result;
        };
        falhar(QStringLiteral("ORA-00001: unique constraint (KOVRA.PK_X) violated"));
        // 42 is neither Accepted (1) nor Rejected (0), so for Escape it proves that the window
        // stayed open until the timer closed it. Had Escape rejected the dialog, the result would
        // be 0.
        QCOMPARE(result, way == 3 ? 42 : int(QDialog::Accepted));
        QVERIFY(F_Erro->isHidden());
    }

    // Both errors go through the same window object, so the second must replace memo and raw text
    // completely. The first wording has two lines and the second one, which would reveal a
    // leftover line.
    void twoErrorsInARow()
    {
        ScriptedDialogs dialogs;
        QStringList memos;
        dialogs.onExec = [&](QDialog&) {
            memos << F_Erro->memoText();
            return int(QDialog::Accepted);
        };
        plant.wordingOverride = QStringLiteral("Primeira\nmensagem longa");
        falhar(QStringLiteral("ORA-00001: primeiro"));
        plant.wordingOverride = QStringLiteral("Segunda");
        falhar(QStringLiteral("ORA-02292: segundo"));
        QCOMPARE(memos, (QStringList{QStringLiteral("Primeira\r\nmensagem longa"), QStringLiteral("Segunda")}));
        QCOMPARE(F_Erro->memoText(), QStringLiteral("Segunda"));
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("ORA-02292: segundo"));
    }

    // A silent abort shows nothing; an error raised while the error window is up gets the plain
    // error box rather than a second, nested error window.
    void abortAndNestedErrors()
    {
        ScriptedDialogs dialogs;
        // An abort means the user has already been told or has cancelled, so neither window nor
        // box appears and the server is not asked for a wording.
        kv::ui::guarded(nullptr, [] { throw kv::Abort(); });
        QVERIFY(dialogs.executed.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(plant.log.isEmpty());

        // The second error is raised from inside the first one's modal run. The window is then in
        // use, so the raw text goes to a critical message box and the executed list keeps a single
        // TF_Erro.
        dialogs.onExec = [&](QDialog&) {
            falhar(QStringLiteral("ORA-01013: user requested cancel of current operation"));
            return int(QDialog::Accepted);
        };
        falhar(QStringLiteral("ORA-00001: unique constraint (KOVRA.PK_X) violated"));
        QCOMPARE(dialogs.executed, QStringList{QStringLiteral("TF_Erro")});
        QCOMPARE(dialogs.messageTexts(),
                 QStringList{QStringLiteral("ORA-01013: user requested cancel of current operation")});
        QCOMPARE(dialogs.messages.first().icon, QMessageBox::Critical);
    }

    // The "CTB_ONLINE" path: record, list, then reset and delete however the listing ends.
    void inconsistencies_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("failing");   // a statement fragment that fails
        QTest::addColumn<bool>("failWhileShown");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("error");     // what the plain error box shows afterwards

        QTest::newRow("rows are listed") << 2 << QString() << false << true << true << QString();
        // With 0 rows the test leaves out the earlier row too, so the listing comes back empty.
        // The reset is still expected.
        QTest::newRow("no rows: nothing shown, still reset") << 0 << QString() << false << false << true << QString();
        // The fragment has to hit the listing and not the clearing statement, since this row also
        // expects the reset to go through.
        QTest::newRow("listing fails") << 2 << QStringLiteral("from kovra_fis.inconsistencia_contabilizacao")
                                       << false << false << true << QStringLiteral("ORA-00942: table or view does not exist");
        QTest::newRow("company lookup fails") << 2 << QStringLiteral("Get_Empresa") << false << false << true
                                              << QStringLiteral("ORA-00942: table or view does not exist");
        QTest::newRow("failure while shown") << 2 << QString() << true << true << true
                                             << QStringLiteral("ORA-01013: user requested cancel of current operation");
        // If recording fails there is nothing new to list, and emptying the table would lose rows
        // recorded earlier; hence neither window nor reset.
        QTest::newRow("recording fails: no window, no reset")
            << 2 << QStringLiteral("grava_inconsistencia") << false << false << false
            << QStringLiteral("ORA-00942: table or view does not exist");
    }
    void inconsistencies()
    {
        QFETCH(int, rows);
        QFETCH(QString, failing);
        QFETCH(bool, failWhileShown);
        QFETCH(bool, shown);
        QFETCH(bool, reset);
        QFETCH(QString, error);
        for (int i = 0; i < rows; ++i)
            plant.pendentes << inconsistencia(i);
        if (rows > 0)
            plant.registradas << inconsistencia(99); // left by an earlier posting: listed and emptied too
        // The scripted failure carries the same text that the plain error box must show
        // afterwards. In the row that fails while shown, nothing is scripted here and onExec
        // throws that text instead.
        if (!failing.isEmpty())
            plant.failures.insert(failing, error);
        // A value planted beforehand: this path must leave the error window's raw text alone, and
        // the check after the run compares against it.
        F_Erro->sMensagemTecnica = QStringLiteral("anterior");

        ScriptedDialogs dialogs;
        int listed = -1;
        dialogs.onExec = [&](QDialog& d) -> int {
            auto& janela = static_cast<TF_ProcessarContabilizacaoInconsistencia&>(d);
            listed = janela.cxGrid1DBTableView1->model()->rowCount();
            if (failWhileShown)
                throw kv::db::DatabaseError(error);
            return QDialog::Accepted;
        };
        falhar(QStringLiteral("ORA-20100: CTB_ONLINE - Contabilização on-line não efetuada\nORA-06512: at line 214"));

        QCOMPARE(dialogs.executed.contains(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")), shown);
        QVERIFY(!dialogs.executed.contains(QStringLiteral("TF_Erro")));
        // The earlier row is listed with the new ones, so 2 pending rows give 3 in the grid.
        if (shown)
            QCOMPARE(listed, rows + 1);
        QCOMPARE(dialogs.messageTexts(), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(plant.log.first(), FakePlant::record());
        // Works in both directions. Where no reset is expected, the last statement must be another
        // one and row 99 must still be recorded.
        QCOMPARE(plant.log.last() == FakePlant::clearing(), reset);
        QCOMPARE(plant.registradas.isEmpty(), reset);
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("anterior"));
        // The global pointer is cleared at once, while the window object goes with its posted
        // deletion; both are checked, the object after the deletions have been delivered.
        QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
        processarLiberacoes();
        QVERIFY(janelasInconsistencia().isEmpty());
    }

    // Each statement of the error handling failing in turn: one thing shown, nothing left open.
    void everyStatementFails_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("plain error") << QStringLiteral("ORA-00942: table or view does not exist");
        QTest::newRow("posting error with inconsistencies")
            << QStringLiteral("ORA-20100: CTB_ONLINE - Contabilização on-line não efetuada\nORA-06512: at line 214");
    }
    void everyStatementFails()
    {
        QFETCH(QString, raw);
        // One data row repeats the scenario many times, but init runs once per row, so its steps
        // are repeated here. failAt is set after the log is cleared, because it counts positions
        // in the log and must not hit the synchronization.
        auto runOnce = [&](int failAt, ScriptedDialogs& dialogs) {
            plant.reset();
            SincronizarBiblioteca(handle);
            plant.log.clear();
            plant.pendentes << inconsistencia(1) << inconsistencia(2);
            plant.failAt = failAt;
            dialogs.onExec = [](QDialog&) { return int(QDialog::Accepted); };
            falhar(raw);
            processarLiberacoes();
        };
        // A run without failures (failAt 0) counts the statements, so the loop below follows the
        // error handling if its number of statements changes.
        int statements = 0;
        {
            ScriptedDialogs dialogs;
            runOnce(0, dialogs);
            statements = int(plant.log.size());
        }
        QVERIFY(statements > 0);
        for (int n = 1; n <= statements; ++n) {
            const QByteArray at = QStringLiteral("statement %1 of %2").arg(n).arg(statements).toUtf8();
            ScriptedDialogs dialogs;
            runOnce(n, dialogs);
            // Both ways of telling the user are added up: exactly one error window or one box,
            // whichever statement failed. The listing window is not counted, since it may rightly
            // appear before the clearing fails.
            const qsizetype errorsShown = dialogs.executed.count(QStringLiteral("TF_Erro")) + dialogs.messageTexts().size();
            QVERIFY2(errorsShown == 1, at + ": " + dialogs.executed.join(u',').toUtf8() + " | "
                                           + dialogs.messageTexts().join(u',').toUtf8());
            QVERIFY2(dialogs.executed.count(QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")) <= 1, at);
            QVERIFY2(F_Erro->isHidden(), at);
            QVERIFY2(!F_ProcessarContabilizacaoInconsistencia && janelasInconsistencia().isEmpty(), at);
        }
    }

    // The heading: the current company's name and the server's day, twice.
    void heading_data()
    {
        QTest::addColumn<double>("company");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QString>("periodo");
        // Upper-casing touches the plain letters alone: "Comércio" becomes "COMéRCIO", with the
        // accented letter left as it was.
        QTest::newRow("named company") << 3.0 << QStringLiteral("COMéRCIO MODELO LTDA")
                                       << QStringLiteral("14/03/2024 a 14/03/2024");
        // Company 0 stands for no current company and is named "<Todas>", whereas 7 has no entry
        // in the fake's table and yields an empty name.
        QTest::newRow("no current company") << 0.0 << QStringLiteral("<Todas>") << QStringLiteral("14/03/2024 a 14/03/2024");
        QTest::newRow("unknown company") << 7.0 << QString() << QStringLiteral("14/03/2024 a 14/03/2024");
    }
    void heading()
    {
        QFETCH(double, company);
        QFETCH(QString, empresa);
        QFETCH(QString, periodo);
        plant.empresa = company;
        plant.empresas.insert(3, QStringLiteral("Comércio Modelo Ltda"));
        // One second before midnight, so a date that was rounded or shifted instead of cut to its
        // day would show as the 15th.
        plant.sysdate = QDateTime(QDate(2024, 3, 14), QTime(23, 59, 59));
        plant.registradas << inconsistencia(1);

        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela(
            new TF_ProcessarContabilizacaoInconsistencia);
        QCOMPARE(janela->sEmpresaContabil, empresa);
        QCOMPARE(janela->sPeriodoContabil, periodo);
        // Still the design-time dash: the label takes the company's name while the report is
        // generated, as the same check after generateAll() shows.
        QCOMPARE(janela->pplbEmpresa->caption, QStringLiteral("-"));

        kv::report::Generator gerador(*janela->Relatorio);
        gerador.generateAll();
        const QStringList textos = gerador.document()->pageTexts(0);
        QCOMPARE(janela->pplbEmpresa->caption, empresa);
        QVERIFY(textos.contains(QStringLiteral("Período:")));
        QVERIFY(textos.contains(periodo));
        // For the unknown company this asks that no empty text is printed; for the others the name
        // must be on the page.
        QCOMPARE(textos.contains(empresa), !empresa.isEmpty());
    }

    // The grid shows 250 characters of a description, the printed report all of it.
    void gridAndReport()
    {
        const QString longa = descricaoLonga(300);
        plant.registradas << inconsistencia(1, longa) << inconsistencia(2);
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela(
            new TF_ProcessarContabilizacaoInconsistencia);
        QTableView* grade = janela->cxGrid1DBTableView1;
        QAbstractItemModel* m = grade->model();
        QCOMPARE(m->columnCount(), 6);
        QStringList titulos;
        for (int c = 0; c < 6; ++c) {
            titulos << m->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
        }
        QCOMPARE(titulos, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
        const QList<int> larguras{76, 74, 69, 126, 146};
        for (int c = 0; c < larguras.size(); ++c)
            QCOMPARE(grade->horizontalHeader()->sectionSize(c), larguras[c]);
        QVERIFY(grade->horizontalHeader()->stretchLastSection());

        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("15/03/2024"));
        QCOMPARE(m->index(0, 2).data().toString(), QStringLiteral("1001"));
        QCOMPARE(m->index(0, 4).data().toString(), QStringLiteral("DOC-1"));
        // The first 250 characters are 25 whole words of ten, the last being a space, so the
        // comparison also notices a trimmed end.
        QCOMPARE(m->index(0, 5).data().toString(), longa.left(250));

        kv::report::Generator gerador(*janela->Relatorio);
        gerador.generateAll();
        const QStringList textos = gerador.document()->pageTexts(0);
        // The description's first word marks where its lines begin among the page's texts; from
        // there texts are gathered until they reach the full length.
        int primeira = -1;
        for (int i = 0; i < textos.size() && primeira < 0; ++i)
            if (textos[i].startsWith(QStringLiteral("palavra00")))
                primeira = i;
        QVERIFY(primeira >= 0);
        QStringList linhas;
        for (int i = primeira; i < textos.size() && linhas.join(u' ').size() < longa.size(); ++i)
            linhas << textos[i];
        // At least three lines prove that the text was wrapped. Joining them with single spaces
        // must give the description back, which holds because it breaks between words.
        QVERIFY2(linhas.size() >= 3, qPrintable(linhas.join(u'|')));
        QCOMPARE(linhas.join(u' '), longa.trimmed());
    }

    // The count is written with a dot between thousands: 999 stays plain and 1234 becomes 1.234.
    void total_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("one") << 1 << QStringLiteral("Total:1");
        QTest::newRow("hundreds") << 999 << QStringLiteral("Total:999");
        QTest::newRow("thousands, Brazilian grouping") << 1234 << QStringLiteral("Total:1.234");
    }
    void total()
    {
        QFETCH(int, rows);
        QFETCH(QString, total);
        for (int i = 0; i < rows; ++i)
            plant.registradas << inconsistencia(i);
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela(
            new TF_ProcessarContabilizacaoInconsistencia);
        QCOMPARE(janela->L_Total->text(), total);
    }

    void printing()
    {
        plant.registradas << inconsistencia(1) << inconsistencia(2, descricaoLonga(300));
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela(
            new TF_ProcessarContabilizacaoInconsistencia);
        ScriptedDialogs dialogs;
        // The first round answers the print dialog with a refusal: it was offered once and the
        // user gets no message about it.
        dialogs.printAnswer = false;
        janela->B_Imprime->click();
        QCOMPARE(dialogs.printDialogs, 1);
        QVERIFY(dialogs.messages.isEmpty());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("inconsistencias.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        dialogs.printAnswer = true;
        // The same window prints after a refusal. The counter goes from 1 to 2, and a size above
        // 1000 bytes tells a real PDF from an empty file.
        QVERIFY(janela->Imprimir(printer));
        QCOMPARE(dialogs.printDialogs, 2);
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    // The same road over the plant's own server objects: the wording function, the failing
    // posting, the recording, listing and reset procedures, in the server's dialect.
    void realServer()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plant.db"));
        kv::server::createDatabase(file, {});
        auto& engine = kv::db::Engine::instance();
        const kv::db::Handle real = engine.open(
            QStringLiteral("SQLITE"), {QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=OPERADOR")},
            kv::db::Engine::defaultSession());
        kv::db::Database sessao(QStringLiteral("host"));
        sessao.adopt(real);
        {
            kv::db::Query q(sessao);
            q.setSqlText(QStringLiteral("insert into kovra_fis.inconsistencia_pendente (codigo_empresa, data, chave, especie, "
                                     "documento, descricao_erro) values (3, :data, :chave, 'NF-e', 'DOC', :descricao)"));
            // Dates run backwards, 14, 13 and 12 March, and the long description belongs to the
            // 14th. The listing must sort them, which puts that row last, at index 2, where onExec
            // checks the cut to 250.
            for (int i = 0; i < 3; ++i) {
                q.bindDateTime(QStringLiteral("data"), QDateTime(QDate(2024, 3, 14 - i), QTime()));
                q.bindFloat(QStringLiteral("chave"), 10 + i);
                q.bindText(QStringLiteral("descricao"), i == 0 ? descricaoLonga(300) : QStringLiteral("curta"));
                q.execute();
            }
        }
        SincronizarBiblioteca(real);

        ScriptedDialogs dialogs;
        QStringList datas;
        QString memo;
        dialogs.onExec = [&](QDialog& d) {
            if (auto* j = qobject_cast<TF_ProcessarContabilizacaoInconsistencia*>(&d)) {
                auto* m = j->cxGrid1DBTableView1->model();
                for (int r = 0; r < m->rowCount(); ++r)
                    datas << m->index(r, 1).data().toString();
                if (m->rowCount() > 0 && m->index(2, 5).data().toString().size() != 250)
                    datas << QStringLiteral("description not cut");
            } else {
                memo = F_Erro->memoText();
            }
            return int(QDialog::Accepted);
        };
        // The posting runs on the module's own database and fails on the server, so the error
        // arrives with the server's real text instead of one made up here.
        kv::ui::guarded(nullptr, [&] {
            kv::db::Query q(Data_Base());
            q.setSqlText(QStringLiteral("BEGIN KOVRA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_ONLINE; END;"));
            q.execute();
        });
        QCOMPARE(dialogs.executed, QStringList{QStringLiteral("TF_ProcessarContabilizacaoInconsistencia")});
        QCOMPARE(datas, (QStringList{"12/03/2024", "13/03/2024", "14/03/2024"}));
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messageTexts().join(u'\n')));
        {
            // Adds up recorded and pending rows: zero means that recording moved the pending ones
            // and that the reset emptied the table.
            kv::db::Query q(sessao);
            q.setSqlText(QStringLiteral("select (select count(*) from kovra_fis.inconsistencia_contabilizacao) + "
                                     "(select count(*) from kovra_fis.inconsistencia_pendente) n from dual"));
            q.open();
            QCOMPARE(q.field(0).asInteger(), 0);
        }

        const QString raw = QStringLiteral("ORA-00001: unique constraint (KOVRA_FIS.PK_EMPRESA) violated");
        falhar(raw);
        QCOMPARE(memo, kv::server::errorWording(raw).replace(u'\n', QStringLiteral("\r\n")));
        QVERIFY(dialogs.messages.isEmpty());

        // Order matters: the module goes back to the fake plant, the local session lets go of the
        // handle, posted deletions are delivered, and then the handle is closed with nothing left
        // on it.
        SincronizarBiblioteca(handle);
        sessao.adopt(0);
        processarLiberacoes();
        engine.close(real);
    }

    // Pictures of both windows and of a report page, for a person to look at.
    void snapshots()
    {
        // Outside the build's environment the pictures go below the system's temporary folder.
        const QString pasta = qEnvironmentVariable("KV_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/snapshots/errors");
        QVERIFY(QDir().mkpath(pasta));
        plant.wordingOverride = QStringLiteral("Já existe um registro com esta chave. Verifique os dados informados.");
        ScriptedDialogs dialogs;
        bool salvo = false;
        dialogs.onExec = [&](QDialog& d) {
            // The scripted run does not show the window, so it is shown here and its events are
            // processed before the picture is taken.
            d.show();
            QCoreApplication::processEvents();
            salvo = d.grab().save(pasta + QStringLiteral("/F_Erro.png"));
            return int(QDialog::Accepted);
        };
        falhar(QStringLiteral("ORA-00001: unique constraint (KOVRA.PK_X) violated"));
        QVERIFY(salvo);

        plant.empresa = 3;
        plant.empresas.insert(3, QStringLiteral("Comércio Modelo Ltda"));
        // Forty rows fill the grid, and row 2 carries a long description so that the pictures show
        // the cut in the grid and the wrapping in the report.
        for (int i = 0; i < 40; ++i)
            plant.registradas << inconsistencia(i, i == 2 ? descricaoLonga(300) : QString());
        std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> janela(
            new TF_ProcessarContabilizacaoInconsistencia);
        janela->show();
        QCoreApplication::processEvents();
        QVERIFY(janela->grab().save(pasta + QStringLiteral("/F_ProcessarContabilizacaoInconsistencia.png")));
        QVERIFY(kv::report::writePdf(*janela->Relatorio, pasta + QStringLiteral("/Relatorio.pdf")));
    }
};

// Supplies main() with a QApplication, which the windows need. The .moc below must be included
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TstErrors)
#include "tst_errors.moc"
