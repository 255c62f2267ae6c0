/*
 * Builds the report preview window and ties its toolbar, menu, find bar and page tree to one
 * Viewer, which holds the current page, the zoom and the search. Buttons and keys send commands to
 * the viewer, and its signals bring back the page number, page count, status and zoom step shown
 * here. Execute hands the viewer a report or a finished document and then runs the window
 * maximised and modal. The event filter, installed at the end of the constructor, gives the
 * window's shortcuts and the paging keys precedence over the control that has the focus. Entering
 * the page box also starts the report's output, tracked by Executed.
 */
#include "U_Preview.h"
#include "NumEdit.h"
#include "db/error.h"
#include "report/navigation_panel.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/guard.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// The destructor clears this pointer if it still names the window being destroyed.
TF_Preview* F_Preview = nullptr;

using kv::report::Viewer;

namespace {

QToolButton* speedButton(QWidget* parent, const char* name, QRect geometry, const QString& hint,
                         QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIcon(parent->style()->standardIcon(icon));
    // A click therefore leaves the focus in the page box and does not set off its exited signal,
    // which would jump to the number typed there.
    b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
    return b;
}

QToolButton* toolButton(QWidget* parent, const char* name, int left, const QString& caption,
                        const QString& hint, QStyle::StandardPixmap icon)
{
    QToolButton* b = speedButton(parent, name, QRect(left, 0, 65, 50), hint, icon);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Font and palette are changed as copies, so each has to be set back on the button to take
    // effect.
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    QPalette pal = b->palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    b->setPalette(pal);
    return b;
}

QFrame* loweredPanel(QWidget* parent, QRect geometry, const QString& title)
{
    auto* panel = new QFrame(parent);
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* label = new QLabel(title, panel);
    // The title spans the whole panel so that AlignHCenter centres it; the controls start below
    // it, at about y = 19.
    label->setGeometry(0, 2, geometry.width(), 14);
    label->setAlignment(Qt::AlignHCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(pal);
    return panel;
}

// The general number format, then a whole number: "3,5" is not one.
int toPageNumber(double v)
{
    // Going through text rejects what a cast would silently change: 3.5 becomes "3,5", which toInt
    // refuses, and 3000000000 fails because it does not fit an int. Both end in the exception,
    // which quotes the number with a decimal comma.
    QString text = QLocale::c().toString(v, 'g', 15);
    text.replace(u'.', u',');
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok)
        throw kv::Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return n;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    resize(979, 692);

    auto* toolBar = new QFrame(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(55);
    toolBar->setFrameShape(QFrame::NoFrame);
    auto* border = new QFrame(toolBar);
    border->setFrameShape(QFrame::HLine);
    border->setFrameShadow(QFrame::Sunken);
    // Far wider than the window, so the line reaches the right edge at ordinary window sizes
    // without being resized. The toolbar clips the rest.
    border->setGeometry(0, 53, 4000, 2);

    B_Sair = toolButton(toolBar, "B_Sair", 0, QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                        QStyle::SP_DialogCloseButton);
    B_Imprime = toolButton(toolBar, "B_Imprime", 65, QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"), QStyle::SP_FileIcon);
    auto* divider = new QFrame(toolBar);
    divider->setObjectName(QStringLiteral("ToolButton7"));
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setGeometry(132, 4, 4, 42);

    // The groups take the room their texts need in the font in use (at any screen scale): the
    // page box holds any page number of the report with its separator, the zoom box its longest
    // item.
    auto* panel4 = new QFrame(toolBar);
    panel4->setObjectName(QStringLiteral("Panel4"));
    // Created without a parent because the panel's width depends on its own. It is placed in
    // Panel2 further down, before the window is shown, so it appears along with it.
    NumEdit1 = new TNumEdit;
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    // With no decimals the box refuses a typed comma, which leaves whole page numbers.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    QFont numFont = NumEdit1->font();
    numFont.setBold(true);
    numFont.setPointSize(10);
    NumEdit1->setFont(numFont);
    NumEdit1->setValue(1);
    NumEdit1->resize(0, 24);
    // Width minus visibleTextWidth is what frame and margins take, whatever the current width is.
    // With a frame of 2 and no text margins that is 4 + 2 + 1 = 7 pixels, added to the text's
    // width and 6 spare ones.
    const int pageBoxWidth = QFontMetrics(numFont).horizontalAdvance(QStringLiteral("99.999")) + 6
                             + (NumEdit1->width() - NumEdit1->visibleTextWidth());
    L_Paginas = new QLabel;
    L_Paginas->setObjectName(QStringLiteral("L_Paginas"));
    // The sample has the form that ppViewer1PagesChange writes while pages are still being
    // generated, dots included.
    const int countWidth = L_Paginas->fontMetrics().horizontalAdvance(QStringLiteral("de 99.999...")) + 2;
    // Read from left to right: margin, two 25-pixel buttons, gap, page box, gap, page count, gap,
    // two buttons, margin. The 58 used below is the first three terms, 4 + 50 + 4, so these
    // numbers must change together.
    const int panel2Width = 4 + 50 + 4 + pageBoxWidth + 3 + countWidth + 2 + 50 + 4;
    QFrame* panel2 = loweredPanel(panel4, QRect(0, 0, panel2Width, 49), QStringLiteral("Paginação"));
    panel2->setObjectName(QStringLiteral("Panel2"));
    SpeedButton3 = speedButton(panel2, "SpeedButton3", QRect(4, 19, 25, 25), QStringLiteral("Primeira página"),
                               QStyle::SP_MediaSkipBackward);
    SpeedButton4 = speedButton(panel2, "SpeedButton4", QRect(29, 19, 25, 25), QStringLiteral("Página anterior"),
                               QStyle::SP_MediaSeekBackward);
    NumEdit1->setParent(panel2);
    NumEdit1->setGeometry(58, 20, pageBoxWidth, 24);
    L_Paginas->setParent(panel2);
    L_Paginas->setGeometry(58 + pageBoxWidth + 3, 20, countWidth, 24);
    // Left edge of the next-page button: the end of the page count plus its gap of 2.
    const int right = 58 + pageBoxWidth + 3 + countWidth + 2;
    SpeedButton5 = speedButton(panel2, "SpeedButton5", QRect(right, 19, 25, 25), QStringLiteral("Próxima página"),
                               QStyle::SP_MediaSeekForward);
    SpeedButton6 = speedButton(panel2, "SpeedButton6", QRect(right + 25, 19, 25, 25), QStringLiteral("Última página"),
                               QStyle::SP_MediaSkipForward);
    AdrockComboBox1 = new QComboBox;
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // AdrockComboBox1Change recognises these items by their text and FormShow expects page width
    // at index 0, so a new wording or order must be carried over there.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%"), QStringLiteral("200%"), QStringLiteral("300%"),
                               QStringLiteral("400%")});
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int zoomWidth = qMax(124, AdrockComboBox1->sizeHint().width());
    QFrame* panel3 = loweredPanel(panel4, QRect(panel2Width + 3, 0, zoomWidth + 14, 49), QStringLiteral("Zoom"));
    panel3->setObjectName(QStringLiteral("Panel3"));
    AdrockComboBox1->setParent(panel3);
    AdrockComboBox1->setGeometry(7, 20, zoomWidth, qMax(22, AdrockComboBox1->sizeHint().height()));
    // The group starts 2 pixels after the divider, which ends at 136, and its width is both panels
    // plus the 3 pixels between them.
    panel4->setGeometry(138, 0, panel2Width + 3 + zoomWidth + 14, 50);

    // QRect::right() is the last pixel inside, so adding 4 leaves a gap of 3 pixels after the zoom
    // panel.
    B_Indice = toolButton(toolBar, "B_Indice", panel4->geometry().right() + 4, QStringLiteral("Í&ndice"),
                          QStringLiteral("Mostrar ou ocultar a estrutura do relatório e as miniaturas das páginas"),
                          QStyle::SP_FileDialogListView);
    B_Indice->setCheckable(true);

    auto* pagesArea = new QSplitter(Qt::Horizontal, this);
    pagesArea->setObjectName(QStringLiteral("DivisorPaginas"));
    pagesArea->setChildrenCollapsible(false);
    // The viewer is created first because the navigation panel needs it. insertWidget then moves
    // the panel to the left.
    ppViewer1 = new Viewer(pagesArea);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomSetting(Viewer::ZoomSetting::PageWidth);
    PainelNavegacao = new kv::report::NavigationPanel(ppViewer1, pagesArea);
    PainelNavegacao->setMinimumWidth(160);
    PainelNavegacao->hide();
    pagesArea->insertWidget(0, PainelNavegacao);
    // Index 1 is the viewer after that move, so it takes the extra width when the window grows.
    pagesArea->setStretchFactor(1, 1);
    // The two widths add up to 979, the window's initial width.
    pagesArea->setSizes({300, 679});

    PainelLocalizar = new QFrame(this);
    PainelLocalizar->setObjectName(QStringLiteral("PainelLocalizar"));
    auto* findRow = new QHBoxLayout(PainelLocalizar);
    findRow->setContentsMargins(4, 2, 4, 2);
    findRow->addWidget(new QLabel(QStringLiteral("Localizar:"), PainelLocalizar));
    EdLocalizar = new QLineEdit(PainelLocalizar);
    EdLocalizar->setObjectName(QStringLiteral("EdLocalizar"));
    EdLocalizar->setToolTip(QStringLiteral("Enter: próxima ocorrência; Shift+Enter: anterior; Esc: fechar"));
    EdLocalizar->setFixedWidth(200);
    findRow->addWidget(EdLocalizar);
    L_Localizar = new QLabel(PainelLocalizar);
    L_Localizar->setObjectName(QStringLiteral("L_Localizar"));
    findRow->addWidget(L_Localizar);
    findRow->addStretch();
    PainelLocalizar->hide();

    auto* panel1 = new QFrame(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont(QStringLiteral("MS Sans Serif"), 8);
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette sp = L_Status->palette();
    sp.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(sp);
    L_Status->setGeometry(2, 0, 4000, 15);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    // The stretch of 1 gives the pages the height left over by the fixed bars, including what the
    // find bar frees when hidden.
    layout->addWidget(pagesArea, 1);
    layout->addWidget(PainelLocalizar);
    layout->addWidget(panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry belongs to the menu and to the window. The second matters for the event filter
    // too, since it looks for shortcuts in the window's actions().
    auto item = [this](const char* name, const QString& caption, QKeySequence key) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // shortcuts work anywhere in the window
        return a;
    };
    Imprime1 = item("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    Irparapgina1 = item("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = item("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = item("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    // Finding is the window's own key, not an entry of the menu.
    Localizar1 = new QAction(QStringLiteral("Localizar"), this);
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Localizar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Localizar1);
    auto zoomKey = [this](const char* name, const QString& caption, QList<QKeySequence> keys) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        return a;
    };
    // Ctrl+= is Ctrl+plus without Shift on many keyboards.
    AmpliarZoom1 = zoomKey("AmpliarZoom1", QStringLiteral("Ampliar"),
                           {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))});
    ReduzirZoom1 = zoomKey("ReduzirZoom1", QStringLiteral("Reduzir"),
                           {QKeySequence(Qt::CTRL | Qt::Key_Minus),
                            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))});
    // The custom policy makes Qt emit the request signal, whose position is in window coordinates
    // and has to be mapped to the screen for the popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    // Connects a signal to a handler without arguments and runs it inside kv::ui::guarded, because
    // an exception such as the one from toPageNumber must not travel into Qt's event loop. The
    // signal's own arguments are dropped, so handlers ask the widgets for their state.
    auto on = [this](auto* sender, auto signal, void (TF_Preview::*handler)()) {
        connect(sender, signal, this, [this, handler] { kv::ui::guarded(this, [&] { (this->*handler)(); }); });
    };
    on(B_Sair, &QToolButton::clicked, &TF_Preview::B_SairClick);
    on(B_Imprime, &QToolButton::clicked, &TF_Preview::B_ImprimeClick);
    on(SpeedButton3, &QToolButton::clicked, &TF_Preview::SpeedButton3Click);
    on(SpeedButton4, &QToolButton::clicked, &TF_Preview::SpeedButton4Click);
    on(SpeedButton5, &QToolButton::clicked, &TF_Preview::SpeedButton5Click);
    on(SpeedButton6, &QToolButton::clicked, &TF_Preview::SpeedButton6Click);
    on(Imprime1, &QAction::triggered, &TF_Preview::Imprime1Click);
    on(Irparapgina1, &QAction::triggered, &TF_Preview::Irparapgina1Click);
    on(Zoom1, &QAction::triggered, &TF_Preview::Zoom1Click);
    on(Sair1, &QAction::triggered, &TF_Preview::Sair1Click);
    on(Localizar1, &QAction::triggered, &TF_Preview::Localizar1Click);
    connect(AmpliarZoom1, &QAction::triggered, this, [this] { kv::ui::guarded(this, [&] { ppViewer1->zoomBy(1); }); });
    connect(ReduzirZoom1, &QAction::triggered, this, [this] { kv::ui::guarded(this, [&] { ppViewer1->zoomBy(-1); }); });
    on(B_Indice, &QToolButton::toggled, &TF_Preview::B_IndiceClick);
    on(AdrockComboBox1, &QComboBox::currentIndexChanged, &TF_Preview::AdrockComboBox1Change);
    // Choosing the item already shown changes no index; it applies the zoom again all the same.
    connect(AdrockComboBox1, &QComboBox::activated, this, [this](int index) {
        if (index == zoomApplied_)
            kv::ui::guarded(this, [&] { AdrockComboBox1Change(); });
    });
    on(NumEdit1, &TNumEdit::entered, &TF_Preview::NumEdit1Enter);
    on(NumEdit1, &TNumEdit::exited, &TF_Preview::NumEdit1Exit);
    on(ppViewer1, &Viewer::pageChanged, &TF_Preview::ppViewer1PageChange);
    on(ppViewer1, &Viewer::statusChanged, &TF_Preview::ppViewer1StatusChange);
    on(ppViewer1, &Viewer::pagesChanged, &TF_Preview::ppViewer1PagesChange);
    on(ppViewer1, &Viewer::zoomChanged, &TF_Preview::ppViewer1ZoomChange);
    // Connected by hand because the key and its modifiers are needed, which the helper above would
    // drop.
    connect(NumEdit1, &TNumEdit::keyDown, this, [this](int key, Qt::KeyboardModifiers m) {
        kv::ui::guarded(this, [&] { NumEdit1KeyDown(key, m); });
    });
    // The pages have the keyboard at opening: the paging keys work at once, and a click in the
    // page box brings the focus there (selecting the number, so that typing replaces it).
    ppViewer1->setFocus(Qt::OtherFocusReason);
    // The window's keys come before what a control would make of them (Ctrl+Z is undo in the
    // page box).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Works in three stages: the find box's own keys, then the window's shortcuts, then paging in the
