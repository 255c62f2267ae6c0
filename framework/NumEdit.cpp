/*
 * Edits one decimal number as text, turning each key press into a change that respects the sign,
 * the comma and the number of decimals. keyPressEvent reduces a key to a character code, and
 * typeChar passes that code through its numbered steps, each of which ends the work or prepares
 * text and caret for the next. Gaining the focus rewrites and selects the text; losing it checks
 * the range and either emits exited or takes the focus back. Without the focus, paintEvent draws
 * the formatted number itself, so thousands separators never have to enter the text.
 */
#include "NumEdit.h"
#include "ui/dialogs.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

namespace {
// Character codes start at 0, so -1 cannot be mistaken for one.
constexpr int kNone = -1;
const QLocale& brazil()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}
// Switching windows or opening a popup is not leaving the box: it causes no range check and
// neither entered nor exited.
bool isWindowSwitch(Qt::FocusReason r) { return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason; }
} // namespace

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(fixedText(0));
}

QString TNumEdit::fixedText(double v) const
{
    // QString::number writes a full stop in any locale, hence the replacement. With two decimals,
    // 1234.5 becomes "1234,50".
    QString s = QString::number(v, 'f', decimals_);
    s.replace(u'.', kDecimalSeparator);
    return s;
}

double TNumEdit::value() const
{
    const QString t = text();
    // Without this test, a text equal to the name "NumEdit1" would be read as 1 from its last
    // digit.
    if (!objectName().isEmpty() && t == objectName())
        return 0;
    // The leading zero lets an empty text or ",5" parse, as 0 and 0.5. Characters that are neither
    // digits nor the first comma are skipped, so "1.234,56" gives 1234.56.
    QString digits = QStringLiteral("0");
    bool separator = false;
    for (QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        } else if (c == kDecimalSeparator && !separator) {
            digits += u'.';
            separator = true;
        }
    }
    const double v = digits.toDouble();
    // The minus counts only as the first character, and a lone "-" stays plain 0.
    if (digits != QLatin1String("0") && t.indexOf(u'-') == 0)
        return -v;
    return v;
}

