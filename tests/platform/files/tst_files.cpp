// Where a file may be written and how it is put in place: the targets a careless user or a
// hostile script names (the database being read under another name, a pipe, a device, a folder),
// and part files left by a process that was killed.
#include "db/database.h"
#include "db/query.h"
#include "files/output_target.h"
#include "files/part_file.h"
#include "report/archive.h"
#include "report/image_output.h"
#include "report/pdf_output.h"
#include "report/display_list.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using kv::files::TargetRefused;
using Reason = TargetRefused::Reason;
// Lets a Reason travel in the test table's columns, which keep their cells by meta type: addColumn
// stores it and QFETCH takes it out again.
Q_DECLARE_METATYPE(TargetRefused::Reason)

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The flush is part of the check because a write error may show only when the buffer goes out.
// QVERIFY returns from put() alone: the caller goes on, with the test already marked as failed.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush());
}

// Everything in a folder with what it holds, to see that nothing came or went.
QStringList listing(const QString& dir)
{
    QStringList out;
    // System brings in the pipe, the device and the dangling link, Hidden the dot files. Only
    // plain files are hashed: opening the pipe to read would block, so it is listed as "-", like
    // links and folders.
    for (const QFileInfo& i : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                       QDir::Name))
        out << i.fileName() + u'=' + (i.isFile() && !i.isSymLink() ? QString::fromLatin1(
                                          QCryptographicHash::hash(contents(i.filePath()), QCryptographicHash::Md5).toHex())
                                                                      : QStringLiteral("-"));
    return out;
}

// A process id no process has any more.
qint64 deadPid()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"));
    // The id is read before the wait, as QProcess forgets it once the process has ended. The wait
    // also reaps the child; until then its id would still be taken.
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

} // namespace

