/*
 * Drives the numeric edit box and the report preview window through simulated keys, clicks, focus
 * changes and wheel turns, then checks text, caret, page, zoom and scroll position. Most tests of
 * the box use EditWindow, which adds a neighbour to take the focus, while the preview tests mostly
 * use Preview, a live six-page report, or PagesPreview, a ready document of a chosen length. Beeps
 * and error messages are collected in a ScriptedDialogs object shared by the tests, so init()
 * resets it before each one. Focus is itself part of what is tested: entering the page box can
 * regenerate the report, and leaving it goes to the page typed, so the order of setFocus() calls
 * matters.
 */
#include "framework/NumEdit.h"
#include "framework/U_Preview.h"
#include "report/display_list.h"
#include "report/pipeline.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/scripted_dialogs.h"

#include <QComboBox>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kv::report;

namespace {

// A window holding the box under test and a neighbour to move the focus to.
struct EditWindow {
    // Declared before the two edits because they are created with its address. As their parent it
    // also deletes them, so the struct needs no destructor.
    QWidget window;
    TNumEdit* edit = new TNumEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    EditWindow()
    {
        auto* l = new QVBoxLayout(&window);
        l->addWidget(edit);
        l->addWidget(other);
        edit->setObjectName("NumEditTest");
        window.resize(200, 80);
        window.show();
        QApplication::setActiveWindow(&window);
        // Starting on the neighbour makes a later setFocus() on the box a real entry, with the
        // rewriting and selecting that go with it.
        other->setFocus();
    }
    void focusWith(const QString& text, int cursor, bool all)
    {
        // Focus comes first because entering the box rewrites its text and selects it. Done the
        // other way round, the text and caret asked for here would be lost.
        edit->setFocus();
        edit->setText(text);
        if (all)
            edit->selectAll();
        else
            edit->setCursorPosition(cursor);
    }
};

void type(QWidget* w, const QString& keys)
{
    // Backspace and Return are sent as key codes, and the other characters go one at a time, so
    // the box judges each keystroke against the text left by the one before.
    for (QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(w, Qt::Key_Backspace);
        else if (c == u'\r')
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::keyClicks(w, QString(c));
    }
}

// Horizontal extent of the dark pixels of a grabbed widget, inside its frame.
std::pair<int, int> ink(QWidget* w)
{
    const QImage img = w->grab().toImage();
    // With no dark pixel found these starting values come back unchanged, so lo is greater than
    // hi. Callers can tell a blank widget by testing hi > lo.
    int lo = img.width(), hi = -1;
    // Three pixels are skipped on each side so that the frame is not taken for text. The
    // coordinates are those of the grabbed image, which has more pixels than the widget's logical
    // size on a scaled screen.
    for (int x = 3; x < img.width() - 3; ++x)
        for (int y = 3; y < img.height() - 3; ++y)
            if (qGray(img.pixel(x, y)) < 100) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return {lo, hi};
}

} // namespace

class TstFramework : public QObject {
    Q_OBJECT
    // Beeps and the error boxes of handlers that failed, as the person would have met them.
    kv::ui::ScriptedDialogs script_;

private slots:
    void initTestCase()
    {
        // The expected texts use a comma for decimals and full stops for groups. Under a US
        // default, which has them the other way round, they can come out right only if the code
        // does not rely on the default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // not the module's
    }
    void init()
    {
        script_.beeps = 0;
        script_.messages.clear();
    }

    // ---- the numeric edit ----

