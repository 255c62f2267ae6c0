/*
 * Builds the common window of the suite: a white toolbar strip, flat speed buttons, the shared
 * font and the keyboard rules. Each plain window installs itself as an event filter on the whole
 * application; a key press on its way to the focused control passes through Form5PreviewKey to
 * FormKeyPress, which may swallow it by setting the character to 0. Showing the window leads to
 * FormShow, and its deferred deletion to FormDestroy, which a flag keeps from running twice.
 */
#include "C_Form5.h"

#include "report/fonts.h"
#include "ui/data_grid.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextEdit>
#include <QToolButton>

namespace {

// A speed button: picture above the caption, both from the top. The style's own spacing for a
// caption under a picture leaves the caption's descenders outside 26 pixels.
class SpeedButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        // The panel is drawn only under the mouse, pressed or checked; otherwise the button stays
        // flat.
        if (opt.state & (QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On))
            p.drawPrimitive(QStyle::PE_PanelButtonTool, opt);
        const QFontMetrics fm(font());
        // Centres picture, one-pixel gap and caption as one block. With 26 pixels of height, a
        // 12-pixel picture and a 13-pixel font the rest is 0, so the picture starts at 0 and the
        // caption at 13; a taller font would give a negative start, which becomes 0.
        int y = qMax(0, (height() - iconSize().height() - 1 - fm.height()) / 2);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        p.drawPixmap((width() - iconSize().width()) / 2, y, icon().pixmap(iconSize(), mode));
        y += iconSize().height() + 1;
        p.drawItemText(QRect(0, y, width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                       palette(), isEnabled(), text(), QPalette::ButtonText);
    }
};

const QColor Navy(0, 0, 128);

void paintWhite(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
}

// The control the focused widget belongs to: editors inside a spin box, combo box or view
// count as that control.
template<typename T>
T* controlOf(QWidget* focused)
{
    // The window itself is still tested before the walk stops, but nothing above it, so a control
    // of a parent window is never returned.
    for (QWidget* w = focused; w; w = w->parentWidget()) {
        if (auto* c = qobject_cast<T*>(w))
            return c;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

void Form5EnterRule(QWidget* focused, char16_t& Key, const std::function<void()>& nextControl)
{
    if (Key != 13 || !focused)
        return;
    // Tested before the memos, so a text editor opened inside a grid counts as the grid. Key stays
    // 13 on this path. With 3 fields, column 1 moves to 2, and 2 goes back to 0.
    if (auto* grid = controlOf<kv::ui::DataGrid>(focused)) {
        const int fields = grid->fieldCount();
        if (fields > 0) {
            const int column = grid->selectedColumn();
            grid->setSelectedColumn(column + 1 < fields ? column + 1 : 0);
        }
        return; // the grid still receives the Enter
    }
    if (controlOf<QPlainTextEdit>(focused) || controlOf<QTextEdit>(focused))
        return; // a new line in the memo
    Key = 0;
    nextControl();
}

QFont Form5Font(bool bold)
{
    kv::report::installFontSubstitutions();
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(bold);
    return f;
}

char16_t Form5KeyChar(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return 13;
    // Keys such as arrows and function keys have no text and give 0. Only the first UTF-16 unit is
    // taken from longer text.
    const QString text = e->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

// ---------------------------------------------------------------------------------------------

TForm5ToolStrip::TForm5ToolStrip(QWidget* form) : QFrame(form)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFrameShape(QFrame::NoFrame);
    paintWhite(this);
    // Qt holds back the resize event of a widget not yet shown, so resizeEvent, which uses the
    // three children created below, does not run before they exist.
    setGeometry(0, 0, form->width(), 37);
    form->installEventFilter(this); // aligned to the top: as wide as the form, whatever its size

    Panel_TopToolBar = new QFrame(this);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(Panel_TopToolBar);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(ToolBar1);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
}

bool TForm5ToolStrip::eventFilter(QObject* watched, QEvent* e)
{
    // Only the width follows the form; the height stays. The event is passed on, so the form still
    // handles its own resize.
    if (watched == parent() && e->type() == QEvent::Resize)
        resize(parentWidget()->width(), height());
    return QFrame::eventFilter(watched, e);
}

void TForm5ToolStrip::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    Panel_TopToolBar->setGeometry(0, 0, width(), 5);
    ToolBar1->setGeometry(0, 5, width(), 30);
    // At 37 pixels the line starts at 34, while the tool bar reaches down to 35: they share one
    // row, and the line, created later, is drawn on top.
    Bevel_Panel->setGeometry(0, height() - 3, width(), 3);
}

QToolButton* TForm5ToolStrip::addSpeedButton(const char* name, int left, const QString& caption, const QString& hint)
{
    auto* b = new SpeedButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(left, 2, 65, 26);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    // Speed buttons never take the focus, so a run leaves the filter control where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(12, 12));
    b->setFont(Form5Font(true));
    // Disabled, the caption keeps the style's grey: a button that cannot act looks it.
    QPalette pal = b->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        pal.setColor(group, QPalette::ButtonText, Navy);
    b->setPalette(pal);
    return b;
}

void TForm5ToolStrip::closeUp(int left, std::initializer_list<QWidget*> inOrder)
{
    // isHidden reports an explicit hide, not whether the window is on screen, so the result does
    // not depend on the parent being visible. From 0, widths 65, hidden and 65 give positions 0
    // and 65.
    for (QWidget* w : inOrder) {
        if (w->isHidden())
            continue;
        w->move(left, w->y());
        left += w->width();
    }
}

QToolButton* TForm5ToolStrip::addSpeedButton(const char* name, int left, const char* caption, const char* hint,
                                             QStyle::StandardPixmap picture)
{
    QToolButton* b = addSpeedButton(name, left, QString::fromUtf8(caption), QString::fromUtf8(hint));
    b->setIcon(style()->standardIcon(picture));
    return b;
}

// ---------------------------------------------------------------------------------------------

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : Guarded<QDialog>(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(Form5Font());
    // Set before the strip is created, because the strip takes its first width from the form.
    setFixedSize(398, 210);

    Panel_ToolBar = new TForm5ToolStrip(this);
    Bevel_Panel = Panel_ToolBar->Bevel_Panel;
    Panel_TopToolBar = Panel_ToolBar->Panel_TopToolBar;
    ToolBar1 = Panel_ToolBar->ToolBar1;

    Panel_Separator_1 = new QFrame(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    paintWhite(Panel_Separator_1);
    Panel_Separator_1->setGeometry(0, 0, 1, 30);
}

// ---------------------------------------------------------------------------------------------

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    // Sizeable, with the system menu and minimise only.
    setMinimumSize(0, 0);
    // Together with the zero minimum, this lifts the fixed size set by the base constructor.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    B_Sair = Panel_ToolBar->addSpeedButton("B_Sair", 1, QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(B_Sair, &QToolButton::clicked, this, kv::ui::guard(this, [this] { B_SairClick(B_Sair); }));

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    // The context menu's shortcut works wherever the focus is inside the window.
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });
    connect(Sair1, &QAction::triggered, this, kv::ui::guard(this, [this] { Sair1Click(Sair1); }));

    // Key presses go to the focused child, not to the window, so the filter sits on the
    // application and eventFilter sees the events of its other windows too.
    qApp->installEventFilter(this); // key preview
    // Still inside the constructor: virtual calls made by events processed now reach this class's
    // versions, not a descendant's.
    FormCreate(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Done first, so that no event reaches eventFilter while the window is being taken apart.
    qApp->removeEventFilter(this);
    // Destroyed without the deferred release: what is left of the window still runs its part.
    if (!destroyed_) {
        destroyed_ = true;
        // By now the descendant's part is gone, so only this class's FormDestroy can run; a
        // descendant's override runs through the deferred deletion alone.
        kv::ui::guarded(this, [this] { TF_Single_Form5::FormDestroy(this); });
    }
}

