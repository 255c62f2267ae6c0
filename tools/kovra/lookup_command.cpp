// `kovra lookup`: the module's lookup dialogs over the plant database, for people and scripts.
// OK prints the chosen value(s), one per line, an empty line for a null (exit 0; nothing on an
// empty grid); Cancel prints nothing (exit 1). --keys types into the dialog as a person would;
// --png draws it (after the keys) without a display. A dialog still open when the keys are done,
// or when it has been drawn, is cancelled. Nobody answers a box the lookup opens meanwhile: its
// text goes to standard error and its default button is taken.
#include "command.h"
#include "report_options.h"

#include "data/U_Datamodule_Library.h"
#include "db/database.h"
#include "lookups/C_PesquisaGlobal.h"
#include "lookups/C_PesquisaGlobal2.h"
#include "lookups/C_PesquisaGlobal5.h"
#include "lookups/C_PesquisaGlobal5Report.h"
#include "module/U_Mapeamento.h"
#include "report/image_output.h"
#include "ui/application.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>

using namespace kovra;

namespace {

// One step of --keys: a key with its modifiers, or a text typed character by character.
struct Tecla {
    QKeyCombination tecla;
    QString texto;
};

// "desossa" Enter Down Down Enter: a word in double quotes is typed, any other word names a key
// as key sequences write it (Enter, Esc, Down, PgDown, Home, F3, Alt+S...).
QList<Tecla> lerTeclas(const QString& roteiro)
{
    QList<Tecla> teclas;
    for (qsizetype i = 0; i < roteiro.size();) {
        if (roteiro[i].isSpace()) {
            ++i;
            continue;
        }
        if (roteiro[i] == u'"') {
            const qsizetype fim = roteiro.indexOf(u'"', i + 1);
            if (fim < 0)
                throw UsageError("--keys: a text in double quotes is not closed");
            teclas.append(Tecla{QKeyCombination(), roteiro.mid(i + 1, fim - i - 1)});
            i = fim + 1;
            continue;
        }
        qsizetype fim = i;
        while (fim < roteiro.size() && !roteiro[fim].isSpace())
            ++fim;
        const QString nome = roteiro.mid(i, fim - i);
        const QKeySequence sequencia = QKeySequence::fromString(nome, QKeySequence::PortableText);
        if (sequencia.count() != 1 || sequencia[0].key() == Qt::Key_unknown)
            throw UsageError(QStringLiteral("--keys: no key is called %1 (type a text in double quotes)").arg(nome));
        teclas.append(Tecla{sequencia[0], QString()});
        i = fim;
    }
    return teclas;
}

void enviar(QWidget& janela, Qt::Key tecla, Qt::KeyboardModifiers modificadores, const QString& texto)
{
    QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &janela;
    QKeyEvent aperto(QEvent::KeyPress, tecla, modificadores, texto);
    QCoreApplication::sendEvent(alvo, &aperto);
    QKeyEvent soltura(QEvent::KeyRelease, tecla, modificadores, texto);
    if (QWidget* agora = QApplication::focusWidget())
        QCoreApplication::sendEvent(agora, &soltura);
    QCoreApplication::processEvents();
}

void avisar(const QString& texto)
{
    err() << "kovra: " << oneLine(texto) << "\n";
    err().flush();
}

// Real dialogs, except that a modal run types the keys, draws the window to a PNG file when
// asked, and cancels what is still open; every other box or dialog is answered as Enter or Esc
// would answer it, since the person is not at the screen.
class Roteiro : public kv::ui::QtDialogs {
public:
    Roteiro(QList<Tecla> teclas, QString arquivo) : teclas_(std::move(teclas)), arquivo_(std::move(arquivo)) {}
    QMessageBox::StandardButton captionedMessage(QMessageBox::Icon, const QString&, const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton, QWidget*) override
    {
        avisar(text);
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        for (const auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No})
            if (buttons.testFlag(b))
                return b;
        return QMessageBox::NoButton;
    }
    QString openFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        avisar(caption);
        return {};
    }
    QString saveFileName(QWidget*, const QString& caption, const QString&, const QString&) override
    {
        avisar(caption);
        return {};
    }
    QString saveFileNameWithSuffix(QWidget*, const QString& caption, const QString&, const QString&,
                                   const QString&) override
    {
        avisar(caption);
        return {};
    }
    bool print(QPrinter&, QWidget*, kv::ui::PrintOptions&) override
    {
        avisar(QStringLiteral("Imprimir"));
        return false;
    }
    int exec(QDialog& janela) override
    {
        // A window the lookup opens over itself while the keys run is not the one they are for.
        if (digitando_) {
            avisar(janela.windowTitle());
            return QDialog::Rejected;
        }
        digitando_ = true;
        struct Fim {
            bool& f;
            ~Fim() { f = false; }
        } fim{digitando_};
        janela.show();
        janela.activateWindow();
        // Layout and the grid's first fetches are queued work: let them all run first.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (const Tecla& t : teclas_) {
            if (!janela.isVisible())
                break;
            if (t.texto.isNull()) {
                enviar(janela, t.tecla.key(), t.tecla.keyboardModifiers(), {});
                continue;
            }
            for (const QChar c : t.texto) {
                const char16_t u = c.toUpper().unicode();
                const auto tecla = u >= 0x20 && u < 0x7f ? Qt::Key(u) : Qt::Key_unknown;
                enviar(janela, tecla, Qt::NoModifier, QString(c));
            }
        }
        if (!arquivo_.isEmpty() && janela.isVisible()) {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            try {
                kv::report::writeImage(janela.grab().toImage(), arquivo_);
            } catch (const std::exception& e) {
                // Reported once the lookup has returned: the dialog's caller is not ours.
                falhouODesenho = true;
                erro = QString::fromUtf8(e.what());
            }
        }
        if (janela.isVisible())
            janela.reject();
        return janela.result();
    }
    bool falhouODesenho = false;
    QString erro;

