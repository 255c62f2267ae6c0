// A synthetic report the size of a long shipping map (about 1,000 pages: groups, a 17-column
// sequence grid per record, page header and footer): time to the first page in the viewer, time
// to the whole PDF, pages per second, peak memory, and the floor (the same display list painted
// straight into a PDF).
#include "report/pdf_output.h"
#include "report/generator.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "report/viewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace kv::report;

namespace {

// Builds the same synthetic report afresh for each of three measurements: shown in a viewer,
// printed to a PDF, and laid out first and then painted to a PDF. The second leaves its time
// behind for the ratio printed by the third, so their order matters. The peak is the highest
// resident size of the whole process so far, which Linux gives in kilobytes. It never falls, so
// each figure printed also carries what the earlier measurements reached.
long peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Holds the data and the report that reads it. The report keeps pointers to both pipelines and a
// callback that captures this object, so an instance must stay where it was built and outlive
// whatever uses its report. The pipelines are declared first, so they are destroyed after the
// report.
struct Synthetic {
    MemoryPipeline master{{"LINHA", "DIA", "CORTE", "CLASSE", "REF", "TOTAL"}};
    MemoryPipeline seq{{"SEQUENCIA"}};
    Report report;

    explicit Synthetic(int records)
    {
        // Integer division makes runs of equal values, which the groups break on: a line lasts
        // 4,000 records, a day 400, a cut 40 and a class 10. Record 4150 gets LINHA 1, 11 December
        // (4150 / 400 = 10), DIANTEIRO (103 % 3 = 1) and EX / MATURADO (415 % 2 = 1). The % 28
        // keeps the date valid for any number of records.
        for (int i = 0; i < records; ++i)
            master.addRow({"LINHA " + QString::number(i / 4000), QDateTime(QDate(2023, 12, 1 + (i / 400) % 28), QTime()),
                           QStringList{"TRASEIRO", "DIANTEIRO", "PONTA DE AGULHA"}[(i / 40) % 3],
                           (i / 10) % 2 ? "EX / MATURADO" : "EX", i, 40});
        report.pipeline = &master;
        const Font f8{"Arial", 8, false, true}, f8b{"Arial", 8, true, true}, f10b{"Arial", 10, true, true};
        report.pageHeader.height = 37.306;
        report.pageHeader.addLabel("title", {56.092, 2.381, 128.323, 5.821},
                                   "Rastreabilidade - Mapeamento de Expedição (Saída)", {"Arial", 14, true}, HAlign::Right);
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(QColor(30, 60, 120));
        report.pageHeader.add<Image>("logo", {2.117, 2.117, 47.890, 22.754})->picture = logo;
        report.pageHeader.addLabel("linha", {2.117, 25.929, 30.692, 3.969}, "Linha de Produção: <Todas>");
        report.pageHeader.add<Line>("rule", {0, 35.983, 184.944, 0.529});
        const char* fields[] = {"LINHA", "DIA", "CORTE", "CLASSE"};
        // Groups are added from the outermost to the innermost, matching how the runs nest in the
        // rows. The names are wrapped in QByteArray because != on two char pointers would compare
        // addresses, not text.
        for (const char* field : fields) {
            Group* g = report.addGroup(field, field);
            g->newPage = QByteArray(field) != "CLASSE";
            g->reprintHeader = QByteArray(field) != "CORTE" && QByteArray(field) != "CLASSE";
            g->header.height = 4.498;
            g->header.add<Line>("l", {0, 0, 184.944, 0.265});
            g->header.addDataText("v", {26.458, 0.794, 60, 3.528}, field, f8b)->displayFormat = "dd/mm/yyyy";
        }
        // The last group added is CLASSE, the only one given a footer; reordering the field list
        // would move this footer to another group.
        Group* cls = report.groups().back().get();
        cls->footer.height = 7.408;
        Shape* box = cls->footer.add<Shape>("box", {0, 0, 184.6, 7.408});
        box->fill = QColor(192, 192, 192);
        box->outline = Qt::white;
        cls->footer.addLabel("t", {105.834, 1.588, 39.963, 4.149}, "Total por Classificação:", f10b, HAlign::Right);
        cls->footer.addDataText("n", {147.393, 1.588, 19.554, 4.233}, "TOTAL", f10b);
        report.detail.height = 8.202;
        // The 40 cells of a record need at least three rows in 17 columns, and 3 x 4.498 = 13.494
        // already exceeds the 8.202 set here, before the column header is counted.
        report.detail.canGrow = true;
        auto* sub = report.detail.add<SubReport>("grid", {0, 0, 184.6, 4.233});
        ChildReport& c = sub->child();
        c.pipeline = &seq;
        // Written out because the steps are not equal: the second column is 12.7 wide (10.16 to
        // 22.86), while the other lefts lie 10.16 apart.
        c.columnLefts = {0, 10.16, 22.86, 33.02, 43.18, 53.34, 63.5, 73.66, 83.82, 93.98, 104.14, 114.3,
                         124.46, 134.62, 144.78, 154.94, 165.1};
        c.columnHeader.height = 6.615;
        c.columnHeader.addLabel("seq", {0, 1.323, 7.938, 4.233}, "Seq.", f8b, HAlign::Right);
        c.detail.height = 4.498;
        c.detail.addDataText("s", {0, 0, 7.938, 4.233}, "SEQUENCIA", f8, HAlign::Right);
        // One sequence pipeline serves every record, so it is emptied and refilled for the current
        // master row before the band prints. REF 2 gives base 80 and the cells 80A, 81B, up to
        // 119B.
        report.detail.beforePrint = [this](Band&) {
            seq.clear();
            const int base = master.value("REF").toInt() * 40;
            for (int k = 0; k < 40; ++k)
                seq.addRow({QString::number(base + k) + (k % 2 ? "B" : "A")});
        };
        report.pageFooter.height = 8.467;
        report.pageFooter.add<Line>("l", {0, 0, 184.944, 0.265});
        report.pageFooter.addLabel("sw", {0, 1.588, 29.633, 3.725}, "MIROVELL Software", {"Arial", 9});
        auto* when = report.pageFooter.add<SystemVariable>("when", {135.202, 1.588, 25.061, 3.725});
        when->variable = SystemVariable::Variable::DateTime;
        when->font = {"Arial", 9};
        report.pageFooter.addLabel("pg", {166.019, 1.256, 10.922, 3.725}, "Página:", {"Arial", 9});
        auto* page = report.pageFooter.add<SystemVariable>("n", {179.123, 1.256, 1.852, 3.704});
        page->font = {"Arial", 9};
        page->alignment = HAlign::Right;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int records = argc > 1 ? atoi(argv[1]) : 8000;
    QTemporaryDir dir;
    QElapsedTimer t;

    // First page in the viewer, painted.
    {
        Synthetic s(records);
        // Declared after the data, so it is destroyed before the report it points to.
        Viewer viewer;
        viewer.resize(1000, 800);
        t.start();
        viewer.setReport(&s.report);
        // grab() renders the widget without showing it, so painting page 1 is part of the time.
        const QImage shot = viewer.grab().toImage();
        const double first = t.nsecsElapsed() / 1e9;
        viewer.lastPage();
        // The clock was not restarted, so this total includes the first page and its painting.
        const double all = t.nsecsElapsed() / 1e9;
        std::printf("viewer: first page %.3f s, %d pages laid out in %.2f s, peak %ld MB\n", first,
                    viewer.pageCount(), all, peakMb());
    }
    // The whole PDF through the engine (layout + drawing, streamed).
    double engine = 0;
    int pages = 0;
    {
        Synthetic s(records);
        s.report.deviceType = DeviceType::PdfFile;
        s.report.outputFileName = dir.filePath("engine.pdf");
        // Each page overwrites the number, leaving the last one reported as the page count.
        QObject::connect(&s.report, &Report::pageGenerated, [&](int n) { pages = n; });
        t.start();
        s.report.print();
        engine = t.nsecsElapsed() / 1e9;
        std::printf("pdf: %d pages in %.2f s, %.0f pages/s, %lld KB, peak %ld MB\n", pages, engine,
                    pages / engine, (long long)QFileInfo(s.report.outputFileName).size() / 1024, peakMb());
    }
    // The floor: the same display list, laid out beforehand, painted straight into a PDF.
    {
        Synthetic s(records);
        Generator gen(s.report);
        t.start();
        // Layout is finished and timed apart, so that the next timing covers only painting. With
        // the engine at 3.0 s and painting at 2.0 s, the ratio printed is 1.50.
        gen.generateAll();
        const double layout = t.nsecsElapsed() / 1e9;
        t.start();
        writePdf(*gen.document(), dir.filePath("floor.pdf"));
        const double floor = t.nsecsElapsed() / 1e9;
        std::printf("floor: paint only %.2f s (layout alone %.2f s); engine/floor %.2f; peak %ld MB\n",
                    floor, layout, engine / floor, peakMb());
    }
    return 0;
}