void TF_Single_Form5::FormCreate(QObject*)
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject*)
{
}

void TF_Single_Form5::FormDestroy(QObject*)
{
}

void TF_Single_Form5::FormKeyPress(QObject*, char16_t& Key)
{
    Form5EnterRule(QApplication::focusWidget(), Key, [this] { focusNextPrevChild(true); });
}

void TF_Single_Form5::B_SairClick(QObject*)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject*)
{
    // Going through the button gives Escape and the menu the same path as a click; with B_Sair
    // disabled, click() does nothing.
    B_Sair->click();
}

bool TF_Single_Form5::event(QEvent* e)
{
    // The object is still whole here, so the virtual call reaches the descendant's FormDestroy.
    // The flag is set first, which keeps the destructor from running it again.
    if (e->type() == QEvent::DeferredDelete && !destroyed_) {
        destroyed_ = true;
        kv::ui::guarded(this, [this] { FormDestroy(this); });
    }
    return TF_Global_Form5::event(e);
}

bool Form5PreviewKey(QWidget* window, QObject* watched, QEvent* e, const std::function<void(char16_t&)>& keyPress)
{
    // Seen once, on its way to the focused control of this window.
    auto* target = static_cast<QWidget*>(watched);
    // Qt offers an unaccepted key to the parent widgets in turn, and the filter sees each attempt;
    // only the one for the focused widget counts. The caller must already have checked that this
    // is a key press on a widget, since the casts do not.
    if (target != QApplication::focusWidget() || target->window() != window)
        return false;
    bool swallowed = false;
    kv::ui::guarded(window, [&] {
        char16_t key = Form5KeyChar(static_cast<QKeyEvent*>(e));
        if (key == 0)
            return;
        keyPress(key);
        swallowed = key == 0;
    });
    return swallowed;
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType())
        return TF_Global_Form5::eventFilter(watched, e);
    return Form5PreviewKey(this, watched, e, [this](char16_t& key) { FormKeyPress(this, key); });
}

void TF_Single_Form5::showEvent(QShowEvent* e)
{
    // A window worked from the keyboard shows where the focus is from the start, not only after
    // the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    TF_Global_Form5::showEvent(e);
    // A spontaneous show comes from the window system, for instance on restoring a minimised
    // window, and must not run FormShow again.
    if (!e->spontaneous())
        FormShow(this);
}