// initTestCase builds one folder of targets that targets() tries row by row, so each row must
// leave that folder as it found it. Tests that compare a whole folder of part files make a folder
// of their own.
class TstFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString db, archive;
    // Stays open from initTestCase to cleanupTestCase. This open connection is what makes plant.db
    // and the names beside it count as being read.
    std::unique_ptr<kv::db::Database> database;

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path())); // for the "./" spellings
        db = dir.filePath(QStringLiteral("plant.db"));
        database = std::make_unique<kv::db::Database>(QStringLiteral("Data_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + db, QStringLiteral("CREATE=TRUE")});
        kv::db::Query q(*database);
        q.setSqlText(QStringLiteral("create table t (id integer)"));
        q.execute();
        archive = dir.filePath(QStringLiteral("pages.raf"));
        kv::report::Document doc;
        // The smallest document that serves the writers below: one default font and one blank
        // page, since writePng asks for page 0.
        doc.fonts.push_back({});
        doc.pages.resize(1);
        kv::report::writeArchive(doc, archive);
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
        QVERIFY(QFile::link(db, dir.filePath(QStringLiteral("alias.db"))));
        // A hard link needs an existing file, unlike the symbolic link above it, so the table must
        // have been created and plant.db be on disk by now.
        QVERIFY(::link(QFile::encodeName(db).constData(), QFile::encodeName(dir.filePath(QStringLiteral("hard.db"))).constData()) == 0);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling"))));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
        // The system's full device, made here where allowed (as root).
        ::mknod(QFile::encodeName(dir.filePath(QStringLiteral("device"))).constData(), S_IFCHR | 0600, makedev(1, 7));
        put(dir.filePath(QStringLiteral("old.pdf")), "old");
    }

    // Closes the database while the temporary folder still exists; the folder goes later, with the
    // test object.
    void cleanupTestCase() { database.reset(); }

    // Refused with nothing written and nothing left beside it, whichever writer asks; what may be
    // written is written.
    void targets_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<Reason>("reason");
        // Also fills the reason column of the accepted rows, where it is not looked at: targets()
        // compares reasons only after a refusal.
        const Reason read = Reason::BeingRead;
        QTest::newRow("the database") << "plant.db" << true << read;
        QTest::newRow("the database by ./") << "./plant.db" << true << read;
        QTest::newRow("by another spelling of its folder") << "sub/../plant.db" << true << read;
        QTest::newRow("by a symbolic link") << "alias.db" << true << read;
        QTest::newRow("by a hard link") << "hard.db" << true << read;
        // No such file need exist: the name alone is refused, because the open database may create
        // it at any moment.
        QTest::newRow("its journal, not there yet") << "plant.db-journal" << true << read;
        QTest::newRow("its WAL") << "./plant.db-wal" << true << read;
        QTest::newRow("its shared memory") << "sub/../plant.db-shm" << true << read;
        QTest::newRow("the archive being read") << "pages.raf" << true << read;
        QTest::newRow("a pipe") << "fifo" << true << Reason::NotRegular;
        QTest::newRow("a device made here") << "device" << true << Reason::NotRegular;
        QTest::newRow("the system's device") << "/dev/full" << true << Reason::NotRegular;
        QTest::newRow("a link to nothing") << "dangling" << true << Reason::NotRegular;
        QTest::newRow("a folder") << "sub" << true << Reason::Folder;
        QTest::newRow("the current folder") << "." << true << Reason::Folder;
        QTest::newRow("a missing folder") << "none/out.pdf" << true << Reason::NoFolder;
        QTest::newRow("an existing file") << "old.pdf" << false << read;
        QTest::newRow("a new file") << "sub/new.pdf" << false << read;
        QTest::newRow("a file beside the database") << "plant.db.pdf" << false << read;
    }
    void targets()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        QFETCH(Reason, reason);
        // The result of mknod is not checked when the folder is built, so a node that could not be
        // made shows here and skips this row only. The relative name works because the test runs
        // inside the folder.
        if (target == u"device" && !QFileInfo::exists(target))
            QSKIP("no device nodes may be made here");
        const auto pages = kv::report::readArchive(archive); // read while the writers run
        const QStringList before = listing(dir.path()), beforeSub = listing(dir.filePath(QStringLiteral("sub")));
        // The writers run in turn on the same target, so an accepted target is replaced four times
        // and ends as the PNG. A refused one must come through four attempts unchanged.
        const QList<std::function<void()>> writers = {
            [&] { kv::files::writeWhole(target, [](QIODevice& f) { return f.write("new") == 3; }); },
            [&] { kv::report::writeArchive(*pages, target); },
            [&] { kv::report::writePdf(*pages, target); },
            [&] { kv::report::writePng(*pages, 0, target, 10); },
        };
        for (const auto& write : writers) {
            try {
                write();
                // Reached when the writer returned normally, which is right only for an accepted
                // target. An exception of another type is not caught here and fails the test.
                QVERIFY2(!refused, "written");
            } catch (const TargetRefused& e) {
                QVERIFY2(refused, e.what());
                QCOMPARE(e.reason(), reason);
                // The message must repeat the target as the caller spelt it, "./plant.db" for
                // instance, and not a resolved path the user never typed.
                QVERIFY2(e.message().contains(target) && e.message().contains(u"Escolha outro arquivo"), e.what());
            }
            if (refused) {
                QCOMPARE(listing(dir.path()), before);
                QCOMPARE(listing(dir.filePath(QStringLiteral("sub"))), beforeSub);
            }
        }
        if (!refused) {
            QVERIFY(contents(target).startsWith("\x89PNG"));
            // Puts the folder back for the next row: a new file goes away, and old.pdf, which may
            // be the very target just removed, is written again.
            QFile::remove(target);
            put(dir.filePath(QStringLiteral("old.pdf")), "old");
        }
    }

    // Once nothing reads a file any more, it may be written again.
    void aFileNoLongerReadMayBeWritten()
    {
        const QString other = dir.filePath(QStringLiteral("other.db"));
        {
            kv::db::Database second(QStringLiteral("second"));
            second.setParams({QStringLiteral("SERVER NAME=") + other, QStringLiteral("CREATE=TRUE")});
            kv::db::Query q(second);
            q.setSqlText(QStringLiteral("select 1 from dual"));
            q.open();
            QVERIFY_THROWS_EXCEPTION(TargetRefused, kv::files::checkTarget(other));
        }
        kv::files::checkTarget(other);
        {
            // The archive counts as being read for as long as the document returned here lives.
            // The block ends that life, so the same check passes right after it.
            const auto pages = kv::report::readArchive(archive);
            QVERIFY_THROWS_EXCEPTION(TargetRefused, kv::files::checkTarget(archive));
        }
        kv::files::checkTarget(archive);
    }

    // A writer killed half-way leaves its part; the next write to that target removes it, but
    // never a part a live process is writing, nor another target's.
    void deadPartsGoWithTheNextWrite()
    {
        QTemporaryDir here;
        const QString target = here.filePath(QStringLiteral("out.pdf"));
        const qint64 dead = deadPid();
        // A part is named after its target, the id of the writing process and six characters. The
        // four files below differ from one another in just one of these, so a rule that is too
        // wide removes one file too many.
        const QString deadPart = QStringLiteral("out.pdf.%1.abcDEF.part").arg(dead);
        const QString livePart = QStringLiteral("out.pdf.%1.abcDEF.part").arg(QCoreApplication::applicationPid());
        const QString otherTarget = QStringLiteral("other.pdf.%1.abcDEF.part").arg(dead);
        // Three characters where a part has six: the name does not fit the pattern, so the file
        // stays although its process is dead.
        const QString notAPart = QStringLiteral("out.pdf.%1.abc.part").arg(dead);
        for (const QString& name : {deadPart, livePart, otherTarget, notAPart})
            put(here.filePath(name), "half");
        kv::files::writeWhole(target, [](QIODevice& f) { return f.write("whole") == 5; });
        QCOMPARE(contents(target), QByteArray("whole"));
        QStringList left{notAPart, livePart, "out.pdf", otherTarget};
        left.sort();
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::LocaleAware), left);
    }

    // The part takes the old file's permissions, or a new file's; a link stays a link, its
    // file replaced; a writer that gives up leaves the old file and no part.
    void replacingKeepsWhatTheTargetWas()
    {
        QTemporaryDir here;
        const QString kept = here.filePath(QStringLiteral("kept.xlsx"));
        put(kept, "old");
        // 0640 is not what a new file gets under the usual mask, so finding it again shows that
        // the old permissions were carried over.
        QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0640) == 0);
        kv::files::writeWhole(kept, [](QIODevice& f) { return f.write("new") == 3; });
        struct stat st{};
        QVERIFY(::stat(QFile::encodeName(kept).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0640));

        // The mask is fixed so that the result is known: 0666 without 022 is 0644. It belongs to
        // the whole process, so the old one is put back straight after the write.
        const mode_t mask = ::umask(022);
        const QString fresh = here.filePath(QStringLiteral("fresh.xlsx"));
        kv::files::writeWhole(fresh, [](QIODevice& f) { return f.write("new") == 3; });
        ::umask(mask);
        QVERIFY(::stat(QFile::encodeName(fresh).constData(), &st) == 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0644));

        const QString link = here.filePath(QStringLiteral("link.xlsx"));
        QVERIFY(QFile::link(kept, link));
        kv::files::writeWhole(link, [](QIODevice& f) { return f.write("through") == 7; });
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(kept), QByteArray("through"));

        // The callback has already written three bytes when it returns false. The target must
        // still hold "through", which shows that the bytes went elsewhere first.
        QVERIFY_THROWS_EXCEPTION(kv::Error, kv::files::writeWhole(kept, [](QIODevice& f) {
            f.write("cut");
            return false;
        }));
        QCOMPARE(contents(kept), QByteArray("through"));
        // Three names are left: kept.xlsx, fresh.xlsx and link.xlsx. A fourth would be a part that
        // was not cleared away.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
    }
};

QTEST_MAIN(TstFiles)
#include "tst_files.moc"
