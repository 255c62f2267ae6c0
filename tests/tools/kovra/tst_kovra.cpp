// The kovra command as a careless or hostile user drives it: outputs that cannot be written,
// outputs that are its own inputs, statements that do more than one thing, numbers at the edges
// of what they hold, dates the window cannot show; and what long commands tell a person
// watching them on a terminal.
#include "tests/support/kovra_process.h"
#include "tests/support/lock_holder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

struct Run {
    int code = -1;
    QString out, err;
};

// kovra with its standard output going to `stdoutFile` (when given), with files it writes
// limited to `fileLimit` bytes (when not 0), as on a disk that fills up.
Run kovra(const QStringList& args, const QString& stdoutFile = {}, rlim_t fileLimit = 0)
{
    QProcess p;
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    if (fileLimit)
        p.setChildProcessModifier([fileLimit] {
            std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of killing
            const rlimit limit{fileLimit, fileLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(kvtest::kovraPath(), args);
    Run r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// kovra with its standard error on a pseudo-terminal, as in a person's shell, and its standard
// output on a pipe; `err` is what the terminal received.
Run kovraOnTerminal(const QStringList& args)
{
    Run r;
    int terminal = -1, side = -1;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
        return r;
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    QByteArray received;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;)
            received.append(buffer, n);
    };
    QProcess p;
    p.setStandardErrorFile(QString::fromLocal8Bit(ttyname(side)));
    p.start(kvtest::kovraPath(), args);
    // Read as it comes: a terminal holds only so much unread.
    QElapsedTimer waited;
    waited.start();
    while (!p.waitForFinished(50) && waited.elapsed() < 120000)
        drain();
    drain();
    close(side);
    close(terminal);
    if (p.state() != QProcess::NotRunning)
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(received);
    return r;
}

// Arguments split at blanks, with ~ for a blank inside one and the placeholders DB (the demo
// database), DIR (the test's folder) and CSV (a folder holding one CSV file) replaced.
QStringList expand(const QString& args, const QString& db, const QString& dir, const QString& csv)
{
    QStringList out;
    for (QString a : args.split(u' ', Qt::SkipEmptyParts)) {
        a.replace(QStringLiteral("DB"), db).replace(QStringLiteral("DIR"), dir).replace(QStringLiteral("CSV"), csv);
        out << a.replace(u'~', u' ');
    }
    return out;
}

} // namespace

class TstKovra : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString db, csv;

    QStringList args(const QString& text) const { return expand(text, db, dir.path(), csv); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        db = dir.filePath(QStringLiteral("plant.db"));
        const Run r = kovra({QStringLiteral("db"), QStringLiteral("create"), db, QStringLiteral("--demo"), QStringLiteral("tiny")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        csv = dir.filePath(QStringLiteral("csv"));
        QVERIFY(QDir().mkpath(csv));
        writeFile(csv + QStringLiteral("/kovra_pcp.linha_producao.csv"), "id_linha_producao,descricao,codigo_empresa,ativa\n90,X,1,1\n");
    }

    // What a script can rely on: 0 done, 1 failed, 2 a command line that is wrong in itself; one
    // wording for each failure, whatever the command; nothing written, and the file that was there
    // kept, when a run fails; standard output for --out - where the format goes through a pipe.
    void exitCodesAndMessages_data()
    {
        QTest::addColumn<QString>("command"); // OLD: a file holding "old" before the run
        QTest::addColumn<bool>("locked");     // DB held locked by another writer
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err");     // what standard error holds
        QTest::addColumn<QString>("out");     // how standard output starts
        const QString days = QStringLiteral(" --from 2024-03-04 --to 2024-03-05");
        const QString missing = QStringLiteral("kovra: database not found: DIR/nowhere.db\n");
        const QString display = QStringLiteral("kovra: no display to show ");
        QTest::newRow("no arguments") << "" << false << 2 << "usage: kovra <group> <command> [options]\n" << "";
        QTest::newRow("unknown command") << "nada" << false << 2 << "kovra: unknown command 'nada' (see kovra --help)\n" << "";
        QTest::newRow("unknown option") << "report pdf DB --out OLD --nada" + days << false << 2
                                        << "kovra: unexpected argument: --nada\nusage: kovra report pdf DB " << "";
        QTest::newRow("help") << "report pdf --help" << false << 0 << "" << "usage: kovra report pdf DB ";
        QTest::newRow("version") << "--version" << false << 0 << "" << "kovra 1.";
        QTest::newRow("missing database: report pdf") << "report pdf DIR/nowhere.db --out OLD" + days << false << 1 << missing << "";
        QTest::newRow("missing database: report lines") << "report lines DIR/nowhere.db" << false << 1 << missing << "";
        QTest::newRow("missing database: db sql") << "db sql DIR/nowhere.db select~1~from~dual" << false << 1 << missing << "";
        QTest::newRow("missing database: db import") << "db import DIR/nowhere.db CSV" << false << 1 << missing << "";
        QTest::newRow("missing database: host") << "host DIR/nowhere.db" << false << 1 << missing << "";
        QTest::newRow("locked database") << "report pdf DB --out OLD" + days << true << 1
                                         << "kovra: O registro está sendo alterado por outro usuário. Aguarde um momento e "
                                            "tente novamente.\n"
                                         << "";
        QTest::newRow("unknown user: pdf") << "report pdf DB --user NINGUEM --out OLD" + days << false << 1
                                           << "kovra: unknown user: NINGUEM (the database grants it no company)\n" << "";
        QTest::newRow("unknown user: data") << "report data DB --user ninguem" + days << false << 1
                                            << "kovra: unknown user: NINGUEM (the database grants it no company)\n" << "";
        QTest::newRow("a known user in other letters") << "report lines DB --user gerente" << false << 0 << "" << "[{";
        QTest::newRow("unwritable output") << "report pdf DB --out DIR/none/x.pdf" + days << false << 1
                                           << "kovra: --out DIR/none/x.pdf is in a folder that does not exist; nothing was written\n"
                                           << "";
        QTest::newRow("success") << "report pdf DB --out OLD" + days << false << 0 << "" << "DIR/old.pdf: ";
        QTest::newRow("PDF to standard output") << "report pdf DB --out -" + days << false << 0 << "-: " << "%PDF-";
        QTest::newRow("CSV to standard output") << "report xlsx DB --csv --out -" + days << false << 0 << "-: "
                                                << QStringLiteral(u"\uFEFFSIF;"); // with the byte order mark a spreadsheet reads as UTF-8
        QTest::newRow("workbook to standard output") << "report xlsx DB --out -" + days << false << 2
                                                     << "kovra: --out -: a workbook cannot go to standard output" << "";
        QTest::newRow("archive to standard output") << "report archive DB --out -" + days << false << 2
                                                    << "kovra: --out -: a report archive cannot go to standard output" << "";
        // Without a display and without a picture to draw, a window would wait for no one.
        QTest::newRow("no display: preview") << "report preview DB" + days << false << 1 << display + "the preview on" << "";
        QTest::newRow("no display: export") << "report export DB" + days << false << 1 << display + "the Exportar dialog" << "";
        QTest::newRow("no display: browse") << "db browse DB --sql select~1~from~dual" << false << 1
                                            << display + "the consult window" << "";
        QTest::newRow("no display: lookup") << "lookup DB --sql select~1~from~dual" << false << 1
                                            << display + "the lookup dialog" << "";
        QTest::newRow("no display: host") << "host DB" << false << 1 << display + "the report window" << "";
    }
    void exitCodesAndMessages()
    {
        QFETCH(QString, command);
        QFETCH(bool, locked);
        QFETCH(int, code);
        QFETCH(QString, err);
        QFETCH(QString, out);
        const QString old = dir.filePath(QStringLiteral("old.pdf"));
        writeFile(old, "old");
        const auto placed = [&](QString text) { return text.replace(QStringLiteral("DIR"), dir.path()); };
        kvtest::LockHolder writer;
        if (locked)
            QVERIFY(writer.hold(db));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(kvtest::kovraPath(), args(QString(command).replace(QStringLiteral("OLD"), old)));
        QVERIFY(p.waitForFinished(120000));
        writer.release();
        const QString stderrText = QString::fromUtf8(p.readAllStandardError());
        const QByteArray stdoutBytes = p.readAllStandardOutput();
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == code,
                 qPrintable(QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(stderrText)));
        QVERIFY2(stderrText.contains(placed(err)), qPrintable(stderrText));
        QVERIFY2(stdoutBytes.startsWith(placed(out).toUtf8()), stdoutBytes.left(200).constData());
        if (out.isEmpty())
            QCOMPARE(stdoutBytes, QByteArray());
        // A failed run leaves the file it would have written as it was.
        QFile kept(old);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll() == "old", !command.contains(u"OLD") || code != 0);
    }

    // Each command's --help lists every option of its synopsis on a line of its own, and the
    // exit codes.
    void everyOptionIsExplained()
    {
        const Run all = kovra({QStringLiteral("--help")});
        QCOMPARE(all.code, 0);
        static const QRegularExpression command(QStringLiteral(R"(^  kovra ((?:[a-z]+ )*?[a-z]+) ([A-Z\[].*)$)"),
                                                QRegularExpression::MultilineOption);
        static const QRegularExpression option(QStringLiteral(R"(--[a-z-]+)"));
        int commands = 0;
        for (const auto& m : command.globalMatch(all.out)) {
            ++commands;
            const Run help = kovra(m.captured(1).split(u' ') + QStringList{QStringLiteral("--help")});
            QCOMPARE(help.code, 0);
            QVERIFY2(help.out.endsWith(QStringLiteral("exit status: 0 done, 1 failed, 2 usage error\n")), qPrintable(help.out));
            for (const auto& o : option.globalMatch(m.captured(2)))
                QVERIFY2(help.out.contains(QStringLiteral("\n  ") + o.captured() + u' '),
                         qPrintable(m.captured(1) + u' ' + o.captured() + u'\n' + help.out));
        }
        QVERIFY(commands >= 15);
    }

    // The host tells its session and the module its company as a number: anything else stops it
    // before it opens the database or loads the module.
    void hostRefusesACompanyThatIsNoCode()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KOVRA_HOST_COMPANY"), QStringLiteral("dois"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const kvtest::KovraRun r = kvtest::runKovra({QStringLiteral("host"), db}, env);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("KOVRA_HOST_COMPANY is not a company code: dois"), r.err.constData());
    }

    // No command writes over what it reads, nor onto anything that is not a plain file: each
    // target is refused before the work, byte for byte as it was, with nothing left beside it.
    void outputThatCannotBeWrittenIsRefused_data()
    {
        QTest::addColumn<QString>("command"); // OUT: the target
        QTest::addColumn<bool>("readsArchive");
        const QString days = QStringLiteral(" --from 2024-03-04 --to 2024-03-05");
        QTest::newRow("report pdf") << "report pdf DB --out OUT" + days << false;
        QTest::newRow("report archive") << "report archive DB --out OUT" + days << false;
        QTest::newRow("report xlsx") << "report xlsx DB --out OUT" + days << false;
        QTest::newRow("report window") << "report window DB --png OUT" << false;
        QTest::newRow("report preview") << "report preview DB --png OUT" + days << false;
        QTest::newRow("report export") << "report export DB --png OUT" + days << false;
        QTest::newRow("db browse") << "db browse DB --sql select~1~from~dual --png OUT" << false;
        QTest::newRow("lookup") << "lookup DB --sql select~1~from~dual --png OUT" << false;
        QTest::newRow("report pdf --from-archive") << "report pdf --from-archive DIR/pages.raf --out OUT" << true;
        QTest::newRow("report view") << "report view DIR/pages.raf --png OUT" << true;
    }
    void outputThatCannotBeWrittenIsRefused()
    {
        QFETCH(QString, command);
        QFETCH(bool, readsArchive);
        const QDir here(dir.path());
        const QString input = readsArchive ? QStringLiteral("pages.raf") : QStringLiteral("plant.db");
        QStringList targets{"fifo", "device", "folder", "none/out.file", "alias-" + input, "hard-" + input, "./" + input,
                            dir.filePath(input)};
        if (!readsArchive)
            targets << "plant.db-journal" << "plant.db-wal";
        // Made once: links to the inputs, a pipe, a device node (where allowed) and a folder.
        if (!QFileInfo::exists(dir.filePath(QStringLiteral("fifo")))) {
            QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
            ::mknod(QFile::encodeName(dir.filePath(QStringLiteral("device"))).constData(), S_IFCHR | 0600, makedev(1, 7));
            QVERIFY(here.mkdir(QStringLiteral("folder")));
            const Run archived = kovra(args("report archive DB --from 2024-03-04 --to 2024-03-05 --out DIR/pages.raf"));
            QVERIFY2(archived.code == 0, qPrintable(archived.err));
            for (const QString& name : {QStringLiteral("plant.db"), QStringLiteral("pages.raf")}) {
                QVERIFY(QFile::link(dir.filePath(name), dir.filePath("alias-" + name)));
                QVERIFY(::link(QFile::encodeName(dir.filePath(name)).constData(),
                               QFile::encodeName(dir.filePath("hard-" + name)).constData()) == 0);
            }
        }
        if (!QFileInfo::exists(dir.filePath(QStringLiteral("device"))))
            targets.removeAll(QStringLiteral("device"));
        const auto state = [&] {
            QStringList all;
            for (const QFileInfo& i : here.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                all << i.fileName() + u'=' + (i.isFile() ? QString::fromLatin1(digest(i.filePath()).toHex()) : QString());
            return all;
        };
        const QStringList before = state();
        // All targets at once: each run ends before it opens anything.
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const QString& target : targets) {
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(dir.path());
            p->start(kvtest::kovraPath(), args(QString(command).replace(QStringLiteral("OUT"), target)));
            runs.push_back(std::move(p));
        }
        for (size_t i = 0; i < runs.size(); ++i) {
            QProcess& p = *runs[i];
            QVERIFY(p.waitForFinished(120000));
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 1, qPrintable(targets[int(i)] + ": " + err));
            QVERIFY2(err.contains(u"nothing was written") && p.readAllStandardOutput().isEmpty(),
                     qPrintable(targets[int(i)] + ": " + err));
        }
        QCOMPARE(state(), before);
    }

    // A command killed while it writes leaves its part file beside the target, and the old file
    // as it was; the next write to that target takes the part away.
    void aKilledWriteLeavesNothingForGood()
    {
        const QString target = dir.filePath(QStringLiteral("killed.pdf"));
        writeFile(target, "old");
        const QDir here(dir.path());
        const QStringList parts{QStringLiteral("killed.pdf.*.part")};
        QProcess p;
        p.start(kvtest::kovraPath(), args("report pdf DB --from 1900-01-01 --to 9999-12-31 --out DIR/killed.pdf"));
        QVERIFY(p.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        while (here.entryList(parts, QDir::Files).isEmpty() && p.state() == QProcess::Running && waited.elapsed() < 60000)
            QThread::msleep(2);
        QVERIFY2(p.state() == QProcess::Running, "ended before its part file was seen");
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        QCOMPARE(here.entryList(parts, QDir::Files).size(), 1);
        QFile old(target);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));

        const Run again = kovra(args("report pdf DB --from 2024-03-04 --to 2024-03-05 --out DIR/killed.pdf"));
        QVERIFY2(again.code == 0, qPrintable(again.err));
        QVERIFY(here.entryList(parts, QDir::Files).isEmpty());
    }

    // Output that does not get through is a failure, whatever the command did before.
    void writeFailuresAreReported_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stdoutFile"); // DEVFULL, or a file limited in size
        QTest::addColumn<QString>("file");       // a file the command replaces: it must stay as it was
        QTest::newRow("report data to a full device") << "report data DB --from 2024-03-04 --to 2024-03-07" << "/dev/full" << "";
        QTest::newRow("report data to a full disk") << "report data DB --from 2024-03-04 --to 2024-03-07" << "DIR/data.json" << "";
        QTest::newRow("report lines") << "report lines DB" << "/dev/full" << "";
        QTest::newRow("pdf to standard output on a full device")
            << "report pdf DB --from 2024-03-04 --to 2024-03-05 --out -" << "/dev/full" << "";
        QTest::newRow("db sql") << "db sql DB select~*~from~\"kovra_pcp.linha_producao\"" << "/dev/full" << "";
        QTest::newRow("db import") << "db import DIR/import.db CSV" << "/dev/full" << "";
        QTest::newRow("window png on a full disk") << "report window DB --png DIR/old.png" << "" << "old.png";
        QTest::newRow("pdf on a full disk") << "report pdf DB --from 2024-03-04 --to 2024-03-07 --out DIR/old.pdf" << ""
                                            << "old.pdf";
    }
    void writeFailuresAreReported()
    {
        QFETCH(QString, command);
        QFETCH(QString, stdoutFile);
        QFETCH(QString, file);
        QFile::remove(dir.filePath(QStringLiteral("import.db")));
        QVERIFY(QFile::copy(db, dir.filePath(QStringLiteral("import.db"))));
        const QByteArray old(4000, 'o'); // what was there before, larger than the limit below
        if (!file.isEmpty())
            writeFile(dir.filePath(file), old);
        const bool device = stdoutFile.startsWith(u"/dev/");
        const Run r = kovra(args(command), stdoutFile.replace(QStringLiteral("DIR"), dir.path()), device ? 0 : 2048);
        QVERIFY2(r.code != 0 && r.code != -1, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        QVERIFY2(!r.err.isEmpty(), "no message");
        if (!file.isEmpty()) {
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), old);
        }
    }

    // A disk that fills during an import: told as such, and the database stays as it was.
    void importOnAFullDisk()
    {
        const QString target = dir.filePath(QStringLiteral("full.db"));
        QFile::remove(target);
        QVERIFY(QFile::copy(db, target));
        QTemporaryDir big;
        QByteArray rows("id_registro_abate,sequencia_abate,data_abate,codigo_empresa\n");
        for (int i = 1; i <= 20000; ++i)
            rows += QByteArray::number(900000 + i) + ',' + QByteArray::number(i % 999) + ",2024-03-04,1\n";
        writeFile(big.filePath(QStringLiteral("kovra_pec.registro_abate.csv")), rows);
        const QByteArray before = digest(target);
        const Run r = kovra({QStringLiteral("db"), QStringLiteral("import"), target, big.path()}, {},
                            rlim_t(QFileInfo(target).size()));
        QCOMPARE(r.code, 1);
        QVERIFY2(!r.err.contains(u"cannot rollback") && r.err.contains(u"nothing was loaded"), qPrintable(r.err));
        QCOMPARE(digest(target), before);
    }

    // One statement per call; whatever returns rows prints them.
    void dbSqlStatements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output"); // stdout on success, the start of stderr on failure
        const QString lines = QStringLiteral("\"kovra_pcp.linha_producao\"");
        QTest::newRow("a second statement") << "delete from " + lines + "; drop table " + lines << 1
                                            << "ORA-00933";
        QTest::newRow("two SELECTs") << "select 1 from dual; select 2 from dual" << 1 << "ORA-00933";
        QTest::newRow("a closing semicolon and comment") << "select 7 n from dual; -- done" << 0 << "N\n7\n";
        QTest::newRow("values") << "values (1, 'a')" << 0 << "column1,column2\n1,a\n";
        QTest::newRow("pragma") << "pragma user_version" << 0 << "user_version\n2\n"; // the schema version a database file carries
        QTest::newRow("insert returning")
            << "insert into scratch (id) values (5) returning id * 2 as dobro" << 0 << "dobro\n10\n";
        QTest::newRow("statement without rows") << "update scratch set id = id" << 0 << "";
        QTest::newRow("nested 8,000 deep") << "select " + QString(8000, u'(') + "1" + QString(8000, u')') + " from dual"
                                           << 1 << "ORA-00935";
    }
    void dbSqlStatements()
    {
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(QString, output);
        const QString scratch = dir.filePath(QStringLiteral("scratch.db"));
        QFile::remove(scratch);
        QVERIFY(QFile::copy(db, scratch));
        const QString count = QStringLiteral("select count(*) n from \"kovra_pcp.linha_producao\"");
        QVERIFY(kovra({QStringLiteral("db"), QStringLiteral("sql"), scratch, QStringLiteral("create table scratch (id integer)")}).code == 0);
        const Run before = kovra({QStringLiteral("db"), QStringLiteral("sql"), scratch, count});
        const Run r = kovra({QStringLiteral("db"), QStringLiteral("sql"), scratch, statement});
        QCOMPARE(r.code, code);
        if (code == 0) {
            QCOMPARE(r.out, output);
        } else {
            QVERIFY2(r.err.startsWith("kovra: " + output), qPrintable(r.err.left(300)));
            // Refused as a whole: nothing of it ran.
            QCOMPARE(kovra({QStringLiteral("db"), QStringLiteral("sql"), scratch, count}).out, before.out);
        }
    }

    // Numbers come out as they are stored and go in as they are written, or are refused.
    void dbSqlNumbers_data()
    {
        QTest::addColumn<QStringList>("args"); // after DB
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        QTest::newRow("16-digit id") << QStringList{"select 1234567890123456 id from dual"} << 0 << "ID\n1234567890123456\n";
        QTest::newRow("above 2^53") << QStringList{"select 9007199254740993 n from dual"} << 0 << "N\n9007199254740993\n";
        QTest::newRow("real that needs 17 digits") << QStringList{"select 0.1 + 0.2 n from dual"} << 0 << "N\n0.30000000000000004\n";
        QTest::newRow("a third") << QStringList{"select 1.0 / 3 n from dual"} << 0 << "N\n0.3333333333333333\n";
        QTest::newRow("whole --param binds as an integer")
            << QStringList{"--param", "P=9007199254740993", "select :p n, typeof(:p) t from dual"} << 0
            << "N,T\n9007199254740993,integer\n";
        QTest::newRow("decimal --param binds as a real") << QStringList{"--param", "P=2.50", "select typeof(:p) t, :p v from dual"}
                                                         << 0 << "T,V\nreal,2.5\n";
        QTest::newRow("--param beyond 2^63") << QStringList{"--param", "P=9223372036854775808", "select :p from dual"} << 2 << "";
        QTest::newRow("--param of 400 digits") << QStringList{"--param", "P=" + QString(400, u'9') + ".5", "select :p from dual"}
                                               << 2 << "";
    }
    void dbSqlNumbers()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, output);
        const Run r = kovra(QStringList{QStringLiteral("db"), QStringLiteral("sql"), db} + args);
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, output);
        if (code != 0)
            QVERIFY2(r.err.contains(u"out of range"), qPrintable(r.err));
    }

    // The PDF, the data and the window take the same days; one they cannot show is refused.
    void datesOutsideTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        const QString range = QStringLiteral(" --from 1700-01-01 --to 2024-03-07");
        QTest::newRow("report data") << "report data DB" + range;
        QTest::newRow("report pdf") << "report pdf DB --out DIR/early.pdf" + range;
    }
    void datesOutsideTheWindow()
    {
        QFETCH(QString, command);
        const Run r = kovra(args(command));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(u"1752-09-14"), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("early.pdf"))));
    }

    // Long commands count what they have done on standard error while it is a terminal, and
    // take that line away again before they end; elsewhere they print what they always did.
    void progressOnlyOnATerminal_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("counts"); // what the line counts, in turn
        QTest::newRow("db create --demo") << "db create DIR/progress.db --demo tiny" << QStringList{"rows"};
        QTest::newRow("db import") << "db import DIR/progress.db CSV" << QStringList{"rows"};
        QTest::newRow("report pdf") << "report pdf DB --from 1900-01-01 --to 9999-12-31 --out DIR/progress.pdf"
                                    << QStringList{"pages laid out and written"};
        QTest::newRow("report xlsx --sides")
            << "report xlsx DB --sides --from 1900-01-01 --to 9999-12-31 --out DIR/progress.xlsx"
            << QStringList{"of \\d+ rows"};
    }
    void progressOnlyOnATerminal()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, counts);
        static const QString clear = QStringLiteral("\r\x1b[K");
        const QString target = dir.filePath(QStringLiteral("progress.db"));
        // Each run starts afresh: the demo is made anew, the import loads into a copy of the demo.
        const auto fresh = [&] {
            QFile::remove(dir.filePath(QStringLiteral("progress.pdf")));
            QFile::remove(target);
            return command.startsWith(u"db create") || QFile::copy(db, target);
        };
        // Only a time measured differs between two runs.
        static const QRegularExpression seconds(QStringLiteral(R"(\(\d+\.\d s\))"));

        QVERIFY(fresh());
        const Run piped = kovra(args(command));
        QCOMPARE(piped.code, 0);
        QVERIFY2(!piped.err.contains(u'\x1b') && !piped.err.contains(u'\r'), qPrintable(piped.err));

        QVERIFY(fresh());
        const Run shown = kovraOnTerminal(args(command));
        QCOMPARE(shown.code, 0);
        QCOMPARE(QString(shown.out).replace(seconds, {}), QString(piped.out).replace(seconds, {}));
        const auto countOf = [&](const QString& what) {
            return QRegularExpression(QRegularExpression::escape(clear) + QStringLiteral("\\d+ (") + what + u')');
        };
        qsizetype from = 0;
        for (const QString& count : counts) {
            from = shown.err.indexOf(countOf(count), from);
            QVERIFY2(from >= 0, qPrintable(count + u'\n' + shown.err));
        }
        const QRegularExpression counted = countOf(counts.join(u'|'));
        // The last thing drawn takes the line away.
        const qsizetype last = shown.err.lastIndexOf(clear);
        QVERIFY2(last >= 0 && !shown.err.mid(last).contains(counted), qPrintable(shown.err));
    }
};

QTEST_GUILESS_MAIN(TstKovra)
#include "tst_kovra.moc"
