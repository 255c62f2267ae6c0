// The report window over small plants: defaults on show, the run to the preview or the printer,
// the logo fetched once, captions, page breaks, the sequence grid and the page footer.
#include "plant_data.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"
#include "tests/support/kovra_process.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pg_cluster.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"
#include "db/database.h"
#include "db/query.h"
#include "framework/U_Preview.h"
#include "framework/U_RelatorioExportar.h"
#include "report/display_list.h"
#include "report/fonts.h"
#include "report/generator.h"
#include "report/report.h"
#include "report/viewer.h"
#include "tests/support/xlsx_reader.h"
#include "ui/application.h"
#include "ui/scripted_dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

using namespace plant;

namespace {

const QString kUser = QStringLiteral("TESTE");

// A side shipped from the plant; the defaults make one master row of line 10.
struct Side {
    Int seq = 1;
    Int banda = 1;
    Text result = QStringLiteral("B");
    qint64 linha = 10;
    qint64 produto = 1; // cut reference 1 to 4
    Text sif = QStringLiteral("1234");
    qint64 almox = 1;
    Days movimento = day(2023, 12, 2, 10);
    Days abate = day(2023, 12, 1);
    qint64 alsoInAlmox = 0; // a second lot of the same box, in this warehouse, shipped the same day
    Text alsoFromSif = {};  // a second lot of the same box, from this origin, shipped the same day
};

} // namespace
Q_DECLARE_METATYPE(Side)
namespace {

// One company with two active lines, two warehouses, products of four cuts.
Dataset plantOf(const std::vector<Side>& sides)
{
    Dataset d;
    d.empresas = {{1, 1234, QStringLiteral("Goiânia"), QStringLiteral("GO")}};
    d.usuarios = {{kUser, 1}};
    d.linhas = {{10, QStringLiteral("Desossa"), 1, 1}, {12, QStringLiteral("Abate"), 1, 1}};
    d.almoxarifados = {{1, 1, QStringLiteral("Câmara")}, {2, 1, QStringLiteral("Expedição")}};
    d.idades = {{1, 24}};
    for (qint64 i = 1; i <= 4; ++i) {
        d.materiais.push_back({i});
        d.familias.push_back({i, i});
        d.familiasMp.push_back({i, i});
        d.produtos.push_back({i, i, 1});
    }
    d.historicos = {{1, 0}};
    for (const Side& s : sides) {
        const qint64 n = qint64(d.registros.size()) + 1;
        d.registros.push_back({n, s.seq, s.abate, 1, 1});
        d.itens.push_back({n, s.movimento});
        d.lotes.push_back({n, n, n, Int(), s.produto, s.sif, s.almox});
        if (s.alsoInAlmox) {
            d.itens.push_back({1000 + n, s.movimento});
            d.lotes.push_back({1000 + n, n, 1000 + n, Int(), s.produto, s.sif, s.alsoInAlmox});
        }
        if (s.alsoFromSif) {
            d.itens.push_back({2000 + n, s.movimento});
            d.lotes.push_back({2000 + n, n, 2000 + n, Int(), s.produto, s.alsoFromSif, s.almox});
        }
        d.quarteios.push_back({n, n, n, s.linha, s.banda});
        d.historicoItens.push_back({1, n, s.banda, s.result});
    }
    return d;
}

// The body of an A4 page of the report ends where its page footer begins.
constexpr double kBodyBottom = 297 - 12.7 - 8.467;

struct Generated {
    std::shared_ptr<kv::report::Document> doc;
    int masterRows = 0;
    int pages() const { return int(doc->pages.size()); }
    QStringList texts(int page) const { return doc->pageTexts(page); }
    // The sequence codes of every page, in printing order.
    QStringList codes() const
    {
        QStringList c;
        for (int p = 0; p < pages(); ++p)
            for (const QString& t : texts(p))
                if (t.front().isDigit() && (t.endsWith(u'A') || t.endsWith(u'B')))
                    c << t;
        return c;
    }
    // The texts printed right after `label` on every page ("Total por Classificação:" -> totals).
    QStringList after(const QString& label) const
    {
        QStringList found;
        for (int p = 0; p < pages(); ++p) {
            const QStringList t = texts(p);
            for (int i = 0; i + 1 < t.size(); ++i)
                if (t[i] == label)
                    found << t[i + 1];
        }
        return found;
    }
    // A text of the page footer.
    const kv::report::Item* footerItem(int page, const QString& text) const
    {
        for (const kv::report::Item& it : doc->pages[page].items)
            if (it.kind == kv::report::Item::Kind::Text && it.text == text && it.rect.top() >= kBodyBottom)
                return &it;
        return nullptr;
    }
    // Where a text's ink lies across the page, in millimetres: its advance from its aligned edge.
    std::pair<double, double> ink(const kv::report::Item& it) const
    {
        const QFontMetricsF fm(kv::report::qtFont(doc->fonts[it.font]));
        const double w = kv::report::unitsToMm(fm.horizontalAdvance(it.text));
        if (it.align == kv::report::HAlign::Right)
            return {it.rect.right() - w, it.rect.right()};
        if (it.align == kv::report::HAlign::Center)
            return {it.rect.center().x() - w / 2, it.rect.center().x() + w / 2};
        return {it.rect.left(), it.rect.left() + w};
    }
};


} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    QString emptyDb;
    QString plantDb; // the file (or server database) of the last plant opened
    int plants = 0;
    // KV_REPORT_DRIVER=postgresql: every plant is a database on the tests' server, which the
    // host's session and the command line reach as the plant's user.
    const bool onServer = qEnvironmentVariable("KV_REPORT_DRIVER") == u"postgresql";
    QString userPassword;

    kvtest::KovraRun kovra(const QStringList& args)
    {
        return onServer ? kvtest::runKovra(args, kvtest::pgLoginEnvironment(userPassword)) : kvtest::runKovra(args);
    }
    std::unique_ptr<kv::db::Database> host;
    std::unique_ptr<kv::db::Database> owner;

    // Where a test changes the plant's tables: the host's own file, or the server as the plant's
    // administrator (the module's role only reads).
    kv::db::Database& plantOwner()
    {
        if (!onServer)
            return *host;
        owner = std::make_unique<kv::db::Database>();
        kvtest::pgConnect(*owner, kvtest::pgAddressAs(plantDb, QStringLiteral("kovra_admin")));
        return *owner;
    }
    TF_RMapeamentoExpedicaoSaida* w = nullptr;
    int logos = 0;
    QStringList errors;

    // A window over this plant, as the module sees it after the host's handshake.
    void open(const Dataset& d)
    {
        QString error;
        const QString dir = tmp.filePath(QStringLiteral("plant%1").arg(++plants));
        const QString db = onServer ? d.loadOnServer(dir, &error) : d.load(emptyDb, dir, &error);
        QVERIFY2(!db.isEmpty(), qPrintable(error));
        plantDb = db;

        delete w;
        w = nullptr;
        host = std::make_unique<kv::db::Database>(QStringLiteral("host"));
        if (onServer)
            host->setDriverName(QStringLiteral("POSTGRESQL"));
        host->setParams({"SERVER NAME=" + db, "USER NAME=" + kUser, "PASSWORD=" + userPassword});
        host->open();
        if (onServer)
            kvtest::pgEnableRole(*host);
        DefinirEmpresa(*host, 1);
        DataModule_Library->DBSync(host->handle(), [this](QObject*, const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        });
        w = new TF_RMapeamentoExpedicaoSaida;
        w->CarregarLogotipo = [this] {
            ++logos;
            QImage logo(40, 20, QImage::Format_RGB32);
            logo.fill(Qt::blue);
            return logo;
        };
    }

    // The filter as a person sets it, and the run started (its master rows read).
    void start(const QDate& from, const QDate& to, double line = 0, bool almox = false, bool sif = false)
    {
        w->FormShow(w);
        w->SelecionarLinha(line);
        w->dtDataInicio->setDate(from);
        w->dtDataFim->setDate(to);
        w->ChkQuebrarPorAlmoxarifado->setChecked(almox);
        w->chkExibirSIFOrigem->setChecked(sif);
        w->RelatorioProprio->clock = [] { return QDateTime(QDate(2023, 12, 15), QTime(10, 30)); };
        w->PrepararRelatorio();
    }
    // The started run's pages.
    Generated layOut()
    {
        kv::report::Generator g(*w->RelatorioProprio);
        g.generateAll();
        return {g.document(), w->contagem.linhasMestre};
    }
    // The filter as a person sets it, then the report laid out.
    Generated generate(const QDate& from, const QDate& to, double line = 0, bool almox = false, bool sif = false)
    {
        start(from, to, line, almox, sif);
        return layOut();
    }

    // What `kovra report pdf` says it wrote for the last plant opened, over the tests' shipping days.
    QString printedCount(const QStringList& switches)
    {
        const QString pdf = tmp.filePath(QStringLiteral("count.pdf"));
        const kvtest::KovraRun run = kovra(QStringList{"report", "pdf", plantDb, "--from", "2023-12-01", "--to",
                                                       "2023-12-05", "--user", kUser, "--out", pdf}
                                           + switches);
        if (run.code != 0)
            return QString::fromUtf8(run.err);
        return QString::fromUtf8(run.out).trimmed().mid(pdf.size() + 2);
    }

    // Runs `button` of the window; `inPreview` runs inside the preview once page 1 shows.
    bool click(QToolButton* button, const std::function<void(TF_Preview&)>& inPreview = {})
    {
        bool previewed = false;
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            previewed = QTest::qWaitFor([&] { return preview->ppViewer1->currentPage() == 1; });
            if (inPreview)
                inPreview(*preview);
            preview->close();
        });
        button->click();
        return previewed;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        emptyDb = tmp.filePath("empty.db");
        const kvtest::KovraRun created = kvtest::runKovra({"db", "create", emptyDb});
        QVERIFY2(created.code == 0, created.err.constData());
        DataModule_Library = kv::ui::Application::instance().createForm<TDataModule_Library>();
        if (onServer) {
            userPassword = QStringLiteral("T") + QUuid::createUuid().toString(QUuid::Id128);
            QVERIFY(kvtest::pgPlantUser(kUser, userPassword));
        }
    }
    void cleanupTestCase()
    {
        delete w;
        w = nullptr;
        delete DataModule_Library;
        DataModule_Library = nullptr;
    }
    void init()
    {
        logos = 0;
        errors.clear();
    }

    void showSetsTheFilterDefaults()
    {
        open(plantOf({Side{}}));
        QCOMPARE(w->windowTitle(), QString("Mapeamento de Expedição (Saída)"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->dblLinhaProducao->currentText(), QString("<Todas>"));
        QCOMPARE(w->dblLinhaProducao->count(), 3);
        const QDate today = DataServidor().date();
        QCOMPARE(w->dtDataInicio->date(), today);
        QCOMPARE(w->dtDataFim->date(), today);
        QVERIFY(!w->ChkQuebrarPorAlmoxarifado->isChecked());
        QVERIFY(!w->chkExibirSIFOrigem->isChecked());
        // "E&xportar" is offered here: the rows and the sides go to a spreadsheet.
        QVERIFY(w->B_Exportar->isVisible() && !w->B_Envia->isVisible() && w->B_Imprime->isVisible());

        // Shown again: the SIF switch is reset, the warehouse switch kept.
        w->SelecionarLinha(10);
        w->ChkQuebrarPorAlmoxarifado->setChecked(true);
        w->chkExibirSIFOrigem->setChecked(true);
        w->hide();
        w->show();
        QCOMPARE(w->dblLinhaProducao->currentText(), QString("<Todas>"));
        QVERIFY(w->ChkQuebrarPorAlmoxarifado->isChecked());
        QVERIFY(!w->chkExibirSIFOrigem->isChecked());
        w->hide();
    }

    // The window opens worked from the keyboard: the line box has the focus and shows its frame,
    // and a date edit's calendar opens on Alt+Down and F4 without changing the day.
    void theKeyboardWorksFromTheStart()
    {
        open(plantOf({Side{}}));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->dblLinhaProducao));
        const QColor frame = w->dblLinhaProducao->palette().color(QPalette::Highlight);
        const auto framed = [&] {
            const QImage box = w->dblLinhaProducao->grab().toImage();
            for (int x = 0; x < box.width(); ++x)
                if (QColor(box.pixel(x, 0)).hue() == frame.hue() || QColor(box.pixel(x, box.height() - 1)).hue() == frame.hue())
                    return true;
            return false;
        };
        QVERIFY(framed());

        for (const QKeyCombination key : {QKeyCombination(Qt::AltModifier, Qt::Key_Down), QKeyCombination(Qt::Key_F4)}) {
            const QDate day = w->dtDataInicio->date();
            w->dtDataInicio->setFocus();
            QTest::keyClick(w->dtDataInicio, key.key(), key.keyboardModifiers());
            QTRY_VERIFY(w->dtDataInicio->calendarWidget()->isVisible());
            QCOMPARE(w->dtDataInicio->date(), day);
            w->dtDataInicio->calendarWidget()->window()->close();
        }
        const QDate day = w->dtDataInicio->date();
        QTest::keyClick(w->dtDataInicio, Qt::Key_Down); // Down alone still steps the day
        QCOMPARE(w->dtDataInicio->date(), day.addDays(-1));
        w->hide();
    }

    void enterFollowsTheTabOrder()
    {
        open(plantOf({Side{}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->dblLinhaProducao->setFocus();
        QStringList visited;
        for (int i = 0; i < 5; ++i) {
            QWidget* f = QApplication::focusWidget();
            while (f && f->objectName().isEmpty())
                f = f->parentWidget();
            visited << (f ? f->objectName() : QString());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(visited, QStringList({"dblLinhaProducao", "dtDataInicio", "dtDataFim", "ChkQuebrarPorAlmoxarifado",
                                       "chkExibirSIFOrigem"}));
        w->hide();
    }

    void headerCaptionsAndFooter()
    {
        open(plantOf({Side{}}));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5), 10);
        QCOMPARE(g.pages(), 1);
        const QStringList texts = g.texts(0);
        QVERIFY2(texts.contains("Linha de Produção: " + w->dblLinhaProducao->currentText()), qPrintable(texts.join('|')));
        QVERIFY(w->dblLinhaProducao->currentText().contains("Desossa"));
        QVERIFY(texts.contains("Data Expedição: 01/12/2023 a 05/12/2023"));
        QVERIFY(texts.contains("Rastreabilidade - Mapeamento de Expedição (Saída)"));
        for (const char* t : {"MIROVELL Software", "Usuário:", "TESTE", "Emissão:", "15/12/2023 10:30", "Página:", "1",
                              "Total Geral:", "Total por Classificação:"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), qPrintable(texts.join(u'|')));
        QVERIFY(!texts.contains("LblTotalClassificacao"));
        QCOMPARE(g.doc->images.size(), size_t(1)); // the logo
        QCOMPARE(logos, 1);
    }

    void allLinesCaption()
    {
        open(plantOf({Side{}, Side{.seq = 2, .linha = 12}}));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5));
        QVERIFY(g.texts(0).contains("Linha de Produção: <Todas>"));
        QCOMPARE(g.masterRows, 2); // both lines
        // Each master row prints its own sequence list, reopened for it.
        QCOMPARE(g.pages(), 2);
        QVERIFY(g.texts(0).contains("1A") && !g.texts(0).contains("2A"));
        QVERIFY(g.texts(1).contains("2A") && !g.texts(1).contains("1A"));
    }

    void switchesShowTheirBands_data()
    {
        QTest::addColumn<bool>("almox");
        QTest::addColumn<bool>("sif");
        QTest::newRow("neither") << false << false;
        QTest::newRow("warehouse") << true << false;
        QTest::newRow("sif") << false << true;
        QTest::newRow("both") << true << true;
    }
    void switchesShowTheirBands()
    {
        QFETCH(bool, almox);
        QFETCH(bool, sif);
        open(plantOf({Side{}}));
        const QStringList texts = generate(QDate(2023, 12, 1), QDate(2023, 12, 5), 0, almox, sif).texts(0);
        QCOMPARE(texts.contains("Almoxarifado:"), almox);
        QCOMPARE(texts.contains("Total por Almoxarifado:"), almox);
        QCOMPARE(texts.contains("SIF Origem:"), sif);
    }

    void newPagesOnTheOuterGroupsOnly_data()
    {
        QTest::addColumn<Side>("second"); // differs from the first side in one respect
        QTest::addColumn<bool>("almox");
        QTest::addColumn<bool>("sif");
        QTest::addColumn<int>("masterRows");
        QTest::addColumn<int>("pages");
        QTest::newRow("line") << Side{.seq = 2, .linha = 12} << false << false << 2 << 2;
        QTest::newRow("shipping day") << Side{.seq = 2, .movimento = day(2023, 12, 3, 9)} << false << false << 2 << 2;
        QTest::newRow("slaughter date") << Side{.seq = 2, .abate = day(2023, 11, 30)} << false << false << 2 << 2;
        QTest::newRow("warehouse") << Side{.seq = 2, .almox = 2} << true << false << 2 << 2;
        QTest::newRow("warehouse, not broken") << Side{.seq = 2, .almox = 2} << false << false << 1 << 1;
        QTest::newRow("cut") << Side{.seq = 2, .produto = 3} << false << false << 2 << 2;
        QTest::newRow("classification") << Side{.seq = 2, .result = QStringLiteral("C")} << false << false << 2 << 1;
        QTest::newRow("origin sif") << Side{.seq = 2, .sif = QStringLiteral("5678")} << false << true << 2 << 1;
    }
    void newPagesOnTheOuterGroupsOnly()
    {
        QFETCH(Side, second);
        QFETCH(bool, almox);
        QFETCH(bool, sif);
        QFETCH(int, masterRows);
        QFETCH(int, pages);
        open(plantOf({Side{}, second}));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5), 0, almox, sif);
        QCOMPARE(g.masterRows, masterRows);
        QCOMPARE(g.pages(), pages);
        QVERIFY(errors.isEmpty());
    }

    void twentyCodesPrintAsSeventeenThenThree()
    {
        std::vector<Side> sides;
        for (int i = 1; i <= 20; ++i)
            sides.push_back(Side{.seq = i});
        open(plantOf(sides));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5));
        QCOMPARE(g.masterRows, 1);
        QCOMPARE(g.texts(0).count("Seq."), 17);
        std::vector<const kv::report::Item*> codes;
        for (const kv::report::Item& it : g.doc->pages[0].items)
            if (it.kind == kv::report::Item::Kind::Text && it.text.endsWith(u'A') && it.text.front().isDigit())
                codes.push_back(&it);
        QCOMPARE(codes.size(), size_t(20));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(codes[i]->text, QString("%1A").arg(i + 1)); // in the list's order
        const double firstRow = codes[0]->rect.top();
        for (int i = 1; i < 17; ++i) {
            QCOMPARE(codes[i]->rect.top(), firstRow);
            QVERIFY(codes[i]->rect.left() > codes[i - 1]->rect.left());
        }
        QVERIFY(codes[17]->rect.top() > firstRow);
        QCOMPARE(codes[18]->rect.top(), codes[17]->rect.top());
        QCOMPARE(codes[17]->rect.left(), codes[0]->rect.left());
        QVERIFY(qAbs(codes[2]->rect.left() - codes[1]->rect.left() - 12.7) < 1e-6); // the wider second step
        QVERIFY(g.texts(0).contains("20")); // the classification's total
    }

    // Sides of two origin SIF codes in one classification make two master rows. Unticked, both
    // rows bind the same list: it prints once. Ticked, each prints its code's sides, and the
    // classification's total counts them all. A following classification starts again.
    void eachSideOnceAndTotalsThatAddUp_data()
    {
        QTest::addColumn<bool>("sif");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("headings"); // "Seq." printed
        QTest::newRow("SIF origin unticked") << false << QStringList{"1A", "2A", "3A", "4A"} << 3 + 1;
        QTest::newRow("SIF origin ticked") << true << QStringList{"1A", "3A", "2A", "4A"} << 2 + 1 + 1;
    }
    void eachSideOnceAndTotalsThatAddUp()
    {
        QFETCH(bool, sif);
        QFETCH(QStringList, codes);
        QFETCH(int, headings);
        open(plantOf({Side{.seq = 1}, Side{.seq = 2, .sif = QStringLiteral("5678")}, Side{.seq = 3},
                      Side{.seq = 4, .result = QStringLiteral("C"), .sif = QStringLiteral("5678")}}));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5), 0, false, sif);
        QCOMPARE(g.pages(), 1);
        QCOMPARE(g.masterRows, 3);
        QCOMPARE(g.codes(), codes);
        QCOMPARE(g.texts(0).count("Seq."), headings);
        QCOMPARE(g.after("Total por Classificação:"), QStringList({"3", "1"}));
        QCOMPARE(g.after("Total Geral:"), QStringList{"4"});
        QCOMPARE(g.texts(0).count("SIF Origem:"), sif ? 3 : 0);
        QVERIFY(errors.isEmpty());
        // Laid out again over the same run (a preview regenerates), the lists read the same.
        kv::report::Generator again(*w->RelatorioProprio);
        again.generateAll();
        QCOMPARE(again.document()->pageTexts(0), g.texts(0));

        // The command line counts the sides, not the codes printed.
        QCOMPARE(printedCount(sif ? QStringList{"--sif-origin"} : QStringList{}), "1 pages, 3 master rows, 4 sides");
    }

    // Each side prints once in its classification's grid and counts once, in the window and on
    // the command line: a box that lies in two lots (two warehouses, one shipping day) is one side;
    // the same sequence number on two slaughter dates is two. With the origin SIF shown, a box
    // that came from two origins is listed and counted under each; without it, once.
    void eachSideOncePerClassification_data()
    {
        QTest::addColumn<QList<Side>>("sides");
        QTest::addColumn<bool>("almox");
        QTest::addColumn<bool>("sif");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QString>("count");
        const QList<Side> twoLots{Side{.seq = 1, .alsoInAlmox = 2}, Side{.seq = 2}};
        QTest::newRow("two lots, warehouses together") << twoLots << false << false << QStringList{"1A", "2A"}
                                                       << QStringList{"2"} << "1 pages, 1 master rows, 2 sides";
        QTest::newRow("two lots, warehouse break") << twoLots << true << false << QStringList{"1A", "2A", "1A"}
                                                   << QStringList{"2", "1"} << "2 pages, 2 master rows, 3 sides";
        QTest::newRow("one number, two slaughter dates")
            << QList<Side>{Side{.seq = 1}, Side{.seq = 1, .abate = day(2023, 11, 30)}} << false << false
            << QStringList{"1A", "1A"} << QStringList{"1", "1"} << "2 pages, 2 master rows, 2 sides";
        const QList<Side> twoOrigins{Side{.seq = 1, .alsoFromSif = QStringLiteral("5678")}, Side{.seq = 2}};
        QTest::newRow("two origins, origin shown") << twoOrigins << false << true << QStringList{"1A", "2A", "1A"}
                                                   << QStringList{"3"} << "1 pages, 2 master rows, 3 sides";
        QTest::newRow("two origins, origin not shown") << twoOrigins << false << false << QStringList{"1A", "2A"}
                                                       << QStringList{"2"} << "1 pages, 2 master rows, 2 sides";
    }
    void eachSideOncePerClassification()
    {
        QFETCH(QList<Side>, sides);
        QFETCH(bool, almox);
        QFETCH(bool, sif);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, totals);
        QFETCH(QString, count);
        open(plantOf(std::vector<Side>(sides.begin(), sides.end())));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5), 0, almox, sif);
        QCOMPARE(g.codes(), codes);
        QCOMPARE(g.after("Total por Classificação:"), totals);
        QVERIFY(errors.isEmpty());
        QStringList switches;
        if (almox)
            switches << QStringLiteral("--warehouse-break");
        if (sif)
            switches << QStringLiteral("--sif-origin");
        QCOMPARE(printedCount(switches), count);
    }

    // An empty report is one page that still names the user and the total, and says why it is
    // empty, on the page and in the preview's status; a report with rows says nothing of the kind.
    void anEmptyReportSaysWhy_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("note"); // empty: the report has rows
        QTest::newRow("a day without shipments") << QDate(2020, 1, 1) << QDate(2020, 1, 1)
                                                 << QStringLiteral("Nenhuma expedição no período.");
        QTest::newRow("the last day before the first") << QDate(2023, 12, 5) << QDate(2023, 12, 1)
                                                       << QStringLiteral("A data final é anterior à inicial.");
        QTest::newRow("a day with shipments") << QDate(2023, 12, 1) << QDate(2023, 12, 5) << QString();
    }
    void anEmptyReportSaysWhy()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, note);
        open(plantOf({Side{}}));
        const Generated g = generate(from, to);
        QCOMPARE(g.pages(), 1);
        QCOMPARE(g.texts(0).contains(note), !note.isEmpty());
        QCOMPARE(g.texts(0).contains(QStringLiteral("Nenhuma expedição no período.")), note.startsWith(u'N'));
        if (!note.isEmpty()) {
            QCOMPARE(g.masterRows, 0);
            QCOMPARE(g.after("Total Geral:"), QStringList{"0"});
            QCOMPARE(g.after("Usuário:"), QStringList{kUser});
        }

        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(from);
        w->dtDataFim->setDate(to);
        QString status;
        QVERIFY(click(w->B_Visualiza, [&](TF_Preview& p) {
            (void)QTest::qWaitFor([&] { return !p.ppViewer1->isGenerating(); });
            status = p.L_Status->text();
        }));
        QCOMPARE(status, note.isEmpty() ? QStringLiteral("Página 1 de 1") : QStringLiteral("Página 1 de 1 - ") + note);
        QVERIFY(errors.isEmpty());
        w->hide();
    }

    // Read by shipping day, the report prints as the one run does: the same pages, and a "Total
    // Geral:" that counts every day's sides, not the last day's; for every line (the second line's
    // rows come after all of the first's) and for one line, with and without the warehouse break.
    void partsPrintAsOneRun_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<bool>("almox");
        QTest::newRow("every line") << 0.0 << false;
        QTest::newRow("every line, by warehouse") << 0.0 << true;
        QTest::newRow("line 12") << 12.0 << false;
    }
    void partsPrintAsOneRun()
    {
        QFETCH(double, line);
        QFETCH(bool, almox);
        std::vector<Side> sides;
        for (int i = 0; i < 12; ++i)
            sides.push_back({.seq = i + 1, .result = i % 3 ? QStringLiteral("B") : QStringLiteral("C"), .linha = i % 2 ? 12 : 10,
                             .almox = 1 + i % 2 * (i / 4 % 2), .movimento = i == 4 ? day(2023, 12, 3, 23, 59, 59) : day(2023, 12, 2 + i / 3, 10)});
        open(plantOf(sides));
        const QDate from(2023, 12, 1), to(2023, 12, 6);
        w->LerEmPartes = false;
        const Generated whole = generate(from, to, line, almox);
        QCOMPARE(w->contagem.partesMestre, 1);
        w->LerEmPartes = true;
        const Generated parts = generate(from, to, line, almox);
        QVERIFY(w->contagem.partesMestre > 1);
        QCOMPARE(parts.masterRows, whole.masterRows);
        QCOMPARE(parts.pages(), whole.pages());
        for (int p = 0; p < whole.pages(); ++p)
            QCOMPARE(parts.texts(p), whole.texts(p));
        QCOMPARE(parts.after("Total Geral:"), QStringList{line == 0 ? QStringLiteral("12") : QStringLiteral("6")});
        QVERIFY(errors.isEmpty());
    }

    // A report of 101 slaughter dates: 101 pages. Whatever its digits, the number stands clear
    // of "Página:" and inside the paper's margin.
    void pageNumbersStandClearOfTheirLabel()
    {
        std::vector<Side> sides;
        for (int i = 0; i < 101; ++i) {
            const QDate abate = QDate(2023, 8, 1).addDays(i);
            sides.push_back(Side{.seq = i + 1, .abate = day(abate.year(), abate.month(), abate.day())});
        }
        open(plantOf(sides));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5));
        QCOMPARE(g.pages(), 101);
        for (int page : {1, 9, 10, 99, 100, 101}) {
            const kv::report::Item* label = g.footerItem(page - 1, QStringLiteral("Página:"));
            const kv::report::Item* number = g.footerItem(page - 1, QString::number(page));
            QVERIFY(label && number);
            QVERIFY(qAbs(label->rect.left() - (12.7 + 166.019)) < 1e-6); // where it always was
            QVERIFY2(g.ink(*label).second + 0.5 < g.ink(*number).first, qPrintable(QString::number(page)));
            QVERIFY(g.ink(*number).second < 210 - 12.7 + 5);
        }
    }

    // Classifications of one side take 25.665 mm each; seven fill a page but for 25 mm. The sizes
    // below put the eighth classification's bar, or its total, at the foot of the first page.
    void nothingOrphanedAtTheFootOfAPage_data()
    {
        QTest::addColumn<QList<int>>("sizes"); // sides of each classification, C1 to C8
        QTest::newRow("classification bar at the foot") << QList<int>{52, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("total of a one-row list at the foot") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("total of a three-row list at the foot") << QList<int>{1, 1, 1, 1, 1, 1, 1, 35};
    }
    void nothingOrphanedAtTheFootOfAPage()
    {
        QFETCH(QList<int>, sizes);
        std::vector<Side> sides;
        QStringList expected;
        for (int c = 0; c < sizes.size(); ++c)
            for (int i = 0; i < sizes[c]; ++i) {
                sides.push_back(Side{.seq = int(sides.size()) + 1, .result = QStringLiteral("C%1").arg(c + 1)});
                expected << QStringLiteral("%1A").arg(sides.size());
            }
        open(plantOf(sides));
        const Generated g = generate(QDate(2023, 12, 1), QDate(2023, 12, 5));
        QCOMPARE(g.pages(), 2);
        QCOMPARE(g.codes(), expected); // each once, in order
        for (int p = 0; p < g.pages(); ++p) {
            const kv::report::Item* lowest = nullptr;
            bool codes = false, total = false;
            for (const kv::report::Item& it : g.doc->pages[p].items) {
                if (it.kind != kv::report::Item::Kind::Text || it.rect.top() >= kBodyBottom)
                    continue;
                QVERIFY(it.rect.bottom() <= kBodyBottom + 1e-6);
                codes = codes || (it.text.front().isDigit() && it.text.endsWith(u'A'));
                total = total || it.text == QStringLiteral("Total por Classificação:");
                if (!lowest || it.rect.top() >= lowest->rect.top())
                    lowest = &it;
            }
            QVERIFY2(!total || codes, qPrintable(QStringLiteral("page %1: a total alone").arg(p + 1)));
            QVERIFY2(!lowest->text.startsWith(u'C') && lowest->text != QStringLiteral("Seq."),
                     qPrintable(QStringLiteral("page %1 ends with %2").arg(p + 1).arg(lowest->text)));
        }
        QCOMPARE(g.after("Total por Classificação:").size(), sizes.size());
    }

    // A list is kept from one detail to the next when they bind the same values, never from one
    // run to the next: a run after the database changed shows the change.
    void aNewRunReadsTheListsAgain()
    {
        open(plantOf({Side{}}));
        const auto codes = [](const Generated& g) {
            QStringList c;
            for (const QString& t : g.texts(0))
                if (t.endsWith(u'A') && t.front().isDigit())
                    c << t;
            return c;
        };
        QCOMPARE(codes(generate(QDate(2023, 12, 1), QDate(2023, 12, 5))), QStringList{"1A"});
        kv::db::Query renumber(plantOwner());
        renumber.setSqlText("UPDATE KOVRA_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = 7");
        renumber.execute();
        QCOMPARE(codes(generate(QDate(2023, 12, 1), QDate(2023, 12, 5))), QStringList{"7A"});
        QVERIFY(errors.isEmpty());
    }

    // On a server, a run reads the data as it stood when it started: the floor renumbering every
    // slaughter while the pages are laid out changes none of the lists fetched meanwhile.
    void aRunReadsOneViewOfTheData()
    {
        if (!onServer)
            QSKIP("a database file's readers see what was committed before each of their statements");
        open(plantOf({Side{.seq = 1}, Side{.seq = 2, .result = QStringLiteral("C")}, Side{.seq = 3, .result = QStringLiteral("D")},
                      Side{.seq = 4, .result = QStringLiteral("E")}}));
        start(QDate(2023, 12, 1), QDate(2023, 12, 5));
        kv::db::Query renumber(plantOwner());
        renumber.setSqlText("UPDATE KOVRA_PEC.REGISTRO_ABATE SET SEQUENCIA_ABATE = SEQUENCIA_ABATE + 100");
        renumber.execute();
        const Generated g = layOut();
        QCOMPARE(g.masterRows, 4);
        QCOMPARE(g.codes(), (QStringList{"1A", "2A", "3A", "4A"}));
        QVERIFY(errors.isEmpty());
        // The next run reads the data as it stands then.
        QCOMPARE(generate(QDate(2023, 12, 1), QDate(2023, 12, 5)).codes(), (QStringList{"101A", "102A", "103A", "104A"}));
    }

    // A run reads the filter once, as it starts: controls changed while its pages are laid out
    // change neither its lists, nor its bands, nor its header.
    void aRunKeepsTheFilterItStartedWith()
    {
        open(plantOf({Side{.seq = 1}, Side{.seq = 2, .sif = QStringLiteral("5678")}, Side{.seq = 3},
                      Side{.seq = 4, .result = QStringLiteral("C"), .sif = QStringLiteral("5678")}}));
        w->FormShow(w);
        QVERIFY(w->AplicarFiltro({QDate(2023, 12, 1), QDate(2023, 12, 5), 0, false, true}));
        w->PrepararRelatorio();
        QVERIFY(w->SelecionarLinha(12));
        w->dtDataInicio->setDate(QDate(2020, 1, 1));
        w->ChkQuebrarPorAlmoxarifado->setChecked(true);
        w->chkExibirSIFOrigem->setChecked(false);
        kv::report::Generator laidOut(*w->RelatorioProprio);
        laidOut.generateAll();
        const Generated g{laidOut.document(), w->contagem.linhasMestre};
        QCOMPARE(g.codes(), (QStringList{"1A", "3A", "2A", "4A"}));
        QCOMPARE(g.texts(0).count("SIF Origem:"), 3);
        QVERIFY(!g.texts(0).contains("Almoxarifado:"));
        QVERIFY(g.texts(0).contains("Data Expedição: 01/12/2023 a 05/12/2023"));
        QVERIFY(g.texts(0).contains("Linha de Produção: <Todas>"));
    }

    // kovra hands the window its filter in one call, which says whether the line is offered; a
    // line that is not leaves the controls as they were, and kovra refuses the run.
    void aFilterIsAppliedWhenItsLineIsOffered_data()
    {
        QTest::addColumn<double>("line");
        QTest::addColumn<bool>("offered");
        QTest::newRow("every line") << 0.0 << true;
        QTest::newRow("one line") << 12.0 << true;
        QTest::newRow("unknown line") << 99.0 << false;
    }
    void aFilterIsAppliedWhenItsLineIsOffered()
    {
        QFETCH(double, line);
        QFETCH(bool, offered);
        open(plantOf({Side{}}));
        w->FormShow(w);
        const U_RMapeamentoExpedicaoSaida::Filtro before = w->LerFiltro();
        const U_RMapeamentoExpedicaoSaida::Filtro asked{QDate(2023, 12, 1), QDate(2023, 12, 5), line, true, true};
        QCOMPARE(w->AplicarFiltro(asked), offered);
        QVERIFY(w->LerFiltro() == (offered ? asked : before));

        const QString pdf = tmp.filePath(QStringLiteral("line.pdf"));
        QFile::remove(pdf);
        const kvtest::KovraRun run = kovra({"report", "pdf", plantDb, "--from", "2023-12-01", "--to",
                                                       "2023-12-05", "--line", QString::number(line), "--user", kUser,
                                                       "--out", pdf});
        QCOMPARE(run.code, offered ? 0 : 1);
        QCOMPARE(QFile::exists(pdf), offered);
        if (!offered)
            QVERIFY2(run.err.contains("kovra: unknown line: 99\n"), run.err.constData());
    }

    void previewThenPreviewAgainFetchesNoLogo()
    {
        open(plantOf({Side{}, Side{.seq = 2, .linha = 12}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        QVERIFY(click(w->B_Visualiza));
        QVERIFY(!w->Q_Relatorio->isOpen()); // closed with the preview
        QVERIFY(w->SelecionarLinha(12));
        QPointer<TF_Preview> shown;
        QVERIFY(click(w->B_Visualiza, [&](TF_Preview& p) { shown = &p; }));
        QCOMPARE(logos, 1);
        QCOMPARE(static_cast<kv::report::Label*>(w->RelatorioProprio->element("ppLabel20"))->caption,
                 "Linha de Produção: " + w->dblLinhaProducao->currentText());
        QVERIFY(w->dblLinhaProducao->currentText().contains("Abate"));
        QCOMPARE(w->contagem.linhasMestre, 1); // the current filter: line 12 only
        QTRY_VERIFY(!shown); // released once closed
        QVERIFY(errors.isEmpty());
        w->hide();
    }

    // A writer holds the database locked: the run waits a bounded time, then asks in the
    // server's words whether to try again. Cancel gives the run up without an error; trying
    // again once the writer is done previews.
    void aLockedDatabaseAsksToTryAgain_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("cancel") << QMessageBox::Cancel;
        QTest::newRow("try again") << QMessageBox::Retry;
    }
    void aLockedDatabaseAsksToTryAgain()
    {
        if (onServer)
            QSKIP("the writer holds a database file locked");
        QFETCH(QMessageBox::StandardButton, answer);
        open(plantOf({Side{}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        kvtest::LockHolder writer;
        QVERIFY(writer.hold(plantDb));
        kv::ui::ScriptedDialogs d;
        d.answers = {answer};
        d.onMessage = [&](const kv::ui::ScriptedDialogs::Message&) { writer.release(); };
        QCOMPARE(click(w->B_Visualiza), answer == QMessageBox::Retry);
        QCOMPARE(d.messages.size(), 1);
        QCOMPARE(d.messages[0].text,
                 QStringLiteral("O registro está sendo alterado por outro usuário. Aguarde um momento e tente novamente."));
        QCOMPARE(d.messages[0].buttons, QMessageBox::Retry | QMessageBox::Cancel);
        QCOMPARE(kv::ui::messageCaption("&Retry"), QStringLiteral("&Tentar novamente"));
        QCOMPARE(kv::ui::messageCaption("Cancel"), QStringLiteral("Cancelar"));
        QVERIFY(errors.isEmpty());
        QVERIFY(!w->BotaoClicado);
        w->hide();
    }

    // The preview's find reads the page as it prints: a caption and its value are one text.
    void previewFindsWhatThePageReads_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<QString>("counted"); // the find bar's count
        QTest::newRow("a total") << "Classificação: 3" << "1 de 1";
        QTest::newRow("a date caption and its value") << "Data de Expedição: 02/12/2023" << "1 de 1";
        QTest::newRow("a code") << "2A" << "1 de 1";
        QTest::newRow("every total") << "Total" << "1 de 2"; // the classification's and the report's
        QTest::newRow("what no line reads") << "Classificação: 4" << "Nenhuma ocorrência";
    }
    void previewFindsWhatThePageReads()
    {
        QFETCH(QString, needle);
        QFETCH(QString, counted);
        open(plantOf({Side{.seq = 1}, Side{.seq = 2}, Side{.seq = 3}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        QString shown;
        QVERIFY(click(w->B_Visualiza, [&](TF_Preview& p) {
            p.EdLocalizar->setText(needle);
            QTest::keyClick(p.EdLocalizar, Qt::Key_Return);
            shown = p.L_Localizar->text();
        }));
        QCOMPARE(shown, counted);
        QVERIFY(errors.isEmpty());
        w->hide();
    }

    // A logo lookup that fails is reported once, not again when the preview prints.
    void aFailingLogoIsReportedOnce()
    {
        open(plantOf({Side{}}));
        w->CarregarLogotipo = [this]() -> QImage {
            ++logos;
            throw std::runtime_error("sem logotipo");
        };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        const QString pdf = tmp.filePath("no-logo.pdf");
        kv::ui::ScriptedDialogs d;
        d.answers = {QMessageBox::No};
        d.onPrint = [&](QPrinter& printer, const kv::ui::PrintOptions&) {
            printer.setOutputFileName(pdf);
            return true;
        };
        QVERIFY(click(w->B_Visualiza, [&](TF_Preview& p) { p.B_Imprime->click(); }));
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(logos, 1);
        QCOMPARE(errors, QStringList{"sem logotipo"});
        w->hide();
    }

    void failedRunReachesTheHandlerAndShowsNoPreview()
    {
        open(plantOf({Side{}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The table goes from under the report.
        kv::db::Query drop(plantOwner());
        drop.setSqlText("DROP TABLE KOVRA_VEN.ITEM_PEDIDO_LOTE");
        drop.execute();
        QVERIFY(!click(w->B_Visualiza));
        QCOMPARE(errors.size(), 1);
        QVERIFY(!w->BotaoClicado);
        w->hide();
    }

    void printRunsWithoutPreview()
    {
        open(plantOf({Side{}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        kv::ui::ScriptedDialogs d;
        bool toFile = false;
        d.onPrint = [&](QPrinter&, const kv::ui::PrintOptions& o) {
            toFile = o.allowPrintToFile;
            return false; // nobody at the printer
        };
        QVERIFY(!click(w->B_Imprime));
        QCOMPARE(d.printDialogs, 1);
        QVERIFY(toFile);
        QVERIFY(w->Q_Relatorio->isOpen()); // until the next run
        QVERIFY(errors.isEmpty());
        QVERIFY(!w->BotaoClicado);
        w->hide();
    }

    // Both print buttons offer the printer, a PDF file and an archive, proposing files named
    // after the report and its range; from the preview the PDF is written and its status line
    // says where.
    void bothPrintButtonsOfferTheSameFiles()
    {
        open(plantOf({Side{}}));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        const QString pdf = tmp.filePath("from-preview.pdf");
        QList<kv::ui::PrintOptions> offered;
        kv::ui::ScriptedDialogs d;
        d.answers = {QMessageBox::No}; // not opened
        d.onPrint = [&](QPrinter& printer, const kv::ui::PrintOptions& o) {
            offered << o;
            if (offered.size() == 1)
                return false; // from the filter window: dismissed
            printer.setOutputFileName(pdf);
            return true;
        };
        w->B_Imprime->click();
        QString status;
        QVERIFY(click(w->B_Visualiza, [&](TF_Preview& p) {
            p.B_Imprime->click();
            status = p.L_Status->text();
        }));
        QCOMPARE(offered.size(), 2);
        const QString name = QStringLiteral("Mapeamento_Expedicao_2023-12-01_a_2023-12-05");
        for (const kv::ui::PrintOptions& o : offered) {
            QVERIFY(o.allowPrintToFile && o.allowArchive);
            QCOMPARE(QFileInfo(o.printFileName).fileName(), name + ".pdf");
            QCOMPARE(QFileInfo(o.archiveFileName).fileName(), name + ".raf");
            QVERIFY(QFileInfo(o.printFileName).absoluteDir().exists());
        }
        QCOMPARE(status, QString("Relatório gravado em %1.").arg(pdf));
        QCOMPARE(d.messageTexts(),
                 QStringList{QString("Relatório gravado em:\r\n%1\r\n\r\nDeseja abrir o arquivo PDF?").arg(pdf)});
        QVERIFY(d.openedDocuments.isEmpty());
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(errors.isEmpty());
        w->hide();
    }

    // The "Exportar" dialog over the report's master rows and the report itself: one save of each.
    void exportDialogWritesTheRowsAndTheReport()
    {
        open(plantOf({Side{}}));
        generate(QDate(2023, 12, 1), QDate(2023, 12, 5));
        kv::ui::ScriptedDialogs d;
        const QString base = tmp.filePath(QStringLiteral("mapa"));
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            e.caminho->setText(base + ".xlsx");
            d.answers = {QMessageBox::No};
            e.B_Localiza->click();
            e.cxComboFormaExportar->setCurrentIndex(1);
            e.caminho->setText(base);
            e.B_Localiza->click();
            return int(QDialog::Rejected);
        };
        w->exportar_relatorio(w->Q_Relatorio.get(), w->RelatorioProprio.get(), w->Q_Relatorio->fieldCount());
        QCOMPARE(d.messageTexts(), (QStringList{QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                                                QStringLiteral("Relatório exportado com sucesso")}));
        const auto book = kvtest::readXlsx(base + ".xlsx");
        QVERIFY2(book.read, qPrintable(book.error));
        QCOMPARE(book.sheets, QStringList{QStringLiteral("Relatório")});
        QCOMPARE(book.cells.size(), 31); // the header and the one master row, its warehouse NULL left blank
        QCOMPARE(book.cells.first(), QStringLiteral("A1=text:SIF|General"));
        // The statement's counts and codes without decimals, as the window's export writes them.
        const auto totalGeral = std::find_if(book.cells.begin(), book.cells.end(),
                                             [](const QString& c) { return c.startsWith(u"K2="); });
        QVERIFY(totalGeral != book.cells.end() && totalGeral->endsWith(u"|0"));

        QProcess check;
        check.start("qpdf", {"--check", base + ".pdf"});
        QVERIFY(check.waitForFinished() && check.exitCode() == 0);
        QProcess text;
        text.start("pdftotext", {base + ".pdf", "-"});
        QVERIFY(text.waitForFinished() && text.exitCode() == 0);
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Mapeamento de Expedição")));
        QVERIFY(errors.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "E&xportar" of the window, the master rows: a run read day by day still writes the whole
    // run's TOTAL_GERAL in every row, not only in the last ones the summary reads.
    void exportedMasterRowsCarryTheWholeTotal()
    {
        open(plantOf({Side{}, Side{.seq = 2, .movimento = day(2023, 12, 3, 9)},
                      Side{.seq = 3, .movimento = day(2023, 12, 4, 9)}}));
        w->FormShow(w);
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        const QString planilha = tmp.filePath(QStringLiteral("mestre.xlsx"));
        kv::ui::ScriptedDialogs d;
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            d.answers = {QMessageBox::No};
            e.caminho->setText(planilha);
            e.B_Localiza->click();
            return int(QDialog::Rejected);
        };
        w->B_Exportar->click();
        QVERIFY(w->contagem.partesMestre > 1);
        const auto book = kvtest::readXlsx(planilha);
        QVERIFY2(book.read, qPrintable(book.error));
        QStringList totais;
        for (const QString& c : book.cells)
            if (c.startsWith(u'K') && !c.startsWith(u"K1="))
                totais << c.section(u'=', 1);
        QCOMPARE(totais, QStringList(3, QStringLiteral("number:3|0")));
        QVERIFY(errors.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "E&xportar" of the window, "Excel (lados)": the sides as the grids list them; a cancel
    // on the progress box leaves the file that was there as it was, and nothing beside it.
    void exportSidesFromTheWindowAndCancel()
    {
        open(plantOf({Side{}, Side{.seq = 2, .banda = 2}, Side{.seq = 3, .result = "C"}}));
        w->FormShow(w);
        w->dtDataInicio->setDate(QDate(2023, 12, 1));
        w->dtDataFim->setDate(QDate(2023, 12, 5));
        QTemporaryDir here;
        const QString lados = here.filePath(QStringLiteral("lados.xlsx"));
        const QString antigo = here.filePath(QStringLiteral("antigo.xlsx"));
        {
            QFile f(antigo);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("old") == 3);
        }
        kv::ui::ScriptedDialogs d;
        QStringList passos;
        d.onExec = [&](QDialog& dialog) {
            auto& e = static_cast<TF_RelatorioExportar&>(dialog);
            e.cxComboFormaExportar->setCurrentIndex(2);
            passos << e.cxComboFormaExportar->currentText();
            d.answers = {QMessageBox::No, QMessageBox::Yes}; // not opened; the old file replaced
            e.caminho->setText(lados);
            e.B_Localiza->click();
            // Cancelar as soon as the box is asked how far the export has come.
            QTimer cancelar;
            QObject::connect(&cancelar, &QTimer::timeout, [&] {
                for (QWidget* widget : QApplication::allWidgets())
                    if (auto* box = qobject_cast<QProgressDialog*>(widget); box && box->objectName() == u"ProgressoExportacao") {
                        passos << box->labelText();
                        box->cancel();
                        cancelar.stop();
                    }
            });
            cancelar.start(0);
            e.caminho->setText(antigo);
            e.B_Localiza->click();
            return int(QDialog::Rejected);
        };
        w->B_Exportar->click();
        QVERIFY(errors.isEmpty());
        QCOMPARE(passos.size(), 2);
        QCOMPARE(passos[0], QStringLiteral("Excel (lados)"));
        QVERIFY2(passos[1].endsWith(" de 2 linhas"), qPrintable(passos[1]));
        QCOMPARE(d.messageTexts(), (QStringList{QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?"),
                                                QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?")}));
        const QJsonObject book = kvtest::readXlsxLayout(lados);
        QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
        const QJsonArray rows = book.value("sheets").toArray()[0].toObject().value("rows").toArray();
        QCOMPARE(rows.size(), 4); // the header and the three sides
        QCOMPARE(rows[1].toArray().last().toString() + rows[2].toArray().last().toString(), QString("AB"));
        QFile f(antigo);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.readAll() == "old");
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"antigo.xlsx", "lados.xlsx"}));
        QVERIFY(!w->Q_Relatorio->isOpen());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
