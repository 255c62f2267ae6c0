// `kovra report window`: the report's filter window as the host would open it, drawn to a picture.
#include "command.h"
#include "report_options.h"
#include "report_window.h"

#include "db/database.h"
#include "report/image_output.h"
#include "reports/U_RMapeamentoExpedicaoSaida.h"

#include <memory>

using namespace kovra;

namespace {

// Needs no filter options: it opens the window through abrirJanela rather than janelaFiltrada, so
// the picture shows the filters as the show handler leaves them.
int reportWindow(const QStringList& argv)
{
    Args args(argv);
    const QString user = args.option(QStringLiteral("user"));
    const QString language = args.option(QStringLiteral("language"));
    const QString pngPath = args.option(QStringLiteral("png"));
    const QString path = args.positional(QStringLiteral("DB"));
    args.done();
    if (pngPath.isEmpty())
        throw UsageError("--png is required");
    // An absent --language gives 1 with `ok` still true. "x" clears `ok` and 4 fails the range,
    // and both are refused before the database is opened.
    bool ok = true;
    const int idioma = language.isNull() ? 1 : language.toInt(&ok);
    if (!ok || idioma < 1 || idioma > 3)
        throw UsageError("--language: 1, 2 or 3");
    return runRefusable([&] {
        checkOutput(QStringLiteral("png"), pngPath, path);
        // Declared before the window, so the database outlives the window opened over it.
        kv::db::Database host(QStringLiteral("kovra"));
        // `idioma` holds a value even by default, so abrirJanela sets the active language before
        // it creates the window.
        const std::unique_ptr<TF_RMapeamentoExpedicaoSaida> janela(abrirJanela(host, path, user, idioma));
        // Showing runs the show handler: lines, today's date, "<Todas>".
        kv::report::writeImage(shownOffScreen(*janela), pngPath);
        // Read after the drawing, so the title and size are those the window has once shown.
        out() << pngPath << ": " << janela->windowTitle() << ", " << janela->width() << " x " << janela->height()
              << "\n";
    });
}

// The range in these texts repeats the check in reportWindow; a further language means changing
// both.
const Registration windowCommand(
    {QStringLiteral("report"),
     QStringLiteral("window"),
     QStringLiteral("DB [--language 1|2|3] [--user NAME] --png FILE.png"),
     QStringLiteral("the report's filter window as the host would open it, drawn to a PNG file"),
     reportWindow,
     {databaseOption(),
      {QStringLiteral("--language 1|2|3"),
       QStringLiteral("the language the host hands over: 1 Portuguese, 2 Spanish, 3 English (default 1)")},
      userOption(),
      {QStringLiteral("--png FILE.png"), QStringLiteral("the picture to draw (required)")}}});

} // namespace