    void keys_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("cursor"); // -1: all selected
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("beeps");
        // The start text is wholly selected, so the "1" replaces "0,00" and the rest is appended,
        // leaving the caret at 6.
        QTest::newRow("number with decimals") << 2 << "0,00" << -1 << "1234,5" << "1234,5" << 6 << 0;
        QTest::newRow("full stop is the comma") << 2 << "12" << 2 << "." << "12," << 3 << 0;
        QTest::newRow("no decimals: comma") << 0 << "12" << 2 << "," << "12" << 2 << 1;
        QTest::newRow("no decimals: full stop") << 0 << "12" << 2 << "." << "12" << 2 << 1;
        // The text already has a comma, so typing another moves the caret behind it, from 0 to 2.
        // The 7 then goes in there: "1,5" becomes "1,75" with the caret at 3.
        QTest::newRow("second separator jumps") << 2 << "1,5" << 0 << ",7" << "1,75" << 3 << 0;
        // A comma after the "1" would give "1,23456". Two decimals are allowed, so the tail is cut
        // to "1,23" and the caret stays behind the comma, at 2.
        QTest::newRow("separator cuts to the decimals") << 2 << "123456" << 1 << "," << "1,23" << 2 << 0;
        QTest::newRow("decimals full, at the end") << 2 << "12,34" << 5 << "9" << "12,34" << 5 << 1;
        // Inside full decimals a digit overwrites the one to its right: at 4 the 9 replaces the 4.
        // At the end, as in the row above, there is nothing to overwrite, so the key is refused
        // with a beep.
        QTest::newRow("decimals full, inside") << 2 << "12,34" << 4 << "9" << "12,39" << 5 << 0;
        QTest::newRow("backspace inside decimals") << 2 << "12,34" << 4 << "\b" << "12,4" << 3 << 0;
        // The sign is put in front wherever the caret stands, and the caret moves along with its
        // digit, from 1 to 2. A second minus, in the next row, undoes both.
        QTest::newRow("minus negates in place") << 0 << "25" << 1 << "-" << "-25" << 2 << 0;
        QTest::newRow("minus twice") << 0 << "25" << 1 << "--" << "25" << 1 << 0;
        QTest::newRow("minus on zero") << 0 << "0" << 1 << "-" << "0" << 1 << 0;
        // With everything selected the minus starts a new number instead of negating the old one,
        // so a lone "-" has to be a permitted text while typing.
        QTest::newRow("minus replaces a selection") << 0 << "25" << -1 << "-" << "-" << 1 << 0;
        QTest::newRow("nothing before the sign") << 0 << "-25" << 0 << "1" << "-25" << 0 << 1;
        // Three keys that the box refuses, Enter among them, give three beeps and leave the text
        // alone.
        QTest::newRow("letter, space, enter") << 2 << "12" << 2 << "a \r" << "12" << 2 << 3;
    }

    void keys()
    {
        QFETCH(int, decimals);
        QFETCH(QString, start);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        EditWindow w;
        w.edit->setDecimals(decimals);
        w.focusWith(start, cursor, cursor < 0);
        type(w.edit, keys);
        // QTEST compares with the data column of the given name, so that column needs no QFETCH.
        QTEST(w.edit->text(), "text");
        QTEST(w.edit->cursorPosition(), "caret");
        QTEST(script_.beeps, "beeps");
    }

    void textToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << "1.234,5" << 1234.5;
        // A minus that is not in front is skipped and does not end the number, so the digits join
        // to 123.
        QTest::newRow("stray minus") << "12-3" << 123.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // The first comma is the decimal one and later ones are dropped, so "1,2,3" is read as
        // 1,23.
        QTest::newRow("second comma skipped") << "1,2,3" << 1.23;
        QTest::newRow("negative") << "-12,5" << -12.5;
        QTest::newRow("the box's name") << "NumEditTest" << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
    }

    void textToNumber()
    {
        QFETCH(QString, text);
        TNumEdit e;
        // One row uses this same name as the text. It must count as zero like other letters, not
        // as a special case.
        e.setObjectName("NumEditTest");
        e.setText(text);
        QTEST(e.value(), "value");
    }

    // A box that does not scroll takes no more digits than it can show.
    void typingStopsAtTheVisibleWidth()
    {
        EditWindow w;
        w.edit->setFixedWidth(34); // the preview's page box
        QFont bold = w.edit->font();
        bold.setBold(true);
        bold.setPointSize(10);
        w.edit->setFont(bold);
        w.edit->setFocus();
        w.edit->clear();
        type(w.edit, "1234567890");
        const QString shown = w.edit->text();
        // Both bounds matter: fewer than ten digits shows that the width stopped the typing, and
        // more than none shows that the box did not refuse everything.
        QVERIFY2(shown.size() < 10 && shown.size() > 0, qPrintable(shown));
        // What is kept must be the beginning of what was typed, so the digits refused are the
        // later ones and nothing scrolled out or was dropped from the middle.
        QVERIFY(QString("1234567890").startsWith(shown));
        QVERIFY(w.edit->fontMetrics().horizontalAdvance(shown) <= w.edit->visibleTextWidth());
        // A digit replacing a selection still fits and is taken.
        w.edit->selectAll();
        // The fit has to be judged on the text that would result, with the selection gone. Adding
        // the new digit to the old full width would refuse it.
        type(w.edit, "7");
        QCOMPARE(w.edit->text(), QString("7"));
    }

    void focusRewritesAndPaintsGrouped()
    {
        EditWindow w;
        w.edit->setFocus();
        type(w.edit, "1234,5");
        w.other->setFocus();
        // Leaving the box fills up the decimals, so "1234,5" becomes 1234,50, and the grouping is
        // added to the displayed text.
        QCOMPARE(w.edit->displayText(), QString("1.234,50"));
        w.edit->setShowSeparator(false);
        QCOMPARE(w.edit->displayText(), QString("1234,50"));
        w.edit->setFocus();
        // On entry the group separators are gone from the text, even if they were painted before,
        // and the whole number is selected so that typing replaces it.
        QCOMPARE(w.edit->text(), QString("1234,50"));
        QCOMPARE(w.edit->selectedText(), QString("1234,50"));
        // A value set while the box has the focus gives the same result as an entry: formatted to
        // the current decimals, without grouping, all selected.
        w.edit->setValue(-3);
        QCOMPARE(w.edit->text(), QString("-3,00"));
        QCOMPARE(w.edit->selectedText(), QString("-3,00"));
        w.edit->setDecimals(1);
        QCOMPARE(w.edit->text(), QString("-3,0"));
    }

    void rangeCheck_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("above") << 1.0 << 10.0 << "11" << false;
        QTest::newRow("inside") << 1.0 << 10.0 << "5" << true;
        QTest::newRow("bounds included") << 1.0 << 10.0 << "10" << true;
        // Once a maximum is set, a minimum of 0 is a real bound, so -3 is refused. With both at 0,
        // as in the next row, there is no range and -999 passes.
        QTest::newRow("only a maximum: lower bound 0") << 0.0 << 10.0 << "-3" << false;
        QTest::newRow("no range") << 0.0 << 0.0 << "-999" << true;
    }

    void rangeCheck()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        EditWindow w;
        w.edit->setDecimals(0);
        w.edit->setMinValue(min);
        w.edit->setMaxValue(max);
        QSignalSpy exited(w.edit, &TNumEdit::exited);
        // The caret is placed without a selection, so the selection found after a refusal must
        // come from the box itself.
        w.focusWith(typed, 0, false);
        w.other->setFocus();
        // The exited signal belongs to an accepted exit. A refused one gives a beep in its place,
        // and the neighbour does not keep the focus.
        QCOMPARE(exited.size(), accepted ? 1 : 0);
        QCOMPARE(script_.beeps, accepted ? 0 : 1);
        if (!accepted) {
            // The focus may come back only once pending events have run, hence a check that waits.
            QTRY_VERIFY(w.edit->hasFocus());
            QCOMPARE(w.edit->text(), typed); // left as typed
            QCOMPARE(w.edit->selectedText(), typed);
        }
    }

    void outOfRangeHandlerReplacesBeep()
    {
        EditWindow w;
        w.edit->setMinValue(1);
        w.edit->setMaxValue(10);
        // The spy is itself a connection to outOfRange, and having one is enough to silence the
        // beep expected in rangeCheck.
        QSignalSpy out(w.edit, &TNumEdit::outOfRange);
        w.focusWith("50", 0, false);
        w.other->setFocus();
        QCOMPARE(out.size(), 1);
        QCOMPARE(script_.beeps, 0);
    }

    void firstClickSelectsAll()
    {
        EditWindow w;
        w.edit->setDecimals(0);
        w.edit->setValue(12345);
        // The click that brings the focus must end with everything selected, not with a caret at
        // the point clicked. The second click finds the box focused and does place the caret,
        // which clears the selection.
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
        QVERIFY(w.edit->hasFocus());
        QCOMPARE(w.edit->selectedText(), QString("12345"));
        QTest::mouseClick(w.edit, Qt::LeftButton, {}, QPoint(5, w.edit->height() / 2));
        QVERIFY(!w.edit->hasSelectedText());
    }

    void paintedAlignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft);
        QTest::newRow("right") << int(Qt::AlignRight);
        QTest::newRow("centre") << int(Qt::AlignHCenter);
    }

    // Not focused, the box paints the grouped number where its alignment says.
    void paintedAlignment()
    {
        QFETCH(int, alignment);
        EditWindow w;
        w.edit->setFixedWidth(160);
        w.edit->setDecimals(0);
        w.edit->setValue(1234567);
        w.edit->setAlignment(Qt::Alignment(alignment));
        QVERIFY(!w.edit->hasFocus());
        const auto [lo, hi] = ink(w.edit);
        QVERIFY(hi > lo);
        const int width = w.edit->width();
        // Columns are counted from 0, so the last one is width - 1 and the right gap is measured
        // from there.
        const int gapLeft = lo, gapRight = width - 1 - hi;
        if (alignment == Qt::AlignLeft)
            QVERIFY2(gapLeft <= 6, qPrintable(QString::number(gapLeft)));
        else if (alignment == Qt::AlignRight)
            QVERIFY2(gapRight <= 7 && gapRight >= 2, qPrintable(QString::number(gapRight)));
        else
            QVERIFY2(qAbs(gapLeft - gapRight) <= 2, qPrintable(QString("%1 %2").arg(gapLeft).arg(gapRight)));
        // The ink must be wider than the seven bare digits, which it can be only if the separators
        // of "1.234.567" were painted too.
        QVERIFY(hi - lo > w.edit->fontMetrics().horizontalAdvance("1234567")); // separators drawn
    }

    // ---- the preview window ----

    void previewOpens()
    {
        Preview p;
        QCOMPARE(p.form.windowTitle(), QString("Visualização"));
        QCOMPARE(p.form.ppViewer1->currentPage(), 1);
        QCOMPARE(p.form.ppViewer1->zoomSetting(), Viewer::ZoomSetting::PageWidth);
        QCOMPARE(p.form.AdrockComboBox1->currentText(), QString("Largura da Página"));
        QCOMPARE(p.form.NumEdit1->value(), 1.0);
        QCOMPARE(p.runs, 1);
        // Layout goes on after the window is shown, so the total of pages is waited for and not
        // read at once.
        QTRY_COMPARE(p.form.L_Status->text(), QString("Página 1 de 6"));
        // The picture is saved only when KV_BINARY_DIR is set. The "-2x" in the name keeps a run
        // on a scaled screen from overwriting the picture of an ordinary one.
        const QString png = QString(qgetenv("KV_BINARY_DIR")).isEmpty()
                                ? QString()
                                : QString(qgetenv("KV_BINARY_DIR")) + "/tests/framework/preview"
                                      + (p.form.devicePixelRatio() > 1 ? "-2x" : "") + ".png";
        if (!png.isEmpty())
            QVERIFY(p.form.grab().save(png));
    }

    void previewPageBox()
    {
        Preview p;
        QTest::keyClick(&p.form, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(p.form.NumEdit1->hasFocus());
        QCOMPARE(p.runs, 2); // the first entry regenerates
        // Ctrl+G has selected the old number, so the 3 replaces it, and Return goes to that page.
        // The box still beeps for the Return, which accounts for the one beep below.
        type(p.form.NumEdit1, "3\r");
        QCOMPARE(p.form.ppViewer1->currentPage(), 3);
        QCOMPARE(p.form.NumEdit1->value(), 3.0);
        QCOMPARE(script_.beeps, 1); // Enter is no character of the box
        // From page 3, SpeedButton5 goes on by one page to 4 and SpeedButton6 to the last, 6. The
        // next two clicks, on SpeedButton4 and SpeedButton3, end on page 1.
        p.form.SpeedButton5->click();
        QCOMPARE(p.form.NumEdit1->value(), 4.0);
        p.form.SpeedButton6->click();
        QCOMPARE(p.form.NumEdit1->value(), 6.0);
        p.form.SpeedButton4->click();
        p.form.SpeedButton3->click();
        QCOMPARE(p.form.NumEdit1->value(), 1.0);
        // Leaving the box goes to its page too; a later entry does not regenerate.
        p.form.NumEdit1->setFocus();
        p.form.NumEdit1->setText("5");
        p.form.AdrockComboBox1->setFocus();
        QCOMPARE(p.form.ppViewer1->currentPage(), 5);
        p.form.NumEdit1->setFocus();
        QCOMPARE(p.runs, 2);
        // A pasted fraction is no page: the error goes to the handler, the window stays.
        p.form.NumEdit1->setText("3,5");
        QTest::keyClick(p.form.NumEdit1, Qt::Key_Return);
        QCOMPARE(script_.messageTexts(), QStringList{"'3,5' não é um valor inteiro válido"});
        QVERIFY(p.form.isVisible());
        QCOMPARE(p.form.ppViewer1->currentPage(), 5);
    }

    void previewScrollKeys_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("from"); // top, middle, bottom
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("expectedPage");
        // Names the scroll position expected afterwards. The up and down values are counted in
        // scroll steps from the middle, and "middle" means that the position did not change.
        QTest::addColumn<QString>("to"); // top, bottom, up10, down10, up1, down1
        const int none = 0, ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
        QTest::newRow("page down at bottom") << 2 << "bottom" << int(Qt::Key_PageDown) << none << 3 << "top";
        QTest::newRow("page down inside") << 2 << "middle" << int(Qt::Key_PageDown) << none << 2 << "down10";
        QTest::newRow("page up at top") << 2 << "top" << int(Qt::Key_PageUp) << none << 1 << "bottom";
        QTest::newRow("page up inside") << 2 << "middle" << int(Qt::Key_PageUp) << none << 2 << "up10";
        // Ctrl+End changes the page and keeps the scroll position, so the middle of page 2 becomes
        // the middle of page 6.
        QTest::newRow("ctrl+end") << 2 << "middle" << int(Qt::Key_End) << ctrl << 6 << "middle";
        QTest::newRow("ctrl+home") << 4 << "middle" << int(Qt::Key_Home) << ctrl << 1 << "middle";
        QTest::newRow("end") << 2 << "middle" << int(Qt::Key_End) << none << 2 << "bottom";
        // Adding Shift makes this no longer the Ctrl+End shortcut. It acts like plain End and
        // stays on page 2, at the bottom.
        QTest::newRow("shift+end is not ctrl+end") << 2 << "middle" << int(Qt::Key_End) << ctrl + shift << 2 << "bottom";
        QTest::newRow("home") << 2 << "middle" << int(Qt::Key_Home) << none << 2 << "top";
        QTest::newRow("down arrow") << 2 << "middle" << int(Qt::Key_Down) << none << 2 << "down1";
        QTest::newRow("up arrow") << 2 << "middle" << int(Qt::Key_Up) << none << 2 << "up1";
    }

    void previewScrollKeys()
    {
        QFETCH(int, page);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Preview p;
        Viewer* v = p.form.ppViewer1;
        // The keys go to the page box although the pages are what scrolls, so the test covers the
        // window's passing of keys on to the viewer.
        p.form.NumEdit1->setFocus();
        v->gotoPage(page);
        // The largest scroll position is the whole range less the part visible at one time. The
        // check that follows makes sure there is enough room for top, middle and bottom to be
        // clearly apart.
        const int bottom = v->scrollRange(Qt::Vertical) - v->clientHeight();
        QVERIFY(bottom > 200);
        const int step = v->scrollStep(Qt::Vertical);
        const int middle = bottom / 2;
        // Set after gotoPage(), since changing the page may itself move the scroll position.
        v->setScrollPosition(Qt::Vertical, from == "top" ? 0 : from == "bottom" ? bottom : middle);
        QTest::keyClick(p.form.NumEdit1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTEST(v->currentPage(), "expectedPage");
        QFETCH(QString, to);
        const int expected = to == "top" ? 0 : to == "bottom" ? bottom : to == "up10" ? middle - 10 * step
                             : to == "down10" ? middle + 10 * step : to == "up1" ? middle - step
                             : to == "down1" ? middle + step : middle;
        QCOMPARE(v->scrollPosition(Qt::Vertical), expected);
    }

    void previewZoom_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("percent");
        // A percent of 0 means that no percentage is checked, since the result depends on the size
        // of the window.
        QTest::newRow("whole page") << "Página Inteira" << int(Viewer::ZoomSetting::WholePage) << 0;
        QTest::newRow("normal size") << "Tamanho Normal" << int(Viewer::ZoomSetting::Percentage) << 100;
        QTest::newRow("10%") << "10%" << int(Viewer::ZoomSetting::Percentage) << 10;
        QTest::newRow("150%") << "150%" << int(Viewer::ZoomSetting::Percentage) << 150;
    }

    // A zoom choice moves the focus to the page box; only the first entry of a showing regenerates.
    void previewZoom()
    {
        QFETCH(QString, item);
        QFETCH(int, setting);
        QFETCH(int, percent);
        Preview p;
        p.form.AdrockComboBox1->setCurrentText(item);
        QCOMPARE(int(p.form.ppViewer1->zoomSetting()), setting);
        if (percent)
            QCOMPARE(p.form.ppViewer1->zoomPercentage(), percent);
        QVERIFY(p.form.NumEdit1->hasFocus());
        // The fixture counts the opening as run 1. The choice above moved the focus into the page
        // box for the first time in this showing, which made run 2, and the 50% choice below
        // enters it again without a further run.
        QCOMPARE(p.runs, 2);
        p.form.AdrockComboBox1->setCurrentText("50%");
        QCOMPARE(p.form.ppViewer1->zoomPercentage(), 50);
        QCOMPARE(p.runs, 2);
        // A new showing starts over: page width, and one regeneration again.
        p.form.hide();
        p.form.show();
        QCOMPARE(p.form.AdrockComboBox1->currentText(), QString("Largura da Página"));
        QCOMPARE(p.form.ppViewer1->zoomPercentage(), 50); // the change event did not run
        // The focus is first put elsewhere, so that the setFocus() on the page box is surely an
        // entry and can start the new showing's one regeneration.
        p.form.AdrockComboBox1->setFocus();
        p.form.NumEdit1->setFocus();
        QCOMPARE(p.runs, 3);
    }

    void previewEscapeCloses_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("page box") << "NumEdit1";
        QTest::newRow("zoom box") << "AdrockComboBox1";
        QTest::newRow("viewer") << "ppViewer1";
    }

    void previewEscapeCloses()
    {
        QFETCH(QString, focus);
        Preview p;
        auto* w = p.form.findChild<QWidget*>(focus);
        QVERIFY(w);
        w->setFocus();
        // The viewer may pass the focus to a widget inside it, so the key goes to the actual focus
        // widget, or to the window if there is none.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &p.form, Qt::Key_Escape);
        QVERIFY(!p.form.isVisible());
    }

    void previewExecuteIsModal()
    {
        Report report;
        MemoryPipeline data({"N"});
        data.addRow({1});
        report.pipeline = &data;
        report.detail.height = 5;
        report.detail.addDataText("n", {0, 0, 20, 5}, "N");
        TF_Preview form;
        // Queued before Execute() because that call does not return while the window is open. The
        // timer fires inside its event loop, checks the window and then closes it, which lets the
        // test go on.
        QTimer::singleShot(0, &form, [&] {
            QVERIFY(form.isModal() || form.isVisible());
            QVERIFY(form.windowState() & Qt::WindowMaximized);
            form.B_Sair->click();
        });
        form.Execute(&report);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.ppViewer1->currentPage(), 1);
    }

    void previewPrints()
    {
        Preview p;
        kv::ui::ScriptedDialogs d;
        // The print dialog is answered with a refusal, so nothing is printed. The count of two
        // shows that the shortcut and the button each opened it once.
        d.printAnswer = false;
        QTest::keyClick(&p.form, Qt::Key_P, Qt::ControlModifier);
        p.form.B_Imprime->click();
        QCOMPARE(d.printDialogs, 2);
    }

    // Printing while the preview is still laying out leaves the preview whole.
    void previewPrintsDuringGeneration()
    {
        Preview p;
        // A precondition: if the layout were already finished, the test would not cover printing
        // in the middle of it.
        QVERIFY(p.form.ppViewer1->isGenerating());
        QTemporaryDir dir;
        kv::ui::ScriptedDialogs d;
        // Takes the place of an accepted print dialog: it directs the printer to a PDF file in a
        // temporary directory, and returning true lets the printing go ahead.
        d.onPrint = [&](QPrinter& printer, const kv::ui::PrintOptions&) {
            printer.setOutputFileName(dir.filePath("printed.pdf"));
            return true;
        };
        p.form.B_Imprime->click();
        QVERIFY(QFile::exists(dir.filePath("printed.pdf")));
        p.form.ppViewer1->lastPage();
        QCOMPARE(p.form.ppViewer1->pageCount(), 6);
        // Page index 5 is the sixth page. With rows 0 to 29 at five a page it must hold 25 to 29,
        // so the print run took no rows away from the preview's own pass.
        QCOMPARE(p.form.ppViewer1->document()->pageTexts(5), QStringList({"25", "26", "27", "28", "29"}));
    }

    // The window's keys work whichever control has the focus (the page box would take Ctrl+Z
    // as undo).
    void previewKeysFromEveryControl_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("page box") << "NumEdit1";
        QTest::newRow("zoom box") << "AdrockComboBox1";
        QTest::newRow("viewer") << "ppViewer1";
        QTest::newRow("exit button") << "B_Sair";
    }

    void previewKeysFromEveryControl()
    {
        QFETCH(QString, focus);
        Preview p;
        kv::ui::ScriptedDialogs script;
        script.printAnswer = false;
        // The focus is put back on the row's control before each key, because the key before may
        // have moved it. Without that, the second and third shortcuts would be tried from
        // somewhere else.
        const auto press = [&](QKeyCombination key) {
            auto* w = p.form.findChild<QWidget*>(focus);
            w->setFocus();
            QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        };
        press(Qt::CTRL | Qt::Key_Z);
        QCOMPARE(QApplication::focusWidget(), p.form.AdrockComboBox1);
        press(Qt::CTRL | Qt::Key_G);
        QCOMPARE(QApplication::focusWidget(), p.form.NumEdit1);
        press(Qt::CTRL | Qt::Key_P);
        QCOMPARE(script.printDialogs, 1);
        // No beep means that the page box did not treat any of these shortcuts as a character to
        // refuse.
        QCOMPARE(script.beeps, 0);
    }

    // Ctrl+F finds a printed text on pages not laid out yet, steps through the occurrences both
    // ways, and Esc closes the bar, not the window.
    void previewFind()
    {
        Preview p;
        QVERIFY(p.form.ppViewer1->isGenerating());
        QVERIFY(!p.form.PainelLocalizar->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(p.form.PainelLocalizar->isVisible());
        QCOMPARE(QApplication::focusWidget(), p.form.EdLocalizar);
        QTest::keyClicks(p.form.EdLocalizar, "27");
        QTest::keyClick(p.form.EdLocalizar, Qt::Key_Return);
        // At five rows a page, 27 is on page 6. Reaching it while layout is still running means
        // that the search went on into pages that did not exist yet.
        QCOMPARE(p.form.ppViewer1->currentPage(), 6);
        QCOMPARE(p.form.L_Localizar->text(), QString("1 de 1"));
        QVERIFY(p.form.isVisible());
        // "2" is printed in 2, 12 and 20 to 29: from page 6 on, the first is 25... then round.
        p.form.EdLocalizar->setText("2");
        QTest::keyClick(p.form.EdLocalizar, Qt::Key_Return);
        // In printed order 2 is the first occurrence, 12 the second and 20 to 29 the third to
        // twelfth, which makes 25 the eighth. Shift+Enter goes back to 24, the seventh, on page 5.
        QCOMPARE(p.form.L_Localizar->text(), QString("8 de 12"));
        QTest::keyClick(p.form.EdLocalizar, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(p.form.L_Localizar->text(), QString("7 de 12"));
        QCOMPARE(p.form.ppViewer1->currentPage(), 5);
        // From the seventh, five steps reach the twelfth and the sixth goes round to the first,
        // the 2 on page 1.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(p.form.EdLocalizar, Qt::Key_Return);
        QCOMPARE(p.form.L_Localizar->text(), QString("1 de 12"));
        QCOMPARE(p.form.ppViewer1->currentPage(), 1);
        p.form.EdLocalizar->setText("nada disso");
        QTest::keyClick(p.form.EdLocalizar, Qt::Key_Return);
        QCOMPARE(p.form.L_Localizar->text(), QString("Nenhuma ocorrência"));
        QTest::keyClick(p.form.EdLocalizar, Qt::Key_Escape);
        QVERIFY(!p.form.PainelLocalizar->isVisible());
        QVERIFY(p.form.isVisible());
    }

    // The page box holds every page number of a long report, separators and all, with the
    // count beside it.
    void previewPageBoxHoldsLongReports_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1487") << 1487 << "1.487";
        QTest::newRow("12345") << 12345 << "12.345";
    }

    void previewPageBoxHoldsLongReports()
    {
        QFETCH(int, page);
        QFETCH(QString, shown);
        PagesPreview p(page);
        QCOMPARE(p.form.L_Paginas->text(), "de " + shown);
        p.form.ppViewer1->lastPage();
        QCOMPARE(p.form.NumEdit1->displayText(), shown);
        TNumEdit* box = p.form.NumEdit1;
        // Measured with the widest number of five digits and its separator, so the box is shown to
        // have room for more than the two page numbers in the table.
        QVERIFY(box->fontMetrics().horizontalAdvance(QStringLiteral("99.999")) <= box->visibleTextWidth());
        // Drawn whole: the ink of the number stays clear of the frame on both sides (in the
        // grabbed picture's pixels, which a 2x screen doubles).
        const auto [lo, hi] = ink(box);
        // ink() measures in pixels of the grabbed image, so the width is scaled to match. Since
        // ink() skips three columns on each side, a result of exactly 3 or width - 4 would mean
        // ink right at the edge it looks at.
        const int width = qRound(box->width() * box->devicePixelRatioF());
        QVERIFY2(lo > 3 && hi < width - 4, qPrintable(QString("%1..%2 of %3").arg(lo).arg(hi).arg(width)));
        QVERIFY(!p.form.L_Paginas->geometry().intersects(box->geometry()));
        QVERIFY(p.form.L_Paginas->fontMetrics().horizontalAdvance(p.form.L_Paginas->text())
                <= p.form.L_Paginas->width());
        // The zoom box shows its longest item whole.
        QComboBox* zoom = p.form.AdrockComboBox1;
        QVERIFY(zoom->width() >= zoom->sizeHint().width());
        // The combo box's geometry is relative to its parent and the parent's to the grandparent.
        // Moving the first by the parent's position puts both in the same coordinates before they
        // are compared.
        QVERIFY(zoom->parentWidget()->geometry().contains(zoom->geometry().translated(zoom->parentWidget()->pos())));
    }

    // Typing replaces the page number when the box got the focus by a click or by Ctrl+G, also
    // when it had the focus already for Ctrl+G.
    void previewPageBoxTypingReplaces_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("ctrl+g") << "ctrl+g";
        QTest::newRow("ctrl+g again") << "ctrl+g again";
    }

    void previewPageBoxTypingReplaces()
    {
        QFETCH(QString, how);
        PagesPreview p(1487);
        TNumEdit* box = p.form.NumEdit1;
        QCOMPARE(QApplication::focusWidget(), p.form.ppViewer1->scrollBox()); // the pages, at opening
        if (how == "click") {
            // The caret would land after the "1".
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
            if (how == "ctrl+g again") {
                // The selection left by the first Ctrl+G is removed and the caret put after the
                // "1", so that only the second Ctrl+G can have selected the number again.
                box->deselect();
                box->setCursorPosition(1);
                QTest::keyClick(box, Qt::Key_G, Qt::ControlModifier);
            }
        }
        QCOMPARE(QApplication::focusWidget(), box);
        // If the old number were not selected, the digits would mix with 1487. Typed after its
        // "1", for example, they would give 11450487.
        type(box, "1450\r");
        QCOMPARE(p.form.ppViewer1->currentPage(), 1450);
        QCOMPARE(box->value(), 1450.0);
    }

    // The page area pages as the page box does, and the wheel goes on across the ends of a page;
    // Ctrl with the wheel or with plus and minus zooms by steps.
    void previewPageAreaKeysAndWheel_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("from"); // top, middle, bottom of page 3
        QTest::addColumn<int>("expectedPage");
        QTest::addColumn<QString>("to"); // top, bottom, middle, moved (within the page)
        const int none = 0, ctrl = int(Qt::ControlModifier), shift = int(Qt::ShiftModifier);
        QTest::newRow("page down at bottom") << "PageDown" << none << "bottom" << 4 << "top";
        QTest::newRow("page down inside") << "PageDown" << none << "middle" << 3 << "moved";
        QTest::newRow("page up at top") << "PageUp" << none << "top" << 2 << "bottom";
        QTest::newRow("space at bottom") << "Space" << none << "bottom" << 4 << "top";
        QTest::newRow("space inside") << "Space" << none << "middle" << 3 << "moved";
        QTest::newRow("shift+space at top") << "Space" << shift << "top" << 2 << "bottom";
        QTest::newRow("ctrl+end") << "End" << ctrl << "middle" << 6 << "middle";
        QTest::newRow("ctrl+home") << "Home" << ctrl << "middle" << 1 << "middle";
        QTest::newRow("end") << "End" << none << "middle" << 3 << "bottom";
        QTest::newRow("down arrow") << "Down" << none << "middle" << 3 << "moved";
        QTest::newRow("wheel down at bottom") << "WheelDown" << none << "bottom" << 4 << "top";
        QTest::newRow("wheel up at top") << "WheelUp" << none << "top" << 2 << "bottom";
        QTest::newRow("wheel down inside") << "WheelDown" << none << "middle" << 3 << "moved";
        // A wheel notch is 120 units. Half of one at the end of the page is not enough to turn it,
        // so page and position stay.
        QTest::newRow("half a notch at bottom") << "HalfWheelDown" << none << "bottom" << 3 << "bottom";
    }

    void previewPageAreaKeysAndWheel()
    {
        QFETCH(QString, input);
        QFETCH(int, modifiers);
        QFETCH(QString, from);
        Preview p;
        Viewer* v = p.form.ppViewer1;
        QWidget* area = v->scrollBox();
        // The click lands on a child of the scroll area, yet the area itself must end up with the
        // focus, or the page keys would not reach it.
        QTest::mouseClick(area->findChildren<QWidget*>().constFirst(), Qt::LeftButton); // on the page
        QCOMPARE(QApplication::focusWidget(), area);
        v->gotoPage(3);
        const int bottom = v->scrollRange(Qt::Vertical) - v->clientHeight();
        QVERIFY(bottom > 200);
        const int middle = bottom / 2;
        v->setScrollPosition(Qt::Vertical, from == "top" ? 0 : from == "bottom" ? bottom : middle);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        if (input.contains("Wheel")) {
            // A negative delta turns the wheel towards the user, which scrolls down, so
            // "HalfWheelDown" becomes -60 and "WheelUp" 120.
            const int delta = (input.startsWith("Half") ? 60 : 120) * (input.endsWith("Down") ? -1 : 1);
            wheel(v, delta, mods);
        } else {
            const QHash<QString, Qt::Key> keys{{"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp},
                                               {"Space", Qt::Key_Space},       {"End", Qt::Key_End},
                                               {"Home", Qt::Key_Home},         {"Down", Qt::Key_Down}};
            QTest::keyClick(area, keys.value(input), mods);
        }
        QTEST(v->currentPage(), "expectedPage");
        // The page box has to follow the viewer however the page was changed, although the focus
        // never left the page area.
        QCOMPARE(p.form.NumEdit1->value(), double(v->currentPage()));
        QFETCH(QString, to);
        const int now = v->scrollPosition(Qt::Vertical);
        // The "moved" rows all scroll downwards from the middle, so the new position must lie
        // strictly between there and the bottom. The exact distance is left open.
        if (to == "moved")
            QVERIFY2(now > middle && now < bottom, qPrintable(QString::number(now)));
        else
            QCOMPARE(now, to == "top" ? 0 : to == "bottom" ? bottom : middle);
        QCOMPARE(QApplication::focusWidget(), area);
    }

    // Zooming by steps reaches 400% and no further, from the wheel and from the keys, and the
    // zoom box follows; any key of the window still works.
    void previewZoomSteps()
    {
        Preview p;
        Viewer* v = p.form.ppViewer1;
        QComboBox* zoom = p.form.AdrockComboBox1;
        // Setting 400% first shows that the list offers it. The steps are then counted from 100%:
        // 150, 200, 300 and 400.
        zoom->setCurrentText("400%");
        QCOMPARE(v->zoomPercentage(), 400);
        zoom->setCurrentText("100%");
        QWidget* area = v->scrollBox();
        area->setFocus();
        wheel(v, 120, Qt::ControlModifier);
        QCOMPARE(v->zoomPercentage(), 150);
        QCOMPARE(zoom->currentText(), QString("150%"));
        // Half notches are added up: the first 60 units do nothing and the second complete the 120
        // needed for one step, from 150% to 200%.
        wheel(v, 60, Qt::ControlModifier); // half a notch: nothing yet
        QCOMPARE(v->zoomPercentage(), 150);
        wheel(v, 60, Qt::ControlModifier);
        QCOMPARE(v->zoomPercentage(), 200);
        QTest::keyClick(area, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(v->zoomPercentage(), 300);
        // On many keyboards plus is Shift with the equals key, so Ctrl+= counts as zooming in as
        // well. It goes from 300% to 400%, and the Ctrl+Plus after it changes nothing because that
        // is the limit.
        QTest::keyClick(area, Qt::Key_Equal, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(v->zoomPercentage(), 400);
        QCOMPARE(zoom->currentText(), QString("400%"));
        QCOMPARE(QApplication::focusWidget(), area); // zooming leaves the keyboard where it was
        // Ctrl+minus from the page box zooms out and does not turn the number negative.
        p.form.NumEdit1->setFocus();
        QTest::keyClick(p.form.NumEdit1, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(v->zoomPercentage(), 300);
        QCOMPARE(p.form.NumEdit1->value(), 1.0);
        // Starts from a fitted zoom, which need not be one of the steps, and turns the wheel
        // twelve notches, enough to run into the lower limit of 10% and be held there.
        v->setZoomSetting(Viewer::ZoomSetting::WholePage);
        for (int i = 0; i < 12; ++i)
            wheel(v, -120, Qt::ControlModifier);
        QCOMPARE(v->zoomPercentage(), 10);
    }

    // Choosing the zoom already shown applies it again (the user may have scrolled or zoomed).
    void previewSameZoomAgain()
    {
        Preview p;
        p.form.AdrockComboBox1->setCurrentText("Página Inteira");
        // Set on the viewer directly, this leaves the combo box on "Página Inteira", so the index
        // read next is still that of the whole page.
        p.form.ppViewer1->setZoomPercentage(150);
        const int index = p.form.AdrockComboBox1->currentIndex();
        // Choosing the item already current changes no index, so a handler for index changes would
        // not run. The activated signal is what Qt sends for such a choice, and it is sent by hand
        // here.
        emit p.form.AdrockComboBox1->activated(index);
        QCOMPARE(p.form.ppViewer1->zoomSetting(), Viewer::ZoomSetting::WholePage);
    }

private:
    static void wheel(Viewer* v, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWidget* viewport = v->scrollBox()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        // The empty first point is the pixel delta and the second the angle delta, as a plain
        // mouse wheel reports them, with no scroll phase. The event is sent directly, so it has
        // been handled by the time this returns.
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    }

    // A preview of `count` empty pages laid out earlier, as an archive shows them.
    struct PagesPreview {
        TF_Preview form;
        explicit PagesPreview(int count)
        {
            auto doc = std::make_shared<Document>();
            // The pages are default-built with nothing on them, which is enough for counting and
            // numbering and keeps a document of 12345 pages cheap to make.
            doc->pages.resize(count);
            form.resize(979, 692);
            form.ppViewer1->setDocument(doc);
            form.show();
            QApplication::setActiveWindow(&form);
            QVERIFY(QTest::qWaitForWindowActive(&form));
        }
    };

    // A preview of a six-page report, shown (not modal) so the test can drive it.
    struct Preview {
        // The order of the members matters: the form is destroyed first, then the report its
        // viewer points to, and last the pipeline the report reads from.
        MemoryPipeline data{{"N"}};
        Report report;
        TF_Preview form;
        int runs = 0;
        Preview()
        {
            report.page.margins = QMarginsF(10, 10, 10, 10);
            report.pipeline = &data;
            // At this height five rows fit on a page, so the 30 rows fill six pages and page n
            // starts with row 5 * (n - 1). The page numbers and texts expected in the tests rest
            // on this.
            report.detail.height = 50;
            report.detail.addDataText("n", {0, 0, 20, 5}, "N");
            // Called at the start of a generation of the report, so the counter shows how often
            // the preview has laid it out again.
            report.beforePrint = [this](Report&) { ++runs; };
            for (int i = 0; i < 30; ++i)
                data.addRow({i});
            form.resize(979, 692);
            form.ppViewer1->setReport(&report);
            form.show();
            QApplication::setActiveWindow(&form);
            form.B_Sair->setFocus(); // somewhere other than the page box
            form.AdrockComboBox1->setFocus();
            // Whatever ran during opening is counted as one run, so tests compare with 1 for no
            // further generation and 2 for the one that the first entry to the page box causes.
            runs = 1;
        }
    };
};

QTEST_MAIN(TstFramework)
#include "tst_framework.moc"
