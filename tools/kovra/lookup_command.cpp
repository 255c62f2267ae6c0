// `kovra lookup`: the module's lookup dialogs over the plant database, for people and scripts.
// OK prints the chosen value(s), one per line (exit 0); Cancel prints nothing (exit 1). With
// --png the dialog is drawn as it is shown, then cancelled, without a display.
#include "command.h"
#include "report_options.h"

#include "data/U_Datamodule_Library.h"
#include "db/database.h"
#include "lookups/C_PesquisaGlobal.h"
#include "lookups/C_PesquisaGlobal2.h"
#include "lookups/C_PesquisaGlobal5.h"
#include "lookups/C_PesquisaGlobal5Report.h"
#include "module/U_Mapeamento.h"
#include "report/devices.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDialog>

using namespace kovra;

namespace {

// Real dialogs, except that a modal run only draws the window to a PNG file and cancels.
class DesenharECancelar : public kv::ui::QtDialogs {
public:
    explicit DesenharECancelar(QString arquivo) : arquivo_(std::move(arquivo)) {}
    int exec(QDialog& janela) override
    {
        // Layout and the grid's first fetches are queued work: let them all run before drawing.
        const QImage imagem = shownOffScreen(janela, 5);
        try {
            kv::report::writeImage(imagem, arquivo_);
            desenhou = true;
        } catch (const std::exception& e) {
            // Reported once the lookup has returned: the dialog's caller is not ours.
            erro = QString::fromUtf8(e.what());
        }
        janela.reject();
        return QDialog::Rejected;
    }
    bool desenhou = false;
    QString erro;

private:
    QString arquivo_;
};

int inteiro(const QString& opcao, const QString& texto, int padrao)
{
    if (texto.isNull())
        return padrao;
    bool ok = false;
    const int v = texto.toInt(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("--%1 takes a whole number").arg(opcao));
    return v;
}

int lookup(const QStringList& argv)
{
    Args args(argv);
    const QString sql = args.option(QStringLiteral("sql"));
    const QString dialogo = args.option(QStringLiteral("dialog"));
    const QString estilo = args.option(QStringLiteral("style"));
    const QString resultField = args.option(QStringLiteral("result-field"));
    const QString defaultField = args.option(QStringLiteral("default-field"));
    const QString defaultOperator = args.option(QStringLiteral("default-operator"));
    const QString orderField = args.option(QStringLiteral("order-field"));
    const bool multi = args.flag(QStringLiteral("multi"));
    const QString activeField = args.option(QStringLiteral("active-field"));
    const QString user = args.option(QStringLiteral("user"));
    const QString png = args.option(QStringLiteral("png"));
    const QString path = args.positional(QStringLiteral("DB"));
    args.done();
    if (sql.isEmpty())
        throw UsageError("--sql is required");
    const QString qual = dialogo.isNull() ? QStringLiteral("current") : dialogo;
    if (!QStringList{"current", "report", "second", "first"}.contains(qual))
        throw UsageError("--dialog takes current, report, second or first");
    if (!estilo.isNull() && estilo != u"single" && estilo != u"word")
        throw UsageError("--style takes single or word");
    const pgStyle style = estilo == u"single" ? pgSingle : pgWordSearch;
    const int campo = inteiro(QStringLiteral("result-field"), resultField, 1);

    int codigo = 1;
    const int refused = runRefusable([&] {
        if (!png.isEmpty())
            checkOutput(QStringLiteral("png"), png, path);
        kv::db::Database host(QStringLiteral("kovra"));
        openPlant(host, path, user);
        // Drawing needs no display; without one the dialog runs off screen (driven by scripts).
        windowingApplication(!png.isEmpty() || !hasDisplay());
        GarantirCarga();
        struct Liberar {
            ~Liberar()
            {
                kv::ui::setDialogs(nullptr);
                LiberarBiblioteca();
            }
        } liberar;
        DataModule_Library->DBSync(host.handle(), [](QObject*, const std::exception& e) {
            err() << "kovra: " << oneLine(kv::ui::errorMessage(e)) << "\n";
            err().flush();
        });
        std::unique_ptr<DesenharECancelar> desenho;
        if (!png.isEmpty()) {
            desenho = std::make_unique<DesenharECancelar>(png);
            kv::ui::setDialogs(desenho.get());
        }
        QStringList escolhidos;
        bool confirmou = false;
        if (qual == u"report") {
            auto& p = F_PesquisaGlobal5Report->parametrosPesquisa;
            p.Sql = sql;
            p.ResultField = campo;
            p.DefaultField = inteiro(QStringLiteral("default-field"), defaultField, 2);
            p.DefaultOperator = inteiro(QStringLiteral("default-operator"), defaultOperator, 3);
            p.nomeCampoAtivo = activeField;
            p.Style = style;
            p.utilizaMultiplasSelecao = multi;
            if (auto lista = F_PesquisaGlobal5Report->Open()) {
                confirmou = true;
                escolhidos = *lista;
            }
        } else {
            QVariant v;
            if (qual == u"current")
                v = F_PesquisaGlobal5->Open(sql, campo, inteiro(QStringLiteral("default-field"), defaultField, 1),
                                            inteiro(QStringLiteral("default-operator"), defaultOperator, 3), style,
                                            orderField);
            else if (qual == u"second")
                v = F_PesquisaGlobal2->Open(sql, campo, inteiro(QStringLiteral("default-field"), defaultField, 1),
                                            inteiro(QStringLiteral("default-operator"), defaultOperator, 1), style);
            else {
                F_PesquisaGlobal->consulta().setSqlText(sql);
                F_PesquisaGlobal->ResultField = campo;
                F_PesquisaGlobal->WordSearch = style == pgWordSearch;
                v = F_PesquisaGlobal->Open();
            }
            confirmou = !v.isNull();
            if (confirmou)
                escolhidos << TextoDoValor(v);
        }
        if (desenho && !desenho->desenhou)
            refuse(desenho->erro);
        for (const QString& valor : escolhidos)
            out() << valor << "\n";
        codigo = confirmou ? 0 : 1;
    });
    return refused ? refused : codigo;
}

const Registration lookupCommand(
    {QStringLiteral("lookup"), QString(),
     QStringLiteral("DB --sql STATEMENT [--dialog current|report|second|first] [--style single|word] "
                    "[--result-field N] [--default-field N] [--default-operator N] [--order-field NAME] [--multi] "
                    "[--active-field NAME] [--user NAME] [--png FILE]"),
     QStringLiteral("a lookup dialog over any statement: OK prints the chosen values, Cancel exits 1"), lookup});

} // namespace
