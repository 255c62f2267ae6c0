// The base windows: Enter rule, Escape, key preview, the create/show/destroy chain.
#include "framework/C_Form5.h"
#include "ui/data_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// A descendant of the data-aware grid that counts the Enters it gets.
class CountingGrid : public kv::ui::DataGrid {
public:
    using DataGrid::DataGrid;
    int enters = 0;

protected:
    // Counts the main Return key and then hands the event on, so the counting leaves the grid's
    // own behaviour as it is. The keypad's Key_Enter is a different key and would not be counted.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Return)
            ++enters;
        DataGrid::keyPressEvent(e);
    }
};

// A descendant window that records its handlers, each calling its base first.
class Probe : public TF_Single_Form5 {
public:
    explicit Probe(QStringList* log) : log_(log) {}
    void FormShow(QObject* s) override
    {
        // With the base called first, the log entry shows that the base's handler has already
        // returned.
        TF_Single_Form5::FormShow(s);
        *log_ << "show";
    }
    void FormDestroy(QObject* s) override
    {
        TF_Single_Form5::FormDestroy(s);
        *log_ << "destroy";
    }
    // Here the entry is written before the base call, so it comes ahead of anything the base does
    // while closing. The sender's name shows which object the click was attributed to.
    void B_SairClick(QObject* s) override
    {
        *log_ << "sair:" + s->objectName();
        TF_Single_Form5::B_SairClick(s);
    }

private:
    // Borrowed from the test object, and still written to by FormDestroy, so the list has to
    // outlive the window.
    QStringList* log_;
};

void pressEnter()
{
    // The key goes to whatever holds the focus, not to the control under test, because an editable
    // combo box may hand the focus to its inner line edit.
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key_Return);
}

} // namespace

class TestForm5 : public QObject {
    Q_OBJECT

    QStringList log;
    // Owned by the test and deleted in cleanup(). A test that gives the window away must set this
    // to null, or it would be deleted twice.
    Probe* form = nullptr;
    QWidget* first = nullptr;
    QLineEdit* after = nullptr;

    // `control` placed first in tab order, then a line edit to move to.
    void showWith(QWidget* control)
    {
        // The form takes ownership here, so deleting the form deletes the control too. Parenting
        // it before the line edit is created also puts it ahead of that edit in Qt's default tab
        // order.
        control->setParent(form);
        control->setGeometry(10, 50, 120, 60);
        after = new QLineEdit(form);
        after->setGeometry(10, 120, 120, 22);
        first = control;
        form->show();
        // A widget gets the keyboard focus only in an active window, so the wait has to come
        // before setFocus().
        QVERIFY(QTest::qWaitForWindowActive(form));
        control->setFocus();
        QTRY_VERIFY(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
    }

private slots:
    void init()
    {
        log.clear();
        form = new Probe(&log);
    }
    void cleanup()
    {
        // After deferredReleaseRunsDescendantsDestroy the pointer is null and this does nothing.
        // In the other tests it adds a late "destroy" to the log, which init() clears.
        delete form;
        form = nullptr;
    }

    void enterMovesToNextControl_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line edit") << "edit";
        QTest::newRow("check box") << "check";
        QTest::newRow("combo box") << "combo";
        QTest::newRow("editable combo box") << "editable combo";
        QTest::newRow("date edit") << "date";
        QTest::newRow("grid of another kind") << "view";
    }
    void enterMovesToNextControl()
    {
        QFETCH(QString, kind);
        QWidget* control = nullptr;
        QString before;
        if (kind == "edit") {
            control = new QLineEdit("abc");
        } else if (kind == "check") {
            control = new QCheckBox("x");
        } else if (kind.endsWith("combo")) {
            auto* combo = new QComboBox;
            combo->setEditable(kind.startsWith("editable"));
            combo->addItems({"a", "b"});
            control = combo;
        } else if (kind == "date") {
            control = new QDateEdit(QDate(2023, 12, 1));
        } else {
            // A plain QTableView is a grid but not a DataGrid, so Enter must leave it as it leaves
            // the simple controls, without stepping through its three columns.
            auto* view = new QTableView;
            view->setModel(new QStandardItemModel(2, 3, view));
            control = view;
        }
        showWith(control);
        pressEnter();
        QTRY_VERIFY(after->hasFocus());
        QCOMPARE(after->text(), QString()); // nothing typed where the focus landed
        // The casts give null for the other kinds, so the content check runs just for the control
        // that has such content. It shows that Enter moved on without editing the old value.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QCOMPARE(edit->text(), QString("abc"));
        if (auto* date = qobject_cast<QDateEdit*>(control))
            QCOMPARE(date->date(), QDate(2023, 12, 1));
    }

