/*
 * Runs a modal search window with a search panel above a grid of query rows. abrir() sets the SQL
 * and reabrir() runs it and hands the rows to the grid through modelo_; executar() shows the
 * window and records how it was closed, after which linhaAtual() and valor() read the chosen row.
 * While the window is up, eventFilter() catches Enter, Esc and F3 wherever the focus is and
 * tecla() decides what they do. modelo_ reads straight from Query, so it is detached before Query
 * is closed, replaced or destroyed.
 */
#include "C_PesquisaBase.h"

#include "data/U_Datamodule_Library.h"
#include "framework/C_Form5.h"

#include "db/field.h"
#include "ui/data_grid.h"
#include "ui/dialogs.h"
#include "ui/format_settings.h"
#include "ui/key_names.h"
#include "ui/query_table_model.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TPesquisaBase::TPesquisaBase(const Teclas& teclas, QSize areaCliente, QWidget* parent)
    : Guarded<QDialog>(parent), teclas_(teclas)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(Form5Font()); // the suite's window font: the lists' texts fit their boxes as designed
    resize(areaCliente);

    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    Panel_ToolBar = new TForm5ToolStrip(this);
    Panel_ToolBar->setFixedHeight(37);
    B_OK = Panel_ToolBar->addSpeedButton("B_OK", 0, QStringLiteral("&OK"), {});
    B_Cancela = Panel_ToolBar->addSpeedButton("B_Cancela", 70, QStringLiteral("&Cancela"), {});
    B_Tabela = Panel_ToolBar->addSpeedButton("B_Tabela", 140, QStringLiteral("&Tabela"), {});
    B_Tabela->hide();
    for (QToolButton* b : {B_OK, B_Cancela, B_Tabela})
        b->resize(70, 26);
    legendaSimples(B_Cancela);
    legendaSimples(B_Tabela);
    layout_->addWidget(Panel_ToolBar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    layout_->addWidget(Panel1);

    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));

    DBGrid1 = new kv::ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    QFont titulos = DBGrid1->horizontalHeader()->font();
    titulos.setBold(true);
    DBGrid1->horizontalHeader()->setFont(titulos);
    DBGrid1->setFitsFirstScreen(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    // The row OK would return stays marked while the focus is in the search panel.
    QPalette cores = DBGrid1->palette();
    for (const QPalette::ColorRole papel : {QPalette::Highlight, QPalette::HighlightedText})
        cores.setColor(QPalette::Inactive, papel, cores.color(QPalette::Active, papel));
    DBGrid1->setPalette(cores);
    layout_->addWidget(DBGrid1, 1);

    // The model starts without a query, so the grid stays empty until reabrir() attaches one.
    modelo_ = new kv::ui::QueryTableModel(nullptr, this);
    DBGrid1->setModel(modelo_);

    PopupMenu1 = menuDe(DBGrid1->viewport(), "PopupMenu1");
    Pesquisar1 = acaoDeMenu(PopupMenu1, "Pesquisar1", QStringLiteral("&Localizar"), Qt::Key_F3);
    N1 = PopupMenu1->addSeparator();
    OK1 = acaoDeMenu(PopupMenu1, "OK1", QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = acaoDeMenu(PopupMenu1, "Cancela1", QStringLiteral("Cancela"), Qt::Key_Escape);

    connect(B_OK, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_OKClick(B_OK); }));
    connect(B_Cancela, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_CancelaClick(B_Cancela); }));
    connect(OK1, &QAction::triggered, this, kv::ui::guard(this, [this] { OK1Click(OK1); }));
    connect(Cancela1, &QAction::triggered, this, kv::ui::guard(this, [this] { Cancela1Click(Cancela1); }));
    connect(Pesquisar1, &QAction::triggered, this, kv::ui::guard(this, [this] { Pesquisar1Click(Pesquisar1); }));
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, kv::ui::guard(this, [this] { DBGrid1DblClick(DBGrid1); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            kv::ui::guard(this, [this](int coluna) { DBGrid1TitleClick(coluna); }));
}

void TPesquisaBase::legendaSimples(QToolButton* botao)
{
    botao->setFont(Form5Font());
    botao->setPalette(QPalette());
}

