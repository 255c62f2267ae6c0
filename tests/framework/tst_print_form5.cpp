// The report launcher: run guard, toolbar languages, Enter and Escape, print set-up, preview.
#include "framework/C_Print_Form5.h"
#include "framework/U_Preview.h"

#include "report/pipeline.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/dialogs.h"
#include "ui/language_dispatcher.h"
#include "ui/scripted_dialogs.h"
#include "ui/translator.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

namespace {

// A report window whose run records what it sees, and can click again or fail.
class Launcher : public TF_Print_Form5 {
public:
    // Names of the buttons whose clicks got past the base handler, in order, so a click it stops
    // leaves no entry here.
    QStringList runs;
    bool clickAgain = false;
    bool fail = false;
    // Starts true so that the focus check can only pass once a run has really stored false.
    bool focusedDuringRun = true;

    void B_VisualizaClick(QObject* sender) override
    {
        // The base handler goes first, and run() is reached only if it returns normally.
        TF_Print_Form5::B_VisualizaClick(sender);
        run(sender);
    }
    void B_ImprimeClick(QObject* sender) override
    {
        TF_Print_Form5::B_ImprimeClick(sender);
        run(sender);
    }

private:
    void run(QObject* sender)
    {
        // Recorded before the nested clicks and the throw, so a failing run is still listed.
        runs << sender->objectName();
        // QWidget::focusWidget() gives the child that holds or would regain focus in this window,
        // so the result doesn't depend on the window being active.
        focusedDuringRun = focusWidget() != nullptr;
        // Both buttons are tried, since a run must block its own button and the other one. The
        // flag stays set, so a nested click that got through would click again without end.
        if (clickAgain) {
            // As a click reaching the window while the run processes messages.
            B_Visualiza->click();
            B_Imprime->click();
        }
        if (fail)
            throw std::runtime_error("falhou");
    }
};

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so every case
// starts with a new window, no recorded runs and an empty error list.
class TestPrintForm5 : public QObject {
    Q_OBJECT

    Launcher* form = nullptr;
    // Owned by the form as its child and deleted with it in cleanup().
    QLineEdit* edit = nullptr;
    // Messages of the exceptions that reached the application's handler during the current test.
    QStringList errors;

private slots:
    void init()
    {
        errors.clear();
        kv::ui::Application::instance().setExceptionHandler(
            [this](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        form = new Launcher;
        edit = new QLineEdit(form);
        edit->setGeometry(10, 60, 100, 21);
        // Created after edit, so it comes next in the tab order; the Enter test finds it by its
        // object name.
        auto* second = new QLineEdit(form);
        second->setObjectName("second");
        second->setGeometry(10, 90, 100, 21);
        form->show();
        // A widget reports hasFocus() only in an active window, so activation has to come before
        // the focus request.
        QVERIFY(QTest::qWaitForWindowActive(form));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
        kv::ui::Application::instance().clearExceptionHandler();
    }

    void runButtonsReachDescendantWithTheirSender()
    {
        form->B_Visualiza->click();
        form->B_Imprime->click();
        QCOMPARE(form->runs, QStringList({"B_Visualiza", "B_Imprime"}));
        QVERIFY(!form->focusedDuringRun); // the focus was taken away before the run
        QVERIFY(!form->BotaoClicado);
    }

    void secondRunWhileRunningIsDroppedSilently()
    {
        kv::ui::ScriptedDialogs dialogs;
        form->clickAgain = true;
        form->B_Visualiza->click();
        // The outer click adds one name, and the two clicks made inside it add none.
        QCOMPARE(form->runs, QStringList({"B_Visualiza"}));
        QVERIFY(errors.isEmpty());
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(!form->BotaoClicado);
    }

    void failedRunLeavesBothButtonsWorking()
    {
        form->fail = true;
        form->B_Imprime->click();
        QCOMPARE(errors, QStringList({"falhou"}));
        QVERIFY(!form->BotaoClicado);
        form->fail = false;
        form->B_Visualiza->click();
        form->B_Imprime->click();
        // The first entry is the run that threw; the other two show that neither button stayed
        // blocked after it.
        QCOMPARE(form->runs, QStringList({"B_Imprime", "B_Visualiza", "B_Imprime"}));
    }

    void toolbarFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts"); // caption, view, print, exit, exit hint
        QTest::addColumn<QStringList>("boxes"); // warning title, yes, cancel
        QTest::newRow("portuguese") << 1
                                    << QStringList{"Relatorio", "&Visualiza", "&Imprime", "&Sair", "Fechar a janela"}
                                    << QStringList{"Aviso", "&Sim", "Cancelar"};
        QTest::newRow("spanish") << 2 << QStringList{"Reporte", "&Ver", "&Imprime", "&Salir", "Cierre la ventana"}
                                 << QStringList{"Advertencia", "&Sí", "Cancelar"};
        QTest::newRow("english") << 3 << QStringList{"Report", "&View", "&Print", "E&xit", "Close the window"}
                                 << QStringList{"Warning", "&Yes", "Cancel"};
    }
    void toolbarFollowsTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, boxes);
        kv::ui::LanguageDispatcher dispatcher;
        form->siLang_F_Print_Form5->setDispatcher(&dispatcher);
        // Starts from a language other than the tested one, 3 for row 1 and 1 for rows 2 and 3, so
        // the texts compared below must come from a real switch.
        dispatcher.setActiveLanguage(language == 1 ? 3 : 1); // from another language
        dispatcher.setActiveLanguage(language);
        QCOMPARE(QStringList({form->windowTitle(), form->B_Visualiza->text(), form->B_Imprime->text(),
                              form->B_Sair->text(), form->B_Sair->toolTip()}),
                 texts);
        QCOMPARE(form->B_Exportar->text(), QString("E&xportar"));
        QVERIFY(form->B_Exportar->isHidden());
        QVERIFY(form->B_Envia->isHidden());

