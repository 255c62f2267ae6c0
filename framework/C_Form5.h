#pragma once
#include "ui/guard.h"

#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QStyle>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QToolButton;

// The Enter rule every window of the suite shares, for the character `Key` the window sees
// before its focused control: Enter moves to the next control (`nextControl`) and is swallowed
// (Key becomes 0); in the data-aware grid it selects the next column, wrapping to the first,
// and the grid still gets the Enter; in a memo it is left alone for a new line.
void Form5EnterRule(QWidget* focused, char16_t& Key, const std::function<void()>& nextControl);

// The white toolbar strip across the top of every window: 37 pixels high, a 5-pixel spacer,
// the 30-pixel tool bar and a bottom line.
class TForm5ToolStrip : public QFrame {
    Q_OBJECT
public:
    explicit TForm5ToolStrip(QWidget* form);

    QFrame* Bevel_Panel;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;

    // A flat speed button on ToolBar1, 65 x 26, navy bold, picture above the caption.
    QToolButton* addSpeedButton(const char* name, int left, const QString& caption, const QString& hint);
    // As a tool bar does: hidden controls take no room, the others close up in this order from `left`.
    void closeUp(int left, std::initializer_list<QWidget*> inOrder);
    // The same with one of the style's pictures; caption and hint in UTF-8.
    QToolButton* addSpeedButton(const char* name, int left, const char* caption, const char* hint,
                                QStyle::StandardPixmap picture);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override; // follows the form's width
};

// Only the look: caption, fixed border, 398 x 210 client area, the toolbar strip.
class TF_Global_Form5 : public kv::ui::Guarded<QDialog> {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    TForm5ToolStrip* Panel_ToolBar;
    QFrame* Bevel_Panel;
    QFrame* Panel_TopToolBar;
    QWidget* ToolBar1;
    QFrame* Panel_Separator_1;
};

// The plain window: "&Sair" and Escape close it, Enter moves to the next field.
//
// Creation steps run from the constructors, so a descendant's always follow its base's. Show
// runs FormShow; the deferred release (and, failing that, destruction) runs FormDestroy while
// the whole window still exists. A descendant overriding one of them calls the base first.
class TF_Single_Form5 : public TF_Global_Form5 {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton* B_Sair;
    QMenu* PopupMenu3;
    QAction* Sair1;

    virtual void FormShow(QObject* Sender);
    virtual void FormDestroy(QObject* Sender);
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);
    virtual void B_SairClick(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

protected:
    void FormCreate(QObject* Sender);
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool destroyed_ = false;
};

// The suite's window font, "MS Sans Serif" 8 point, through its metric-compatible stand-in.
QFont Form5Font(bool bold = false);

// Key preview: the character a key event types, as the window's key-press handler sees it
// (Enter as 13); 0 for keys that type nothing.
char16_t Form5KeyChar(const QKeyEvent* e);

// Key preview as both window families do it: a key on its way to the focused control of `window`
// goes first to `keyPress` (inside the guard); true when it swallowed the key.
bool Form5PreviewKey(QWidget* window, QObject* watched, QEvent* e, const std::function<void(char16_t&)>& keyPress);