// page area. A key consumed in one stage never reaches the next. Widgets added after the
// constructor are not watched unless the filter is installed on them too.
bool TF_Preview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EdLocalizar && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (key->key() == Qt::Key_Escape || enter) {
            // Esc closes the bar, not the window; Enter finds, not the window's default button.
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override tells Qt that the box wants the key, so it comes back as
                // a KeyPress handled below. Otherwise Esc would trigger Sair1 and close the
                // window.
                event->accept();
            } else if (enter) {
                kv::ui::guarded(this, [&] { Localizar(key->modifiers() & Qt::ShiftModifier); });
            } else {
                kv::ui::guarded(this, [&] { FecharLocalizar(); });
            }
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The comparison includes the keypad modifier, which is why the zoom actions list their
        // keypad keys separately. Sair1 is skipped, so a control that claims Esc for itself still
        // gets it.
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* a : actions())
            if (a->shortcuts().contains(pressed) && a != Sair1)
                return true; // not taken by the control: the window's shortcut runs
    }
    if (watched == ppViewer1->scrollBox() && event->type() == QEvent::KeyPress) {
        // The page area pages as the page box does; Space and Shift+Space read as Page Down and
        // Page Up there.
        const auto* key = static_cast<QKeyEvent*>(event);
        int k = key->key();
        Qt::KeyboardModifiers m = key->modifiers();
        // Only Shift may accompany Space. Ctrl+Space keeps its own meaning and is not turned into
        // paging.
        if (k == Qt::Key_Space && (m & ~Qt::ShiftModifier) == Qt::NoModifier) {
            k = m & Qt::ShiftModifier ? Qt::Key_PageUp : Qt::Key_PageDown;
            // Shift has served to choose the direction and is cleared, leaving a plain Page Up or
            // Page Down.
            m = Qt::NoModifier;
        }
        // A handled key stops here, or the scroll area would act on it a second time.
        bool paged = false;
        kv::ui::guarded(this, [&] { paged = TeclaDePaginacao(k, m); });
        if (paged)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

TF_Preview::~TF_Preview()
{
    // Another preview may have taken over the global pointer, and that one must stay.
    if (F_Preview == this)
        F_Preview = nullptr;
}

// Returns when the window is closed, so the report must live at least that long.
void TF_Preview::Execute(kv::report::Report* report)
{
    ppViewer1->setReport(report);
    showMaximisedModal();
}

// For pages that are already produced; the caller's pointer is moved on to the viewer.
void TF_Preview::Execute(std::shared_ptr<kv::report::Document> pages)
{
    ppViewer1->setDocument(std::move(pages));
    showMaximisedModal();
}

void TF_Preview::showMaximisedModal()
{
    // Added to the present state flags instead of replacing them.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reset the zoom box or Executed.
    if (!e->spontaneous())
        kv::ui::guarded(this, [this] { FormShow(); });
}

void TF_Preview::FormShow()
{
    // Allows NumEdit1Enter to start the report's output once more for this showing.
    Executed = false;
    // The viewer already starts at page width: no change event.
    const QSignalBlocker block(AdrockComboBox1);
    // Unblocked, a change of index would run AdrockComboBox1Change, which also moves the focus to
    // the page box and thereby starts the report's output. Since the handler is skipped,
    // zoomApplied_ is set by hand.
    AdrockComboBox1->setCurrentIndex(0);
    zoomApplied_ = 0;
}

void TF_Preview::B_SairClick() { close(); }
void TF_Preview::B_ImprimeClick() { ppViewer1->print(); }
void TF_Preview::SpeedButton3Click() { ppViewer1->firstPage(); }
void TF_Preview::SpeedButton4Click() { ppViewer1->priorPage(); }
void TF_Preview::SpeedButton5Click() { ppViewer1->nextPage(); }
void TF_Preview::SpeedButton6Click() { ppViewer1->lastPage(); }
// Goes through the button, so the menu entry does nothing while the button is disabled.
void TF_Preview::Imprime1Click() { B_Imprime->click(); }
void TF_Preview::Irparapgina1Click()
{
    // If the box did not have the focus, this also emits entered and so runs NumEdit1Enter.
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
    NumEdit1->selectAll(); // typing replaces the number, also when the box had the focus already
}
void TF_Preview::Zoom1Click() { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }
void TF_Preview::Sair1Click() { B_Sair->click(); }

void TF_Preview::AdrockComboBox1Change()
{
    // Recorded on every run, because the activated connection compares the chosen index with it.
    zoomApplied_ = AdrockComboBox1->currentIndex();
    const QString t = AdrockComboBox1->currentText();
    if (t == QStringLiteral("Largura da Página"))
        ppViewer1->setZoomSetting(Viewer::ZoomSetting::PageWidth);
    else if (t == QStringLiteral("Página Inteira"))
        ppViewer1->setZoomSetting(Viewer::ZoomSetting::WholePage);
    else if (t == QStringLiteral("Tamanho Normal"))
        ppViewer1->setZoomPercentage(100);
    else if (t.endsWith(u'%')) {
        // Only percentages from this list are applied; for "150%" the sign is cut off and 150 goes
        // to the viewer. An item added to the box needs an entry here as well, or choosing it
        // leaves the zoom as it was.
        static const QStringList percents{"10%", "25%", "50%", "75%", "100%", "150%", "200%", "300%", "400%"};
        if (percents.contains(t))
            ppViewer1->setZoomPercentage(t.chopped(1).toInt());
    }
    // Back in the page box, the paging keys work again instead of stepping through the zoom items.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::NumEdit1Enter()
{
    // The flag is set after printToDevices returns, so if that throws, the next entry into the box
    // tries again. A preview opened on a finished document may have no report, and then just the
    // flag is set.
    if (!Executed) {
        if (ppViewer1->report())
            ppViewer1->report()->printToDevices();
        Executed = true;
    }
}

// Runs when the focus leaves the box and on Enter. The box keeps its default limits of 0 and 0, so
// its own range check lets any number through to here.
void TF_Preview::NumEdit1Exit() { ppViewer1->gotoPage(toPageNumber(NumEdit1->value())); }

// The box still handles the key after this returns, so Left and Right scroll the page and also
// move the caret. Enter jumps to the page without leaving the box.
void TF_Preview::NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        NumEdit1Exit();
    else
        TeclaDePaginacao(key, modifiers);
}

// Shared by the page box and the page area. Returns true for a paging key, which the event filter
// uses to decide whether the key is consumed.
bool TF_Preview::TeclaDePaginacao(int key, Qt::KeyboardModifiers modifiers)
{
    Viewer* v = ppViewer1;
    // Position and bottom are read anew at each use, because turning the page in between can
    // change the scroll range.
    const auto pos = [v] { return v->scrollPosition(Qt::Vertical); };
    // The highest useful position: a range of 1200 in a client height of 800 ends at 400.
    const auto bottom = [v] { return v->scrollRange(Qt::Vertical) - v->clientHeight(); };
    const int step = v->scrollStep(Qt::Vertical);
    // Keypad keys carry an extra modifier, which is ignored here so that Ctrl with the keypad's
    // Home or End works too. Any further modifier, such as Shift, makes it false.
    const bool ctrlOnly = (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_PageUp:
        // At the top, Page Up continues at the bottom of the page before, so reading backwards is
        // continuous. Elsewhere it scrolls ten steps: with a step of 20, position 500 goes to 300.
        if (pos() == 0) {
            v->priorPage();
            v->setScrollPosition(Qt::Vertical, bottom());
        } else {
            v->setScrollPosition(Qt::Vertical, pos() - 10 * step);
        }
        break;
    case Qt::Key_PageDown:
        // The mirror case: from the bottom, the next page opens at its top.
        if (pos() == bottom()) {
            v->nextPage();
            v->setScrollPosition(Qt::Vertical, 0);
        } else {
            v->setScrollPosition(Qt::Vertical, pos() + 10 * step);
        }
        break;
    case Qt::Key_End:
        // Ctrl moves between pages, while the plain key stays within the current one. Home below
        // follows the same rule.
        if (ctrlOnly)
            v->lastPage();
        else
            v->setScrollPosition(Qt::Vertical, bottom());
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            v->firstPage();
        else
            v->setScrollPosition(Qt::Vertical, 0);
        break;
    case Qt::Key_Left:
        v->setScrollPosition(Qt::Horizontal, v->scrollPosition(Qt::Horizontal) - v->scrollStep(Qt::Horizontal));
        break;
    case Qt::Key_Right:
        v->setScrollPosition(Qt::Horizontal, v->scrollPosition(Qt::Horizontal) + v->scrollStep(Qt::Horizontal));
        break;
    case Qt::Key_Up:
        v->setScrollPosition(Qt::Vertical, pos() - step);
        break;
    case Qt::Key_Down:
        v->setScrollPosition(Qt::Vertical, pos() + step);
        break;
    default:
        // Tells the event filter that the key was not used, so it goes on to the page area.
        return false;
    }
    return true;
}

// While the box has the focus, setValue also selects the new number, so typing still replaces it.
void TF_Preview::ppViewer1PageChange() { NumEdit1->setValue(ppViewer1->currentPage()); }
void TF_Preview::ppViewer1StatusChange() { L_Status->setText(ppViewer1->statusText()); }

void TF_Preview::ppViewer1PagesChange()
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    const int count = ppViewer1->pageCount();
    // No pages gives an empty label. With 1234 pages and generation still running it reads "de
    // 1.234...", and the dots go once the viewer reports that it has finished.
    L_Paginas->setText(count == 0 ? QString()
                                  : QStringLiteral("de %1%2").arg(brazil.toString(count),
                                                                  ppViewer1->isGenerating() ? QStringLiteral("...")
                                                                                            : QString()));
}

