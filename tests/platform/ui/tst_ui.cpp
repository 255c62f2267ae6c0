/*
 * Tests the kv::ui layer with Qt Test: how exceptions reach one application-wide handler, who owns
 * forms, how texts follow the language, and how dates, printing, query grids and desktop programs
 * behave. A slot ending in _data fills a table, and its namesake then runs once per row, reading
 * the row's columns through QFETCH. ScriptedDialogs takes the place of real message boxes and
 * records them, while QtDialogs opens the real ones. Several tests change process-wide state such
 * as the exception handler, the default locale or PATH, so the order of setting, checking and
 * restoring matters.
 */
#include "ui/abort.h"
#include "ui/desktop_opener.h"
#include "ui/application.h"
#include "ui/key_names.h"
#include "ui/format_settings.h"
#include "ui/guard.h"
#include "ui/language_dispatcher.h"
#include "ui/scripted_dialogs.h"
#include "ui/suite_localizer.h"
#include "ui/toolkit_translation.h"
#include "ui/translator.h"
#include "ui/query_table_model.h"

#include "db/database.h"
#include "db/error.h"
#include "db/query.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPrintDialog>
#include <QDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace kv::ui;

namespace {

// A window whose show handler fails, as a module window's might.
class FailingWindow : public Guarded<QDialog> {
public:
    // Empty lets the window show normally; any other text becomes the message of the error thrown.
    QString failure;
protected:
    // Qt cannot carry an exception through its event dispatch, so this throw has to be stopped by
    // the Guarded base before it gets back to Qt. The test relies on that to see the error in the
    // application's handler.
    void showEvent(QShowEvent*) override
    {
        if (!failure.isEmpty())
            throw kv::db::DatabaseError(failure);
    }
};

// Returns the full path of the new file. Failing to open it ends the whole run through qFatal, so
// callers need no check. The QFile closes when it leaves scope, so the bytes are flushed before
// the caller opens the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

} // namespace

// Each private slot is a test of its own, found through the meta-object, which is why the class
// needs Q_OBJECT and the moc include at the end.
class TstUi : public QObject {
    Q_OBJECT

    struct Seen {
        // Stays null until the handler runs, which tells "never called" apart from "called with a
        // sender".
        QObject* sender = nullptr;
        QString message;
    };

private slots:
    // Qt Test calls this after each test and each data row, even when a check ended the test
    // early. The handlers are lambdas that capture locals by reference, so none may stay installed
    // once its test function has returned.
    void cleanup() { Application::instance().clearExceptionHandler(); }

