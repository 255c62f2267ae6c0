#pragma once
#include <QLineEdit>

// A one-line edit for one decimal number. Focused, it shows plain fixed-point text edited under
// strict key rules (digits, one decimal comma, a sign toggle, a fixed number of decimals); not
// focused, it paints the number itself with thousands separators. Numbers read and print with the
// module's Brazilian settings (decimal comma, thousands full stop) whatever the machine's locale.
// The text is the only store of the number: value() reads it every time.
class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    double value() const;
    void setValue(double v);
    int decimals() const { return decimals_; }
    void setDecimals(int d); // 0..255
    double minValue() const { return minValue_; }
    void setMinValue(double v) { minValue_ = v; }
    double maxValue() const { return maxValue_; }
    void setMaxValue(double v) { maxValue_ = v; }
    bool showSeparator() const { return showSeparator_; }
    void setShowSeparator(bool on);
    Qt::Alignment alignment() const { return QLineEdit::alignment() & Qt::AlignHorizontal_Mask; }
    void setAlignment(Qt::Alignment a); // left, right (the default) or centre

    // The text painted when the box has no focus, and where it goes.
    QString displayText() const;
    QPoint displayTextOrigin() const; // left end of the text, top of its line
    int visibleTextWidth() const;     // pixels of text the box shows without scrolling

    static constexpr QChar kDecimalSeparator = u',';
    static constexpr QChar kThousandsSeparator = u'.';

signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers); // every key, before the box handles it
    void entered();    // focus came in (not on a mere window switch)
    void exited();     // focus left and the value passed the range check
    void outOfRange(); // when connected, called instead of the beep of a failed range check

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QString fixedText(double v) const;
    bool allSelected() const { return selectedText() == text(); }
    bool inRange() const;
    void typeChar(QChar k, QKeyEvent* e);

    int decimals_ = 2;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool showSeparator_ = true;
    bool selectOnClick_ = false;
};