        kv::ui::ScriptedDialogs dialogs;
        kv::ui::dialogs().message(QMessageBox::Warning, "x");
        // value(0) yields an empty record if no message was captured, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(dialogs.messages.value(0).title, boxes[0]);
        QCOMPARE(kv::ui::messageCaption("&Yes"), boxes[1]);
        QCOMPARE(kv::ui::messageCaption("Cancel"), boxes[2]);
        dispatcher.setActiveLanguage(1);
    }

    void enterMovesOnAndEscapeDoesNotClose()
    {
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("second"));
        QSignalSpy closed(form, &QDialog::finished);
        // A plain QDialog rejects itself on Escape, which would emit finished() and hide the
        // window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Whatever the key posted has run once an event posted after it arrives.
        bool handled = false;
        QMetaObject::invokeMethod(form, [&] { handled = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(handled);
        QVERIFY(closed.isEmpty());
        QVERIFY(form->isVisible());

        auto* memo = new QPlainTextEdit(form);
        memo->setGeometry(150, 60, 100, 60);
        // A child added to a window already on screen stays hidden until shown, and a hidden
        // widget can't take focus.
        memo->show();
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Return);
        QVERIFY(memo->hasFocus());
        // In a multi-line editor Enter must insert exactly one line break rather than move the
        // focus.
        QCOMPARE(memo->toPlainText(), QString("\n"));
    }

    void sairCloses()
    {
        form->B_Sair->click();
        QVERIFY(!form->isVisible());
    }

    void printSetUpGoesThroughTheDialogsService()
    {
        kv::ui::ScriptedDialogs dialogs;
        form->B_ConfiguraClick(form);
        QCOMPARE(dialogs.printDialogs, 1);
    }

    void previewShowsTheReportAndIsReleased()
    {
        kv::report::MemoryPipeline data({"A"});
        data.addRow({1});
        kv::report::Report report;
        report.pipeline = &data;
        report.detail.height = 5;
        report.detail.addDataText("t", {0, 0, 20, 5}, "A");
        // Clears itself when the window is destroyed, which lets the test see the release.
        QPointer<TF_Preview> shown;
        // Queued before Preview() because that call blocks in its modal loop; the timer fires
        // inside the loop and closes the window, which lets the call return.
        QTimer::singleShot(0, [&] {
            shown = qobject_cast<TF_Preview*>(QApplication::activeModalWidget());
            if (shown)
                shown->close();
        });
        form->Preview(form, &report);
        // The window must still exist just after Preview() returns, since its deletion waits for
        // the event loop.
        QVERIFY(shown);
        QCOMPARE(F_Preview, shown.data());
        QTRY_VERIFY(!shown); // released once its pending events are processed
        QVERIFY(!F_Preview); // no reference left to the released window
    }
};

QTEST_MAIN(TestPrintForm5)
#include "tst_print_form5.moc"
