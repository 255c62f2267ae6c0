#pragma once
#include <QDateEdit>

namespace kv::ui {

// A date edit whose calendar opens from the keyboard as a drop-down list's does: Alt+Down or F4
// (the toolkit's own date edit steps the day on Alt+Down and ignores F4).
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Opens the calendar under the edit, as a click on its arrow does.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace kv::ui
