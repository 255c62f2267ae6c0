/*
 * Exercises the report engine from layout to output. Most tests fill a Fixture's in-memory rows,
 * lay them out into a Document and compare its pages by text or by position in millimetres. The
 * same documents then go to PDF, PNG and archive files, to the viewer and to print runs whose
 * dialogs are answered by a script. The tests near the end write workbooks and CSV files and read
 * them back with separate readers. One temporary folder serves the whole class, so tests that
 * check what a folder holds make their own.
 */
#include "db/database.h"
#include "db/query.h"
#include "report/archive.h"
#include "report/generation_run.h"
#include "report/image_output.h"
#include "report/pdf_output.h"
#include "report/generator.h"
#include "report/navigation_panel.h"
#include "report/pipeline.h"
#include "report/print_run.h"
#include "report/printed_lines.h"
#include "report/query_pipeline.h"
#include "report/report.h"
#include "report/text_format.h"
#include "report/viewer.h"
#include "report/csv_writer.h"
#include "report/table_thread.h"
#include "report/xlsx_table.h"
#include "report/xlsx_writer.h"
#include "db/error.h"
#include "ui/scripted_dialogs.h"

#include "tests/support/xlsx_reader.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtEndian>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kv::report;

using Pages = QList<QStringList>;
using Rows = QList<QVariantList>;

namespace {

// Left edges in millimetres of 17 columns. The second step is 12.7 and the others 10.16, so a
// layout that worked out even steps instead of using the list would miss the positions checked in
// subReportColumns.
const QVector<double> kSequenceColumns{0, 10.16, 22.86, 33.02, 43.18, 53.34, 63.5, 73.66, 83.82,
                                       93.98, 104.14, 114.3, 124.46, 134.62, 144.78, 154.94, 165.1};

// A report on plain A4 with 10 mm margins: page header "H", page footer "P<n>", a detail of 5 mm
// printing field N, a summary "SUM". 51 details fill a page.
struct Fixture {
    // The report keeps pointers to these two pipelines, so a Fixture must stay where it was built:
    // a copy's report would still read the first one's rows.
    MemoryPipeline data{{"O", "I", "N"}};
    MemoryPipeline grid{{"SEQ"}};
    Report report;
    // Both stay null until addGroups() is called; tests without groups must not touch them.
    Group* outer = nullptr;
    Group* inner = nullptr;

    Fixture()
    {
        report.page.margins = QMarginsF(10, 10, 10, 10);
        report.pipeline = &data;
        // Down the page: margin to 10 mm, page header to 20, body to 277, page footer to 287. The
        // body is 257 mm high, and 257 / 5 = 51.4, hence 51 bands of 5 mm. The page counts in the
        // tests below rest on this.
        report.pageHeader.height = 10;
        report.pageHeader.addLabel("h", {0, 0, 50, 5}, "H");
        report.pageFooter.height = 10;
        auto* page = report.pageFooter.add<SystemVariable>("p", {0, 2, 20, 5});
        page->displayFormat = "P%1";
        report.detail.height = 5;
        report.detail.addDataText("n", {10, 0, 40, 5}, "N");
        report.summary.height = 5;
        report.summary.addLabel("sum", {0, 0, 40, 5}, "SUM");
    }
    // Outer group on O, inner on I; footers print "fo"/"fi" and the last N of their group.
    void addGroups(bool outerNewPage, bool innerNewPage, bool outerReprint = false)
    {
        // The order of the two addGroup calls makes the nesting: the first group encloses the
        // second, so its header prints first and its footer last.
        outer = report.addGroup("outer", "O");
        outer->newPage = outerNewPage;
        outer->reprintHeader = outerReprint;
        outer->header.height = 5;
        outer->header.addDataText("o", {0, 0, 40, 5}, "O");
        outer->footer.height = 5;
        outer->footer.addLabel("fo", {0, 0, 10, 5}, "fo");
        outer->footer.addDataText("fon", {20, 0, 20, 5}, "N");
        inner = report.addGroup("inner", "I");
        inner->newPage = innerNewPage;
        inner->header.height = 5;
        inner->header.addDataText("i", {0, 0, 40, 5}, "I");
        inner->footer.height = 5;
        inner->footer.addLabel("fi", {0, 0, 10, 5}, "fi");
        inner->footer.addDataText("fin", {20, 0, 20, 5}, "N");
    }
    // A detail that prints the codes 1 to `codes` in the report's sequence grid: 17 columns under
    // "Seq." headings, rows of 4.498 mm.
    void addGrid(int codes)
    {
        // Codes fill the grid row by row, 17 to a row, so a test picks its height by the count: 17
        // * 53 codes make 53 full rows.
        for (int i = 1; i <= codes; ++i)
            grid.addRow({i});
        auto* sub = report.detail.add<SubReport>("grid", {0, 0, 184.6, 4.233});
        // Without this the detail would keep its 5 mm, while the grid needs 6.615 mm for its
        // headings and 4.498 for each row.
        report.detail.canGrow = true;
        ChildReport& c = sub->child();
        c.pipeline = &grid;
        c.columnLefts = kSequenceColumns;
        c.columnHeader.height = 6.615;
        c.columnHeader.addLabel("seq", {0, 1.323, 7.938, 4.233}, "Seq.");
        c.detail.height = 4.498;
        c.detail.addDataText("code", {0, 0, 7.938, 4.233}, "SEQ");
    }
    // `count` details of one group "X"/"x", numbered from 0.
    void addDetails(int count)
    {
        for (int i = 0; i < count; ++i)
            data.addRow({"X", "x", i});
    }
    void addRows(const Rows& rows)
    {
        for (const auto& r : rows)
            data.addRow(r);
    }
    std::shared_ptr<Document> run()
    {
        // Lays the report out from the start on each call. The document is shared, so it outlives
        // the generator, which ends with this function.
        Generator gen(report);
        gen.generateAll();
        return gen.document();
    }
};

// One list per page, in the order the items were laid out: page header first and page footer last,
// with the body between. Expected lists in the tests follow that order, not the position on paper.
Pages allTexts(const Document& doc)
{
    Pages pages;
    for (int i = 0; i < int(doc.pages.size()); ++i)
        pages << doc.pageTexts(i);
    return pages;
}

// Takes the first item whose whole text is equal, or null when the page has none. The pointer
// leads into the document, so the document must be kept alive while it is used.
const Item* findText(const Document& doc, int page, const QString& text)
{
    for (const Item& it : doc.pages[page].items)
        if (it.kind == Item::Kind::Text && it.text == text)
            return &it;
    return nullptr;
}

// Counts page objects in the raw bytes; the line break after the name keeps the page tree's own
// "/Type /Pages" out. An unreadable file gives -1, which no real count equals.
int pdfPageCount(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().count("/Type /Page\n"));
}

} // namespace

