/*
 * Provides the base window for printing reports: a toolbar whose view and print buttons run
 * handlers supplied by descendants, captions in three languages and a preview. A click goes
 * through runGuarded, which commits the focused control, refuses a second run while one is active
 * and offers a retry when the database reports a lock wait. The handlers are kept as function
 * members set in FormCreate. Key presses follow the same preview and Enter rule as the plain
 * windows.
 */
#include "C_Print_Form5.h"
#include "U_Preview.h"

#include "data/U_Datamodule_Library.h"
#include "data/U_KOVRA.h"
#include "db/error.h"
#include "report/report.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/translator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>

namespace {

// Message-box titles and buttons by their English text: Spanish and English (Portuguese is the
// platform's own).
struct MessageText {
    const char* key;
    const char* spanish;
    const char* english;
};
// Each key serves twice: it names the text in the translator and the caption it replaces in the
// message boxes, so both uses must keep the same spelling.
const MessageText messageTexts[] = {
    {"Warning", "Advertencia", "Warning"},
    {"Error", "Error", "Error"},
    {"Information", "Información", "Information"},
    {"Confirm", "Confirmar", "Confirm"},
    {"&Yes", "&Sí", "&Yes"},
    {"&No", "&No", "&No"},
    {"OK", "OK", "OK"},
    {"Cancel", "Cancelar", "Cancel"},
    {"&Abort", "&Abortar", "&Abort"},
    {"&Retry", "&Reintente", "&Retry"},
    {"&Ignore", "&Pasar por alto", "&Ignore"},
    {"&All", "&Todo", "&All"},
    {"N&o to All", "N&o a todo", "N&o to All"},
    {"Yes to &All", "Sí &a todo", "Yes to &All"},
    {"&Help", "&Ayudar", "&Help"},
};

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : Guarded<QDialog>(parent), PrintDialog1(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(Form5Font());
    setFixedSize(481, 199);

    Panel_ToolBar = new TForm5ToolStrip(this);
    Panel_TopToolBar = Panel_ToolBar->Panel_TopToolBar;
    Bevel_Panel = Panel_ToolBar->Bevel_Panel;
    ToolBar1 = Panel_ToolBar->ToolBar1;

    B_Visualiza = Panel_ToolBar->addSpeedButton("B_Visualiza", 0, "&Visualiza", "Exibir o relatório em vídeo", QStyle::SP_FileDialogContentsView);
    B_Imprime = Panel_ToolBar->addSpeedButton("B_Imprime", 65, "&Imprime", "Imprimir o relatório", QStyle::SP_DialogSaveButton);
    B_Exportar = Panel_ToolBar->addSpeedButton("B_Exportar", 130, "E&xportar", "Exportar", QStyle::SP_DialogOpenButton);
    B_Envia = Panel_ToolBar->addSpeedButton("B_Envia", 195, "&Envia", "Enviar E-mail", QStyle::SP_ArrowForward);
    B_Sair = Panel_ToolBar->addSpeedButton("B_Sair", 260, "&Sair", "Fechar a janela", QStyle::SP_DialogCloseButton);
    B_Exportar->hide();
    B_Envia->hide();
    // The hidden buttons keep their places: the visible ones do not move.
    ToolButton1 = new QFrame(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameShape(QFrame::VLine);
    ToolButton1->setFrameShadow(QFrame::Sunken);
    ToolButton1->setGeometry(325, 2, 8, 26);

    connect(B_Sair, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_SairClick(B_Sair); }));

    siLang_F_Print_Form5 = new kv::ui::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    auto* t = siLang_F_Print_Form5;
    t->add(this, "windowTitle", "Relatorio", "Reporte", "Report");
    t->add(B_Visualiza, "text", "&Visualiza", "&Ver", "&View");
    t->add(B_Imprime, "text", "&Imprime", "&Imprime", "&Print");
    t->add(B_Envia, "text", "&Envia", "&Envia", "&Send");
    t->add(B_Sair, "text", "&Sair", "&Salir", "E&xit");
    t->add(B_Visualiza, "toolTip", QString::fromUtf8("Exibir o relatório em vídeo"), "Vea el informe en video",
           "View the report on video");
    t->add(B_Imprime, "toolTip", QString::fromUtf8("Imprimir o relatório"), "Imprimir el informe", "Print the report");
    t->add(B_Envia, "toolTip", "Enviar E-mail", "Enviar correo", "Send E-mail");
    t->add(B_Sair, "toolTip", "Fechar a janela", "Cierre la ventana", "Close the window");
    for (const MessageText& m : messageTexts)
        t->addText(QLatin1String(m.key), kv::ui::builtInMessageCaption(QLatin1String(m.key)),
                   QString::fromUtf8(m.spanish), QString::fromUtf8(m.english));
    // Message boxes shown from now on read the active language's titles and buttons.
    connect(t, &kv::ui::Translator::languageApplied, this, [t] {
        for (const MessageText& m : messageTexts)
            kv::ui::setMessageCaption(QLatin1String(m.key), t->text(QLatin1String(m.key)));
    });
    // Attached last, when the texts and the languageApplied handler are in place, so a language
    // applied from here on finds both.
    if (DataModule_Library)
        t->setDispatcher(&DataModule_Library->siLangDispatcher_Main);