void TNumEdit::setValue(double v)
{
    // The range is not checked here; that happens when the focus leaves.
    setText(fixedText(v));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::setDecimals(int d)
{
    // Read before the precision changes, because the text is rewritten with the new one. Going
    // from two decimals to one turns "1,26" into "1,3", and going back gives "1,30".
    const double v = value();
    decimals_ = qBound(0, d, 255);
    setValue(v);
}

void TNumEdit::setShowSeparator(bool on)
{
    if (on == showSeparator_)
        return;
    showSeparator_ = on;
    update();
}

void TNumEdit::setAlignment(Qt::Alignment a)
{
    a &= Qt::AlignHorizontal_Mask;
    if (a == alignment())
        return;
    QLineEdit::setAlignment(a | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
}

QString TNumEdit::displayText() const
{
    if (showSeparator_)
        return brazil().toString(value(), 'f', decimals_);
    return fixedText(value());
}

// --- keys ---

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    emit keyDown(e->key(), e->modifiers());
    // Only keys that produce a character go through the number rules; the rest (arrows, Home,
    // Delete...) edit as usual.
    int k = kNone;
    const int key = e->key();
    // Ctrl with a letter becomes its control code, so Ctrl+C is 3, Ctrl+V is 22 and Ctrl+X is 24,
    // the values typeChar lets through. Enter and Esc get codes that it refuses with a beep.
    if (key == Qt::Key_Backspace)
        k = 8;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        k = 13;
    else if (key == Qt::Key_Escape)
        k = 27;
    else if ((e->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        k = key - Qt::Key_A + 1;
    else if (!e->text().isEmpty() && e->text().at(0).isPrint())
        k = e->text().at(0).unicode();
    if (k == kNone || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    e->accept();
    typeChar(QChar(k), e);
}

void TNumEdit::typeChar(QChar k, QKeyEvent* e)
{
    // 1. Filter.
    if (k == u',' || k == u'.')
        k = kDecimalSeparator;
    const ushort c = k.unicode();
    bool ok = c == 3 || c == 8 || c == 22 || c == 24 || k == kDecimalSeparator || k == u'-'
              || (k >= u'0' && k <= u'9');
    // Nothing may be typed in front of the sign.
    if (ok && value() < 0 && cursorPosition() == 0 && !hasSelectedText() && k != u'-')
        ok = false;
    if (ok && k == kDecimalSeparator && decimals_ == 0)
        ok = false;
    if (!ok) {
        kv::ui::dialogs().beep();
        return;
    }
    // 2. Sign toggle, in place, the caret staying on its digit.
    if (k == u'-' && !allSelected()) {
        // The caret moves with the added or removed sign: "12,00" with the caret at 1 becomes
        // "-12,00" with the caret at 2. A value of zero keeps its text.
        const double v = value();
        const QString before = text();
        const int pos = cursorPosition();
        QString after = before;
        if (v > 0)
            after.prepend(u'-');
        else if (v < 0)
            after.remove(0, 1);
        setText(after);
        setCursorPosition(qBound(0, pos + int(after.size() - before.size()), int(after.size())));
        return;
    }
    // 3. Decimal jump.
    if (k == kDecimalSeparator) {
        const int n = int(text().size());
        // One more than the index, so p is the caret position just after the comma, and 0 means
        // there is none.
        const int p = int(text().indexOf(kDecimalSeparator)) + 1;
        if (p > 0 && !allSelected()) {
            setCursorPosition(p);
            return;
        }
        const int pos = cursorPosition();
        // A comma typed into digits keeps at most decimals_ of them behind it. With two decimals,
        // "12345" and the caret at 1 is cut to "123", and the comma then makes "1,23".
        if (!allSelected() && pos + decimals_ < n) {
            setText(text().left(pos + decimals_));
            setCursorPosition(pos);
        }
    }
    // 4. Decimal room.
    if (c != 8) {
        const int n = int(text().size());
        const int p = int(text().indexOf(kDecimalSeparator)) + 1;
        const int pos = cursorPosition();
        // With the decimals full, the last one makes room: typing 7 after the comma of "12,50"
        // cuts it to "12,5" and yields "12,75". At the end of the text there is nothing to push
        // out, hence the beep.
        if (p > 0 && pos >= p && n - p >= decimals_ && !hasSelectedText()) {
            if (pos < n) {
                setText(text().left(n - 1));
                setCursorPosition(pos);
            } else {
                kv::ui::dialogs().beep();
                return;
            }
        }
    }
    if (c == 3 || c == 8 || c == 22 || c == 24) {
        QLineEdit::keyPressEvent(e); // copy, backspace, paste, cut as the edit does them
        return;
    }
    // 5. The box does not scroll: typing stops where the text would leave its visible width.
    const int from = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString typed = text().left(from) + k + text().mid(from + int(selectedText().size()));
    if (fontMetrics().horizontalAdvance(typed) > visibleTextWidth()) {
        kv::ui::dialogs().beep();
        return;
    }
    insert(QString(k));
}

int TNumEdit::visibleTextWidth() const
{
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int b = hasFrame() ? 1 : 0;
    return width() - 2 * fw - 2 * (textMargins().left() + b) - 1;
}

// --- focus and mouse ---

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    // Rewriting from the value brings the text back to its fixed form before editing starts.
    setText(fixedText(value()));
    QLineEdit::focusInEvent(e);
    if (!isWindowSwitch(e->reason()))
        emit entered();
    selectAll();
    // The focus arrives before the press is handled, and the press would place the caret and drop
    // the selection. The flag tells mousePressEvent to select again.
    selectOnClick_ = e->reason() == Qt::MouseFocusReason;
}

bool TNumEdit::inRange() const
{
    // Both limits at 0 mean no limit. Otherwise the limits themselves are valid values.
    if (minValue_ == 0 && maxValue_ == 0)
        return true;
    const double v = value();
    return minValue_ <= v && v <= maxValue_;
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    selectOnClick_ = false;
    if (isWindowSwitch(e->reason())) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    if (inRange()) {
        update();
        QLineEdit::focusOutEvent(e);
        emit exited();
        return;
    }
    QLineEdit::focusOutEvent(e);
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange();
    else
        kv::ui::dialogs().beep();
    // The focus is already on its way elsewhere: take it back once that has happened.
    QTimer::singleShot(0, this, [this] {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    });
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    // The click that brought the focus selects everything.
    if (selectOnClick_ && e->button() == Qt::LeftButton)
        selectAll();
    selectOnClick_ = false;
}

// --- painting ---

QPoint TNumEdit::displayTextOrigin() const
{
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const QRect r = rect().adjusted(fw, fw, -fw, -fw);
    const int b = hasFrame() ? 1 : 0;
    const int leftMargin = textMargins().left() + b;
    const int w = fontMetrics().horizontalAdvance(displayText());
    const int right = r.x() + r.width(); // one past the last pixel
    int x = r.left() + leftMargin;
    if (alignment() & Qt::AlignRight)
        x = right - w - leftMargin - 1;
    else if (alignment() & Qt::AlignHCenter)
        x = (r.left() + right - w) / 2;
    return {x, r.top() + b};
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    const int fw = hasFrame() ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    p.setClipRect(rect().adjusted(fw, fw, -fw, -fw));
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QPoint o = displayTextOrigin();
    // drawText expects the baseline, while displayTextOrigin gives the top of the line, so the
    // ascent is added.
    p.drawText(QPoint(o.x(), o.y() + fontMetrics().ascent()), displayText());
}
