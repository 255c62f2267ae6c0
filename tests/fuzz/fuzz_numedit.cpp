// The numeric edit's key rules on any sequence of keys, focus changes and pastes: it never
// crashes, and its value stays a number. The first bytes pick the decimals, the range and the
// clipboard; each byte after them is one action.
#include "framework/NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Replays input bytes as a user's session on one numeric edit. Three bytes configure it; each
// further byte, reduced modulo the key table's size plus three, becomes a key press with its
// release, a focus event or a value set from code. After each action the text is formatted, and a
// NaN value aborts. Successive inputs share the application object, but the edit is new for each.
struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
};

const Key kKeys[] = {
    {Qt::Key_0, {}, "0"}, {Qt::Key_1, {}, "1"}, {Qt::Key_5, {}, "5"}, {Qt::Key_9, {}, "9"},
    {Qt::Key_Comma, {}, ","}, {Qt::Key_Period, {}, "."}, {Qt::Key_Minus, {}, "-"}, {Qt::Key_Plus, {}, "+"},
    {Qt::Key_A, {}, "a"}, {Qt::Key_Space, {}, " "}, {Qt::Key_Backspace, {}, ""}, {Qt::Key_Delete, {}, ""},
    {Qt::Key_Left, {}, ""}, {Qt::Key_Right, {}, ""}, {Qt::Key_Home, {}, ""}, {Qt::Key_End, {}, ""},
    {Qt::Key_Left, Qt::ShiftModifier, ""}, {Qt::Key_Right, Qt::ShiftModifier, ""},
    {Qt::Key_Home, Qt::ShiftModifier, ""}, {Qt::Key_End, Qt::ShiftModifier, ""},
    {Qt::Key_A, Qt::ControlModifier, "\x01"}, {Qt::Key_C, Qt::ControlModifier, "\x03"},
    {Qt::Key_V, Qt::ControlModifier, "\x16"}, {Qt::Key_X, Qt::ControlModifier, "\x18"},
    {Qt::Key_Z, Qt::ControlModifier, "\x1a"}, {Qt::Key_Return, {}, "\r"}, {Qt::Key_Escape, {}, "\x1b"},
    {Qt::Key_Tab, {}, "\t"},
};
constexpr int kKeyCount = int(sizeof kKeys / sizeof kKeys[0]);

const char* const kClipboard[] = {"12,5", "-3", "abc", "1.234,56", "99999999999999999999999", "", "1e308", ",,,--", "0,0001"};

QApplication& application()
{
    static int argc = 1;
    static char name[] = "fuzz_numedit";
    static char* argv[] = {name, nullptr};
    // Built at the first call and kept for the life of the process. The platform variable has to
    // be set before the constructor reads it, and argc and argv are static because QApplication
    // keeps referring to them.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    application();
    if (size < 3)
        return 0;
    TNumEdit edit;
    edit.setDecimals(data[0] % 5);
    if (data[1] % 2) {
        edit.setMinValue(-100);
        edit.setMaxValue(100);
    }
    // Set anew for each input, so that a copy or cut made by an earlier one does not decide what a
    // paste inserts.
    QApplication::clipboard()->setText(QString::fromLatin1(kClipboard[data[2] % (sizeof kClipboard / sizeof kClipboard[0])]));
    for (size_t i = 3; i < size; ++i) {
        // With 28 keys the modulus is 31: remainders 0 to 27 are keys, 28 and 29 focus in and out,
        // 30 a set value.
        const int action = data[i] % (kKeyCount + 3);
        if (action == kKeyCount) {
            QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
            QCoreApplication::sendEvent(&edit, &in);
        } else if (action == kKeyCount + 1) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(&edit, &out);
        } else if (action == kKeyCount + 2) {
            // Byte 30 sets -0.25; byte 61, also action 30, sets 1234.5, beyond the optional limit
            // of 100.
            edit.setValue(data[i] % 2 ? 1234.5 : -0.25);
        } else {
            const Key& k = kKeys[action];
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, QString::fromLatin1(k.text));
            QCoreApplication::sendEvent(&edit, &press);
            QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, QString::fromLatin1(k.text));
            QCoreApplication::sendEvent(&edit, &release);
        }
        (void)edit.displayText();
        if (std::isnan(edit.value()))
            std::abort();
    }
    QCoreApplication::processEvents(); // the focus retaken after a range failure
    return 0;
}
