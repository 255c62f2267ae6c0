/*
 * Opens the calendar popup from the keyboard by turning Alt+Down or F4 into a made-up mouse press
 * on the arrow, handed straight to the base class.
 */
#include "date_edit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace kv::ui {

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
}

void DateEdit::showCalendar()
{
    if (!calendarPopup() || !isEnabled() || isReadOnly())
        return;
    // The toolkit opens the calendar only from a press on the arrow, so the press is given.
    QStyleOptionComboBox option;
    // The arrow's place depends on the style, so it is asked for with the geometry of an editable
    // combo box.
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QDateEdit::mousePressEvent(&press);
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    // Modifiers must match exactly: Ctrl+F4 goes to the base class.
    const bool altDown = e->key() == Qt::Key_Down && e->modifiers() == Qt::AltModifier;
    const bool f4 = e->key() == Qt::Key_F4 && e->modifiers() == Qt::NoModifier;
    if (calendarPopup() && (altDown || f4)) {
        showCalendar();
        // Consumed even when a read-only edit opens nothing.
        e->accept();
        return;
    }
    QDateEdit::keyPressEvent(e);
}

} // namespace kv::ui