    qApp->installEventFilter(this); // key preview
    FormCreate(this);
}

TF_Print_Form5::~TF_Print_Form5()
{
    // Needed before the members go: the application would otherwise still call eventFilter during
    // destruction.
    qApp->removeEventFilter(this);
}

void TF_Print_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
    // Virtual calls: the buttons reach the most derived window's handlers.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    // The lambda reads the function member at each click, so a handler assigned later takes effect
    // without connecting again.
    connect(B_Visualiza, &QToolButton::clicked, this,
            kv::ui::guard(this, [this] { runGuarded(B_Visualiza, EventoVisualizaFilho); }));
    connect(B_Imprime, &QToolButton::clicked, this,
            kv::ui::guard(this, [this] { runGuarded(B_Imprime, EventoImprimeFilho); }));
    BotaoClicado = false;
}

void TF_Print_Form5::runGuarded(QObject* Sender, const std::function<void(QObject*)>& handler)
{
    // Leaving the focused control commits what it holds before the run reads it.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    // A handler that lets events through, as a dialog does, can receive another click before it
    // ends; that click stops here.
    if (BotaoClicado)
        throw kv::Abort();
    BotaoClicado = true;
    // Resets the flag however the run ends: return, cancel or error. It is created after the check
    // above, so a refused click does not clear the flag of the run still active.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{BotaoClicado};
    // Data another session holds locked: after the bounded wait the person decides whether to
    // wait once more or to give the run up.
    for (;;) {
        try {
            // A retry calls the handler again from its beginning, so whatever it did before the
            // lock wait is done once more; handlers must allow for that.
            handler(Sender);
            return;
        } catch (const kv::db::DatabaseError& e) {
            if (!kv::db::isLockWait(e))
                throw;
            // If the translated message comes back blank, the server's own text is shown, so the
            // question is not left empty.
            QString texto = MensagemErroServidor(e.message());
            if (texto.trimmed().isEmpty())
                texto = e.message();
            // Any answer but Retry ends the run with Abort instead of the database error. The flag
            // stays set while the box is open.
            if (kv::ui::dialogs().message(QMessageBox::Warning, texto, QMessageBox::Retry | QMessageBox::Cancel,
                                          QMessageBox::Retry, this)
                != QMessageBox::Retry)
                throw kv::Abort();
        }
    }
}

void TF_Print_Form5::FormShow(QObject*) {}
// Does nothing in the base; a descendant's override supplies the run.
void TF_Print_Form5::B_VisualizaClick(QObject*) {}
void TF_Print_Form5::B_ImprimeClick(QObject*) {}
void TF_Print_Form5::B_SairClick(QObject*) { close(); }
void TF_Print_Form5::ToolButton6Click(QObject*) { close(); }

void TF_Print_Form5::B_ConfiguraClick(QObject*)
{
    // These options are local and end with the call. What carries over to later use is the state
    // of PrintDialog1, which is a printer object and not a dialog.
    kv::ui::PrintOptions options;
    kv::ui::dialogs().print(*PrintDialog1, this, options);
}

void TF_Print_Form5::FormKeyPress(QObject*, char16_t& Key)
{
    Form5EnterRule(QApplication::focusWidget(), Key, [this] { focusNextPrevChild(true); });
}

void TF_Print_Form5::Preview(QObject*, kv::report::Report* Report)
{
    F_Preview = kv::ui::Application::instance().createForm<TF_Preview>();
    // The local copy makes sure the window created here is the one released, even if F_Preview
    // points elsewhere by the time Execute returns or throws.
    TF_Preview* preview = F_Preview;
    try {
        preview->Execute(Report);
    } catch (...) {
        kv::ui::Application::release(preview);
        throw;
    }
    kv::ui::Application::release(preview);
}

bool TF_Print_Form5::eventFilter(QObject* watched, QEvent* e)
{
    // The widget check must come first, because Form5PreviewKey casts the watched object without
    // testing it.
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return Guarded<QDialog>::eventFilter(watched, e);
    return Form5PreviewKey(this, watched, e, [this](char16_t& key) { FormKeyPress(this, key); });
}

void TF_Print_Form5::ArrumarBotoes()
{
    // Hidden buttons take no room. With B_Exportar and B_Envia hidden, B_Visualiza stays at 0,
    // B_Imprime at 65, B_Sair moves to 130 and ToolButton1 to 195.
    Panel_ToolBar->closeUp(0, {B_Visualiza, B_Imprime, B_Exportar, B_Envia, B_Sair, ToolButton1});
}

void TF_Print_Form5::showEvent(QShowEvent* e)
{
    // Runs on each show, after the descendants' constructors, so buttons they showed or hid are
    // counted. It precedes FormShow; a change of visibility made there needs another call.
    ArrumarBotoes();
    // A window worked from the keyboard shows where the focus is from the start, not only after
    // the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    Guarded<QDialog>::showEvent(e);
    if (!e->spontaneous())
        FormShow(this);
}

void TF_Print_Form5::keyPressEvent(QKeyEvent* e)
{
    // No Escape shortcut of its own: a dialog would otherwise close on Escape.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Returning here keeps the key from QDialog, whose handler would reject the dialog. Escape
        // with a modifier and the other keys still go to it.
        e->ignore();
        return;
    }
    Guarded<QDialog>::keyPressEvent(e);
}
