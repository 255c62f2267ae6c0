// `kovra db browse`: a consult window over any statement of the plant database, for people who
// look at the plant's tables: a grid that fetches as it scrolls, sorting by a title click, and the
// "Exportar" dialog for its rows.
#include "command.h"
#include "report_options.h"

#include "db/database.h"
#include "db/query.h"
#include "framework/C_Consult_Form5.h"
#include "framework/C_Print_Form5.h"
#include "report/image_output.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/guard.h"
#include "ui/query_table_model.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kovra;

namespace {

// The model keeps a pointer to the caller's query, so the query has to outlive the window.
// dbBrowse declares it first, and it is therefore destroyed last.
class TF_ConsultaPlanta : public TF_Consult_Form5 {
public:
    TF_ConsultaPlanta(kv::db::Query& query) : model(&query)
    {
        setWindowTitle(QStringLiteral("Consulta"));
        resize(800, 500);
        B_Localiza->hide();
        b_detalhe->hide();
        grid = new kv::ui::DataGrid(this);
        grid->setModel(&model);
        // The top 37 pixels stay free of the grid; at 800 by 500 it gets 800 by 463. resizeEvent
        // repeats this sum, so change both together.
        grid->setGeometry(0, 37, width(), height() - 37);
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                kv::ui::guard(this, [this](int column) { CliqueTitulo(grid, column); }));
        connect(b_imprime, &QToolButton::clicked, this, kv::ui::guard(this, [this] {
                    // The print form is created on the first click and used again on later ones.
                    launcher = launcher ? launcher : kv::ui::Application::instance().createForm<TF_Print_Form5>();
                    launcher->exportar_relatorio(model.query(), nullptr, 0);
                }));
    }
    kv::ui::QueryTableModel model;
    kv::ui::DataGrid* grid;
    TF_Print_Form5* launcher = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        TF_Consult_Form5::resizeEvent(e);
        grid->setGeometry(0, 37, width(), height() - 37);
    }
};

int dbBrowse(const QStringList& argv)
{
    Args args(argv);
    // Options come out before the positional is read. In "--sql X plant.db", asking for the DB
    // first would return X, the first argument without leading dashes.
    const QString sql = args.option(QStringLiteral("sql"));
    const QString user = args.option(QStringLiteral("user"));
    const QString pngPath = args.option(QStringLiteral("png"));
    const QStringList sorts = args.options(QStringLiteral("sort"));
    const QString path = args.positional(QStringLiteral("DB"));
    args.done();
    // Tests for empty rather than null, so "--sql=" is refused as well as a missing option.
    if (sql.isEmpty())
        throw UsageError("--sql is required");
    return runRefusable([&] {
        if (pngPath.isEmpty())
            requireDisplay(QStringLiteral("the consult window"));
        else
            checkOutput(QStringLiteral("png"), pngPath, path);
        windowingApplication(!pngPath.isEmpty());
        kv::db::Database db(QStringLiteral("Data_Base"));
        openPlant(db, path, user);
        // Started after the plant is opened, so the time covers the query, the window, the sorts
        // and the drawing, but not the connection.
        QElapsedTimer shown;
        shown.start();
        kv::db::Query query(db);
        query.setSqlText(sql);
        query.open();
        TF_ConsultaPlanta janela(query);
        // Sorts are applied in command-line order through the same method a title click calls, so
        // naming a column twice acts as two clicks on it.
        for (const QString& campo : sorts) {
            // The field's index in the query serves directly as the grid column, which relies on
            // the grid showing the fields in query order. A negative index means the name is
            // unknown.
            const int coluna = query.fieldIndex(campo);
            if (coluna < 0)
                refuse(QStringLiteral("no column %1").arg(campo));
            janela.CliqueTitulo(janela.grid, coluna); // as a click on its title
        }
        if (pngPath.isEmpty()) {
            kv::ui::dialogs().exec(janela);
            return;
        }
        const QImage image = shownOffScreen(janela);
        // Read before writeImage, so saving the picture is not counted. Nanoseconds divided by 1e6
        // give milliseconds: 2500000 becomes 2.5.
        const double ms = double(shown.nsecsElapsed()) / 1e6;
        kv::report::writeImage(image, pngPath);
        QStringList primeira;
        for (int c = 0; c < janela.model.columnCount(); ++c)
            primeira << janela.model.index(0, c).data().toString();
        // The row count is what the model has fetched so far, which can be less than the
        // statement's full result.
        out() << pngPath << ": " << janela.model.rowCount() << " rows fetched, first screen in "
              << QString::number(ms, 'f', 1) << " ms, first row: " << primeira.join(QStringLiteral(" | ")) << "\n";
    });
}

// Constructing this object is what makes the command known; nothing else refers to it.
const Registration browseCmd(
    {QStringLiteral("db"),
     QStringLiteral("browse"),
     QStringLiteral("DB --sql STATEMENT [--user NAME] [--sort COLUMN]... [--png FILE.png]"),
     QStringLiteral("a consult window over a statement, sorted as by clicks on the titles "
                    "(--png: drawn to a file, headless)"),
     dbBrowse,
     {databaseOption(),
      {QStringLiteral("--sql STATEMENT"), QStringLiteral("the statement whose rows the window shows (required)")},
      userOption(),
      {QStringLiteral("--sort COLUMN"),
       QStringLiteral("sort as a click on this column's title does; again for the next click")},
      {QStringLiteral("--png FILE.png"), QStringLiteral("draw it to this picture, headless, instead of showing it")}}});

} // namespace
