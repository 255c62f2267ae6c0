// The launcher's exports, the consult window's title sort and the "Exportar" dialog, over a real
// database file, real workbooks (read back by openpyxl) and real PDFs.
#include "framework/C_Consult_Form5.h"
#include "framework/C_Print_Form5.h"
#include "framework/U_RelatorioExportar.h"

#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/query_table_model.h"
#include "ui/print_options.h"
#include "ui/scripted_dialogs.h"

#include "tests/support/kovra_process.h"
#include "tests/support/xlsx_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <QDirIterator>
#include <QPointer>
#include <QPrinter>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using kv::ui::ScriptedDialogs;

namespace {

// Expected messages are written as title, a bar and text, the form that seen() builds, so one
// string checks both. The line breaks inside are CR LF and are compared too.
const QString overwrite = QStringLiteral("Aviso|O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
const QString concluded = QStringLiteral(".:: Processo Concluído ::.|Exportação concluída! \r\nDeseja visualizar a planilha?");
// Used as a prefix: the real message goes on with its cause on further lines. seen() cuts it back
// to this sentence, and failureSaysItsCause checks the rest.
const QString failed = QStringLiteral(
    "Informação|Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
const QString exported = QStringLiteral("Informação|Relatório exportado com sucesso");

// Title and text of each message; the failure's cause, on the lines after the suite's sentence,
// is left for the tests that look at it.
QStringList seen(const ScriptedDialogs& d)
{
    // The messages stay in the order they were shown, so comparing the list also checks that, say,
    // the overwrite question came before the success message.
    QStringList out;
    for (const auto& m : d.messages) {
        const QString text = m.title + u'|' + m.text;
        out << (text.startsWith(failed) ? failed : text);
    }
    return out;
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A one-column report of three rows, enough for a page of PDF.
struct SmallReport {
    // The report holds a plain pointer to this pipeline, so the pipeline is declared first and
    // outlives it. For the same reason the struct is to be used in place: a copy's report would
    // point at the original's rows.
    kv::report::MemoryPipeline data{{"N"}};
    kv::report::Report report;
    SmallReport()
    {
        report.pipeline = &data;
        report.detail.height = 5;
        report.detail.addDataText("n", {10, 0, 40, 5}, "N");
        for (int i = 1; i <= 3; ++i)
            data.addRow({i});
    }
};

} // namespace

// The tests share one folder and one database, whose table t they read and leave as it is; a test
// that needs odd values makes its own table. Exports go to that folder or, where the folder's
// contents are checked, to a fresh one, so that files of other tests do not count.
class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Created in initTestCase and dropped in cleanupTestCase, so the file is closed before the
    // temporary folder is removed. Queries refer to it and must not outlive it.
    std::unique_ptr<kv::db::Database> db;

    // Comes back prepared but not open, which leaves the test free to bind parameters, make it
    // forward-only or export it closed.
    std::unique_ptr<kv::db::Query> query(const QString& sql)
    {
        auto q = std::make_unique<kv::db::Query>(*db);
        q->setSqlText(sql);
        return q;
    }
    // For statements that return no rows. The text is read as UTF-8, which the accented values
    // need.
    void run(const char* sql)
    {
        auto q = query(QString::fromUtf8(sql));
        q->execute();
    }
    // What the export dialog is shown over: the table's rows open, a report, answers, a folder.
    struct DialogRun {
        // Put together in one object so that dialog answers, open rows, report and folder live for
        // the whole dialog run. The query is open before the dialog sees it, because the export
        // writes the rows of an open query.
        explicit DialogRun(TestExport& t) : q(t.query(QStringLiteral("select id, nome from t order by id"))) { q->open(); }
        ScriptedDialogs d;
        std::unique_ptr<kv::db::Query> q;
        SmallReport r;
        QTemporaryDir here;
    };

private slots:
    // The five rows are chosen for the exports: row 2 is NULL apart from its id, and codigo holds
    // texts that look like numbers or dates, with leading zeros, too many digits, a decimal comma
    // and a full date. Tests that read them by text depend on these exact values.
    void initTestCase()
    {
        db = std::make_unique<kv::db::Database>(QStringLiteral("Data_Base"));
        db->setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("t.db")), QStringLiteral("CREATE=TRUE")});
        run("create table t (id integer primary key, nome varchar2(20), valor number, dia date, codigo varchar2(30))");
        // 45356 is 05/03/2024; .5 is noon.
        run("insert into t values (1, 'um', 1.5, 45356, '00123')");
        run("insert into t values (2, null, null, null, null)");
        run("insert into t values (3, 'três', 2, 45356.5, '12345678901234567890')");
        run("insert into t values (4, 'quatro', -3, 45357, '1,5')");
        run("insert into t values (5, 'cinco', 0, 45358, '01/02/2023')");
    }

    // Windows waiting for deletion go first, while the database they may have worked on is still
    // there.
    void cleanupTestCase()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        db.reset();
    }

    // Exports by the column's declared type: codigo is a text column, so its digits stay text,
    // zeros and length intact. A date with no time of day gets the short format and 45356.5 the
    // one with hours.
    void spreadsheetByFieldType()
    {
        ScriptedDialogs d;
        // One answer per export, both refusing to open the workbook.
        d.answers = {QMessageBox::No, QMessageBox::No};
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select id, nome, valor, dia, codigo from t where id <= 3 order by id"));
        q->open();
        const QString path = dir.filePath(QStringLiteral("tipo.xlsx"));
        QVERIFY(launcher.exportar_excel2(q.get(), path));
        // The first export leaves the query at its end, so the second has to go back to the first
        // row by itself; otherwise its sheet would hold the header alone.
        QVERIFY(q->eof());
        // A second export of the same launcher holds its one sheet too.
        QFile::remove(path);
        // The file read back below is the second one, since the first was removed. Removing it
        // also avoids the overwrite question, which would use up one of the answers.
        QVERIFY(launcher.exportar_excel2(q.get(), path));
        QCOMPARE(seen(d), (QStringList{concluded, concluded}));
        QVERIFY(d.openedDocuments.isEmpty());
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.sheets, QStringList{QStringLiteral("Relatório")});
        QCOMPARE(book.cells, (QStringList{
            "A1=text:ID|General", "B1=text:NOME|General", "C1=text:VALOR|General", "D1=text:DIA|General",
            "E1=text:CODIGO|General",
            "A2=number:1|General", "B2=text:um|General", "C2=number:1.5|General",
            "D2=date:2024-03-05T00:00:00|dd/mm/yyyy", "E2=text:00123|General",
            "A3=number:2|General", // NULLs are blank cells
            "A4=number:3|General", QStringLiteral("B4=text:três|General"), "C4=number:2|General",
            "D4=date:2024-03-05T12:00:00|dd/mm/yyyy hh:mm:ss", "E4=text:12345678901234567890|General"}));
        // Each column as wide as what it shows (a date with its time of day, the longest code).
        QCOMPARE(book.widths, (QStringList{"C=9.7", "D=20.7", "E=21.7"}));
    }

    // What the sheet cannot hold as its column's type no longer loses the export: it is written as
    // text, every digit of it, and the question after the export says how many cells and where.
    void spreadsheetAdjustsWhatItCannotHold()
    {
        // The columns accept values that do not fit their declared type, which is what this test
        // needs. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, while
        // 9007199254740991 is 2^53 - 1 and can.
        run("create table estranho (id integer, valor number, dia date, nome varchar2(100))");
        run("insert into estranho values (9007199254740993, 1.5, 45356, 'ok')");
        run("insert into estranho values (-9007199254740993, 'abc', 'não é data', 'x')");
        run("insert into estranho values (9007199254740991, 2, 45357, 'a' || char(0) || 'b')");
        ScriptedDialogs d;
        d.answers = {QMessageBox::No};
        TF_Print_Form5 launcher;
        // Sorted by rowid, the order of insertion, because ordering by these ids would put the
        // negative one first and move the cells.
        auto q = query(QStringLiteral("select id, valor, dia, nome from estranho order by rowid"));
        q->open();
        const QString path = dir.filePath(QStringLiteral("estranho.xlsx"));
        QVERIFY(launcher.exportar_excel2(q.get(), path));
        // Five cells: A2 and A3 for the large ids, B3 for "abc", C3 for the text that is no date,
        // and D4, whose NUL character becomes U+FFFD. The first is in row 2 because row 1 is the
        // header.
        QCOMPARE(seen(d), QStringList{QStringLiteral(".:: Processo Concluído ::.|Exportação concluída! \r\n5 células foram "
                                                     "ajustadas para caber na planilha (a primeira na linha 2, coluna A)."
                                                     "\r\nDeseja visualizar a planilha?")});
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.cells, (QStringList{
            "A1=text:ID|General", "B1=text:VALOR|General", "C1=text:DIA|General", "D1=text:NOME|General",
            "A2=text:9007199254740993|General", "B2=number:1.5|General", "C2=date:2024-03-05T00:00:00|dd/mm/yyyy",
            "D2=text:ok|General",
            "A3=text:-9007199254740993|General", "B3=text:abc|General", QStringLiteral("C3=text:não é data|General"),
            "D3=text:x|General",
            "A4=number:9007199254740991|General", "B4=number:2|General", "C4=date:2024-03-06T00:00:00|dd/mm/yyyy",
            QStringLiteral("D4=text:a\uFFFDb|General")}));
    }

    // Exports by what the text looks like rather than by the column's type: "1,5" becomes the
    // number 1.5 and "01/02/2023" a date, but "00123" and the 20-digit code stay text, since a
    // number would lose zeros or digits. The count of 2 keeps nome out of the sheet.
    void spreadsheetByText()
    {
        ScriptedDialogs d;
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select codigo, id, nome from t order by id"));
        q->open();
        const QString path = dir.filePath(QStringLiteral("texto.xlsx"));
        QVERIFY(launcher.exportar_excel(q.get(), path, 2));
        QCOMPARE(seen(d), QStringList{exported});
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.cells, (QStringList{
            "A1=text:CODIGO|General", "B1=text:ID|General",
            "A2=text:00123|General", "B2=number:1|General",
            "B3=number:2|General",
            "A4=text:12345678901234567890|General", "B4=number:3|General",
            "A5=number:1.5|General", "B5=number:4|General",
            "A6=date:2023-02-01T00:00:00|dd/mm/yyyy", "B6=number:5|General"}));
        // Widened to the name + 3 and to the longest text + 10, when narrower than those.
        QCOMPARE(book.widths, (QStringList{"A=30.7"})); // 30 characters and the padding

        // An empty result: nothing at all is written, not even the header.
        auto empty = query(QStringLiteral("select codigo from t where id < 0"));
        // The call still succeeds and the file is a readable workbook, just without cells.
        empty->open();
        const QString vazio = dir.filePath(QStringLiteral("vazio.xlsx"));
        QVERIFY(launcher.exportar_excel(empty.get(), vazio, 0));
        const auto nothing = kvtest::readXlsx(vazio);
        QVERIFY2(nothing.read, qPrintable(nothing.error));
        QVERIFY(nothing.cells.isEmpty());
    }

    // The columns asked for are the query's first ones; all of them may be asked for by their count.
    void spreadsheetByTextColumns_data()
    {
        // Zero is not among the rows here: other tests pass it to mean the whole query. Four is
        // one more than the three columns selected, and -1 shows that a negative count is not
        // taken for zero.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("cells"); // empty: refused, nothing written
        QTest::newRow("the first") << 1 << QStringList{"A1=text:CODIGO|General", "A2=text:00123|General"};
        QTest::newRow("all, counted") << 3 << QStringList{"A1=text:CODIGO|General", "B1=text:ID|General",
                                                          "C1=text:NOME|General", "A2=text:00123|General",
                                                          "B2=number:1|General", "C2=text:um|General"};
        QTest::newRow("one more than the query's") << 4 << QStringList{};
        QTest::newRow("a negative count") << -1 << QStringList{};
    }
    void spreadsheetByTextColumns()
    {
        QFETCH(int, columns);
        QFETCH(QStringList, cells);
        ScriptedDialogs d;
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select codigo, id, nome from t where id = 1"));
        q->open();
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("colunas.xlsx"));
        // A refused count raises an error before anything touches the disk, so the fresh folder
        // must still be empty. No message box is involved; the caller handles the error.
        if (cells.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(kv::Error, launcher.exportar_excel(q.get(), path, columns));
            QVERIFY(QDir(here.path()).isEmpty());
            return;
        }
        QVERIFY(launcher.exportar_excel(q.get(), path, columns));
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.cells, cells);
    }

    // A text becomes a date cell only when the date prints back as that very text: the cell
    // would otherwise show what the query never held.
    void spreadsheetByTextDatesPrintBack()
    {
        // Four near misses and hits: the first prints back unchanged and becomes a date;
        // "1/2/2023" would print as 01/02/2023, 31 February does not exist, and the last has a
        // time, so these three stay text.
        run("create table textos (ordem integer, texto varchar2(20))");
        run("insert into textos values (1, '01/02/2023')");
        run("insert into textos values (2, '1/2/2023')");
        run("insert into textos values (3, '31/02/2023')");
        run("insert into textos values (4, '01/02/2023 10:00')");
        ScriptedDialogs d;
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select texto from textos order by ordem"));
        q->open();
        const QString path = dir.filePath(QStringLiteral("textos.xlsx"));
        QVERIFY(launcher.exportar_excel(q.get(), path, 0));
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.cells, (QStringList{"A1=text:TEXTO|General", "A2=date:2023-02-01T00:00:00|dd/mm/yyyy",
                                          "A3=text:1/2/2023|General", "A4=text:31/02/2023|General",
                                          "A5=text:01/02/2023 10:00|General"}));
    }

    // A column of dates alone is as wide as a date, one of dates with their time as wide as those:
    // by either export.
    void spreadsheetDateColumnsFitWhatTheyHold()
    {
        // Both columns are of type date and differ in their values alone: dia has whole days, hora
        // has noon and 6:00. The width must therefore come from the values, not from the declared
        // type.
        run("create table dias (dia date, hora date)");
        run("insert into dias values (45356, 45356.5)"); // 05/03/2024, and at noon
        run("insert into dias values (45357, 45357.25)");
        ScriptedDialogs d;
        d.answers = {QMessageBox::No};
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select dia, hora from dias order by dia"));
        q->open();
        const QString typed = dir.filePath(QStringLiteral("dias_tipo.xlsx"));
        QVERIFY(launcher.exportar_excel2(q.get(), typed));
        const auto byType = kvtest::readXlsx(typed);
        QVERIFY2(byType.read, qPrintable(byType.error));
        // A date prints as 10 characters and gets 11.7, a date with its time as 19 and gets 20.7.
        // The export by text arrives at nearly the same widths from the same open query, which it
        // reads again from the start.
        QCOMPARE(byType.widths, (QStringList{"A=11.7", "B=20.7"}));
        const QString text = dir.filePath(QStringLiteral("dias_texto.xlsx"));
        QVERIFY(launcher.exportar_excel(q.get(), text, 0));
        const auto byText = kvtest::readXlsx(text);
        QVERIFY2(byText.read, qPrintable(byText.error));
        QCOMPARE(byText.widths, (QStringList{"A=11.7", "B=20.3"}));
    }

    // route x file exists x answer x writable -> bytes after, messages with their captions.
    void overwriteAndFailures_data()
    {
        // The route column picks the call and the state of its query or report; the part after the
        // hyphen names the special condition. "reported" is the return value and "raised" an
        // exception, and no row expects both.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("after"); // "old", "new" or "none"
        QTest::addColumn<bool>("reported");  // the call returned true
        QTest::addColumn<bool>("raised");
        QTest::addColumn<QStringList>("messages");
        const int yes = QMessageBox::Yes, no = QMessageBox::No;
        QTest::newRow("xlsx new") << "excel2" << false << no << true << "new" << true << false << QStringList{concluded};
        QTest::newRow("xlsx exists, No") << "excel2" << true << no << true << "old" << false << false << QStringList{overwrite};
        QTest::newRow("xlsx exists, Yes") << "excel2" << true << yes << true << "new" << true << false
                                          << QStringList{overwrite, concluded};
        // The routes differ when the folder is missing: excel2 shows its own failure message and
        // returns false, whereas excel and pdf raise an error and leave the message to the caller.
        QTest::newRow("xlsx no folder") << "excel2" << false << no << false << "none" << false << false
                                        << QStringList{failed};
        // The overwrite question comes before the query is looked at, so the user has said Yes
        // when the export fails. The old file must survive that.
        QTest::newRow("xlsx closed query") << "excel2-closed" << true << yes << true << "old" << false << false
                                           << QStringList{overwrite, failed};
        // The query gives 1,048,576 rows. A sheet holds that many rows in total, so with the
        // header it is one too many, and this is found out late, after much has been written.
        QTest::newRow("xlsx too many rows") << "excel2-huge" << true << yes << true << "old" << false << false
                                            << QStringList{overwrite, failed};
        QTest::newRow("excel exists, No") << "excel" << true << no << true << "old" << false << false << QStringList{overwrite};
        QTest::newRow("excel exists, Yes") << "excel" << true << yes << true << "new" << true << false
                                           << QStringList{overwrite, exported};
        QTest::newRow("excel no folder") << "excel" << false << no << false << "none" << false << true << QStringList{};
        QTest::newRow("pdf new") << "pdf" << false << no << true << "new" << true << false << QStringList{exported};
        QTest::newRow("pdf exists, No") << "pdf" << true << no << true << "old" << false << false << QStringList{overwrite};
        QTest::newRow("pdf exists, Yes") << "pdf" << true << yes << true << "new" << true << false
                                         << QStringList{overwrite, exported};
        // Cancelled by the user, so the export returns false without a failure message, and the
        // old file stays although overwriting was agreed to.
        QTest::newRow("pdf cancelled") << "pdf-cancel" << true << yes << true << "old" << false << false
                                       << QStringList{overwrite};
        QTest::newRow("pdf no folder") << "pdf" << false << no << false << "none" << false << true << QStringList{};
    }
    void overwriteAndFailures()
    {
        QFETCH(QString, route);
        QFETCH(bool, exists);
        QFETCH(int, answer);
        QFETCH(bool, writable);
        QFETCH(QString, after);
        QFETCH(bool, reported);
        QFETCH(bool, raised);
        QFETCH(QStringList, messages);

        QTemporaryDir here;
        // The unwritable case is a folder named "no" that was not created.
        const QString path = here.filePath(writable ? QStringLiteral("out.file") : QStringLiteral("no/out.file"));
        if (exists) {
            QFile old(path);
            // Three bytes that are neither a workbook nor a PDF, so afterwards the content tells
            // whether the file was replaced. The mode set next is checked again at the end.
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3 && old.flush());
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0); // the office's group reads it
        }
        ScriptedDialogs d;
        // The first answer goes to the first question asked. With an old file that is the
        // overwrite question and the second answer declines to open the workbook; without one, the
        // first answer already does that, which is why those rows say No.
        d.answers = {QMessageBox::StandardButton(answer), QMessageBox::No};
        TF_Print_Form5 launcher;
        auto q = query(route == u"excel2-huge"
                           ? QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                                            "where x < 1048576) select x from c")
                           : QStringLiteral("select id, nome from t order by id"));
        // The huge result is read forward only, as it is far too long to be worth keeping for
        // going back.
        q->setUnidirectional(route == u"excel2-huge");
        if (route != u"excel2-closed")
            q->open();
        SmallReport r;
        // Cancels from inside the generation, at the first page, when the export is already under
        // way.
        if (route == u"pdf-cancel")
            connect(&r.report, &kv::report::Report::pageGenerated, this, [&] { r.report.cancel(); });
        bool result = false;
        try {
            if (route.startsWith(u"excel2"))
                result = launcher.exportar_excel2(q.get(), path);
            else if (route == u"excel")
                result = launcher.exportar_excel(q.get(), path, 0);
            else
                result = launcher.exportar_pdf(&r.report, path);
            // Reached when nothing was thrown, so a row that expects an error fails here. When one
            // is thrown, result keeps its initial false, which matches the rows' "reported" value.
            QVERIFY(!raised);
        } catch (const std::exception& e) {
            QVERIFY2(raised, e.what());
        }
        QCOMPARE(result, reported);
        QCOMPARE(seen(d), messages);
        const QByteArray now = bytes(path);
        if (after == u"old")
            QCOMPARE(now, QByteArray("old"));
        else if (after == u"none")
            QCOMPARE(now, QByteArray("<none>"));
        else
            QVERIFY(now.startsWith(route.startsWith(u"pdf") ? "%PDF" : "PK"));
        // A file replaced keeps who may read it.
        if (exists && after == u"new") {
            // A replacement written as a new file would get the default permissions; the export
            // has to carry over the old file's 0640.
            struct stat st{};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0640));
        }
        // Nothing is ever left beside the target.
        const QDir folder(QFileInfo(path).absolutePath());
        // Counts hidden files too, so a forgotten temporary file would show. One file is expected
        // if there was an old one or a new one was written, otherwise none, and none as well when
        // the folder does not exist.
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden).size(), folder.exists() && (exists || after == u"new") ? 1 : 0);
    }

    // The workbook is handed to the desktop after a Yes. Failing to open it adds a warning but
    // does not undo the export: the call still returns true and the file stays.
    void openingTheSavedSpreadsheet_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("opened") << true << QStringList{concluded};
        QTest::newRow("nothing to open it") << false
            << QStringList{concluded, QStringLiteral(".:: Advertência ::.|Não foi possível iniciar o Microsoft Excel ou o "
                                                     "OpenOffice.\r\nVerifique se algum destes softwares estão instalado!")};
    }
    void openingTheSavedSpreadsheet()
    {
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        ScriptedDialogs d;
        d.answers = {QMessageBox::Yes};
        d.openDocumentAnswer = opens;
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select id from t"));
        q->open();
        QTemporaryDir here;
        const QString path = here.filePath(QStringLiteral("a.xlsx"));
        QVERIFY(launcher.exportar_excel2(q.get(), path));
        QCOMPARE(seen(d), messages);
        QCOMPARE(d.openedDocuments, QStringList{path});
        // The programs to try if the desktop's opener fails, in this order. The scripted dialogs
        // just record them.
        QCOMPARE(d.documentFallbacks, QList<QStringList>{QStringList({"libreoffice", "soffice"})});
        QVERIFY(bytes(path).startsWith("PK"));
    }

    // Title clicks edit the statement's last lines, keep its parameter values, and a statement the
    // server refuses is put back as it was.
    void titleSort_data()
    {
        // The tail column is compared with as many of the statement's last lines as it has, so a
        // row may leave out the beginning.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("tail");  // the statement's last lines after the clicks
        QTest::addColumn<QString>("firstIds"); // the grid's first column, in order
        QTest::addColumn<bool>("refused");
        const QString where = QStringLiteral("/* Clausula WHERE */"), order = QStringLiteral("/* Clausula ORDER BY */");
        // Sorting by VALOR gives -3, 0, 1.5, 2 and then the NULL, so the ids are 4,5,1,3,2. NULL
        // comes last, as in Oracle's ascending order.
        QTest::newRow("first click") << "select id, nome, valor from t where id >= :minimo" << QList<int>{2}
                                     << QStringList{"select id, nome, valor from t where id >= :minimo", where, order,
                                                    "ORDER BY \"VALOR\""}
                                     << "4,5,1,3,2" << false;
        // The second click replaces the ORDER BY line instead of adding another; a second such
        // line would show up in the last three.
        QTest::newRow("second click replaces") << "select id, nome, valor from t where id >= :minimo"
                                               << QList<int>{2, 1}
                                               << QStringList{where, order, "ORDER BY \"NOME\""} << "5,4,3,1,2" << false;
        // The column is really named a"b. Put into the statement as an identifier, its quote must
        // be doubled again, or the text would end too early.
        QTest::newRow("quote in a name") << "select id, nome \"a\"\"b\" from t where id >= :minimo" << QList<int>{1}
                                         << QStringList{order, "ORDER BY \"a\"\"b\""} << "5,4,3,1,2" << false;
        // The statement already ends in its own order by, so the appended one makes it invalid.
        // Afterwards the original text is back, open again and in its descending order.
        QTest::newRow("refused") << "select id from t where id >= :minimo order by id desc" << QList<int>{0}
                                 << QStringList{"select id from t where id >= :minimo order by id desc"} << "5,4,3,2,1"
                                 << true;
    }
    void titleSort()
    {
        QFETCH(QString, sql);
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, tail);
        QFETCH(QString, firstIds);
        QFETCH(bool, refused);
        TF_Consult_Form5 form;
        auto q = query(sql);
        // Bound once, before the clicks. The statement is changed and opened again by the sort,
        // and without the kept value it would not return these rows.
        q->bindInteger(QStringLiteral("minimo"), 1);
        q->open();
        kv::ui::QueryTableModel model(q.get());
        kv::ui::DataGrid grid(&form);
        grid.setModel(&model);
        try {
            for (int c : clicks)
                form.CliqueTitulo(&grid, c);
            // A click that should have been refused must not get this far; the refused row has to
            // leave through the catch below.
            QVERIFY(!refused);
        } catch (const kv::db::DatabaseError& e) {
            QVERIFY2(refused, qPrintable(e.message()));
        }
        // The statement is a list of lines, and mid() from size minus tail size takes the last
        // ones.
        QCOMPARE(q->sql().mid(q->sql().size() - tail.size()), tail);
        QVERIFY(q->isOpen());
        // The model reads rows as they are needed, so rowCount() covers the whole result after
        // this alone.
        model.fetchAll();
        QStringList ids;
        for (int r = 0; r < model.rowCount(); ++r)
            ids << model.index(r, 0).data().toString();
        QCOMPARE(ids.join(u','), firstIds);
        // The wait cursor has been taken off again, also when the server refused the statement.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // The open database is no target, under any name, nor a pipe or a folder: the launcher's
    // exports say so and ask nothing more, the export dialog too and keeps the path to be typed
    // again, the print dialog is offered again; what was there stays and nothing is left beside it.
    void targetsRefusedInTheWindow_data()
    {
        // A target beginning with DB stands for the database's full path, so "DB-journal" becomes
        // the path of t.db with "-journal" after it. Other targets are names in the shared folder.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("target"); // DB: the open database; typed as it is into the dialog
        QTest::addColumn<QString>("says");
        const QString database = QStringLiteral("é o banco de dados em uso. Escolha outro arquivo.");
        QTest::newRow("exportar_excel2") << "excel2" << "DB" << database;
        QTest::newRow("exportar_excel, a link to it") << "excel" << "link.xlsx" << database;
        // A hard link is a second name for the same file, with no path to follow back as a
        // symbolic link has. Comparing resolved names would miss it, so the file itself has to be
        // recognized.
        QTest::newRow("exportar_pdf, a hard link to it") << "pdf" << "hard.pdf" << database;
        QTest::newRow("exportar_pdf, a pipe") << "pdf" << "fifo" << "não é um arquivo comum";
        QTest::newRow("dialog, Excel, a link to it") << "dialog-excel" << "link" << database; // ".xlsx" added
        QTest::newRow("dialog, PDF, a link to it") << "dialog-pdf" << "link.pdf" << database;
        QTest::newRow("dialog, Excel, a folder") << "dialog-excel" << "pasta.xlsx" << "é uma pasta";
        QTest::newRow("exportar_excel2, its journal") << "excel2" << "DB-journal" << database;
        QTest::newRow("print to a file") << "print" << "hard.pdf" << database;
        QTest::newRow("print to an archive") << "archive" << "DB" << database;
    }
    void targetsRefusedInTheWindow()
    {
        QFETCH(QString, route);
        QFETCH(QString, target);
        QFETCH(QString, says);
        // The pipe and the folder are made once, since the shared folder outlives the data rows.
        if (!QFileInfo::exists(dir.filePath(QStringLiteral("fifo")))) {
            QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta.xlsx")));
        }
        const QString database = dir.filePath(QStringLiteral("t.db"));
        // The links are made afresh for each row: an export that wrongly went through would have
        // put an ordinary file in their place and spoiled the following rows.
        QFile::remove(dir.filePath(QStringLiteral("link.xlsx")));
        QFile::remove(dir.filePath(QStringLiteral("link.pdf")));
        QFile::remove(dir.filePath(QStringLiteral("hard.pdf")));
        QVERIFY(QFile::link(database, dir.filePath(QStringLiteral("link.xlsx"))));
        QVERIFY(QFile::link(database, dir.filePath(QStringLiteral("link.pdf"))));
        QVERIFY(::link(QFile::encodeName(database).constData(), QFile::encodeName(dir.filePath(QStringLiteral("hard.pdf"))).constData()) == 0);
        const QString path = target.startsWith(u"DB") ? QString(target).replace(QStringLiteral("DB"), database)
                                                      : dir.filePath(target);
        // The database's bytes and the folder's listing are taken before the attempt; both must be
        // the same at the end.
        const QByteArray before = bytes(database);
        const QStringList folder = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

        ScriptedDialogs d;
        auto q = query(QStringLiteral("select id, nome from t order by id"));
        q->open();
        SmallReport r;
        TF_Print_Form5 launcher;
        // Starts as true, the failing value, so a dialog whose script did not run cannot pass.
        bool result = true;
        QString again; // where the second choice was written
        if (route == u"excel2") {
            result = launcher.exportar_excel2(q.get(), path);
        } else if (route == u"excel") {
            result = launcher.exportar_excel(q.get(), path, 0);
        } else if (route == u"pdf") {
            result = launcher.exportar_pdf(&r.report, path);
        } else if (route.startsWith(u"dialog")) {
            // The refusal leaves the dialog open, with the focus in the path field and the whole
            // path selected, ready to be typed over. The result becomes false when both hold.
            d.onExec = [&](QDialog& dialog) {
                auto& e = static_cast<TF_RelatorioExportar&>(dialog);
                dialog.show();
                e.cxComboFormaExportar->setCurrentIndex(route == u"dialog-pdf" ? 1 : 0);
                e.caminho->setText(path);
                e.B_Localiza->click();
                result = e.focusWidget() != e.caminho || e.caminho->selectedText() != path;
                return int(QDialog::Rejected);
            };
            launcher.exportar_relatorio(q.get(), &r.report, 0);
        } else {
            // The first choice is refused, the second printed.
            again = dir.filePath(route == u"print" ? QStringLiteral("again.pdf") : QStringLiteral("again.raf"));
            QFile::remove(again);
            // Called for each print dialog: the first time it chooses the forbidden target, the
            // second time an ordinary file. For an archive the PDF name is harmless both times, so
            // the refusal is due to the archive's path.
            d.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions& o) {
                const QString chosen = d.printDialogs == 1 ? path : again;
                if (route == u"print") {
                    printer.setOutputFileName(chosen);
                } else {
                    printer.setOutputFileName(again + QStringLiteral(".pdf")); // the PDF goes with it
                    o.archive = chosen;
                }
                return true;
            };
            r.report.deviceType = kv::report::DeviceType::Printer;
            r.report.allowArchive = true;
            // Turned round to fit the common check below: print() succeeds at the second choice,
            // which makes result false like a refused export.
            result = !r.report.print();
            QCOMPARE(d.printDialogs, 2);
        }
        QVERIFY(!result);
        // A refused export gives one warning. A print adds a second message at its end, and the
        // warning is still the first in the list.
        QCOMPARE(d.messages.size(), again.isEmpty() ? 1 : 2); // a print says at the end where the files went
        QCOMPARE(d.messages[0].title, QStringLiteral("Aviso"));
        QVERIFY2(d.messages[0].text.contains(says), qPrintable(d.messages[0].text));
        QCOMPARE(bytes(database), before);
        // The files of the second choice are removed so that the folder's listing can be compared
        // with the one taken earlier.
        if (!again.isEmpty()) {
            QVERIFY(QFile::exists(again));
            QFile::remove(again);
            QFile::remove(again + QStringLiteral(".pdf"));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), folder);
    }

    // The dialog over a query and a report: the formats it offers, the empty path, saves in
    // both formats, the file button; every message box opens over the dialog.
    void exportDialog()
    {
        // Six uses of one dialog in a row: saving with an empty path, as a workbook, as PDF and as
        // PDF over itself, then choosing a file twice. Messages and files are checked after it
        // closes, because a failing check inside onExec could not end the test.
        DialogRun fixture(*this);
        ScriptedDialogs& d = fixture.d;
        QTemporaryDir& here = fixture.here;
        const QString mapa = here.filePath(QStringLiteral("mapa"));
        QStringList shown;
        // Watches the launcher that the dialog holds for its exports, so that its deletion can be
        // seen at the end. It is not the launcher declared below.
        QPointer<TF_Print_Form5> hidden;
        QWidget* janela = nullptr;
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            dialog.show();
            janela = &e;
            hidden = e.F_Print_Form5;
            QStringList formatos;
            for (int i = 0; i < e.cxComboFormaExportar->count(); ++i)
                formatos << e.cxComboFormaExportar->itemText(i);
            shown << e.windowTitle() << formatos.join(u',') << e.cxComboFormaExportar->currentText()
                  << (e.cxComboFormaExportar->isEditable() ? "editable" : "a list") << QString::number(e.NumeroTotalColunas)
                  << (e.F_Print_Form5->isVisible() ? "visible" : "hidden");
            const auto salvar = [&] { e.B_Localiza->click(); };
            // Nothing is written for an empty path: the user gets a message and the focus moves to
            // the field to fill in.
            salvar(); // empty path
            shown << (e.focusWidget() == e.caminho ? "focus on the path" : "focus elsewhere");
            e.caminho->setText(mapa);
            // Declines to open the workbook. The PDF saved next asks nothing, so no answer is
            // needed for it.
            d.answers = {QMessageBox::No};
            salvar(); // Excel: the workbook's extension added
            e.cxComboFormaExportar->setCurrentIndex(1);
            salvar(); // PDF
            e.caminho->setText(mapa + QStringLiteral(".pdf"));
            d.answers = {QMessageBox::Yes};
            salvar(); // PDF again to the same file, typed with its extension: the question first
            // One answer for two clicks: the second time the file dialog has none left and counts
            // as cancelled, so the path must stay as chosen.
            d.fileAnswers = {here.filePath(QStringLiteral("escolhido"))};
            e.b_arquivo->click(); // the dialog adds its default suffix
            shown << QFileInfo(e.caminho->text()).fileName();
            e.b_arquivo->click(); // cancelled: nothing changes
            shown << QFileInfo(e.caminho->text()).fileName();
            if (!e.grab().save(qEnvironmentVariable("KV_BINARY_DIR") + QStringLiteral("/exportar.png")))
                shown << "no png";
            return int(QDialog::Rejected);
        };
        TF_Print_Form5 launcher;
        launcher.exportar_relatorio(fixture.q.get(), &fixture.r.report, 7);
        QCOMPARE(d.executed, QStringList{"TF_RelatorioExportar"});
        // The chosen name gets .xlsx although PDF is the current format, because the file dialog
        // has a single default suffix; saving would then add .pdf, as exportExtension shows.
        QCOMPARE(shown, (QStringList{"Exportar", "Excel,PDF,CSV", "Excel", "a list", "7", "hidden", "focus on the path",
                                     "escolhido.xlsx", "escolhido.xlsx"}));
        QCOMPARE(seen(d), (QStringList{
            QStringLiteral("Informação|Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"),
            concluded, exported, overwrite, exported}));
        // A message opened over another window could end up behind the dialog or block the wrong
        // one.
        for (const auto& m : d.messages)
            QVERIFY2(m.parent == janela, qPrintable(m.text));
        QVERIFY(bytes(mapa + ".xlsx").startsWith("PK"));
        QVERIFY(bytes(mapa + ".pdf").startsWith("%PDF"));
        // The workbook and the PDF. The chosen name was not saved, so it adds no file.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files).size(), 2);
        // The dialog and its launcher are released together.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A deletion posted while the first pass is running is left to the next one, so the second
        // pass catches what the dialog's own deletion sets off.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hidden.isNull());
    }

    // The dialog's third and fourth formats: the caller's sides (offered only by a caller that
    // has them), and the rows as CSV; each saved under its own extension.
    void exportDialogSidesAndCsv()
    {
        // The caller adds the extra format by setting GravarLados in the callback, which runs
        // before the dialog is shown. Without it the list has no "Excel (lados)", as the other
        // dialog tests show.
        DialogRun fixture(*this);
        ScriptedDialogs& d = fixture.d;
        QTemporaryDir& here = fixture.here;
        const QString mapa = here.filePath(QStringLiteral("mapa"));
        QStringList itens, lados;
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            dialog.show();
            for (int i = 0; i < e.cxComboFormaExportar->count(); ++i)
                itens << e.cxComboFormaExportar->itemText(i);
            e.caminho->setText(mapa);
            d.answers = {QMessageBox::No, QMessageBox::No};
            // Chosen by name, because a format's position depends on which others are offered.
            e.cxComboFormaExportar->setCurrentText(QStringLiteral("CSV"));
            e.B_Localiza->click();
            e.cxComboFormaExportar->setCurrentText(QStringLiteral("Excel (lados)"));
            e.B_Localiza->click();
            return int(QDialog::Rejected);
        };
        TF_Print_Form5 launcher;
        launcher.exportar_relatorio(fixture.q.get(), &fixture.r.report, 0, [&](TF_RelatorioExportar& e) {
            // Stands in for the caller's writer and creates no file; it records the path it was
            // given and whether the progress function tells it to go on. The extension has already
            // been added to the path by then.
            e.GravarLados = [&](const QString& caminho, const std::function<bool(qint64, qint64)>& progresso) {
                lados << caminho << (progresso(1, 1) ? "goes on" : "stops");
            };
        });
        QCOMPARE(itens, (QStringList{"Excel", "PDF", "Excel (lados)", "CSV"}));
        QCOMPARE(seen(d), (QStringList{concluded, concluded}));
        QCOMPARE(lados, (QStringList{mapa + ".xlsx", "goes on"}));
        const QJsonObject csv = kvtest::readCsv(mapa + ".csv");
        QVERIFY(csv.value("bom").toBool());
        // The header and the five rows of the table, so index 3 is the row with id 3. The accented
        // name checks the encoding together with the byte order mark.
        QCOMPARE(csv.value("rows").toArray().size(), 6);
        QCOMPARE(csv.value("rows").toArray()[3].toArray(), (QJsonArray{"3", QStringLiteral("três")}));
        // The sides' workbook is missing because the writer above does not create one: the dialog
        // leaves that file entirely to the caller.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files), QStringList{"mapa.csv"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The name as typed gets the format's extension unless it already ends in it.
    void exportExtension_data()
    {
        // The extension is compared without regard to case and then kept as typed, so mapa.XLSX
        // stays. Another format's extension counts as part of the name: mapa.pdf saved as Excel
        // becomes mapa.pdf.xlsx.
        QTest::addColumn<int>("formato"); // 0 Excel, 1 PDF
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");
        QTest::newRow("Excel, without") << 0 << "mapa" << "mapa.xlsx";
        QTest::newRow("Excel, with") << 0 << "mapa.xlsx" << "mapa.xlsx";
        QTest::newRow("Excel, with in capitals") << 0 << "mapa.XLSX" << "mapa.XLSX";
        QTest::newRow("Excel, other") << 0 << "mapa.pdf" << "mapa.pdf.xlsx";
        QTest::newRow("PDF, without") << 1 << "mapa" << "mapa.pdf";
        QTest::newRow("PDF, with") << 1 << "mapa.pdf" << "mapa.pdf";
        QTest::newRow("PDF, other (the file dialog's default)") << 1 << "mapa.xlsx" << "mapa.xlsx.pdf";
        // The dot already typed is used, which avoids "mapa..pdf". In the next row the dot belongs
        // to the folder and must not be taken for an extension.
        QTest::newRow("PDF, a dot and nothing after") << 1 << "mapa." << "mapa.pdf";
        QTest::newRow("PDF, a dotted folder") << 1 << "a.b/mapa" << "a.b/mapa.pdf";
    }
    void exportExtension()
    {
        QFETCH(int, formato);
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        ScriptedDialogs d;
        d.answers = {QMessageBox::No};
        auto q = query(QStringLiteral("select id from t"));
        q->open();
        SmallReport r;
        QTemporaryDir here;
        // Made for all rows, though one uses it; being a folder, it does not appear in the list of
        // files.
        QVERIFY(QDir(here.path()).mkpath(QStringLiteral("a.b")));
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            dialog.show();
            e.cxComboFormaExportar->setCurrentIndex(formato);
            e.caminho->setText(here.filePath(digitado));
            e.B_Localiza->click();
            return int(QDialog::Rejected);
        };
        TF_Print_Form5 launcher;
        launcher.exportar_relatorio(q.get(), &r.report, 0);
        QStringList files;
        // Searches subfolders as well and compares the complete list, so a file under a wrong name
        // or in a wrong place fails the test.
        QDirIterator it(here.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(here.path()).relativeFilePath(it.next());
        QCOMPARE(files, QStringList{gravado});
        QVERIFY(bytes(here.filePath(gravado)).startsWith(formato == 0 ? "PK" : "%PDF"));
    }

    // Only what the caller gave the dialog something for is offered (the consult window has rows
    // and no report); with nothing at all, there is nothing to save.
    void exportOffersWhatCanWork_data()
    {
        // Excel and CSV need the rows and PDF needs the report, so either one can be missing on
        // its own.
        QTest::addColumn<bool>("consulta");
        QTest::addColumn<bool>("relatorio");
        QTest::addColumn<QString>("formatos");
        QTest::newRow("both") << true << true << "Excel,PDF,CSV";
        QTest::newRow("rows only") << true << false << "Excel,CSV";
        QTest::newRow("report only") << false << true << "PDF";
        QTest::newRow("nothing") << false << false << "";
    }
    void exportOffersWhatCanWork()
    {
        QFETCH(bool, consulta);
        QFETCH(bool, relatorio);
        QFETCH(QString, formatos);
        ScriptedDialogs d;
        auto q = query(QStringLiteral("select id from t"));
        q->open();
        SmallReport r;
        QStringList vistos;
        // Starts as true so that the last row, where saving must be disabled, cannot pass unless
        // the dialog was really looked at.
        bool salva = true;
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            dialog.show();
            for (int i = 0; i < e.cxComboFormaExportar->count(); ++i)
                vistos << e.cxComboFormaExportar->itemText(i);
            salva = e.B_Localiza->isEnabled();
            return int(QDialog::Rejected);
        };
        TF_Print_Form5 launcher;
        // A null query or report is how a caller says that it has none.
        launcher.exportar_relatorio(consulta ? q.get() : nullptr, relatorio ? &r.report : nullptr, 0);
        QCOMPARE(vistos.join(u','), formatos);
        QCOMPARE(salva, !formatos.isEmpty());
    }

    // Real message boxes open centred on the export dialog, not on its hidden launcher.
    void messageBoxesCentredOnTheDialog()
    {
        // Real boxes; only the dialog's own modal run is scripted.
        struct Caixas : kv::ui::QtDialogs {
            // Replaces the modal run of the dialog alone; message boxes are inherited from the
            // real implementation and open on the screen.
            std::function<int(QDialog&)> onExec;
            int exec(QDialog& d) override { return onExec(d); }
        } caixas;
        // The previous dialogs are put back before the final check, because a failing check
        // returns at once and would leave the application pointing at this local object.
        kv::ui::Dialogs* anterior = kv::ui::setDialogs(&caixas);
        auto q = query(QStringLiteral("select id from t"));
        q->open();
        QTemporaryDir here;
        QStringList vistas; // each box: its text's first words and how far its centre is from the dialog's
        QWidget* dialogo = nullptr;
        // A real box blocks the code that opened it, so the answer has to come from a timer
        // running in the box's own loop. If no box is up yet, it tries again after 10 ms.
        const std::function<void()> responder = [&] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa) {
                QTimer::singleShot(10, responder);
                return;
            }
            const QPoint distancia = caixa->frameGeometry().center() - dialogo->frameGeometry().center();
            // Keeps the first two words and a 1 if the centres are at most 4 pixels apart,
            // counting both directions together; this leaves room for rounding and frames.
            vistas << caixa->text().section(u' ', 0, 1) + QStringLiteral(" %1").arg(distancia.manhattanLength() <= 4);
            // The question after a successful export has a No button; the failure message has none
            // and is closed with Ok.
            caixa->button(caixa->standardButtons().testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok)->click();
        };
        caixas.onExec = [&](QDialog& d) {
            auto& e = static_cast<TF_RelatorioExportar&>(d);
            dialogo = &e;
            d.move(200, 300); // away from the top left, within the 800 x 600 screen of the tests
            d.show();
            // Just a warning, because QVERIFY returns without a value and cannot be used in a
            // lambda that returns int.
            if (!QTest::qWaitForWindowExposed(&d))
                qWarning("the dialog did not show");
            // The first path lies in a missing folder and brings the failure box, the second is
            // good and brings the question about opening. The timer is started before the click,
            // which does not return until the box is closed.
            for (const QString& caminho : {here.filePath(QStringLiteral("falta/mapa")), here.filePath(QStringLiteral("mapa"))}) {
                e.caminho->setText(caminho);
                QTimer::singleShot(10, responder);
                e.B_Localiza->click();
            }
            return int(QDialog::Rejected);
        };
        TF_Print_Form5 launcher;
        launcher.exportar_relatorio(q.get(), nullptr, 0);
        kv::ui::setDialogs(anterior);
        QCOMPARE(vistas, (QStringList{"Erro ao 1", "Exportação concluída! 1"}));
    }

    // Under the suite's sentence, the line that says what stood in the way.
    void failureSaysItsCause_data()
    {
        // The message names the whole folder asked for, even if a part further up is what is
        // missing. A file standing where the folder should be is reported as a missing folder too.
        QTest::addColumn<QString>("pasta");  // relative to a fresh folder, or absolute
        QTest::addColumn<QString>("motivo"); // %1: the folder
        QTest::newRow("missing folder") << "falta" << "A pasta \"%1\" não existe.";
        QTest::newRow("missing folders") << "falta/tambem" << "A pasta \"%1\" não existe.";
        // An absolute path on purpose: no ordinary file can be created in /proc, not even by root,
        // so the row works whoever runs the tests.
        QTest::newRow("a folder no file can be made in") << "/proc" << "Não é permitido gravar na pasta \"%1\".";
        QTest::newRow("a file where the folder should be") << "arquivo" << "A pasta \"%1\" não existe.";
    }
    void failureSaysItsCause()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, motivo);
        QTemporaryDir here;
        QFile arquivo(here.filePath(QStringLiteral("arquivo")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        const QString folder = QDir::isAbsolutePath(pasta) ? pasta : here.filePath(pasta);
        ScriptedDialogs d;
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select id from t"));
        q->open();
        QVERIFY(!launcher.exportar_excel2(q.get(), folder + QStringLiteral("/mapa.xlsx")));
        QCOMPARE(d.messages.size(), 1);
        // The first line must be the suite's sentence without its title, and what follows the
        // first line break must be the cause and nothing more.
        QCOMPARE(d.messages[0].text.section(QStringLiteral("\r\n"), 0, 0) + u'|' + d.messages[0].text.section(QStringLiteral("\r\n"), 1),
                 failed.section(u'|', 1) + u'|' + motivo.arg(QDir::toNativeSeparators(folder)));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/mapa.xlsx")));
    }

    // "Sim" to opening the workbook when the desktop's opener fails (exit 3, as it does without a
    // program for the file) and no office program is there: the warning, the file kept.
    void openerFailingShowsTheWarning()
    {
        QTemporaryDir bin;
        // A script with the name of the desktop's opener, which fails with 3. It calls /bin/sh by
        // its full path, so it still runs with the changed PATH.
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 3\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The real opener of the dialogs service; the boxes scripted.
        struct Abrir : ScriptedDialogs {
            // Forwards to the real implementation, so that the processes are really started, while
            // the boxes are still answered by the script.
            bool openDocument(const QString& path, const QStringList& fallbacks) override
            {
                return kv::ui::QtDialogs().openDocument(path, fallbacks);
            }
        } d;
        d.answers = {QMessageBox::Yes};
        const QByteArray path = qgetenv("PATH");
        // The path now holds the fake opener's folder alone, so neither libreoffice nor soffice
        // can be found, even on a machine that has them.
        qputenv("PATH", QFile::encodeName(bin.path()));
        TF_Print_Form5 launcher;
        auto q = query(QStringLiteral("select id from t"));
        q->open();
        QTemporaryDir here;
        const QString planilha = here.filePath(QStringLiteral("a.xlsx"));
        const bool gravou = launcher.exportar_excel2(q.get(), planilha);
        // Put back before the first check: a failing check returns at once and would leave later
        // tests without their programs.
        qputenv("PATH", path);
        QVERIFY(gravou);
        QCOMPARE(seen(d), (QStringList{concluded, QStringLiteral(".:: Advertência ::.|Não foi possível iniciar o Microsoft "
                                                                 "Excel ou o OpenOffice.\r\nVerifique se algum destes "
                                                                 "softwares estão instalado!")}));
        QVERIFY(bytes(planilha).startsWith("PK"));
    }

    // The consult window over a large table, as a person opens it: the first screen, not the table.
    void browseThroughKovra()
    {
        // Runs the program as a separate process and judges it by exit code, output and picture.
        // The table is made so that ids and names run in opposite directions: id 1 is "linha
        // 100000" and id 100000 is "linha 1".
        QTemporaryDir here;
        const QString plant = here.filePath(QStringLiteral("plant.db"));
        QCOMPARE(kvtest::runKovra({"db", "create", plant}).code, 0);
        for (const char* sql : {"create table big (id integer primary key, nome varchar2(30))",
                                "insert into big with recursive c(x) as (select 1 union all select x + 1 from c "
                                "where x < 100000) select x, 'linha ' || (100001 - x) from c"})
            QCOMPARE(kvtest::runKovra({"db", "sql", plant, QString::fromUtf8(sql)}).code, 0);
        const QString png = here.filePath(QStringLiteral("consulta.png"));
        const auto r = kvtest::runKovra({"db", "browse", plant, "--sql", "select * from big", "--png", png});
        QVERIFY2(r.code == 0, r.err.constData());
        // Out of 100,000 rows 257 were fetched, which shows that the window does not read the
        // table to its end before it appears.
        QVERIFY2(r.out.startsWith(png.toUtf8() + ": 257 rows fetched"), r.out.constData());
        QVERIFY2(r.out.endsWith("first row: 1 | linha 100000\n"), r.out.constData());
        QVERIFY(QImage(png).width() >= 800);
        // Title clicks: the last one wins.
        const auto sorted = kvtest::runKovra({"db", "browse", plant, "--sql", "select * from big", "--sort", "ID",
                                              "--sort", "NOME", "--png", png});
        // Sorted by NOME as text, "linha 1" comes first because it is the beginning of the other
        // names that start like it; its id is 100000. Had the ID sort won, row 1 would be first.
        QVERIFY2(sorted.out.endsWith("first row: 100000 | linha 1\n"), sorted.out.constData());
        // A title that the query does not have ends the program with 1, as does a missing table,
        // whose name must also appear in the error output.
        QCOMPARE(kvtest::runKovra({"db", "browse", plant, "--sql", "select * from big", "--sort", "X", "--png", png}).code,
                 1);
        const auto refused = kvtest::runKovra({"db", "browse", plant, "--sql", "select * from nenhuma", "--png", png});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("nenhuma"), refused.err.constData());
    }
};

// Makes main() with the QApplication that the windows need. The .moc include belongs to the class
// with Q_OBJECT defined in this .cpp file.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