private:
    QList<Tecla> teclas_;
    QString arquivo_;
    bool digitando_ = false;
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
    const QString keys = args.option(QStringLiteral("keys"));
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
    const QList<Tecla> teclas = lerTeclas(keys);

    int codigo = 1;
    const int refused = runRefusable([&] {
        // Headless, the keys or the picture stand in for the person at the screen.
        if (png.isEmpty() && keys.isNull())
            requireDisplay(QStringLiteral("the lookup dialog"));
        if (!png.isEmpty())
            checkOutput(QStringLiteral("png"), png, path);
        kv::db::Database host(QStringLiteral("kovra"));
        openPlant(host, path, user);
        // Drawing needs no display; without one the dialog runs off screen (driven by --keys).
        windowingApplication(!png.isEmpty() || !hasDisplay());
        GarantirCarga();
        struct Liberar {
            ~Liberar()
            {
                kv::ui::setDialogs(nullptr);
                LiberarBiblioteca();
            }
        } liberar;
        DataModule_Library->DBSync(host.handle(),
                                   [](QObject*, const std::exception& e) { avisar(kv::ui::errorMessage(e)); });
        std::unique_ptr<Roteiro> roteiro;
        if (!png.isEmpty() || !keys.isNull() || !hasDisplay()) {
            roteiro = std::make_unique<Roteiro>(teclas, png);
            kv::ui::setDialogs(roteiro.get());
        }
        QStringList escolhidos;
        bool confirmou = false;
        const auto escolha = [&](TPesquisaBase& dialogo, const QVariant& v) {
            confirmou = dialogo.confirmou();
            if (dialogo.confirmouUmaLinha())
                escolhidos << TextoDoValor(v);
        };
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
        } else if (qual == u"current") {
            escolha(*F_PesquisaGlobal5,
                    F_PesquisaGlobal5->Open(sql, campo, inteiro(QStringLiteral("default-field"), defaultField, 1),
                                            inteiro(QStringLiteral("default-operator"), defaultOperator, 3), style,
                                            orderField));
        } else if (qual == u"second") {
            escolha(*F_PesquisaGlobal2,
                    F_PesquisaGlobal2->Open(sql, campo, inteiro(QStringLiteral("default-field"), defaultField, 1),
                                            inteiro(QStringLiteral("default-operator"), defaultOperator, 1), style));
        } else {
            F_PesquisaGlobal->consulta().setSqlText(sql);
            F_PesquisaGlobal->ResultField = campo;
            F_PesquisaGlobal->WordSearch = style == pgWordSearch;
            escolha(*F_PesquisaGlobal, F_PesquisaGlobal->Open());
        }
        if (roteiro && roteiro->falhouODesenho)
            refuse(roteiro->erro);
        for (const QString& valor : escolhidos)
            out() << valor << "\n";
        codigo = confirmou ? kDone : kFailed;
    });
    return refused ? refused : codigo;
}

const Registration lookupCommand(
    {QStringLiteral("lookup"),
     QString(),
     QStringLiteral("DB --sql STATEMENT [--dialog current|report|second|first] [--style single|word] "
                    "[--result-field N] [--default-field N] [--default-operator N] [--order-field NAME] [--multi] "
                    "[--active-field NAME] [--user NAME] [--keys KEYS] [--png FILE]"),
     QStringLiteral("a lookup dialog over any statement: OK prints the chosen values, Cancel exits 1 "
                    "(--keys '\"text\" Enter Down Enter': typed as a person would)"),
     lookup,
     {databaseOption(),
      {QStringLiteral("--sql STATEMENT"), QStringLiteral("the statement whose rows the dialog offers (required)")},
      {QStringLiteral("--dialog current|report|second|first"),
       QStringLiteral("which of the suite's lookup dialogs (default current)")},
      {QStringLiteral("--style single|word"),
       QStringLiteral("search the whole text (single) or by words (word, the default)")},
      {QStringLiteral("--result-field N"), QStringLiteral("the column whose value OK returns (default 1)")},
      {QStringLiteral("--default-field N"), QStringLiteral("the column searched first")},
      {QStringLiteral("--default-operator N"), QStringLiteral("the comparison the search starts with")},
      {QStringLiteral("--order-field NAME"), QStringLiteral("the column the rows are ordered by (current)")},
      {QStringLiteral("--multi"), QStringLiteral("several rows may be chosen (report)")},
      {QStringLiteral("--active-field NAME"), QStringLiteral("the column that marks a row active (report)")},
      userOption(),
      {QStringLiteral("--keys KEYS"),
       QStringLiteral("type these keys, then cancel what is still open: '\"text\" Enter Down'")},
      {QStringLiteral("--png FILE"), QStringLiteral("draw the dialog as it shows, headless, and cancel")}}});

} // namespace