// Passing `existente` lets several widgets share one menu; otherwise a new one is made, owned by
// the window. The requested point is in the coordinates of `dono`, hence the mapping to the
// screen.
QMenu* TPesquisaBase::menuDe(QWidget* dono, const char* nome, QMenu* existente)
{
    QMenu* menu = existente ? existente : new QMenu(this);
    menu->setObjectName(QLatin1String(nome));
    dono->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dono, &QWidget::customContextMenuRequested, menu, [dono, menu](const QPoint& p) { menu->popup(dono->mapToGlobal(p)); });
    return menu;
}

QAction* TPesquisaBase::acaoDeMenu(QMenu* menu, const char* nome, const QString& texto, int tecla)
{
    kv::ui::useSuiteKeyNames();
    QAction* acao = menu->addAction(texto);
    acao->setObjectName(QLatin1String(nome));
    acao->setShortcut(tecla);
    // Ties the shortcut to the menu itself. With the menu closed the key goes through
    // eventFilter() to tecla(), which can weigh where the focus is.
    acao->setShortcutContext(Qt::WidgetShortcut);
    return acao;
}

QString TextoDoValor(const QVariant& valor)
{
    if (valor.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = valor.toDateTime();
        // A time of exactly 00:00 is taken as a plain date and left out, so a real midnight
        // timestamp shows only its date, while 00:01 shows both parts.
        return dt.time() == QTime(0, 0) ? kv::ui::moduleFormat().formatDate(dt.date())
                                        : kv::ui::moduleFormat().formatDateTime(dt);
    }
    if (valor.typeId() == QMetaType::Double)
        return kv::db::numberText(valor.toDouble());
    return valor.toString();
}

TPesquisaBase::~TPesquisaBase()
{
    // The model reads the query's rows: it goes first.
    DBGrid1->setModel(nullptr);
    // modelo_ is a child of the window and is deleted in the base destructor, after the member
    // Query is already gone, so it has to let go of it here.
    modelo_->setQuery(nullptr);
}

void TPesquisaBase::B_OKClick(QObject*) { accept(); }
void TPesquisaBase::B_CancelaClick(QObject*) { reject(); }
void TPesquisaBase::DBGrid1DblClick(QObject*) { accept(); }
void TPesquisaBase::OK1Click(QObject*) { accept(); }
void TPesquisaBase::Cancela1Click(QObject*) { reject(); }
void TPesquisaBase::Pesquisar1Click(QObject*)
{
    // tecla() calls this handler directly, past the action, so a disabled action has to be
    // respected here.
    if (Pesquisar1->isEnabled())
        Pesquisar();
}

kv::db::Query& TPesquisaBase::consulta()
{
    // A data module made anew (after another one was released) brings its own connection.
    if (kv::db::Database& db = Data_Base(); !Query || Query->database() != &db) {
        // The assignment below destroys the old query, so the model must drop it first. References
        // returned by earlier calls end with it too.
        modelo_->setQuery(nullptr);
        Query = std::make_unique<kv::db::Query>(db);
    }
    return *Query;
}

void TPesquisaBase::abrir(const QStringList& linhas)
{
    kv::db::Query& q = consulta();
    modelo_->setQuery(nullptr);
    q.setSql(linhas);
    reabrir();
}

// Runs the current SQL again. The model is attached only after open() has returned, so if that
// throws the grid is left empty instead of reading a half-open query. QueryAfterOpen() runs with
// the rows already in the grid, before the first row is made current.
void TPesquisaBase::reabrir()
{
    kv::db::Query& q = consulta();
    modelo_->setQuery(nullptr);
    q.close();
    q.open();
    modelo_->setQuery(&q);
    QueryAfterOpen();
    DBGrid1->setCurrentRow(0);
}

void TPesquisaBase::fecharConsulta()
{
    modelo_->setQuery(nullptr);
    if (Query)
        Query->close();
}

bool TPesquisaBase::temSegundaLinha()
{
    if (!Query || !Query->isOpen())
        return false;
    // Rows are fetched in steps, so a count below 2 may only mean that the next one has not been
    // read yet. Asking for one more tells a single hit from several without reading the whole
    // result.
    if (Query->fetchedCount() < 2)
        Query->fetch(1); // the grid shows it at its next fetch
    return Query->fetchedCount() >= 2;
}