    void enterInDataGridSelectsNextColumn_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("middle") << 1 << 2;
        QTest::newRow("last wraps") << 2 << 0;
    }
    void enterInDataGridSelectsNextColumn()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        auto* grid = new CountingGrid;
        grid->setModel(new QStandardItemModel(4, 3, grid));
        showWith(grid);
        // Row 1 of 4 has neighbours on both sides, so a move up or down would show in the row
        // check below.
        grid->setCurrentIndex(grid->model()->index(1, from));
        pressEnter();
        QCOMPARE(grid->selectedColumn(), to);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->enters, 1); // the grid still got its Enter
        QVERIFY(grid->hasFocus());
    }

    void enterInEmptyDataGridStillCyclesColumns()
    {
        auto* grid = new CountingGrid;
        grid->setModel(new QStandardItemModel(0, 2, grid));
        // With no rows there is no valid index to make current, so the selected column has to be
        // kept apart from it. Two columns give 0 to 1 on the first Enter and back to 0 on the
        // second.
        showWith(grid);
        pressEnter();
        QCOMPARE(grid->selectedColumn(), 1);
        pressEnter();
        QCOMPARE(grid->selectedColumn(), 0);
        QVERIFY(grid->hasFocus());
    }

    void enterInMemoStartsNewLine_data()
    {
        QTest::addColumn<bool>("rich");
        QTest::newRow("plain memo") << false;
        QTest::newRow("rich memo") << true;
    }
    void enterInMemoStartsNewLine()
    {
        QFETCH(bool, rich);
        // The cast gives both branches of the conditional one common type, since the two memo
        // classes are not related to each other directly.
        QWidget* memo = rich ? static_cast<QWidget*>(new QTextEdit) : new QPlainTextEdit;
        showWith(memo);
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        pressEnter();
        QTest::keyClicks(QApplication::focusWidget(), "c");
        const QString text = rich ? static_cast<QTextEdit*>(memo)->toPlainText()
                                  : static_cast<QPlainTextEdit*>(memo)->toPlainText();
        QCOMPARE(text, QString("ab\nc"));
        QVERIFY(memo->hasFocus());
    }

    void otherKeysPassUnchanged()
    {
        auto* edit = new QLineEdit;
        showWith(edit);
        QTest::keyClicks(edit, "x1");
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(after->hasFocus());
        QCOMPARE(edit->text(), QString("x1"));
    }

    void escapeClosesThroughSair()
    {
        auto* edit = new QLineEdit;
        showWith(edit);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_VERIFY(!form->isVisible());
        // Escape arrives at the exit handler with B_Sair as the sender, just as a click would. The
        // absence of "destroy" shows that closing hides the window without deleting it.
        QCOMPARE(log, QStringList({"show", "sair:B_Sair"}));
    }

    void sairButtonCloses()
    {
        showWith(new QLineEdit);
        form->B_Sair->click();
        QVERIFY(!form->isVisible());
        QCOMPARE(form->B_Sair->text(), QString("&Sair"));
        QCOMPARE(form->B_Sair->toolTip(), QString("Fechar a tela"));
    }

    void windowCannotBeMaximised()
    {
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form->windowTitle(), QString("<Inserir um Título>"));
        QCOMPARE(form->Panel_ToolBar->height(), 37);
    }

    void deferredReleaseRunsDescendantsDestroy()
    {
        form->show();
        QCOMPARE(log, QStringList({"show"}));
        // A QPointer turns null when its object is deleted, which lets the test watch for the
        // deletion after giving up its own pointer.
        QPointer<Probe> alive(form);
        form->deleteLater();
        form = nullptr;
        QTRY_VERIFY(!alive);
        // A virtual call made from a base class destructor reaches the base's version, not
        // Probe's. This entry therefore proves that the handler ran while the object was still a
        // whole Probe.
        QCOMPARE(log, QStringList({"show", "destroy"}));
    }
};

QTEST_MAIN(TestForm5)
#include "tst_form5.moc"