    // Each row says what is thrown and where it must end up: "handled" is the text the handler
    // receives, "boxes" the texts of the plain message boxes. Each row has at most one of the two
    // filled, because an error is reported once.
    void errorsReachOneHandler_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withHandler");
        QTest::addColumn<QString>("handled");
        QTest::addColumn<QStringList>("boxes");
        // kind: 0 database error, 1 std::exception, 2 silent abort, 3 something else thrown
        QTest::newRow("no handler: plain box") << 0 << false << QString() << QStringList{"ORA-00001 x"};
        QTest::newRow("handler gets it") << 0 << true << "ORA-00001 x" << QStringList{};
        QTest::newRow("std exception") << 1 << true << "falhou" << QStringList{};
        // An abort is a quiet way out, so neither a box nor the handler may see it, whether or not
        // a handler is installed.
        QTest::newRow("abort without handler") << 2 << false << QString() << QStringList{};
        QTest::newRow("abort with handler") << 2 << true << QString() << QStringList{};
        // The handler takes a std::exception, and a thrown int is none. It therefore ends in a box
        // with a fixed text even though a handler is set.
        QTest::newRow("not an exception class") << 3 << true << QString() << QStringList{"Erro desconhecido."};
    }
    void errorsReachOneHandler()
    {
        QFETCH(int, kind);
        QFETCH(bool, withHandler);
        QFETCH(QString, handled);
        QFETCH(QStringList, boxes);
        ScriptedDialogs script;
        Seen seen;
        if (withHandler)
            Application::instance().setExceptionHandler([&](QObject* s, const std::exception& e) {
                seen = {s, errorMessage(e)};
            });
        QObject sender;
        // The call must return normally for every kind; an exception that got past guarded would
        // fail the test before any comparison.
        guarded(&sender, [&] {
            switch (kind) {
            case 0: throw kv::db::DatabaseError(QStringLiteral("ORA-00001 x"));
            case 1: throw std::runtime_error("falhou");
            case 2: throw kv::Abort();
            default: throw 42;
            }
        });
        QCOMPARE(seen.message, handled);
        // With no handled text expected the handler did not store anything, so the sender is still
        // null and there is nothing to compare.
        if (!handled.isEmpty())
            QCOMPARE(seen.sender, &sender);
        QCOMPARE(script.messageTexts(), boxes);
        for (const auto& m : script.messages)
            QCOMPARE(m.icon, QMessageBox::Critical);
    }

    // A handler that fails must not be called again for its own failure. The first error calls it
    // once; the nested error and the handler's own exception both go to plain boxes, in that
    // order. The text "original" appears in neither box.
    void failingHandlerFallsBackToPlainBox()
    {
        ScriptedDialogs script;
        int calls = 0;
        Application::instance().setExceptionHandler([&](QObject*, const std::exception&) {
            ++calls;
            // An error raised while the handler runs, then the handler's own failure.
            guarded(nullptr, [] { throw std::runtime_error("durante"); });
            // This exception leaves the handler itself, unlike the one above, which the nested
            // guarded call absorbs.
            throw kv::db::DatabaseError(QStringLiteral("consulta da mensagem falhou"));
        });
        guarded(nullptr, [] { throw std::runtime_error("original"); });
        QCOMPARE(calls, 1);
        QCOMPARE(script.messageTexts(), (QStringList{"durante", "consulta da mensagem falhou"}));
        // The handler is usable again afterwards.
        guarded(nullptr, [] { throw std::runtime_error("de novo"); });
        // The second run through the handler shows that the mark for "handler running" is cleared
        // even when the handler leaves by an exception.
        QCOMPARE(calls, 2);
    }

    void signalsAndEventsRunInsideTheGuard()
    {
        ScriptedDialogs script;
        QStringList handled;
        Application::instance().setExceptionHandler(
            [&](QObject*, const std::exception& e) { handled << errorMessage(e); });

        QPushButton button;
        bool checkedSeen = false;
        // Without this, clicked would carry false and checkedSeen could not show that the signal's
        // argument passes through guard.
        button.setCheckable(true);
        QObject::connect(&button, &QPushButton::clicked, &button,
                         guard(&button, [&](bool checked) {
                             checkedSeen = checked;
                             throw kv::db::DatabaseError(QStringLiteral("no clique"));
                         }));
        // Qt calls slots in the order they were connected, so this one runs after the first has
        // thrown. It also shows that guard accepts a callable that ignores the signal's argument.
        QObject::connect(&button, &QPushButton::clicked, &button,
                         guard(&button, [] { throw kv::Abort(); })); // takes no arguments
        button.click();
        QVERIFY(checkedSeen);

        FailingWindow window;
        // Set before show, because the show event is delivered inside that call and reads the text
        // there.
        window.failure = QStringLiteral("ao mostrar");
        window.show();
        // Two entries and no third: the abort from the second slot leaves no trace in the handler.
        QCOMPARE(handled, (QStringList{"no clique", "ao mostrar"}));
        QVERIFY(script.messages.isEmpty());
    }

    // QPointer turns null when its object is destroyed, which lets the test tell a form still
    // waiting for deletion from one already gone.
    void formsAreOwnedAndReleased()
    {
        auto& app = Application::instance();
        QPointer<QDialog> a = app.createForm<QDialog>();
        QPointer<QLabel> b = app.createForm<QLabel>(QStringLiteral("x"));
        QVERIFY(app.owned().contains(a.data()) && app.owned().contains(b.data()));
        Application::release(a);
        QVERIFY(a); // deferred
        // No event loop runs here, so the deferred deletion has to be delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!a);
        // A destroyed form must drop out of the list altogether and not remain as a null entry.
        QVERIFY(!app.owned().contains(nullptr));
        // Unlike release, this deletes at once: b is already null in the next check without any
        // event being delivered.
        app.destroyOwned();
        QVERIFY(!b);
        QVERIFY(app.owned().isEmpty());
    }

    // Languages are numbered from 1 in the order of languageNames: 1 Portuguese, 2 Spanish, 3
    // English. The texts given to add and addText follow the same order.
    void translatorFollowsDispatcher()
    {
        LanguageDispatcher dispatcher;
        QCOMPARE(dispatcher.languageNames(), (QStringList{"Portuguese", "Spanish", "English"}));
        QCOMPARE(dispatcher.activeLanguage(), 1);
        QPushButton sair(QStringLiteral("&Sair"));
        // Has no parent and is deleted by hand further down, while the translator still has an
        // entry for it.
        auto* gone = new QLabel(QStringLiteral("x"));
        Translator t;
        t.add(&sair, "text", QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"));
        t.add(gone, "text", QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        // The first argument is the key used for lookup and the next three are the texts by
        // language. Such a text belongs to no component and is read back through text().
        t.addText(QStringLiteral("Warning"), QStringLiteral("Warning"), QStringLiteral("Advertencia"),
                  QStringLiteral("Warning"));
        delete gone; // a component destroyed before the language changes is skipped
        // Changed before the translator is linked, so the English caption checked below can only
        // come from the linking itself.
        dispatcher.setActiveLanguage(3);
        t.setDispatcher(&dispatcher); // linking applies the active language at once
        QCOMPARE(sair.text(), QStringLiteral("E&xit"));
        dispatcher.setActiveLanguage(2);
        QCOMPARE(sair.text(), QStringLiteral("&Salir"));
        QCOMPARE(t.text(QStringLiteral("Warning")), QStringLiteral("Advertencia"));
        // A key that was never added comes back unchanged.
        QCOMPARE(t.text(QStringLiteral("nada")), QStringLiteral("nada"));
        // Numbers outside 1 to 3 leave the last valid language in force. Spanish was active, so
        // the caption stays "&Salir" and language() stays 2 for 0, 4 and -1 alike.
        for (int undefined : {0, 4, -1}) {
            dispatcher.setActiveLanguage(undefined);
            QCOMPARE(sair.text(), QStringLiteral("&Salir"));
            QCOMPARE(t.language(), 2);
        }
        dispatcher.setActiveLanguage(1);
        QCOMPARE(sair.text(), QStringLiteral("&Sair"));
    }

    // The index counts from 0 in the order the sections appear in the file, unlike the
    // dispatcher's numbers, which start at 1.
    void suiteLocalizer_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<QString>("today");
        // Besides three sections, this holds a blank line, a comment line and a quoted value. The
        // expected "Today" without quotes shows that they are stripped.
        const QByteArray three = "[Português]\nsToday=Hoje\n\n[English]\n; comment\nsToday=\"Today\"\n"
                                 "[Español]\nsToday=Hoy\n";
        QTest::newRow("second language") << three << 1 << QStringList{"Português", "English", "Español"} << "Today";
        // Index 7 with three languages falls back to the last one, index 2, hence "Hoy".
        QTest::newRow("clamped to last") << three << 7 << QStringList{"Português", "English", "Español"} << "Hoy";
        // Index 1 is clamped to 0 here. The line ends in CR LF, and the CR must not become part of
        // the text.
        QTest::newRow("only one language") << QByteArray("[A]\nsToday=Hoje\r\n") << 1 << QStringList{"A"} << "Hoje";
        // The section exists but lacks the key, so the caller's default is used and not the text
        // of another section.
        QTest::newRow("text missing in file") << QByteArray("[A]\n[B]\nother=x\n") << 1 << QStringList{"A", "B"}
                                              << "built-in";
        QTest::newRow("no language at all") << QByteArray("x=1\n") << 1 << QStringList{} << "built-in";
        // The bytes ea and e3 followed by plain ASCII are not valid UTF-8, so the content has to
        // be read as Latin-1 to give "Português" and "Amanhã".
        QTest::newRow("latin-1 file") << QByteArray("[A]\n[Portugu\xeas]\nsToday=Amanh\xe3\n") << 1
                                      << QStringList{"A", "Português"} << "Amanhã";
    }
    void suiteLocalizer()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, index);
        QFETCH(QStringList, languages);
        QFETCH(QString, today);
        QTemporaryDir dir;
        SuiteLocalizer loc;
        // Loading alone makes the language list available but leaves the texts switched off until
        // setActive.
        loc.loadFromFile(writeFile(dir, QStringLiteral("t.ini"), content));
        QCOMPARE(loc.languages(), languages);
        QCOMPARE(loc.text(QStringLiteral("sToday"), QStringLiteral("built-in")), QStringLiteral("built-in")); // inactive
        loc.setLanguageIndex(index);
        loc.setActive(true);
        QCOMPARE(loc.text(QStringLiteral("sToday"), QStringLiteral("built-in")), today);
    }

    void suiteLocalizerUnreadableFile()
    {
        SuiteLocalizer loc;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, loc.loadFromFile(QStringLiteral("/nonexistent/t.ini")));
        // A failed load throws and leaves no languages behind.
        QVERIFY(loc.languages().isEmpty());
    }

    void moduleFormatsIgnoreTheLocale()
    {
        // A default-constructed QLocale copies the current default, kept here to be put back at
        // the end.
        const QLocale before;
        // Under United States rules the month comes first, so 5 March would read 03/05. Any use of
        // the default locale would show in the results below.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const FormatSettings& f = moduleFormat();
        QCOMPARE(f.formatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
        QCOMPARE(f.formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), QStringLiteral("05/03/2024 07:08:09"));
        FormatSettings other;
        // In the pattern "/" stands for the separator and single letters mean no leading zeros, so
        // 5 March 2024 with "-" becomes 5-3-24.
        other.shortDateFormat = QStringLiteral("d/m/yy");
        other.dateSeparator = u'-';
        QCOMPARE(other.formatDate(QDate(2024, 3, 5)), QStringLiteral("5-3-24"));
        QLocale::setDefault(before);
    }

    // The module writes "." between thousands and "," before decimals, and always the number of
    // decimals asked for: -1234.5 with two gives -1.234,50.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("grouped") << 1234567.891 << 2 << "1.234.567,89";
        QTest::newRow("small") << 12.5 << 1 << "12,5";
        QTest::newRow("three digits") << 999.0 << 0 << "999";
        QTest::newRow("negative") << -1234.5 << 2 << "-1.234,50";
        // Rounds to zero at two decimals, and the minus sign must go with it.
        QTest::newRow("negative zero") << -0.001 << 2 << "0,00";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(moduleFormat().formatNumber(value, decimals), text);
    }

    // Only the comma is a decimal mark, and spaces around the number are ignored. A full stop is
    // refused in either role, so "1.000" is read neither as 1 nor as 1000.
    void parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("decimal comma") << " 1,5 " << true << 1.5;
        QTest::newRow("full stop is not decimal") << "1.5" << false << 0.0;
        QTest::newRow("grouped") << "1.000" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("words") << "um" << false << 0.0;
    }
    void parsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const auto v = moduleFormat().toFloat(text);
        QCOMPARE(v.has_value(), ok);
        // The optional is empty for refused text, so it may be dereferenced only where a value is
        // expected.
        if (ok)
            QCOMPARE(*v, value);
    }

    // The toolkit's own dialogs read in the module's language: the print dialog's buttons, a
    // message box's and a date edit's calendar; back to English with the English language. The
    // suite's key names stay above the toolkit's translation.
    void toolkitTextsFollowTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("print"); // print, cancel
        QTest::addColumn<QStringList>("box");   // yes, no
        QTest::addColumn<QString>("month");     // March, as the calendar names it
        QTest::newRow("portuguese") << 1 << QStringList{"&Imprimir", "Cancelar"} << QStringList{"&Sim", "&Não"}
                                    << QStringLiteral("março");
        QTest::newRow("spanish") << 2 << QStringList{"Im&primir", "Cancelar"} << QStringList{"&Sí", "&No"}
                                 << QStringLiteral("marzo");
        QTest::newRow("english") << 3 << QStringList{"&Print", "Cancel"} << QStringList{"&Yes", "&No"}
                                 << QStringLiteral("March");
    }
    void toolkitTextsFollowTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, print);
        QFETCH(QStringList, box);
        QFETCH(QString, month);
        const QLocale before;
        LanguageDispatcher dispatcher;
        // Portuguese starts from Spanish and the others from Portuguese, so the later
        // setActiveLanguage is a real change in each row and the translation has to react to it.
        dispatcher.setActiveLanguage(language == 1 ? 2 : 1); // from another language
        {
            useSuiteKeyNames(); // the module's load order: the key names first, then the language
            // Lives only to the end of this block. Its destruction is what the checks after the
            // block depend on.
            ToolkitTranslation toolkit;
            toolkit.setDispatcher(&dispatcher);
            dispatcher.setActiveLanguage(language);
            // Has to read "Enter" in all three languages, which shows that loading the toolkit's
            // translation did not override the suite's name.
            QCOMPARE(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText), QStringLiteral("Enter"));

            QPrinter printer;
            QPrintDialog dialog(&printer);
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            QCOMPARE(QStringList({buttons->button(QDialogButtonBox::Ok)->text(),
                                  buttons->button(QDialogButtonBox::Cancel)->text()}),
                     print);
            QMessageBox question(QMessageBox::Question, "t", "x", QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(QStringList({question.button(QMessageBox::Yes)->text(), question.button(QMessageBox::No)->text()}),
                     box);
            // Built after the language change, so it picks up the locale in force at that moment;
            // month 3 is March.
            QCalendarWidget calendar;
            QCOMPARE(calendar.locale().standaloneMonthName(3), month);
        }
        // Gone with its object: the toolkit speaks English again, in the process's own locale.
        QMessageBox after(QMessageBox::Question, "t", "x", QMessageBox::Yes);
        QCOMPARE(after.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
        QCOMPARE(QLocale(), before);
    }

    // The real print dialog proposes the caller's PDF file instead of the toolkit's, and offers
    // the archive with its proposed file; ticking it hands the archive back.
    void printDialogProposesTheFiles()
    {
        QTemporaryDir dir;
        PrintOptions options;
        options.allowPrintToFile = true;
        options.printFileName = dir.filePath("Report.pdf");
        options.allowArchive = true;
        options.archiveFileName = dir.filePath("ReportArchive.raf");
        QString fileShown, archiveShown;
        // print() blocks in the dialog's own event loop, so the steps a user would take are queued
        // first and run from inside that loop. The lambda reads what the dialog proposes, ticks
        // the archive box and accepts.
        QTimer::singleShot(0, [&] {
            (void)QTest::qWaitFor([&] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); });
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Lets the dialog finish setting itself up before its fields are read.
            QTest::qWait(50);
            if (auto* file = dialog->findChild<QLineEdit*>("filename"))
                fileShown = file->text();
            if (auto* archive = dialog->findChild<QLineEdit*>("archiveName"))
                archiveShown = archive->text();
            if (auto* tick = dialog->findChild<QCheckBox*>("toArchive"))
                tick->setChecked(true);
            dialog->accept();
        });
        QPrinter printer;
        QtDialogs real;
        // The options work both ways: they carry the proposals in, and archive is filled in on the
        // way out because the box was ticked.
        QVERIFY(real.print(printer, nullptr, options));
        QCOMPARE(fileShown, options.printFileName);
        QCOMPARE(archiveShown, options.archiveFileName);
        QCOMPARE(options.archive, options.archiveFileName);
    }

    // A grid over a large result reads only what it shows, and reading never moves the cursor.
    void queryModelFetchesAsTheViewScrolls()
    {
        QTemporaryDir dir;
        kv::db::Database db(QStringLiteral("grid"));
        db.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("g.db")), QStringLiteral("CREATE=TRUE")});
        kv::db::Query q(db);
        // Yields 100000 rows numbered from 1. Odd rows have "impar" and even rows NULL, so the
        // first two rows cover both cases. Row 1 has 45357.5 in dia, a day count whose half is
        // noon.
        q.setSqlText(QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < 100000) "
                                 "select x, case when x % 2 = 0 then null else 'impar' end paridade, "
                                 "45356.5 + x dia from c"));
        // The column is a computed number, so only this declaration makes the query treat it as a
        // date and time. The name is in upper case, as the query reports its columns.
        q.setDeclaredTypes({{QStringLiteral("DIA"), kv::db::FieldType::DateTime}});
        q.open();
        QueryTableModel model(&q);
        model.setBatchSize(50);
        // Opening the query has fetched its first row, and the model shows just that one until a
        // view asks for more.
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("PARIDADE"));

        QTableView view;
        // A small fixed size bounds the number of visible rows, and with it how much the view may
        // fetch.
        view.resize(300, 200);
        view.setModel(&model);
        view.show();
        QCoreApplication::processEvents();
        QVERIFY2(q.fetchedCount() <= 200, qPrintable(QString::number(q.fetchedCount())));
        QVERIFY(model.canFetchMore());
        // Goes to the last row the model knows of, not to the end of the result, so it brings in
        // further batches and not all 100000 rows.
        view.scrollToBottom();
        QCoreApplication::processEvents();
        const int afterScroll = model.rowCount();
        QVERIFY(afterScroll > 1 && afterScroll <= 400);
        // Still on the first row, counted from 0: fetching for the view did not move the query's
        // cursor.
        QCOMPARE(q.recNo(), 0);
        QCOMPARE(model.index(1, 1).data().toString(), QString()); // NULL reads blank
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("impar"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("06/03/2024 12:00:00"));
        // The edit role gives the value itself, where the display role gives text in the module's
        // format.
        QCOMPARE(model.index(0, 2).data(Qt::EditRole).toDateTime(), QDateTime(QDate(2024, 3, 6), QTime(12, 0)));

        // Rows the query fetched on its own walk are shown by the next fetchMore.
        int inserted = 0;
        // Adds up the announced ranges, whose ends are inclusive, to show that rows are announced
        // exactly once.
        connect(&model, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex&, int first, int last) {
            inserted += last - first + 1;
        });
        // Walks the query past what the model has shown. The query then holds more rows than the
        // model reports, since record numbers start at 0 and at least afterScroll + 11 rows are
        // fetched.
        while (q.recNo() < afterScroll + 10)
            q.next();
        QCOMPARE(q.recNo(), afterScroll + 10);
        model.fetchMore();
        QCOMPARE(model.rowCount(), q.fetchedCount());
        QCOMPARE(inserted, model.rowCount() - afterScroll);

        model.fetchAll();
        QCOMPARE(model.rowCount(), 100000);
        QVERIFY(!model.canFetchMore());
        QCOMPARE(model.index(99999, 0).data().toString(), QStringLiteral("100000"));

        // Closed behind the model: nothing to read, nothing to fetch; reload starts over.
        q.close();
        QVERIFY(!model.index(5, 0).data().isValid());
        QVERIFY(!model.canFetchMore());
        view.grab(); // paints over the closed query without touching its rows
        model.reload();
        // Reloading over a closed query gives an empty model; after the query is opened again it
        // starts at one row, as in the beginning.
        QCOMPARE(model.rowCount(), 0);
        q.open();
        model.reload();
        QCOMPARE(model.rowCount(), 1);
        QVERIFY(model.canFetchMore());
    }

    // The desktop's opener (a script in its place on the path) judged by its exit status: a
    // failure goes on to the fallback programs; one still running after the wait has the file.
    void desktopOpenerWaitsForTheVerdict_data()
    {
        QTest::addColumn<QString>("opener");   // the body of the xdg-open script; empty: none
        QTest::addColumn<QString>("fallback"); // the body of the fallback's script; empty: none
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("took");     // who wrote the file's name down
        // "$0" is the script's own path, so each program leaves its mark beside itself under a
        // different name, and "$1" is the file it was asked to open.
        QTest::newRow("opener takes it") << "echo \"$1\" > \"$0.took\"" << "" << true << "xdg-open";
        QTest::newRow("opener fails (exit 3), no fallback") << "exit 3" << "" << false << "";
        QTest::newRow("opener fails, fallback takes it") << "exit 3" << "echo \"$1\" > \"$0.took\"" << true << "office";
        QTest::newRow("opener fails, fallback fails") << "exit 4" << "exit 1" << false << "";
        QTest::newRow("no opener, fallback takes it") << "" << "echo \"$1\" > \"$0.took\"" << true << "office";
        // Death by a signal gives no normal exit status and must count as a failure too.
        QTest::newRow("opener killed") << "kill -9 $$" << "" << false << "";
        // Stays until the test lets it go, after the verdict.
        QTest::newRow("opener still running")
            << "echo \"$1\" > \"$0.took\"; read go < \"$0.release\"; touch \"$0.ended\"" << "" << true << "xdg-open";
    }
    void desktopOpenerWaitsForTheVerdict()
    {
        QFETCH(QString, opener);
        QFETCH(QString, fallback);
        QFETCH(bool, opened);
        QFETCH(QString, took);
        QTemporaryDir bin;
        // Writes a program the opener can find: a shell header, the body and owner-only
        // permissions that include execution.
        const auto script = [&](const QString& name, const QString& body) {
            QFile f(bin.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
            // Closed before it is run, because Linux refuses to execute a file that is still open
            // for writing.
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        if (!opener.isEmpty())
            script(QStringLiteral("xdg-open"), opener);
        if (!fallback.isEmpty())
            script(QStringLiteral("office"), fallback);
        const QByteArray path = qgetenv("PATH");
        // The scripts' directory comes first so that they win over installed programs of the same
        // name; the system directories stay for commands such as touch.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
        // Recognised by the script's body, which only in the last row waits on the release file.
        const bool stays = opener.contains(u"release");
        const QString release = bin.filePath(QStringLiteral("xdg-open.release"));
        if (stays)
            QCOMPARE(::mkfifo(QFile::encodeName(release).constData(), 0600), 0);
        // "office" is the only fallback program, tried when the desktop's opener fails or is not
        // there.
        DesktopOpener o({QStringLiteral("office")});
        // Only an opener that never ends reaches the verdict's bound: the ones that end are
        // judged by their exit however slow the machine is.
        o.setVerdictTimeout(stays ? 300 : 30000);
        const bool result = o.open(bin.filePath(QStringLiteral("planilha.xlsx")));
        // Restored before any comparison, because a failed one returns from the function at once.
        qputenv("PATH", path);
        QCOMPARE(result, opened);
        // Exactly the expected program may have left its mark; with an empty "took" neither file
        // may exist.
        for (const QString& who : {QStringLiteral("xdg-open"), QStringLiteral("office")}) {
            QFile f(bin.filePath(who + QStringLiteral(".took")));
            QCOMPARE(f.exists(), who == took);
            if (who == took && f.open(QIODevice::ReadOnly))
                QCOMPARE(f.readAll().trimmed(), QFile::encodeName(bin.filePath(QStringLiteral("planilha.xlsx"))));
        }
        // No busy cursor may remain once open() has returned, whatever the verdict.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        if (stays) {
            // An opener left running is forgotten once it ends.
            QFile go(release);
            // Opening a named pipe for writing waits for a reader, which here is the script still
            // blocked in its read.
            QVERIFY(go.open(QIODevice::WriteOnly));
            go.write("\n");
            go.close();
            // The script touches this file only after being released, so it shows that the program
            // outlived the verdict and then ended by itself.
            QTRY_VERIFY(QFile::exists(bin.filePath(QStringLiteral("xdg-open.ended"))));
        }
    }
};

// Creates the QApplication that the widgets above need before it runs the tests.
QTEST_MAIN(TstUi)
#include "tst_ui.moc"