void TF_Preview::ppViewer1ZoomChange()
{
    // The zoom box shows the step reached when it is one of its items.
    const int i = AdrockComboBox1->findText(QStringLiteral("%1%").arg(ppViewer1->zoomPercentage()));
    // A percentage with no item of its own, say 87%, leaves the box on its previous entry.
    if (i < 0)
        return;
    // The viewer is already at this zoom. Unblocked, the change handler would apply it again and
    // pull the focus into the page box.
    const QSignalBlocker block(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(i);
    zoomApplied_ = i;
}

void TF_Preview::Localizar1Click()
{
    // Shown first, because a hidden edit cannot take the focus.
    PainelLocalizar->show();
    EdLocalizar->setFocus(Qt::ShortcutFocusReason);
    // With the previous term selected, typing starts a new search and Enter repeats the old one.
    EdLocalizar->selectAll();
}

void TF_Preview::Localizar(bool anterior)
{
    // The term is trimmed, so blanks alone count as an empty search. That clears the label, while
    // a term without a match is reported as such.
    if (ppViewer1->find(EdLocalizar->text().trimmed(), anterior))
        L_Localizar->setText(QStringLiteral("%1 de %2").arg(ppViewer1->findIndex()).arg(ppViewer1->findCount()));
    else
        L_Localizar->setText(EdLocalizar->text().trimmed().isEmpty() ? QString()
                                                                      : QStringLiteral("Nenhuma ocorrência"));
}

void TF_Preview::FecharLocalizar()
{
    // Ends the search in the viewer along with the bar, and the focus returns to the pages so that
    // the paging keys work at once.
    ppViewer1->clearFind();
    L_Localizar->clear();
    PainelLocalizar->hide();
    ppViewer1->setFocus();
}

// Reads the button's state because the connection drops the argument of toggled.
void TF_Preview::B_IndiceClick() { PainelNavegacao->setVisible(B_Indice->isChecked()); }