class TstReport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    // When this check fails Qt Test runs none of the tests, which would otherwise all write to a
    // path that does not exist.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void groupBreaks_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("outerNewPage");
        QTest::addColumn<bool>("innerNewPage");
        QTest::addColumn<bool>("outerReprint");
        QTest::addColumn<Pages>("pages");
        // Only the third record changes O, and with it I. Both footers must close with n2, the
        // last record of their groups, before "Y" and "y" are printed.
        const Rows twoOuter{{"X", "x", "n1"}, {"X", "x", "n2"}, {"Y", "y", "n3"}};
        QTest::newRow("outer break, new page") << twoOuter << true << false << false
            << Pages{{"H", "X", "x", "n1", "n2", "fi", "n2", "fo", "n2", "P1"},
                     {"H", "Y", "y", "n3", "fi", "n3", "fo", "n3", "SUM", "P2"}};
        QTest::newRow("outer break, same page") << twoOuter << false << false << false
            << Pages{{"H", "X", "x", "n1", "n2", "fi", "n2", "fo", "n2", "Y", "y", "n3", "fi", "n3",
                      "fo", "n3", "SUM", "P1"}};
        const Rows innerOnly{{"X", "x", "n1"}, {"X", "y", "n2"}};
        QTest::newRow("inner new page, outer not repeated") << innerOnly << false << true << false
            << Pages{{"H", "X", "x", "n1", "fi", "n1", "P1"},
                     {"H", "y", "n2", "fi", "n2", "fo", "n2", "SUM", "P2"}};
        QTest::newRow("inner new page, outer repeated") << innerOnly << false << true << true
            << Pages{{"H", "X", "x", "n1", "fi", "n1", "P1"},
                     {"H", "X", "y", "n2", "fi", "n2", "fo", "n2", "SUM", "P2"}};
        // Every break option is on, yet there is one page: no page is opened before the first
        // group, and none after the last footer, so the summary follows directly.
        QTest::newRow("one detail: every footer") << Rows{{"X", "x", "n1"}} << true << true << true
            << Pages{{"H", "X", "x", "n1", "fi", "n1", "fo", "n1", "SUM", "P1"}};
        // Without records there is no group to open or close: the page has its header, the summary
        // and its footer.
        QTest::newRow("no data") << Rows{} << true << true << false << Pages{{"H", "SUM", "P1"}};
    }

    // Footers read the record that ended their group, not the one that broke it.
    void groupBreaks()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, outerNewPage);
        QFETCH(bool, innerNewPage);
        QFETCH(bool, outerReprint);
        QFETCH(Pages, pages);
        Fixture f;
        f.addGroups(outerNewPage, innerNewPage, outerReprint);
        f.addRows(rows);
        QCOMPARE(allTexts(*f.run()), pages);
    }

    void reprintOnContinuedPage_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::newRow("repeat") << true;
        QTest::newRow("no repeat") << false;
    }

    void reprintOnContinuedPage()
    {
        QFETCH(bool, reprint);
        Fixture f;
        f.addGroups(false, false, reprint);
        // The two group headers take two of the 51 bands, so n1 to n49 fill the first page and n50
        // opens the second, below the repeated "X" when the outer group reprints.
        for (int i = 1; i <= 80; ++i)
            f.data.addRow({"X", "x", QString("n%1").arg(i)});
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 2);
        const QStringList p2 = doc->pageTexts(1);
        QCOMPARE(p2.first(), QString("H"));
        QCOMPARE(p2.at(1), reprint ? QString("X") : QString("n50")); // only the outer group repeats
        // The inner group does not ask for a reprint, so its heading stays on the first page in
        // both rows.
        QVERIFY(!p2.contains("x"));
        // Nothing lost, nothing printed twice.
        int details = 0;
        for (const QStringList& p : allTexts(*doc))
            for (const QString& t : p)
                details += t.startsWith('n');
        // 80 details and the two group footers, which both repeat n80: 82 texts beginning with
        // "n". A lost or doubled line at the page break would change the sum.
        QCOMPARE(details, 80 + 2); // and the last N in each footer
        // The body never runs into the page footer.
        for (const Item& it : doc->pages[0].items)
            if (it.text.startsWith('n'))
                QVERIFY(it.rect.bottom() <= 297 - 10 - 10 + 1e-6);
    }

    // 257 mm of body hold 51 bands of 5 mm. Headers go to the next page with the first detail
    // they head, and a footer that would open a page alone takes the last detail along.
    void keepTogether_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("outerReprint");
        QTest::addColumn<QStringList>("page1End"); // the last texts before the page footer
        QTest::addColumn<QStringList>("page2");
        const auto details = [](const QString& o, const QString& i, int count) {
            Rows rows;
            for (int n = 1; n <= count; ++n)
                rows.push_back({o, i, QString("n%1").arg(n)});
            return rows;
        };
        const QStringList lastGroup{"y", "m1", "fi", "m1", "fo", "m1", "SUM", "P2"};
        // Counted in bands: two headers, 47 details and the inner footer make 50, the header "y"
        // is the 51st, and its detail finds no room. The header must therefore go along to page 2,
        // and page 1 ends with the footer of "x".
        QTest::newRow("header at the foot") << details("X", "x", 47) + Rows{{"X", "y", "m1"}} << false
                                            << QStringList{"n47", "fi", "n47"} << QStringList{"H"} + lastGroup;
        QTest::newRow("header at the foot, outer repeated")
            << details("X", "x", 47) + Rows{{"X", "y", "m1"}} << true << QStringList{"n47", "fi", "n47"}
            << QStringList{"H", "X"} + lastGroup;
        // Two headers, 46 details and both footers make 50 bands. "Y" would be the 51st and "y"
        // has no place, so both headings move together; the repeated outer heading must then be
        // "Y", printed once and not twice.
        QTest::newRow("two headers at the foot, outer repeated")
            << details("X", "x", 46) + Rows{{"Y", "y", "m1"}} << true << QStringList{"n46", "fo", "n46"}
            << QStringList{"H", "Y"} + lastGroup;
        // Two headers and 49 details fill all 51 bands. The footer does not fit, so it draws n49
        // with it, and page 1 ends at n48.
        QTest::newRow("footer at the foot") << details("X", "x", 49) << false << QStringList{"n46", "n47", "n48"}
                                            << QStringList{"H", "n49", "fi", "n49", "fo", "n49", "SUM", "P2"};
        // Here two rules chain: "y" and m1 just fit as bands 50 and 51, but the footer does not.
        // It takes m1 along, and m1 in turn takes its heading.
        QTest::newRow("footer of a one-detail group at the foot")
            << details("X", "x", 46) + Rows{{"X", "y", "m1"}} << true << QStringList{"n46", "fi", "n46"}
            << QStringList{"H", "X"} + lastGroup;
    }

    void keepTogether()
    {
        QFETCH(Rows, rows);
        QFETCH(bool, outerReprint);
        QFETCH(QStringList, page1End);
        QFETCH(QStringList, page2);
        Fixture f;
        f.addGroups(false, false, outerReprint);
        f.addRows(rows);
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 2);
        const QStringList p1 = doc->pageTexts(0);
        // The last text of a page is its footer, so the slice starts one place earlier: with three
        // expected texts it begins four from the end.
        QCOMPARE(p1.mid(p1.size() - 1 - page1End.size(), page1End.size()), page1End);
        QCOMPARE(doc->pageTexts(1), page2);
        for (const Page& page : doc->pages) // nothing runs into the page footer
            for (const Item& it : page.items)
                QVERIFY(it.text.startsWith('P') || it.rect.bottom() <= 277 + 1e-6);
    }

    // A heading never ends a page, also when the group it opens lists nothing: an empty group
    // waits for the next group's first line, or closes with its own total. Rows: outer O, inner I
    // (a blank footer, as the origin SIF's), and how many codes the record's grid lists; a filler
    // group before them puts them at every height of the page's foot.
    void noHeadingEndsAPage_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::newRow("outer heading, its first group empty") << Rows{{"B", "b1", 0}, {"B", "b2", 3}};
        QTest::newRow("inner heading of an empty group") << Rows{{"A", "a2", 0}, {"A", "a3", 3}};
        QTest::newRow("two empty groups") << Rows{{"B", "b1", 0}, {"B", "b2", 0}, {"B", "b3", 20}};
        QTest::newRow("an empty outer group, closed by its total") << Rows{{"B", "b1", 0}, {"C", "c1", 3}};
    }
    void noHeadingEndsAPage()
    {
        QFETCH(Rows, rows);
        // With two group headers and the column headings, 16.615 mm are used before the first row.
        // 44 rows end at 214.527 mm and leave about 42 of the 257; 53 end at 255.009; 54 no longer
        // fit. The headings that follow thus meet every height near the foot and the break itself.
        for (int fillerRows = 44; fillerRows <= 54; ++fillerRows) {
            Fixture f;
            Group* outer = f.report.addGroup("outer", "O");
            outer->header.height = 5;
            outer->header.addDataText("o", {0, 0, 40, 5}, "O");
            outer->footer.height = 5;
            outer->footer.addLabel("fo", {0, 0, 10, 5}, "fo");
            Group* inner = f.report.addGroup("inner", "I");
            inner->header.height = 5;
            inner->header.addDataText("i", {0, 0, 40, 5}, "I");
            // This footer has a height but no element. It leaves no text to find, so the check at
            // the end of each page sees the line or heading above it.
            inner->footer.height = 2.117;
            f.addGrid(0);
            // Without the field's text a record with no codes prints nothing at all, which is what
            // makes its group empty.
            f.report.detail.element("n")->visible = false; // the grid alone, as the report's detail
            f.report.detail.height = 8.202;
            // How many codes each inner group lists; the filler gets whole rows. The detail's
            // handler looks its count up here by the current value of I.
            QHash<QString, int> codes{{"a1", 17 * fillerRows}};
            QStringList headings{"A", "a1"}, expected;
            for (const QVariantList& r : rows) {
                codes[r[1].toString()] = r[2].toInt();
                headings << r[0].toString() << r[1].toString();
            }
            // Runs before each detail. The grid is emptied first, or a group would list the codes
            // of the record before it; a count of 0 then leaves it empty. Codes are named like
            // "b2-1", and the hyphen tells them from headings later on.
            f.report.detail.beforePrint = [&](Band&) {
                f.grid.clear();
                const QString group = f.data.value("I").toString();
                for (int i = 1; i <= codes.value(group); ++i)
                    f.grid.addRow({QString("%1-%2").arg(group).arg(i)});
            };
            f.addRows({{"A", "a1", 0}});
            f.addRows(rows);
            for (const QVariantList& r : Rows{{"A", "a1", 0}} + rows)
                for (int i = 1; i <= codes.value(r[1].toString()); ++i)
                    expected << QString("%1-%2").arg(r[1].toString()).arg(i);
            const auto doc = f.run();
            QStringList printed;
            for (int p = 0; p < int(doc->pages.size()); ++p) {
                const Item* lowest = nullptr;
                for (const Item& it : doc->pages[p].items) {
                    if (it.kind != Item::Kind::Text || it.text.startsWith('P') || it.text == "SUM")
                        continue;
                    QVERIFY(it.rect.bottom() <= 277 + 1e-6);
                    if (it.text.contains('-'))
                        printed << it.text;
                    // On equal height the later item wins, so for a grid row this settles on its
                    // last code. Page footer and summary were passed over above because neither is
                    // a heading.
                    if (!lowest || it.rect.top() >= lowest->rect.top())
                        lowest = &it;
                }
                QVERIFY2(lowest && !headings.contains(lowest->text),
                         qPrintable(QString("filler of %1 rows: page %2 ends with %3")
                                        .arg(fillerRows).arg(p + 1).arg(lowest ? lowest->text : "nothing")));
            }
            // Moving rows to keep a heading company must neither drop nor repeat any: the codes of
            // all pages, read one after another, are the list as it was handed over.
            QCOMPARE(printed, expected);
        }
    }

    // The find reads a page as it prints: a caption and its value on one line are one text, in
    // reading order whatever the order they were laid out in; two rows of a grid are not.
    void findReadsPrintedLines_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QStringList>("found"); // per occurrence, its items' texts joined by '|'
        // The needle covers the end of the caption and the value beside it. They are separate
        // items, so the match needs them joined with a space, and it reports both.
        QTest::newRow("caption and value") << "Classificação: 2" << QStringList{"Total por Classificação:|2"};
        QTest::newRow("case and spaces") << "classificação:   2" << QStringList{"Total por Classificação:|2"};
        QTest::newRow("date caption and value")
            << "Data de Expedição: 02/12/2023" << QStringList{"Data de Expedição:|02/12/2023"};
        // Each item that contains the needle is an occurrence of its own. "3A" does not match,
        // although it is on the same page.
        QTest::newRow("a code, in three") << "1A" << QStringList{"1A", "11A", "21A"};
        QTest::newRow("twice in one text, once") << "11" << QStringList{"11A"};
        QTest::newRow("codes of one grid row") << "11A 21A" << QStringList{"11A|21A"};
        // "21A" ends the first grid row and "3A" begins the next. They follow each other in
        // reading order, but a match may not run over the end of a line.
        QTest::newRow("codes of two grid rows") << "21A 3A" << QStringList{};
        QTest::newRow("nothing but spaces") << "  " << QStringList{};
    }
    void findReadsPrintedLines()
    {
        QFETCH(QString, needle);
        QFETCH(QStringList, found);
        // The page is put together by hand, with no layout run, so that the order of its items and
        // their heights can be chosen freely.
        Page page;
        const auto text = [&](const QString& t, QRectF r) {
            Item it;
            it.text = t;
            it.rect = r;
            page.items.push_back(it);
        };
        text("2", {147.393, 100, 19.554, 4.233}); // the value laid out before its caption
        text("Total por Classificação:", {105.834, 100, 39.963, 4.149});
        // Laid out after the total although it stands higher on the page. The caption and its
        // value share a top but differ in height, 4.233 against 3.175 mm, and must still count as
        // one line.
        text("Data de Expedição:", {0.794, 50.794, 29.633, 4.233});
        text("02/12/2023", {32.015, 50.794, 32.279, 3.175});
        for (int c = 0; c < 3; ++c)
            text(QString("%1A").arg(c * 10 + 1), {kSequenceColumns[c], 70, 7.938, 4.233});
        text("3A", {0, 74.498, 7.938, 4.233});
        QStringList got;
        // Each occurrence comes back as the indexes of its items on the page; the texts behind
        // them are joined so that the table can spell them out.
        for (const std::vector<int>& items : findOnPage(page, needle)) {
            QStringList texts;
            for (int i : items)
                texts << page.items[i].text;
            got << texts.join('|');
        }
        QCOMPARE(got, found);
    }

    // A grid's last row is what a footer that does not fit takes along, under the grid's column
    // header printed again.
    void footerTakesTheLastGridRow()
    {
        Fixture f;
        f.addGroups(false, false);
        // Headers, column headings and 53 rows come to 10 + 6.615 + 238.394 = 255.009 mm of 257,
        // too much for a footer of 5 mm. The row with codes 885 to 901 therefore goes to page 2
        // with it.
        f.addGrid(17 * 53); // 53 rows fill the first page
        f.report.detail.height = 8.202;
        f.addRows({{"X", "x", "only"}});
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 2);
        const QStringList p1 = doc->pageTexts(0);
        // The last text is the page footer and the one before it the last code left on the page:
        // 17 * 52 = 884.
        QCOMPARE(p1.at(p1.size() - 2), QString::number(17 * 52));
        QStringList p2{"H"};
        for (int i = 0; i < 17; ++i)
            p2 << "Seq.";
        for (int i = 17 * 52 + 1; i <= 17 * 53; ++i)
            p2 << QString::number(i);
        p2 << "fi" << "only" << "fo" << "only" << "SUM" << "P2";
        QCOMPARE(doc->pageTexts(1), p2);
        // The list of texts shows only the order in which items were laid out. Comparing their
        // tops shows that headings, row and footer also lie in that order on the paper.
        const Item* heading = findText(*doc, 1, "Seq.");
        const Item* code = findText(*doc, 1, QString::number(17 * 52 + 1));
        QVERIFY(heading->rect.top() < code->rect.top());
        QVERIFY(code->rect.top() < findText(*doc, 1, "fi")->rect.top());
    }

    // A group whose grid is empty heads no line: at the foot of a page it takes the last row of
    // the grid before it along, rather than open a page of headers and footers only.
    void emptyGridTakesTheLastRowAlong()
    {
        Fixture f;
        f.addGroups(false, false);
        // Sets up the columns and headings without any codes. The handler below decides for each
        // record what the grid holds.
        f.addGrid(0);
        f.report.detail.beforePrint = [&](Band&) {
            f.grid.clear();
            if (f.data.value("N") == "a")
                for (int i = 1; i <= 17 * 50; ++i) // 50 rows: the next group's header just fits
                    f.grid.addRow({i});
        };
        // Record "a" uses 10 + 6.615 + 50 * 4.498 = 241.515 mm, and its footer with the heading
        // "y" brings that to about 252. There is no room for both the line of "b" and its footer,
        // so the break has to reach back over "b", which has no grid row of its own.
        f.addRows({{"X", "x", "a"}, {"X", "y", "b"}});
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 2);
        QStringList p2{"H"};
        for (int i = 0; i < 17; ++i)
            p2 << "Seq.";
        // Row 50 begins with code 17 * 49 + 1 = 834 and ends with 850; everything printed after it
        // follows it to this page in the same order.
        for (int i = 17 * 49 + 1; i <= 17 * 50; ++i)
            p2 << QString::number(i);
        p2 << "fi" << "a" << "y" << "b" << "fi" << "b" << "fo" << "b" << "SUM" << "P2"; // "b": the detail's own text
        QCOMPARE(doc->pageTexts(1), p2);
    }

    void growingText()
    {
        Fixture f;
        f.report.detail.canGrow = true;
        auto* memo = f.report.detail.add<Label>("memo", {60, 0, 30, 5});
        // Twenty words in a field 30 mm wide and 5 mm high. Only with both word wrap here and
        // growth on the band do all the lines come out, each as an item of its own.
        memo->caption = QString("palavra ").repeated(20).trimmed();
        memo->wordWrap = true;
        f.addRows({{"X", "x", "a"}, {"X", "x", "b"}});
        const auto doc = f.run();
        QList<const Item*> lines;
        for (const Item& it : doc->pages[0].items)
            if (it.text.startsWith("palavra"))
                lines << &it;
        QVERIFY(lines.size() >= 10); // two details of several lines each
        // Both details print the same caption and so break it into the same number of lines. The
        // first half of the list belongs to the first detail, and its last line is the one the
        // second detail must stay below.
        const int perDetail = lines.size() / 2;
        QVERIFY(perDetail >= 4);
        for (const Item* l : lines) {
            QVERIFY(!l->text.endsWith(' '));
            QVERIFY(l->text.split(' ').size() <= 3); // 30 mm holds a few words at 10 pt
        }
        // The second detail starts below the last line of the first.
        const Item* a = findText(*doc, 0, "a");
        const Item* b = findText(*doc, 0, "b");
        QVERIFY(b->rect.top() >= lines[perDetail - 1]->rect.bottom() - 1e-6);
        // More than the designed 5 mm lies between the two details, so the band itself grew; the
        // text did not just run over its edge.
        QVERIFY(b->rect.top() - a->rect.top() > 5);
    }

    // 20 codes make a row of 17 and a row of 3 at the given left edges, under 17 headings; the
    // detail's before-print decides what the sub-report reads.
    void subReportColumns()
    {
        Fixture f;
        MemoryPipeline seq({"SEQ"});
        auto* sub = f.report.detail.add<SubReport>("grid", {0, 0, 184.6, 4.233});
        f.report.detail.height = 8.202;
        f.report.detail.canGrow = true;
        ChildReport& c = sub->child();
        c.pipeline = &seq;
        c.columnLefts = kSequenceColumns;
        c.columnHeader.height = 6.615;
        c.columnHeader.addLabel("seq", {0, 1.323, 7.938, 4.233}, "Seq.", {"Arial", 8, true, true},
                                HAlign::Right);
        c.detail.height = 4.498;
        c.detail.addDataText("code", {0, 0, 7.938, 4.233}, "SEQ", {"Arial", 8, false, true},
                             HAlign::Right);
        // Codes are the record's N followed by a counter: "n1" gives n11 to n120 and "n2" gives
        // n21 to n23. No two are equal, so findText can tell the two grids apart.
        f.report.detail.beforePrint = [&](Band&) {
            seq.clear();
            const int count = f.data.value("N").toString() == "n1" ? 20 : 3;
            for (int i = 1; i <= count; ++i)
                seq.addRow({QString("%1%2").arg(f.data.value("N").toString()).arg(i)});
        };
        f.addRows({{"X", "x", "n1"}, {"X", "x", "n2"}});
        const auto doc = f.run();
        // The second record has only three codes, and its grid prints headings above the three
        // columns in use, not above all 17.
        QCOMPARE(doc->pageTexts(0).count("Seq."), 17 + 3);
        const double left = 10;
        const Item* first = findText(*doc, 0, "n11");
        QVERIFY(first);
        for (int i = 1; i <= 20; ++i) {
            const Item* it = findText(*doc, 0, QString("n1%1").arg(i));
            QVERIFY2(it, qPrintable(QString::number(i)));
            // Code 17 is in column 16, the last; code 18 starts again in column 0 and lies one
            // row, 4.498 mm, lower.
            const int col = (i - 1) % 17;
            QCOMPARE(it->rect.left(), left + kSequenceColumns[col]);
            QCOMPARE(it->rect.top(), first->rect.top() + (i > 17 ? 4.498 : 0));
            QCOMPARE(it->align, HAlign::Right);
        }
        // The second master row comes after the grown first band (headings, two rows).
        const Item* second = findText(*doc, 0, "n21");
        QVERIFY(second);
        // From the first code: up 6.615 to the top of its band, down the band's 8.202 and its
        // growth of 6.615 + 2 * 4.498 - 4.233 = 11.378, then past the second grid's headings. The
        // two codes are 19.58 mm apart.
        QVERIFY(qAbs(second->rect.top() - (first->rect.top() - 6.615 + 8.202 + 6.615 + 2 * 4.498 - 4.233
                                          + 6.615)) < 1e-6);
    }

    void subReportContinuesOnNextPage()
    {
        Fixture f;
        // Without groups the body holds the headings and 55 rows: 6.615 + 55 * 4.498 = 254.005 mm
        // of 257. The other 15 of the 70 rows go to page 2, where the headings are printed again.
        f.addGrid(17 * 70);
        f.addRows({{"X", "x", "only"}});
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 2);
        QCOMPARE(doc->pageTexts(1).count("Seq."), 17);
        QStringList codes;
        // Codes are the only texts that begin with a digit, so this gathers them over both pages;
        // the count and the two ends then show that none was lost at the break.
        for (int p = 0; p < 2; ++p)
            for (const QString& t : doc->pageTexts(p))
                if (t.at(0).isDigit())
                    codes << t;
        QCOMPARE(codes.size(), 17 * 70);
        QCOMPARE(codes.first(), QString("1"));
        QCOMPARE(codes.last(), QString::number(17 * 70));
        QCOMPARE(doc->pageTexts(1).last(), QString("P2"));
    }

    void eventsInOrder()
    {
        Fixture f;
        f.addGroups(false, false);
        f.addRows({{"X", "x", "n1"}, {"X", "x", "n2"}});
        QStringList calls;
        // The name is captured by value because the handler runs long after the call that made it
        // has returned; the list is captured by reference so that all handlers add to the same
        // one.
        auto rec = [&](const QString& name) { return [&calls, name](Band&) { calls << name; }; };
        f.report.beforePrint = [&](Report&) { calls << "report"; };
        f.report.pageHeader.beforePrint = rec("header");
        f.report.pageFooter.beforePrint = rec("footer");
        f.outer->header.beforePrint = rec("outer");
        f.inner->header.beforePrint = rec("inner");
        f.inner->footer.beforePrint = rec("/inner");
        f.outer->footer.beforePrint = rec("/outer");
        f.report.detail.beforePrint = [&](Band&) { calls << "detail " + f.data.value("N").toString(); };
        f.report.detail.afterPrint = rec("after");
        f.report.summary.beforePrint = rec("summary");
        f.run();
        // The page footer comes last, as it is printed when the page closes, after the summary.
        // Headers run from the outside in and footers from the inside out, and no detail starts
        // before the one above it has had its after-print.
        QCOMPARE(calls, QStringList({"report", "header", "outer", "inner", "detail n1", "after",
                                     "detail n2", "after", "/inner", "/outer", "summary", "footer"}));
    }

    void hiddenBandsAndElements()
    {
        Fixture f;
        f.addGroups(false, false);
        // Hides things at two levels: whole bands, which take their texts and their height with
        // them, and then a single element, which leaves "fo" in the same footer.
        f.outer->header.visible = false;
        f.inner->footer.visible = false;
        f.report.element("fon")->visible = false;
        f.addRows({{"X", "x", "n1"}});
        QCOMPARE(allTexts(*f.run()), Pages({{"H", "x", "n1", "fo", "SUM", "P1"}}));
    }

    // A band's before-print runs also while the band is hidden, so it can show it again.
    void beforePrintDecidesEachTime()
    {
        Fixture f;
        f.report.detail.beforePrint = [&](Band& b) { b.visible = f.data.value("N") != "n2"; };
        f.addRows({{"X", "x", "n1"}, {"X", "x", "n2"}, {"X", "x", "n3"}});
        QCOMPARE(allTexts(*f.run()), Pages({{"H", "n1", "n3", "SUM", "P1"}}));
    }

    void nullText_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("total");
        QTest::newRow("a value") << Rows{{"X", "x", "n1"}} << "n1";
        QTest::newRow("a null value") << Rows{{"X", "x", QVariant()}} << "0";
        QTest::newRow("no record") << Rows{} << "0";
    }

    void nullText()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, total);
        Fixture f;
        // The summary prints after the last record, so the field shows that record's value. A null
        // value and no record at all must both fall back to the substitute text.
        f.report.summary.addDataText("total", {50, 0, 40, 5}, "N")->nullText = "0";
        f.addRows(rows);
        const QStringList texts = f.run()->pageTexts(0);
        // Elements of a band are laid out in the order they were added, so the field's text comes
        // right after "SUM".
        QCOMPARE(texts.at(texts.indexOf("SUM") + 1), total);
    }

    void systemVariables()
    {
        Fixture f;
        auto* when = f.report.pageFooter.add<SystemVariable>("when", {50, 2, 40, 5});
        when->variable = SystemVariable::Variable::DateTime;
        when->displayFormat = "dd/mm/yyyy hh:mm";
        // A fixed clock makes the printed time predictable. The format asks for no seconds, so the
        // 9 seconds must not appear.
        f.report.clock = [] { return QDateTime(QDate(2023, 12, 5), QTime(14, 7, 9)); };
        // Two pages of 51 and one of 18 with the summary: three pages. Each must carry its own
        // number and the same time.
        f.addDetails(120);
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 3);
        for (int p = 0; p < 3; ++p) {
            QVERIFY(doc->pageTexts(p).contains(QString("P%1").arg(p + 1)));
            QVERIFY(doc->pageTexts(p).contains("05/12/2023 14:07"));
        }
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << "dd/mm/yyyy" << "05/03/2024";
        // "mm" stands here for two things: the month between day and year, and the minutes once an
        // hour has gone before it.
        QTest::newRow("minutes after hours") << "dd/mm/yyyy hh:mm" << "05/03/2024 09:07";
        // Single letters print without leading zeros, and "n" means minutes wherever it stands:
        // 09:07:08 becomes 9:7:8.
        QTest::newRow("short") << "d/m/yy h:n:s" << "5/3/24 9:7:8";
        QTest::newRow("quoted") << "'dia' dd" << "dia 05";
    }

    void dateFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 8)), format), text);
    }

    // Queries as pipelines: groups on a date, the sub-report's query closed, re-bound and reopened
    // in the detail's before-print.
    void queryPipelines()
    {
        using namespace kv::db;
        const QString path = dir.filePath("q.db");
        Database db("q");
        db.setParams({"SERVER NAME=" + path, "USER NAME=t", "CREATE=TRUE"});
        Query setup(db);
        for (const char* sql : {"create table m (id integer, dia date, total number)",
                                "insert into m values (1, 45265, 2)", "insert into m values (2, 45266, 1)",
                                "create table s (id integer, seq integer)",
                                "insert into s values (1, 10)", "insert into s values (1, 11)",
                                "insert into s values (2, 20)"}) {
            setup.setSqlText(QString::fromLatin1(sql));
            setup.execute();
        }
        Query master(db), items(db);
        master.setSqlText("select id, dia, total from m order by id");
        // The rows store the day as a plain number, and the declaration makes the field a date:
        // 45265 days after 30/12/1899 is 05/12/2023. Group break and display format then both work
        // on dates.
        master.setDeclaredTypes({{"DIA", FieldType::DateTime}});
        items.setSqlText("select seq from s where id = :ID order by seq");
        master.open();
        QueryPipeline mp(master), ip(items);
        Report report;
        report.pipeline = &mp;
        Group* g = report.addGroup("day", "DIA");
        g->header.height = 5;
        auto* day = g->header.addDataText("dia", {0, 0, 30, 5}, "DIA");
        day->displayFormat = "dd/mm/yyyy";
        report.detail.height = 5;
        report.detail.canGrow = true;
        auto* sub = report.detail.add<SubReport>("grid", {0, 0, 100, 5});
        sub->child().pipeline = &ip;
        sub->child().columnLefts = {0, 10};
        sub->child().detail.height = 5;
        sub->child().detail.addDataText("seq", {0, 0, 10, 5}, "SEQ");
        // For each master record the detail query is closed, bound to the current ID and opened
        // again, in that order, before the sub-report reads it. ID 1 brings 10 and 11, which share
        // a row of the two columns, and ID 2 brings 20.
        report.detail.beforePrint = [&](Band&) {
            items.close();
            items.bindFloat("ID", master.fieldByName("ID").asFloat());
            items.open();
        };
        QString after;
        report.detail.afterPrint = [&](Band&) { after += items.fieldByName("SEQ").asString() + ";"; };
        Generator gen(report);
        gen.generateAll();
        // The report has no page header, footer or summary, so only the dates of the group headers
        // and the codes below them are on the page.
        QCOMPARE(gen.document()->pageTexts(0), QStringList({"05/12/2023", "10", "11", "06/12/2023", "20"}));
        QCOMPARE(after, QString(";;")); // the sub-report has run through its rows
    }

    void pdfHasEveryPageAndEmbeddedFonts()
    {
        Fixture f;
        // Accented text, which has to come from a font in the file; 120 details with the summary
        // take three pages.
        for (int i = 0; i < 120; ++i)
            f.data.addRow({"X", "x", QString("Ação %1").arg(i)});
        f.report.deviceType = DeviceType::PdfFile;
        f.report.outputFileName = dir.filePath("r.pdf");
        QSignalSpy pages(&f.report, &Report::pageGenerated);
        QVERIFY(f.report.print());
        QCOMPARE(pages.size(), 3);
        QCOMPARE(pdfPageCount(f.report.outputFileName), 3);
        QFile pdf(f.report.outputFileName);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        // In a PDF this key points to an embedded TrueType font program, so the text does not
        // depend on the fonts of the reader's machine.
        QVERIFY(bytes.contains("/FontFile2"));
        QVERIFY(bytes.contains("LiberationSans"));
    }

    // A cancelled run leaves the earlier file as it was and no partial file beside it.
    void cancelledPdfLeavesNoHalfFile()
    {
        Fixture f;
        // 500 details would take ten pages. The handler below cancels at the second, when the
        // output is well under way and far from complete.
        f.addDetails(500);
        QTemporaryDir out;
        const QString path = out.filePath("old.pdf");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
        }
        f.report.deviceType = DeviceType::PdfFile;
        f.report.outputFileName = path;
        connect(&f.report, &Report::pageGenerated, &f.report, [&](int page) {
            if (page == 2)
                f.report.cancel();
        });
        // print() reports the cancel by returning false. The folder was made for this test, so any
        // file other than old.pdf must come from the run.
        QVERIFY(!f.report.print());
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"old.pdf"});
    }

    // Printing to a file goes through a part of its own beside the target, and takes away the
    // one a killed print left there.
    void printerPageRangeToFile()
    {
        Fixture f;
        // Three pages of 51 and a fourth with the other 47 details and the summary, so the range
        // from 2 to 3 leaves something out on both sides.
        f.addDetails(200);
        QTemporaryDir out;
        const QString path = out.filePath("printed.pdf");
        QProcess gone;
        gone.start("/bin/true");
        const qint64 deadPid = gone.processId();
        // Waiting also reaps the process, so its id is free by the time it is used as that of the
        // killed print.
        QVERIFY(gone.waitForFinished());
        const QString killed = out.filePath(QStringLiteral("printed.pdf.%1.Xy12Zw.part").arg(deadPid));
        {
            QFile part(killed);
            QVERIFY(part.open(QIODevice::WriteOnly) && part.write("%PDF-half") == 9);
        }
        kv::ui::PrintOptions seen;
        kv::ui::ScriptedDialogs d;
        // Plays the user in the print dialog. The options are copied first, to check later that
        // the report's settings reached the dialog; then a file and pages 2 to 3 are chosen.
        d.onPrint = [&](QPrinter& printer, const kv::ui::PrintOptions& o) {
            seen = o;
            printer.setOutputFileName(path);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        f.report.deviceType = DeviceType::Printer;
        f.report.allowPrintToFile = true;
        QVERIFY(f.report.print());
        QVERIFY(seen.allowPrintToFile);
        QCOMPARE(pdfPageCount(path), 2);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"printed.pdf"});
        // With no handler the scripted dialog gives printAnswer, here a dismissal. The earlier PDF
        // is removed first, so a file found afterwards could only come from this second call.
        d.onPrint = {};
        d.printAnswer = false;
        QFile::remove(path);
        QVERIFY(!f.report.print()); // dismissed: nothing printed
        QVERIFY(!QFile::exists(path));
    }

    void pngOfAPage()
    {
        Fixture f;
        f.addGroups(false, false);
        // The box is 5 mm high and as wide as the body. It is the only grey on the page, so any
        // pixel of that colour found below proves it was drawn.
        Shape* band = f.inner->footer.add<Shape>("box", {0, 0, 190, 5});
        band->fill = Qt::lightGray;
        band->outline = Qt::white;
        band->stretchWithBand = true;
        f.report.pageHeader.add<Line>("rule", {0, 8, 190, 0.3});
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        // With the 10 mm margins the logo's frame covers 160 to 190 mm across and 10 to 18 mm
        // down. The pixel sampled at 165 by 14 mm lies inside it.
        auto* img = f.report.pageHeader.add<Image>("logo", {150, 0, 30, 8});
        img->picture = logo;
        f.report.page.margins = QMarginsF(10, 10, 10, 10);
        for (int i = 0; i < 30; ++i)
            f.data.addRow({"X", i < 15 ? "EX" : "EX / MATURADO", QString("Sequência %1").arg(i)});
        const auto doc = f.run();
        // When the variable is set the picture goes to the build tree, where it can be looked at
        // after the run; otherwise it goes away with the temporary folder.
        const QString png = QString(qgetenv("KV_BINARY_DIR")).isEmpty()
                                ? dir.filePath("page1.png")
                                : QString(qgetenv("KV_BINARY_DIR")) + "/tests/platform/report/page1.png";
        // At 100 dots per inch A4 gives 827 by 1169 pixels: 210 / 25.4 * 100 is 826.8 and 297 /
        // 25.4 * 100 is 1169.3, both rounded.
        writePng(*doc, 0, png, 100);
        QImage image(png);
        QCOMPARE(image.size(), QSize(qRound(210 / 25.4 * 100), qRound(297 / 25.4 * 100)));
        // Ink where the text is, the grey box behind the footer, blue logo.
        QCOMPARE(image.pixelColor(qRound(165 / 25.4 * 100), qRound(14 / 25.4 * 100)), QColor(Qt::darkBlue));
        // Walks down the middle of the page until it meets the exact grey, so the test need not
        // know how far down the group's footer fell.
        bool grey = false;
        for (int y = 0; y < image.height() && !grey; ++y)
            grey = image.pixelColor(image.width() / 2, y) == QColor(Qt::lightGray);
        QVERIFY(grey);
    }

    // The viewer shows page 1 before the rest is laid out, then finishes from the event loop.
    void viewerIsProgressive()
    {
        Fixture f;
        // 40 pages of 51 bands are 2040; 2039 details and the summary fill them exactly.
        f.addDetails(51 * 40 - 1); // the summary fits on page 40
        Viewer viewer;
        viewer.resize(800, 600);
        // The viewer has to be visible before it gets the report, since a hidden one does not lay
        // out pages in the background.
        viewer.show();
        QSignalSpy pageChanged(&viewer, &Viewer::pageChanged);
        QSignalSpy status(&viewer, &Viewer::statusChanged);
        viewer.setReport(&f.report);
        QCOMPARE(viewer.currentPage(), 1);
        // Still inside the same call sequence, with no event loop run yet, so only the pages made
        // by setReport itself can be there.
        QVERIFY(viewer.pageCount() < 40);
        QVERIFY(viewer.isGenerating());
        QVERIFY(viewer.statusText().startsWith("Gerando página"));
        QTRY_VERIFY(!viewer.isGenerating());
        QCOMPARE(viewer.pageCount(), 40);
        QCOMPARE(viewer.statusText(), QString("Página 1 de 40"));
        QVERIFY(status.size() >= 2);
        // Pages arriving in the background change the status but not the page shown, so only the
        // first display counts as a page change.
        QCOMPARE(pageChanged.size(), 1);
    }

    void viewerNavigation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("page");
        QTest::newRow("next") << "next" << 2;
        QTest::newRow("prior at first") << "prior" << 1;
        QTest::newRow("last") << "last" << 5;
        QTest::newRow("goto 3") << "goto 3" << 3;
        // Numbers outside the report go to the nearest page, 99 to the last and 0 to the first,
        // and are not refused.
        QTest::newRow("goto past the end") << "goto 99" << 5;
        QTest::newRow("goto 0") << "goto 0" << 1;
    }

    void viewerNavigation()
    {
        QFETCH(QString, action);
        QFETCH(int, page);
        Fixture f;
        // 254 details and the summary fill five pages of 51 bands.
        f.addDetails(51 * 5 - 1);
        Viewer viewer;
        viewer.resize(600, 400);
        // With no background work, "last", "goto 3" and "goto 99" must lay out the pages they need
        // themselves before they can show them.
        viewer.setReport(&f.report); // hidden: nothing runs in the background
        if (action == "next") viewer.nextPage();
        else if (action == "prior") viewer.priorPage();
        else if (action == "last") viewer.lastPage();
        else viewer.gotoPage(action.mid(5).toInt());
        QCOMPARE(viewer.currentPage(), page);
    }

    void viewerZoomAndScrollBox()
    {
        Fixture f;
        f.addDetails(100);
        Viewer viewer;
        viewer.resize(900, 700);
        viewer.show();
        viewer.setReport(&f.report);
        // Page width: the page and 30 pixels either side fill the box's width.
        const int pageWidthPx = viewer.scrollBox()->widget()->width();
        QTRY_VERIFY2(qAbs(pageWidthPx - viewer.clientWidth()) <= 2, qPrintable(QString("%1 %2").arg(pageWidthPx).arg(viewer.clientWidth())));
        QVERIFY(viewer.scrollRange(Qt::Vertical) > viewer.clientHeight());
        // The farthest position is the height of the content less the height in view. A request
        // far beyond it must stop exactly there.
        const int bottom = viewer.scrollRange(Qt::Vertical) - viewer.clientHeight();
        viewer.setScrollPosition(Qt::Vertical, 100000);
        QCOMPARE(viewer.scrollPosition(Qt::Vertical), bottom);
        QVERIFY(viewer.scrollStep(Qt::Vertical) > 0);
        // The whole page fits in the box, so nothing is left to scroll and the range equals the
        // height in view.
        viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
        QVERIFY(viewer.scrollBox()->widget()->height() <= viewer.clientHeight());
        QCOMPARE(viewer.scrollRange(Qt::Vertical) - viewer.clientHeight(), 0);
        // At 100 percent a millimetre on screen follows the display's resolution: at 96 dots per
        // inch 210 mm are 794 pixels, plus the empty strip on either side.
        viewer.setZoomPercentage(100);
        QCOMPARE(viewer.zoomPercentage(), 100);
        QCOMPARE(viewer.scrollBox()->widget()->width(),
                 qRound(210 / 25.4 * viewer.logicalDpiX()) + 2 * Viewer::kDeadSpace);
        // Regenerating runs the report again and stays on the page shown.
        int runs = 0;
        // Set after the first layout, so the counter sees only the run started by
        // printToDevices(), which must be a single one.
        f.report.beforePrint = [&](Report&) { ++runs; };
        viewer.gotoPage(2);
        f.report.printToDevices();
        QCOMPARE(runs, 1);
        QCOMPARE(viewer.currentPage(), 2);
        const QString png = QString(qgetenv("KV_BINARY_DIR")).isEmpty()
                                ? dir.filePath("viewer.png")
                                : QString(qgetenv("KV_BINARY_DIR")) + "/tests/platform/report/viewer.png";
        viewer.setZoomSetting(Viewer::ZoomSetting::WholePage);
        QVERIFY(viewer.grab().save(png));
        const QImage shot(png);
        // A point near the corner lies outside the page and shows the background around it.
        QCOMPARE(shot.pixel(5, 5), viewer.palette().color(QPalette::Dark).rgb());
    }

    // An archive brings back the very pages that were laid out: every drawing operation, and the
    // same pixels when drawn again.
    void archiveKeepsThePages()
    {
        Fixture f;
        // The inner group starts a new page, and each of its two groups of 60 runs over one page,
        // so the archive gets headers, footers, rules, boxes and pictures on several pages.
        f.addGroups(false, true);
        f.report.pageHeader.add<Line>("rule", {0, 8, 190, 0.3});
        Shape* box = f.inner->footer.add<Shape>("box", {0, 0, 190, 5});
        box->fill = Qt::lightGray;
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        f.report.pageHeader.add<Image>("logo", {150, 0, 30, 8})->picture = logo;
        for (int i = 0; i < 120; ++i)
            f.data.addRow({"X", i < 60 ? "EX" : "EX / MATURADO", QString("Ação %1").arg(i)});
        const auto doc = f.run();
        // The title is not part of any page, so it is set by hand to see that it comes back as
        // well.
        doc->title = "Relatório";
        const QString path = dir.filePath("kept.raf");
        writeArchive(*doc, path);
        const auto back = readArchive(path);
        QCOMPARE(back->title, doc->title);
        QCOMPARE(back->pageSize, doc->pageSize);
        QVERIFY(back->fonts == doc->fonts);
        QCOMPARE(back->images.size(), doc->images.size());
        QCOMPARE(back->pages.size(), doc->pages.size());
        // Guards the loop that follows: with a single page it would say little about page order or
        // about pictures shared between pages.
        QVERIFY(doc->pages.size() > 2);
        for (size_t p = 0; p < doc->pages.size(); ++p) {
            const auto& a = doc->pages[p].items;
            const auto& b = back->pages[p].items;
            QCOMPARE(b.size(), a.size());
            for (size_t i = 0; i < a.size(); ++i) {
                // Each property is compared on its own, because a difference in an item that draws
                // nothing visible would not show in the pictures compared afterwards.
                QVERIFY(a[i].kind == b[i].kind && a[i].align == b[i].align && a[i].font == b[i].font);
                QVERIFY(a[i].color == b[i].color && a[i].fill == b[i].fill && a[i].weight == b[i].weight);
                QCOMPARE(b[i].image, a[i].image);
                QCOMPARE(b[i].rect, a[i].rect);
                QCOMPARE(b[i].text, a[i].text);
            }
            // Both documents are drawn to files of the same two names for each page, so every
            // round compares the pictures just written.
            writePng(*doc, int(p), dir.filePath("before.png"), 100);
            writePng(*back, int(p), dir.filePath("after.png"), 100);
            QCOMPARE(QImage(dir.filePath("after.png")), QImage(dir.filePath("before.png")));
        }
        // The pictures are stored once and compressed: well under the PDF of the same pages.
        writePdf(*doc, dir.filePath("kept.pdf"));
        QVERIFY(QFileInfo(path).size() < QFileInfo(dir.filePath("kept.pdf")).size());
    }

    // Anything that is not a whole archive of a version this program reads is refused, saying why.
    void archiveRefusals()
    {
        Fixture f;
        f.addDetails(60);
        // A valid archive held in memory. The cases below are changed copies of it, so each of
        // them differs from a good one in a single known way.
        const QByteArray good = archiveBytes(*f.run());
        using Kind = ArchiveError::Kind;
        QList<std::pair<QByteArray, Kind>> cases{
            {QByteArray(), Kind::Empty},
            {QByteArray("%PDF-1.4\n%\xe2\xe3\n1 0 obj"), Kind::Foreign},
            {good.left(5), Kind::Truncated},
            {good + "x", Kind::Damaged},
        };
        QByteArray newer = good;
        // Eight bytes of signature come first and then the version in two bytes, the low one at
        // index 9. Adding one there makes the next version.
        newer[9] = char(newer[9] + 1); // version, big-endian
        cases.append({newer, Kind::NewerVersion});
        // Cut at every section boundary, and one byte short of each.
        qsizetype at = 16;
        // Walks the file as it is stored: 16 bytes of file head, then for each section a tag, its
        // stored size and its full size, 12 bytes in all, and the content. A section at 16 with
        // 100 stored bytes puts the next one at 128.
        while (at + 4 <= good.size() && good.mid(at, 4) != "SUMS") {
            cases.append({good.left(at), Kind::Truncated});
            cases.append({good.left(at - 1), Kind::Truncated});
            at += 12 + qFromBigEndian<quint32>(good.constData() + at + 4);
        }
        // Here the loop stands at the closing tag. One cut keeps the tag without its checksum, the
        // next loses just the last byte of the checksum.
        cases.append({good.left(at + 4), Kind::Truncated});
        cases.append({good.chopped(1), Kind::Truncated});
        // A flipped byte inside any section's content or in the checksum itself.
        for (qsizetype i : {qsizetype(30), good.size() / 2, good.size() - 40, good.size() - 1}) {
            // Index 30 is in the first section's content, which begins at 28. The file ends with a
            // tag of 4 bytes and a checksum of 32, so 40 from the end is still content and the
            // last byte belongs to the checksum.
            QByteArray flipped = good;
            flipped[i] = char(flipped[i] ^ 0x20);
            cases.append({flipped, Kind::Damaged});
        }
        for (const auto& [bytes, kind] : cases) {
            try {
                documentFromArchive(bytes, "x.raf");
                // Reached only when a changed archive was accepted; QFAIL leaves the test at once,
                // naming the length of the case.
                QFAIL(qPrintable(QString("accepted %1 bytes").arg(bytes.size())));
            } catch (const ArchiveError& e) {
                QVERIFY2(e.kind() == kind, e.what());
                // The reader is given bytes and no file, so the name passed along is the only way
                // for the message to say which archive is meant.
                QVERIFY(QString::fromUtf8(e.what()).contains("x.raf"));
            }
        }
        QVERIFY_THROWS_EXCEPTION(ArchiveError, readArchive(dir.path())); // a folder
        QCOMPARE(documentFromArchive(good, "x.raf")->pages.size(), size_t(2));
    }

    // Archives built to cost: a section that inflates past what it declares, one that declares
    // more than the writer writes, pages and texts larger than any laid out. Each is refused as
    // damaged before the work, or read within one section's content and one compressed piece
    // at a time, by the reader's own count.
    void archiveBombs()
    {
        // Runs the given code on a data stream and returns its bytes. The stream version is fixed,
        // so the bytes do not vary with the default of the Qt in use.
        const auto stream = [](auto write) {
            QByteArray raw;
            QDataStream s(&raw, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_0);
            write(s);
            return raw;
        };
        const QByteArray meta = stream([](QDataStream& s) { s << 210.0 << 297.0 << QStringLiteral("bomba"); });
        const QByteArray font = stream([](QDataStream& s) { s << quint32(1) << QStringLiteral("Arial") << 8.0 << false << false; });
        // `pages` pages of `items` text items each, or a page that only says how many it holds.
        const auto pagesOf = [&](quint32 pages, quint32 items, const QByteArray& text) {
            // With a null text only the count of items is written and no item follows. That is how
            // a page can claim 250,001 items in a few bytes.
            return stream([&](QDataStream& s) {
                s << pages;
                for (quint32 p = 0; p < pages; ++p) {
                    s << items;
                    for (quint32 i = 0; i < items && !text.isNull(); ++i)
                        s << quint8(0) << quint8(0) << quint16(0) << quint32(0xff000000) << quint32(0) << 0.0f << qint32(-1)
                          << 1.0 << 2.0 << 3.0 << 4.0 << text;
                }
            });
        };
        // qCompress puts the length in four bytes before the zlib data. They are dropped here
        // because an archive section states its length in its own head.
        const auto zlib = [](const QByteArray& raw) { return qCompress(raw, 9).mid(4); };
        // The declared size is kept apart from the stored bytes so that a case can make the two
        // disagree; section() below fills in the true one.
        struct Section {
            QByteArray tag, stored;
            quint32 raw; // as declared
        };
        // Builds a complete file around the sections, with the right section count and stored
        // sizes. What a case gets wrong is then only what its sections hold or declare.
        const auto archive = [](const QList<Section>& sections) {
            QByteArray out("KVRA\r\n\x1a\n", 8);
            char head[8];
            qToBigEndian(quint16(1), head);
            qToBigEndian(quint16(0), head + 2);
            qToBigEndian(quint32(sections.size()), head + 4);
            out.append(head, 8);
            for (const Section& sec : sections) {
                char sh[8];
                qToBigEndian(quint32(sec.stored.size()), sh);
                qToBigEndian(sec.raw, sh + 4);
                out.append(sec.tag).append(sh, 8).append(sec.stored);
            }
            out.append("SUMS");
            // The hash is worked out before the bytes are appended, so it covers everything up to
            // and including its own tag. A correct checksum matters: otherwise each case would be
            // refused for that alone.
            return out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
        };
        const auto section = [&](const char* tag, const QByteArray& raw) { return Section{tag, zlib(raw), quint32(raw.size())}; };
        const QList<Section> start{section("META", meta), section("FONT", font)};
        // 20 MiB of zeros, which zlib packs into a small fraction of that. The first two cases
        // declare them as 1000 bytes and as 1.
        const QByteArray zeros(20 << 20, '\0');
        // 81 million pixels at one bit each, all alike, so the PNG is tiny compared with the
        // picture it would unfold to.
        QImage huge(9000, 9000, QImage::Format_Mono);
        huge.fill(0);
        QByteArray hugePng;
        QBuffer png(&hugePng);
        png.open(QIODevice::WriteOnly);
        QVERIFY(huge.save(&png, "PNG"));
        QByteArray noise(500'000, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char(i * 7919 % 251);

        // `drawn` marks the cases that must be read normally. They stand beside the refused ones
        // to show that the limits do not cut into valid archives.
        struct Case {
            const char* name;
            QList<Section> sections;
            bool drawn;
        };
        // The limit counts characters, and one may take three bytes in the archive, so the longest
        // text allowed has three times as many bytes. One byte more must be refused, this length
        // read.
        const QByteArray line(3 * kMaxLineChars, 'x');
        QList<Case> cases{
            {"inflates past what it declares", start + QList<Section>{{"PAGE", zlib(zeros), 1000}}, false},
            {"declares a single byte", start + QList<Section>{{"PAGE", zlib(zeros), 1}}, false},
            {"a text longer than a line", start + QList<Section>{section("PAGE", pagesOf(1, 1, line + 'x'))}, false},
            {"the longest line", start + QList<Section>{section("PAGE", pagesOf(1, 1, line))}, true},
            {"more items than a page holds", start + QList<Section>{section("PAGE", pagesOf(1, 250'001, {}))}, false},
            {"a picture larger than any written", start + QList<Section>{section("IMAG", hugePng)}, false},
        };
        // Declared sizes over all that a writer writes, each within what its content could inflate to.
        QList<Section> declared = start;
        // Five sections of 500 MiB claim 2500 MiB together from 500,000 stored bytes each. It is
        // the sum that is tested here.
        for (int i = 0; i < 5; ++i)
            declared.append({"PAGE", noise, 500u << 20});
        cases.append({"more content in all than written", declared, false});
        // Eight sections of a megabyte and more: read one at a time.
        QList<Section> eight = start;
        // 32 pages of 500 items are 16,000 texts in each section. Holding all eight unpacked at
        // once would break the limit on working memory checked below.
        for (int i = 0; i < 8; ++i)
            eight.append(section("PAGE", pagesOf(32, 500, QByteArray("SIF 1234 - 153B"))));
        cases.append({"eight large sections", eight, true});

        QTemporaryDir here;
        for (const Case& c : cases) {
            const QString path = here.filePath(QStringLiteral("bomba.raf"));
            {
                // The file closes at the end of this block, so its bytes are all on disk when the
                // reader opens it.
                QFile f(path);
                const QByteArray bytes = archive(c.sections);
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
            }
            ArchiveReadStats stats;
            // The largest size any section declares, true or not; the memory limit is worked out
            // from it.
            qint64 largest = 0;
            for (const Section& sec : c.sections)
                largest = std::max<qint64>(largest, sec.raw);
            try {
                const auto doc = readArchive(path, &stats);
                QVERIFY2(c.drawn, c.name);
                QVERIFY2(!doc->pages.empty(), c.name);
            } catch (const ArchiveError& e) {
                QVERIFY2(!c.drawn, qPrintable(QString::fromLatin1(c.name) + ": " + e.what()));
                // The reason matters as much as the refusal: "truncated" or "foreign" would mean
                // the reader stopped before it reached the content under test.
                QVERIFY2(e.kind() == ArchiveError::Kind::Damaged, e.what());
            }
            // Checked after a refusal too. For a largest section of 1,200,000 bytes the limit is
            // 1,200,000 + 1 + 65,536 = 1,265,537. For one that declares a single byte that rule
            // gives only 4, so up to 64 KiB is accepted whatever the size.
            QVERIFY2(stats.peakWorkingBytes <= std::min(4 * largest, largest + 1 + (64 << 10)) || stats.peakWorkingBytes <= (64 << 10),
                     qPrintable(QStringLiteral("%1: %2 bytes held, largest section %3").arg(c.name).arg(stats.peakWorkingBytes).arg(largest)));
        }
    }

    // The writer writes nothing a reader would refuse, and the layout keeps no more of a line
    // than a page shows.
    void archiveLimitsAreTheWriters()
    {
        Document doc;
        doc.fonts.push_back({});
        doc.pages.resize(1);
        Item it;
        it.text = QString(kMaxLineChars + 1, QChar(0x20AC)); // three bytes each
        doc.pages[0].items.push_back(it);
        // One character over the limit stops the writer. The same text cut to the limit must then
        // survive the round trip, at the full three bytes for each character.
        QVERIFY_THROWS_EXCEPTION(kv::Error, archiveBytes(doc));
        doc.pages[0].items[0].text.truncate(kMaxLineChars);
        QCOMPARE(documentFromArchive(archiveBytes(doc), "x.raf")->pages[0].items[0].text, doc.pages[0].items[0].text);

        MemoryPipeline data{{"N"}};
        Report report;
        report.pipeline = &data;
        report.detail.height = 5;
        report.detail.addDataText("n", {10, 0, 40, 5}, "N");
        // 10,485,760 characters in one field without word wrap. The layout must cut the text
        // itself, or this page could never be put into an archive.
        data.addRow({QString(10 << 20, u'a')});
        Generator gen(report);
        // Only the first page is asked for, and generateAll() is not needed to see what became of
        // the text.
        gen.generateUntil(1);
        const QStringList texts = gen.document()->pageTexts(0);
        QCOMPARE(texts, QStringList{QString(kMaxLineChars, u'a')});
    }

    // An archive that cannot be written is an error and leaves nothing behind.
    void archiveWriteFailure()
    {
        Fixture f;
        f.data.addRow({"X", "x", 1});
        const auto doc = f.run();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeArchive(*doc, dir.filePath("missing/folder/a.raf")));
        // The writer must not create folders on the way to its target, not even before it fails.
        QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, writeArchive(*doc, dir.path()));
        QVERIFY(QFileInfo(dir.path()).isDir());
    }

    // The print dialog's proposals go in a folder that exists: the documents folder, else home.
    void printProposesAFolderThatExists()
    {
        QTemporaryDir home;
        // The variable belongs to the whole process, so it is kept here and put back at the end
        // for the tests that follow.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", home.path().toUtf8());
        // The new home is still empty, so the proposal falls back to the home folder itself. Once
        // Documents exists the same call must choose it.
        QCOMPARE(documentsFile("a.pdf"), QDir(home.path()).filePath("a.pdf"));
        QVERIFY(QDir(home.path()).mkdir("Documents"));
        QCOMPARE(documentsFile("a.pdf"), QDir(home.path()).filePath("Documents/a.pdf"));
        qputenv("HOME", oldHome);
    }

    // PDF and archive chosen together write both, the same pages; the message says where and
    // offers to open the PDF, which goes to the desktop (or says that nothing opened it).
    void printPdfAndArchiveTogether_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("nothing opens it") << false;
    }

    void printPdfAndArchiveTogether()
    {
        QFETCH(bool, opens);
        Fixture f;
        f.addDetails(60);
        f.report.allowPrintToFile = true;
        f.report.allowArchive = true;
        f.report.printFileName = dir.filePath("proposed.pdf");
        f.report.archiveFileName = dir.filePath("proposed.raf");
        const QString pdf = dir.filePath("both.pdf"), raf = dir.filePath("both.raf");
        kv::ui::PrintOptions offered;
        kv::ui::ScriptedDialogs d;
        // Stands for the desktop's answer. The question whether to open the PDF gets no scripted
        // reply, and the default one lets the opening go ahead in both rows.
        d.openDocumentAnswer = opens;
        // The options come by reference: the archive's path is given back through them, while the
        // PDF's path goes through the printer. The copy is taken first, so it holds what the
        // dialog was offered.
        d.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions& o) {
            offered = o;
            printer.setOutputFileName(pdf);
            o.archive = raf;
            return true;
        };
        // The messages come once the work is over: no progress window, no busy cursor.
        bool busyAtAMessage = false;
        // Looks around at the moment of each message, as the windows are gone by the time
        // printAsChosen() returns. The flag only ever gathers, so one bad message is enough.
        d.onMessage = [&](const kv::ui::ScriptedDialogs::Message&) {
            for (QWidget* w : QApplication::allWidgets())
                busyAtAMessage |= qobject_cast<QProgressDialog*>(w) != nullptr;
            busyAtAMessage |= QApplication::overrideCursor() != nullptr;
        };
        QPrinter printer(QPrinter::HighResolution);
        const PrintOutcome done = printAsChosen(f.report, printer);
        QVERIFY(done.done);
        QVERIFY(!busyAtAMessage);
        QCOMPARE(offered.printFileName, f.report.printFileName);
        QCOMPARE(offered.archiveFileName, f.report.archiveFileName);
        QVERIFY(offered.allowPrintToFile && offered.allowArchive);
        // 60 details need two pages; both files must have them, although each was written in a
        // format of its own.
        QCOMPARE(readArchive(raf)->pages.size(), size_t(2));
        QCOMPARE(pdfPageCount(pdf), 2);
        QCOMPARE(done.statusText(), QString("Relatório gravado em %1 e %2.").arg(pdf, raf));
        QStringList expected{QString("Relatório gravado em:\r\n%1\r\n%2\r\n\r\nDeseja abrir o arquivo PDF?").arg(pdf, raf)};
        if (!opens)
            expected << QString("Nenhum programa deste computador abriu o arquivo %1.").arg(pdf);
        QCOMPARE(d.messageTexts(), expected);
        QCOMPARE(d.openedDocuments, QStringList{pdf});
        // One document was opened, with an empty list of other programs to try.
        QCOMPARE(d.documentFallbacks, QList<QStringList>{QStringList()});
        QVERIFY(!QFile::exists(pdf + ".part"));
        // Both rows of the table use the same names, so the files go away before the second row
        // runs.
        QFile::remove(pdf);
        QFile::remove(raf);
    }

    // Pages read back from an archive are printed under its own name (a new archive as its copy:
    // the one shown may not be written over).
    void printingAnArchiveProposesItsName()
    {
        Fixture f;
        f.addDetails(10);
        const QString raf = dir.filePath("mapa_marco.raf");
        // The pages have to come from a file: the proposed names are taken from the name of the
        // archive that was read.
        writeArchive(*layOutAll(f.report), raf);
        kv::ui::ScriptedDialogs d;
        kv::ui::PrintOptions offered;
        // Notes the proposals and dismisses the dialog, so that nothing is written.
        d.onPrint = [&](QPrinter&, kv::ui::PrintOptions& o) {
            offered = o;
            return false;
        };
        QPrinter printer(QPrinter::HighResolution);
        QVERIFY(!printAsChosen(*readArchive(raf), printer).done);
        QCOMPARE(QFileInfo(offered.printFileName).fileName(), QString("mapa_marco.pdf"));
        // The PDF keeps the archive's name because its ending already differs; a new archive would
        // get the name of the one on show and therefore has "_copia" added.
        QCOMPARE(QFileInfo(offered.archiveFileName).fileName(), QString("mapa_marco_copia.raf"));
        QFile::remove(raf);
    }

    // The PDF goes to the desktop's program for it and nowhere else: when that fails, the office
    // programs (which would import it as a drawing) are not tried.
    void printedPdfHasNoOfficeFallback()
    {
        QTemporaryDir bin;
        for (const QString& name : {QStringLiteral("xdg-open"), QStringLiteral("libreoffice"), QStringLiteral("soffice")}) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name == u"xdg-open" ? "#!/bin/sh\nexit 3\n" : "#!/bin/sh\n: > \"$0.took\"\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Dialogs and messages stay scripted, and only the opening of the document goes to the
        // real code, which has to look for programs and run them.
        struct RealOpener : kv::ui::ScriptedDialogs {
            bool openDocument(const QString& path, const QStringList& fallbacks) override
            {
                return kv::ui::QtDialogs().openDocument(path, fallbacks);
            }
        } d;
        const QString pdf = dir.filePath("opened.pdf");
        d.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions&) {
            printer.setOutputFileName(pdf);
            return true;
        };
        Fixture f;
        f.addDetails(10);
        QPrinter printer(QPrinter::HighResolution);
        const QByteArray path = qgetenv("PATH");
        // With only this folder on the path, no program installed on the machine can be found. The
        // scripts still run because they name /bin/sh in full.
        qputenv("PATH", QFile::encodeName(bin.path()));
        const bool done = printAsChosen(f.report, printer).done;
        // Put back before the checks, since a failed check leaves the test at once.
        qputenv("PATH", path);
        QVERIFY(done);
        // Message 0 is the question whether to open the PDF, message 1 the report that nothing
        // opened it.
        QCOMPARE(d.messageTexts().value(1), QString("Nenhum programa deste computador abriu o arquivo %1.").arg(pdf));
        QCOMPARE(QDir(bin.path()).entryList({"*.took"}, QDir::Files), QStringList());
        QFile::remove(pdf);
    }

    // A file the dialog chose where it cannot be written is refused before anything is made:
    // the message says why and the dialog comes again (here dismissed); nothing is written.
    void printRefusesFilesThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("message");
        // "%1" stands for the test's own folder, which is known only when the row runs and is
        // filled in there.
        QTest::newRow("PDF in a missing folder") << "missing/r.pdf" << ""
                                                 << "A pasta %1/missing não existe.\r\nEscolha outra pasta para o arquivo r.pdf.";
        QTest::newRow("archive in a missing folder") << "r.pdf" << "missing/r.raf"
                                                     << "A pasta %1/missing não existe.\r\nEscolha outra pasta para o arquivo r.raf.";
        // A plain file stands where the path needs a folder; to the user that is a folder that
        // does not exist.
        QTest::newRow("folder that is a file") << "plain/r.pdf" << ""
                                               << "A pasta %1/plain não existe.\r\nEscolha outra pasta para o arquivo r.pdf.";
        QTest::newRow("a folder as the file") << "sub" << "" << "%1/sub é uma pasta.\r\nEscolha um nome de arquivo.";
        QTest::newRow("one name for both") << "r.pdf" << "r.pdf"
                                           << "O arquivo PDF e o arquivo de relatório devem ter nomes diferentes.";
    }

    void printRefusesFilesThatCannotBeWritten()
    {
        QFETCH(QString, pdf);
        QFETCH(QString, archive);
        QFETCH(QString, message);
        QTemporaryDir out;
        QVERIFY(QDir(out.path()).mkdir("sub"));
        QFile plain(out.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        Fixture f;
        f.addDetails(10);
        kv::ui::ScriptedDialogs d;
        d.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions& o) {
            // After a refusal the dialog is shown again. The second one is dismissed, otherwise
            // the same choice would be refused without end.
            if (d.printDialogs > 1)
                return false;
            printer.setOutputFileName(out.filePath(pdf));
            o.archive = archive.isEmpty() ? QString() : out.filePath(archive);
            return true;
        };
        QPrinter printer(QPrinter::HighResolution);
        QVERIFY(!printAsChosen(f.report, printer).done);
        QCOMPARE(d.printDialogs, 2);
        QCOMPARE(d.messageTexts(), QStringList{message.arg(out.path())});
        // Only what the test put there is left. In the second row the PDF itself could have been
        // written, so this also shows that both targets are checked before either file is begun.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"plain", "sub"}));
        QVERIFY(QDir(out.filePath("sub")).isEmpty());
    }

    // Paper with no printer to take it: the message says so and offers the PDF file, which the
    // dialog then shows chosen.
    void printWithoutAPrinterOffersThePdf_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void printWithoutAPrinterOffersThePdf()
    {
        // The offer is made only where there is nothing to print on, so the test has no meaning on
        // a machine with a printer.
        if (!QPrinterInfo::availablePrinterNames().isEmpty())
            QSKIP("this machine has a printer");
        QFETCH(bool, accept);
        Fixture f;
        f.addDetails(10);
        const QString pdf = dir.filePath("offered.pdf");
        f.report.printFileName = pdf;
        kv::ui::ScriptedDialogs d;
        // The first answer is for the offer of a PDF, the second for the question whether to open
        // it once written. When the offer is declined the second is never used.
        d.answers = {accept ? QMessageBox::Yes : QMessageBox::No, QMessageBox::No};
        QString secondFile;
        d.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions&) {
            // At the second dialog the printer must already be set to the proposed file. The
            // handler changes nothing, so returning true confirms paper the first time and that
            // file the second.
            if (d.printDialogs == 2)
                secondFile = printer.outputFileName();
            return true; // paper, as the dialog came
        };
        QPrinter printer(QPrinter::HighResolution);
        QCOMPARE(printAsChosen(f.report, printer).done, accept);
        QCOMPARE(d.messages.value(0).text,
                 QString("Nenhuma impressora está instalada neste computador.\r\n"
                         "Deseja gravar o relatório no arquivo PDF %1?").arg(pdf));
        QCOMPARE(d.printDialogs, accept ? 2 : 1);
        QCOMPARE(secondFile, accept ? pdf : QString());
        QCOMPARE(QFile::exists(pdf), accept);
        QFile::remove(pdf);
    }

    // A long print counts its pages in a window with Cancel under the busy cursor; Cancel
    // stops it and leaves no file, of either kind.
    void printCancelLeavesNoFile_data()
    {
        QTest::addColumn<bool>("withArchive");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("progress");
        // The second column is the page count handed to the print run, where 0 means unknown. Only
        // a known count brings "de 10" into the text.
        QTest::newRow("PDF, pages not known") << false << 0 << "Gerando página 3...";
        QTest::newRow("PDF, pages known") << false << 10 << "Gerando página 3 de 10...";
        QTest::newRow("PDF and archive") << true << 0 << "Gerando página 3...";
    }

    void printCancelLeavesNoFile()
    {
        QFETCH(bool, withArchive);
        QFETCH(int, expected);
        QFETCH(QString, progress);
        QTemporaryDir out;
        Fixture f;
        // Six pages, so a cancel at the third comes in the middle of the work. The known count of
        // 10 in the table is only what the window is told.
        f.addDetails(300);
        kv::ui::ScriptedDialogs d;
        d.onPrint = [&](QPrinter& printer, kv::ui::PrintOptions& o) {
            printer.setOutputFileName(out.filePath("r.pdf"));
            if (withArchive)
                o.archive = out.filePath("r.raf");
            return true;
        };
        QString shown;
        bool busy = false;
        // The connection ends with this object. It is declared after the variables the handler
        // writes to, and so goes before them.
        QObject context;
        connect(&f.report, &Report::pageGenerated, &context, [&](int page) {
            if (page != 3)
                return;
            // The test holds no pointer to the progress window, so it is looked up among the
            // application's widgets. Its text is read before the click, which may close it.
            for (QWidget* w : QApplication::allWidgets())
                if (auto* window = qobject_cast<QProgressDialog*>(w)) {
                    shown = window->labelText();
                    window->findChild<QPushButton*>()->click();
                }
            busy = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        });
        QPrinter printer(QPrinter::HighResolution);
        QVERIFY(!printAsChosen(f.report, printer, expected).done);
        QCOMPARE(shown, progress);
        QVERIFY(busy);
        // The busy cursor must be taken back on the cancelled way out as well, or it would stay
        // over the whole application.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(QDir(out.path()).isEmpty());
        // The user asked for the stop, so no message follows it.
        QVERIFY(d.messages.isEmpty());
    }

    // Pages from an archive show in the viewer without a report behind them.
    void viewerShowsAnArchive()
    {
        Fixture f;
        f.addDetails(120);
        const auto doc = f.run();
        Viewer viewer;
        viewer.resize(900, 700);
        viewer.show();
        // The document goes through the archive's bytes and back, so the viewer gets pages with no
        // report or pipeline attached.
        viewer.setDocument(readArchiveFrom(*doc));
        QCOMPARE(viewer.currentPage(), 1);
        QCOMPARE(viewer.pageCount(), 3);
        // All pages exist from the start, so nothing is generated, and navigation past the end
        // stops at page 3 at once.
        QVERIFY(!viewer.isGenerating());
        QCOMPARE(viewer.statusText(), QString("Página 1 de 3"));
        viewer.lastPage();
        QCOMPARE(viewer.currentPage(), 3);
        viewer.gotoPage(9);
        QCOMPARE(viewer.currentPage(), 3);
        viewer.priorPage();
        QCOMPARE(viewer.statusText(), QString("Página 2 de 3"));
    }

    // An error while later pages are laid out (a lost connection on one row) reaches the error
    // handler once and stops the generation; the pages laid out stay readable.
    void viewerStopsAtAnError()
    {
        Fixture f;
        f.addDetails(200);
        int details = 0;
        // Starts the count again with each generation, so that a second run fails at the same
        // record as the first.
        f.report.beforePrint = [&](Report&) { details = 0; };
        f.report.detail.beforePrint = [&](Band&) {
            // Page 1 takes 51 details, so the 60th is reached while page 2 is being laid out.
            if (++details == 60) // on page 2
                throw std::runtime_error("ORA-03113: end-of-file on communication channel");
        };
        kv::ui::ScriptedDialogs d; // errors of the viewer's handlers end in the default error box
        const auto errors = [&] { return d.messageTexts(); };
        Viewer viewer;
        viewer.resize(900, 700);
        viewer.show();
        viewer.setReport(&f.report);
        QCOMPARE(viewer.currentPage(), 1);
        QTRY_VERIFY(!viewer.isGenerating());
        // The error came from work driven by a timer. Waiting shows that the timer was stopped and
        // does not run into the same record again.
        QTest::qWait(100); // timer ticks that would raise it again
        QCOMPARE(errors(), QStringList{"ORA-03113: end-of-file on communication channel"});
        // Page 2 was not finished when the error came, so it is not counted or shown.
        QCOMPARE(viewer.pageCount(), 1);
        QCOMPARE(viewer.statusText(), QString("Página 1 de 1"));
        // Both moves would need more pages. After a failure they must not start the layout again,
        // so the count of errors stays at one.
        viewer.nextPage();
        viewer.lastPage();
        QCOMPARE(viewer.currentPage(), 1);
        QCOMPARE(errors().size(), 1);
        // Met first by "last page": the same, once.
        f.report.printToDevices();
        // The layout is now driven by this call and not by the timer, but the error must take the
        // same path to the handler and not come out of lastPage().
        viewer.lastPage();
        QCOMPARE(errors().size(), 2);
        QCOMPARE(viewer.currentPage(), 1);
        QVERIFY(!viewer.isGenerating());
    }

    void xlsxCellsReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xlsx"));
        {
            XlsxWriter w(path, QStringLiteral("Relatório"));
            // Rows and columns count from 0, so (0, 0) is cell A1 and (1, 2) is C2.
            w.writeText(0, 0, QStringLiteral("NOME"));
            w.writeText(0, 1, QStringLiteral("VALOR"));
            w.writeText(0, 2, QStringLiteral("DIA"));
            w.writeText(1, 0, QStringLiteral("a<b & 'ç'"));
            w.writeNumber(1, 1, 1.5);
            w.writeDateTime(1, 2, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
            // row 2, column 0 left blank
            w.writeNumber(2, 1, 12345678901234.0);
            w.writeDateTime(2, 2, QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10)));
            w.writeText(3, 0, QStringLiteral("00123"));
            // The day on which the date count starts would be stored as 0, so it is expected back
            // as the text 30/12/1899.
            w.writeDateTime(3, 2, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
            w.commit();
        }
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.sheets, QStringList{QStringLiteral("Relatório")});
        // The cell left blank, A3, is absent from the list. A date at midnight gets a format
        // without time, and "00123" keeps its zeros because it was written as text.
        QCOMPARE(book.cells, (QStringList{
            "A1=text:NOME|General", "B1=text:VALOR|General", "C1=text:DIA|General",
            QStringLiteral("A2=text:a<b & 'ç'|General"), "B2=number:1.5|General",
            "C2=date:2024-03-05T00:00:00|dd/mm/yyyy",
            "B3=number:12345678901234|General", "C3=date:2024-03-05T13:45:10|dd/mm/yyyy hh:mm:ss",
            "A4=text:00123|General", "C4=text:30/12/1899|General"}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
    }

    // Every text reaches the sheet whole and readable: what XML cannot carry becomes U+FFFD, a text
    // over a cell's limit is cut with a mark; both are counted, and nothing else is.
    void xlsxTextsReadBackWhole()
    {
        const QChar fffd = QChar::ReplacementCharacter;
        const QString emoji = QString::fromUtf8("\xF0\x9F\x90\x82"); // a surrogate pair
        const QString longest(kXlsxMaxCellChars, u'x');
        // `adjusted` says whether the writer had to change the text, and feeds the count that is
        // compared with the writer's own.
        struct Case {
            const char* name;
            QString text, expected;
            bool adjusted;
        };
        // A text that is too long keeps one character less than the limit and ends in an ellipsis.
        // When that cut would split a surrogate pair, the first half goes too: limit - 2 letters
        // and the ellipsis. Control characters and lone halves are replaced one for one.
        const QList<Case> cases = {
            {"plain", "Carcaça nº 12", "Carcaça nº 12", false},
            {"tab and line breaks", "a\tb\nc\r\nd", "a\tb\nc\r\nd", false},
            {"NUL inside", QString::fromUtf16(u"a\0b", 3), QString(u'a') + fffd + u'b', true},
            {"other control", "a\x01" "b\x1f", QString(u'a') + fffd + u'b' + fffd, true},
            {"U+FFFE and U+FFFF", QString(QChar(0xFFFE)) + u'-' + QChar(0xFFFF), fffd + QString(u'-') + fffd, true},
            {"lone high surrogate", QString(u'a') + QChar(0xD83D) + u'b', QString(u'a') + fffd + u'b', true},
            {"lone low surrogate", QString(QChar(0xDC02)) + u'z', fffd + QString(u'z'), true},
            {"pair kept", "boi " + emoji, "boi " + emoji, false},
            {"the format's escape, spelt out", "_x0041_ _X00e9_ _x41_", "_x0041_ _X00e9_ _x41_", false},
            {"longest", longest, longest, false},
            {"one too long", longest + u'y', QString(kXlsxMaxCellChars - 1, u'x') + QChar(0x2026), true},
            {"cut between a pair", QString(kXlsxMaxCellChars - 2, u'x') + emoji + "tail",
             QString(kXlsxMaxCellChars - 2, u'x') + QChar(0x2026), true},
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        XlsxWriter w(path, QStringLiteral("Textos"));
        qint64 adjusted = 0;
        int first = -1;
        for (int i = 0; i < cases.size(); ++i) {
            w.writeText(i, 0, cases[i].text);
            adjusted += cases[i].adjusted;
            if (cases[i].adjusted && first < 0)
                first = i;
            if (i == 1) {
                // The text is over the limit and also ends in a character XML cannot hold. The
                // count goes up by cells, not by reasons, so this adds one.
                w.writeText(1, 1, QString(40000, u'z') + QChar(0)); // two reasons, one cell
                ++adjusted;
            }
        }
        QCOMPARE(w.adjustments().count, adjusted);
        // The first adjusted cell written: B2 comes before any adjusted case of the table.
        QVERIFY(first > 1);
        // The position kept is that of the first cell changed, counted from 0: row 1 and column 1
        // are B2.
        QCOMPARE(w.adjustments().row, 1);
        QCOMPARE(w.adjustments().column, 1);
        w.commit();
        const auto book = kvtest::readXlsx(path);
        QVERIFY2(book.read, qPrintable(book.error));
        QStringList expected;
        // The reader lists cells row by row, so B2 comes straight after A2 and before A3.
        for (int i = 0; i < cases.size(); ++i) {
            expected << QStringLiteral("A%1=text:%2|General").arg(i + 1).arg(cases[i].expected);
            if (i == 1)
                expected << QStringLiteral("B2=text:%1|General").arg(QString(kXlsxMaxCellChars - 1, u'z') + QChar(0x2026));
        }
        // Compared one by one, with only the start of the text in the message, as some of them
        // have 32,767 characters.
        for (int i = 0; i < expected.size(); ++i)
            QVERIFY2(book.cells.value(i) == expected[i], qPrintable(expected[i].left(60)));
        QCOMPARE(book.cells.size(), expected.size());
    }

    // Whatever the library refuses, the file that was there stays as it was and nothing is left beside it.
    void xlsxRefusalsLeaveTheOldFile_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("missingFolder");
        // Rows count from 0, so 1048575 is the last of the 1,048,576 a sheet has, and the next
        // number must be refused.
        QTest::newRow("last row of a sheet") << 1048575 << 10 << false;
        QTest::newRow("row past the last") << 1048576 << 10 << false;
        QTest::newRow("longest text") << 1 << 32767 << false;
        // Not a refusal: one character too many is cut, as tested above, and the file is written.
        QTest::newRow("text too long, cut") << 1 << 32768 << false;
        QTest::newRow("missing folder") << 1 << 10 << true;
    }
    void xlsxRefusalsLeaveTheOldFile()
    {
        QFETCH(int, row);
        QFETCH(int, textLength);
        QFETCH(bool, missingFolder);
        QTemporaryDir dir;
        const QString path = dir.filePath(missingFolder ? QStringLiteral("none/a.xlsx") : QStringLiteral("a.xlsx"));
        if (!missingFolder) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3 && old.flush());
        }
        // The text's length plays no part here: the longer one is cut and accepted.
        const bool fits = row < 1048576 && !missingFolder;
        try {
            XlsxWriter w(path, QStringLiteral("Relatório"));
            w.writeText(0, 0, QStringLiteral("H"));
            w.writeText(row, 0, QString(textLength, u'x'));
            w.commit();
            // Reached only when every call was accepted. The refusal may come from the
            // constructor, from a row or from commit(); the test does not say which.
            QVERIFY(fits);
        } catch (const kv::Error& e) {
            QVERIFY2(!fits, e.what());
        }
        if (missingFolder) {
            // Neither the file nor the folder it would have needed was created.
            QVERIFY(QDir(dir.path()).isEmpty());
            return;
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.xlsx"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // After a refusal the old bytes are still there. After a success the file begins with
        // "PK", the mark of the ZIP container that an xlsx file is.
        if (!fits)
            QCOMPARE(f.readAll(), QByteArray("old"));
        else
            QCOMPARE(f.read(2), QByteArray("PK"));
    }

    // Two tables of one workbook, their rows written in turns: each opens ready to read.
    void xlsxTablesOpenReady()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        {
            XlsxWriter w(path, QStringLiteral("Lados"));
            w.setProperties(QStringLiteral("Mapa"), QStringLiteral("OPERADOR"));
            // The last list names, counted from 0, the columns whose whole numbers get the format
            // "0": the sequence here and the total in the other table.
            XlsxTable lados(w, 0, {QStringLiteral("Linha"), QStringLiteral("Dia"), QStringLiteral("Sequência")}, {2});
            // The writer starts with one sheet. The second has to be added before the table that
            // refers to it by index 1.
            w.addSheet(QStringLiteral("Totais"));
            XlsxTable totais(w, 1, {QStringLiteral("Total")}, {0});
            const QDateTime dia(QDate(2024, 3, 5), QTime(0, 0));
            lados.writeRow({QString(200, u'x'), dia, 153.0});
            totais.writeRow({2.0});
            lados.writeRow({QStringLiteral("b"), QVariant(), 7.5}); // a fraction keeps its digits
            // Both tables are finished before the commit, as a filter can be sized only once the
            // number of rows is known.
            lados.finish();
            totais.finish();
            w.commit();
        }
        const QJsonObject book = kvtest::readXlsxLayout(path);
        QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
        QCOMPARE(book.value("title").toString(), QString("Mapa"));
        QCOMPARE(book.value("author").toString(), QString("OPERADOR"));
        const QJsonArray sheets = book.value("sheets").toArray();
        QCOMPARE(sheets.size(), 2);
        const QJsonObject lados = sheets[0].toObject(), totais = sheets[1].toObject();
        QCOMPARE(lados.value("name").toString(), QString("Lados"));
        QCOMPARE(totais.value("name").toString(), QString("Totais"));
        for (const QJsonObject& s : {lados, totais}) {
            // Freezing at A2 keeps row 1, the headings, in view; the same row is repeated on each
            // printed page.
            QCOMPARE(s.value("freeze").toString(), QString("A2"));
            QCOMPARE(s.value("printTitles").toString(), QString("$1:$1"));
            QVERIFY(s.value("landscape").toBool() && s.value("fitToPage").toBool() && s.value("headerBold").toBool());
            QCOMPARE(s.value("fitToWidth").toInt(), 1);
            // One page wide and 0 high: the width is made to fit and the number of pages downwards
            // is left open.
            QCOMPARE(s.value("fitToHeight").toInt(), 0);
        }
        // The filter takes in the heading row and the rows written: two in the first table, down
        // to row 3, and one in the second.
        QCOMPARE(lados.value("filter").toString(), QString("A1:C3"));
        QCOMPARE(totais.value("filter").toString(), QString("A1:A2"));
        QCOMPARE(lados.value("rows").toArray()[1].toArray(),
                 (QJsonArray{QString(200, u'x'), "date:2024-03-05T00:00:00", 153}));
        QCOMPARE(lados.value("rows").toArray()[2].toArray()[2].toDouble(), 7.5);
        QCOMPARE(lados.value("formats").toArray()[1].toArray(), QJsonArray{"0"});
        QCOMPARE(totais.value("formats").toArray()[1].toArray(), QJsonArray{"0"});
        // The long text's column stops at its bound; the others fit their header.
        const QJsonObject widths = lados.value("widths").toObject();
        QCOMPARE(widths.value("A").toDouble(), 60.7);
        QCOMPARE(widths.value("B").toDouble(), 11.7);
        QCOMPARE(widths.value("C").toDouble(), 13.7);
    }

    void csvFields_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("blank") << QVariant() << "";
        QTest::newRow("text") << QVariant(QStringLiteral("DIANTEIRO")) << "DIANTEIRO";
        // The separator is a semicolon, so only a text that contains one needs quotes for it. The
        // comma of "1234,5" further down needs none.
        QTest::newRow("separator") << QVariant(QStringLiteral("a;b")) << "\"a;b\"";
        // The three quotes inside are doubled and the field gets one at each end: eight in the
        // result.
        QTest::newRow("quotes doubled") << QVariant(QStringLiteral("4\" de \"x\"")) << "\"4\"\" de \"\"x\"\"\"";
        QTest::newRow("line break") << QVariant(QStringLiteral("a\nb")) << "\"a\nb\"";
        // A spreadsheet would compute a text that begins with =, +, - or @. The apostrophe put
        // before it keeps it as text, and the field is quoted.
        QTest::newRow("formula =") << QVariant(QStringLiteral("=1+1")) << "\"'=1+1\"";
        QTest::newRow("formula +") << QVariant(QStringLiteral("+55 67")) << "\"'+55 67\"";
        QTest::newRow("formula -") << QVariant(QStringLiteral("-2")) << "\"'-2\"";
        QTest::newRow("formula @") << QVariant(QStringLiteral("@SUM(A1)")) << "\"'@SUM(A1)\"";
        QTest::newRow("formula with a quote") << QVariant(QStringLiteral("=\"x\"")) << "\"'=\"\"x\"\"\"";
        QTest::newRow("whole number") << QVariant(153.0) << "153";
        // The value is a number and not a text, so its minus sign is left as it is; compare the
        // text "-2" above.
        QTest::newRow("negative number") << QVariant(-2.0) << "-2";
        QTest::newRow("decimal comma") << QVariant(1234.5) << "1234,5";
        // Midnight is taken as a date without a time, and only the day is written.
        QTest::newRow("date") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "05/03/2024";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(13, 4, 5))) << "05/03/2024 13:04:05";
    }
    void csvFields()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QCOMPARE(CsvWriter::field(value), field);
    }

    // Read back by Python's csv module; a writer left without commit() leaves the old file alone.
    void csvFileReadBackAndReplacedWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("l.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        }
        {
            // The writer goes out of scope without commit(), which must throw away its rows and
            // whatever file it was writing them to.
            CsvWriter abandoned(path, {QStringLiteral("A")});
            abandoned.writeRow({QStringLiteral("new")});
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"l.csv"});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.readAll() == "old");
        // Closed before the second writer, which does commit, puts a new file in place under this
        // name.
        f.close();

        CsvWriter csv(path, {QStringLiteral("Classificação"), QStringLiteral("Sequência"), QStringLiteral("Dia")});
        csv.writeRow({QStringLiteral("EX / MATURADO"), 153.0, QDateTime(QDate(2024, 3, 5), QTime(0, 0))});
        csv.writeRow({QStringLiteral("=cmd|' /C calc'!A0"), 2.5, QVariant()});
        csv.commit();
        const QJsonObject read = kvtest::readCsv(path);
        QVERIFY2(!read.contains("error"), qPrintable(read.value("error").toString()));
        // The mark at the start tells spreadsheet programs that the accents are UTF-8.
        QVERIFY(read.value("bom").toBool());
        // The parser takes off the quotes, but the apostrophe before the formula is part of the
        // text and stays. A blank value reads back as an empty field.
        QCOMPARE(read.value("rows").toArray(),
                 (QJsonArray{QJsonArray{QStringLiteral("Classificação"), QStringLiteral("Sequência"), "Dia"},
                             QJsonArray{"EX / MATURADO", "153", "05/03/2024"},
                             QJsonArray{"'=cmd|' /C calc'!A0", "2,5", ""}}));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"l.csv"});
    }

    // Rows reach their tables in the order handed over; a table's failure reaches the producer.
    void tableThreadKeepsOrderAndReportsFailure()
    {
        struct Kept : TableOutput {
            QList<QVariantList> rows;
            bool failAtThird = false;
            void writeRow(const QVariantList& cells) override
            {
                // Two rows are already kept when the third arrives, and the error comes before it
                // is added, so the list stays at two.
                if (failAtThird && rows.size() == 2)
                    throw kv::Error(QStringLiteral("disco cheio"));
                rows << cells;
            }
        };
        {
            // The tables are declared before the thread so that they are still there for as long
            // as it may write to them.
            Kept a, b;
            TableThread t;
            TableThread::Queued qa(t, a), qb(t, b);
            for (int i = 0; i < 10000; ++i)
                (i % 3 ? qa : qb).writeRow({double(i)});
            // The rows are written by the other thread, so the lists may be read only after
            // finish() has waited for it.
            t.finish();
            QCOMPARE(a.rows.size() + b.rows.size(), 10000);
            // Multiples of 3 go to b and the rest to a: a begins with 1, and b ends with 9999.
            // Checking that a only rises shows that its order was kept.
            QCOMPARE(a.rows.first().first().toDouble(), 1.0);
            QCOMPARE(b.rows.last().first().toDouble(), 9999.0);
            for (qsizetype i = 1; i < a.rows.size(); ++i)
                QVERIFY(a.rows[i - 1].first().toDouble() < a.rows[i].first().toDouble());
        }
        Kept failing;
        failing.failAtThird = true;
        TableThread t;
        TableThread::Queued q(t, failing);
        QString error;
        // The producer may still be queueing when the third row fails, or already waiting in
        // finish(). Either call may bring the error, so both are inside the block.
        try {
            for (int i = 0; i < 100000; ++i)
                q.writeRow({double(i)});
            t.finish();
        } catch (const kv::Error& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, QString("disco cheio"));
        // The rows queued behind the failed one must not be written after it.
        QCOMPARE(failing.rows.size(), 2);
    }


    // Laying out the rest ("last page", find) keeps the window alive page by page, and hiding it
    // (Esc, closing the window) stops at once; shown again, it goes on.
    void viewerStopsLayingOutWhenHidden()
    {
        Fixture f;
        // 400 details and the summary take eight pages.
        f.addDetails(400);
        Viewer viewer;
        viewer.resize(900, 700);
        viewer.show();
        viewer.setReport(&f.report);
        QVERIFY(viewer.isGenerating());
        // With no delay, the timer fires as soon as events are handled. lastPage() has not
        // returned by then, so the viewer can be hidden only if it lets events through between
        // pages.
        QTimer::singleShot(0, &viewer, [&] { viewer.hide(); });
        viewer.lastPage();
        // Hiding interrupts the layout but does not end it: the viewer still counts as generating,
        // which is why showing it again brings the remaining pages.
        QVERIFY(viewer.isGenerating());
        QVERIFY(viewer.pageCount() < 8);
        viewer.show();
        QTRY_VERIFY(!viewer.isGenerating());
        QCOMPARE(viewer.pageCount(), 8);
    }

    // The outline lists every start of a group, with its caption and formatted value, at the page
    // its header lands on, also when keep-together carries the header over to the next page.
    void outlineEntriesAndPages_data()
    {
        QTest::addColumn<bool>("innerInOutline");
        QTest::addColumn<QStringList>("entries"); // level|text|page
        // Two headers, 47 details and a footer fill 50 bands. "y" would be the 51st but moves to
        // page 2 with its detail, and its entry must name page 2 and not the page where it was
        // first tried.
        QTest::newRow("both groups") << true
            << QStringList{"0|Dia: 04/03/2024|1", "1|x|1", "1|y|2", "0|Dia: 05/03/2024|2", "1|z|2"};
        QTest::newRow("inner left out") << false << QStringList{"0|Dia: 04/03/2024|1", "0|Dia: 05/03/2024|2"};
    }

    void outlineEntriesAndPages()
    {
        QFETCH(bool, innerInOutline);
        QFETCH(QStringList, entries);
        Fixture f;
        f.addGroups(false, false);
        // The caption goes before the value and the format applies to the value only: "Dia:
        // 04/03/2024". The inner group sets neither, so its entries are the bare value.
        f.outer->outlineCaption = "Dia:";
        f.outer->outlineFormat = "dd/mm/yyyy";
        f.inner->inOutline = innerInOutline;
        const QDateTime day1(QDate(2024, 3, 4), QTime(0, 0)), day2(QDate(2024, 3, 5), QTime(0, 0));
        for (int n = 1; n <= 47; ++n) // the header of "y" falls at the foot of page 1
            f.data.addRow({day1, "x", n});
        f.data.addRow({day1, "y", "m1"});
        f.data.addRow({day2, "z", "m2"});
        const auto doc = f.run();
        QCOMPARE(int(doc->pages.size()), 2);
        QStringList got;
        for (const OutlineEntry& e : doc->outline)
            got << QString("%1|%2|%3").arg(e.level).arg(e.text).arg(e.page);
        QCOMPARE(got, entries);
    }

    // The side panel takes in the outline and the pages as they are laid out; choosing an entry
    // or a miniature shows its page, and the miniature of the page shown is the current one.
    void navigationPanelFollowsTheViewer()
    {
        Fixture f;
        // The outer group starts a new page. With 60 details each group runs over to a second one,
        // so A, B and C begin on pages 1, 3 and 5.
        f.addGroups(true, false);
        for (const char* o : {"A", "B", "C"})
            for (int n = 0; n < 60; ++n) // each outer group takes two pages
                f.data.addRow({o, "x", n});
        QWidget window;
        window.resize(1000, 700);
        // The window owns the viewer and the panel and deletes them. It is declared after the
        // fixture, so both are gone before the report they use.
        auto* viewer = new Viewer(&window);
        viewer->setGeometry(260, 0, 740, 700);
        // Attached before the viewer has a report, so the panel must fill itself from what the
        // viewer announces.
        auto* panel = new NavigationPanel(viewer, &window);
        panel->setGeometry(0, 0, 250, 700);
        window.show();
        viewer->setReport(&f.report);
        QTRY_VERIFY(!viewer->isGenerating());
        QCOMPARE(viewer->pageCount(), 6);
        QTreeWidget* tree = panel->outline();
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(2)->text(0), QString("C"));
        QCOMPARE(tree->topLevelItem(2)->childCount(), 1);
        // A real click on the entry's row, so the way from the tree to the viewer is tested and
        // not just a slot.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(2)).center());
        QCOMPARE(viewer->currentPage(), 5);

        QListView* pages = panel->thumbnails();
        QCOMPARE(pages->model()->rowCount(), 6);
        viewer->gotoPage(2);
        // Rows count from 0 and pages from 1: page 2 is row 1.
        QCOMPARE(pages->currentIndex().row(), 1);
        const QModelIndex third = pages->model()->index(2, 0);
        const QImage miniature = third.data(Qt::DecorationRole).value<QPixmap>().toImage();
        QVERIFY(!miniature.isNull());
        // A miniature that was never drawn would be an even light picture. One clearly darker
        // pixel inside the frame is enough to show that the page is on it.
        bool ink = false;
        for (int y = 1; y < miniature.height() - 1 && !ink; ++y) // inside the frame
            for (int x = 1; x < miniature.width() - 1 && !ink; ++x)
                ink = qGray(miniature.pixel(x, y)) < 200;
        QVERIFY(ink);
        QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, pages->visualRect(third).center());
        QCOMPARE(viewer->currentPage(), 3);

        // A new generation starts the panel over.
        f.report.printToDevices();
        QTRY_VERIFY(!viewer->isGenerating());
        // Still three entries and not six: those of the first generation were cleared before the
        // new ones came in.
        QCOMPARE(tree->topLevelItemCount(), 3);
    }

private:
    std::shared_ptr<Document> readArchiveFrom(const Document& doc)
    {
        // Takes the pages through the archive format without a file on disk; the name serves only
        // as a label for them.
        return documentFromArchive(archiveBytes(doc), "pages.raf");
    }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"