// Gives -1 for an empty grid, and row 0 when there are rows but none is current.
int TPesquisaBase::linhaAtual() const
{
    if (modelo_->rowCount() == 0)
        return -1;
    const QModelIndex atual = DBGrid1->currentIndex();
    return atual.isValid() ? atual.row() : 0;
}

// Answers an invalid QVariant when the query is closed or an index is out of range, so the -1 of
// linhaAtual() can be passed in as it is. Only rows already fetched count.
QVariant TPesquisaBase::valor(int linha, int campo) const
{
    if (!Query || !Query->isOpen() || linha < 0 || linha >= Query->fetchedCount() || campo < 0
        || campo >= Query->fieldCount())
        return {};
    return Query->fieldAt(linha, campo).value();
}

void TPesquisaBase::moverFocoParaAGrade() { DBGrid1->setFocus(Qt::OtherFocusReason); }

bool TPesquisaBase::executar()
{
    // Every key of the window passes the filter first, whichever control has the focus.
    qApp->installEventFilter(this);
    // Takes the filter off on every way out, exceptions included; left on, it would go on catching
    // keys after the window has closed.
    struct Remover {
        TPesquisaBase* self;
        ~Remover() { qApp->removeEventFilter(self); }
    } remover{this};
    setResult(QDialog::Rejected);
    confirmou_ = kv::ui::dialogs().exec(*this) == QDialog::Accepted;
    // OK on an empty grid still counts as confirmed and returns true, but confirmouUmaLinha_ stays
    // false because there is no row to read.
    confirmouUmaLinha_ = confirmou_ && linhaAtual() >= 0;
    return confirmou_;
}

// Word_Search is a child of Panel1, so it is tested first; otherwise it would be reported as
// Painel. The grid's inner widgets count as the grid, and a null focus gives Outra.
TPesquisaBase::Regiao TPesquisaBase::regiao(QWidget* foco) const
{
    if (foco == Word_Search)
        return Regiao::CaixaDeBusca;
    if (foco && (foco == DBGrid1 || DBGrid1->isAncestorOf(foco)))
        return Regiao::Grade;
    if (foco && Panel1->isAncestorOf(foco))
        return Regiao::Painel;
    return Regiao::Outra;
}

// Enter in the search box searches and moves to the grid, so a second Enter there accepts the row.
// With enterEmTodoOPainel the other controls of the panel search as well; anywhere else Enter
// means OK.
void TPesquisaBase::tecla(int key, QWidget* foco)
{
    const Regiao onde = regiao(foco);
    const bool naGrade = onde == Regiao::Grade;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const bool pesquisa = onde == Regiao::CaixaDeBusca || (teclas_.enterEmTodoOPainel && onde == Regiao::Painel);
        if (pesquisa) {
            Pesquisar();
            // The search may itself have closed the window, and then the focus is left alone.
            if (isVisible())
                moverFocoParaAGrade();
        } else {
            OK1Click(OK1);
        }
    } else if (key == Qt::Key_Escape) {
        // With escF3SoNaGrade set, Esc outside the grid does nothing at all: eventFilter() has
        // consumed the key, so QDialog does not close on it either.
        if (!teclas_.escF3SoNaGrade || naGrade)
            Cancela1Click(Cancela1);
    } else if (key == Qt::Key_F3) {
        if (!teclas_.escF3SoNaGrade || naGrade)
            Pesquisar1Click(Pesquisar1);
    }
}

bool TPesquisaBase::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return Guarded<QDialog>::eventFilter(watched, e);
    auto* w = static_cast<QWidget*>(watched);
    // The filter sits on the whole application, so keys meant for other windows are let through
    // untouched.
    if (w != this && !isAncestorOf(w))
        return false;
    // An open drop-down list of a combo box keeps its own Enter and Esc.
    if (w->window() != this)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Down && w == Word_Search && static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
        // A negative row means there is nothing to move to, and the search box keeps the key.
        if (DBGrid1->firstVisibleRow() < 0)
            return false;
        DBGrid1->setCurrentRow(DBGrid1->firstVisibleRow());
        moverFocoParaAGrade();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape && key != Qt::Key_F3)
        return false;
    kv::ui::guarded(this, [&] { tecla(key, w); });
    // Consumed even when tecla() did nothing, so the focused control and QDialog never handle
    // these keys a second time.
    return true;
}
