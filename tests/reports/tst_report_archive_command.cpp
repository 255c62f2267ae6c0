// The report kept as an archive by `kovra report archive`, and read back without the database:
// shown in the preview, turned into a PDF that matches the one printed directly.
#include "tests/support/kovra_process.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The PDF's text; the issue time of the footer masked, the two prints being a minute apart at most.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    static const QRegularExpression issued(QStringLiteral("Emissão: \\S+ \\S+"));
    return QString::fromUtf8(p.readAllStandardOutput()).replace(issued, QStringLiteral("Emissão: -"));
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestReportArchiveCommand : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString db;

private slots:
    void initTestCase()
    {
        db = dir.filePath("plant.db");
        QCOMPARE(kvtest::runKovra({"db", "create", db, "--demo", "tiny"}).code, 0);
    }

    void archiveMatchesTheDirectPrint()
    {
        const QStringList filter{db, "--from", "2024-03-04", "--to", "2024-03-06", "--warehouse-break"};
        const QString raf = dir.filePath("week.raf");
        const QString direct = dir.filePath("direct.pdf");
        const QString fromArchive = dir.filePath("from-archive.pdf");
        const auto archived = kvtest::runKovra(QStringList{"report", "archive"} + filter + QStringList{"--out", raf});
        QVERIFY2(archived.code == 0, archived.err.constData());
        QVERIFY(archived.out.contains(" pages, "));
        const auto printed = kvtest::runKovra(QStringList{"report", "pdf"} + filter + QStringList{"--out", direct});
        QCOMPARE(printed.code, 0);
        // The database is no longer needed.
        QVERIFY(QFile::rename(db, db + ".away"));
        const auto converted = kvtest::runKovra({"report", "pdf", "--from-archive", raf, "--out", fromArchive});
        QVERIFY(QFile::rename(db + ".away", db));
        QVERIFY2(converted.code == 0, converted.err.constData());
        const QString text = pdfText(fromArchive);
        QVERIFY(text.contains("Mapeamento de Expedição"));
        QCOMPARE(text, pdfText(direct));
        QCOMPARE(text.count('\f'), pdfText(direct).count('\f'));
        QVERIFY(bytesOf(raf).size() < bytesOf(direct).size());

        const QString png = dir.filePath("view.png");
        const auto shown = kvtest::runKovra({"report", "view", raf, "--png", png});
        QVERIFY2(shown.code == 0, shown.err.constData());
        QVERIFY(shown.out.contains("Página 1 de"));
        QVERIFY(!QImage(png).isNull());
        // Without a display there is nothing to show the window on: refused, not left waiting.
        const auto headless = kvtest::runKovra({"report", "view", raf});
        QCOMPARE(headless.code, 1);
        QVERIFY(headless.err.contains("--png"));
    }

    // The live preview, headless: finding the text of the last page lays out every page; with the
    // outline beside it, drawn to a picture. Without a display and a picture there is nothing to do.
    void previewFindsOnTheLastPage()
    {
        const QString png = dir.filePath("preview.png");
        const QStringList filter{db, "--from", "2024-03-04", "--to", "2024-03-06"};
        const auto shown = kvtest::runKovra(QStringList{"report", "preview"} + filter
                                            + QStringList{"--find", "Total Geral", "--outline", "--png", png});
        QVERIFY2(shown.code == 0, shown.err.constData());
        const auto m = QRegularExpression("^page (\\d+) of (\\d+), Total Geral: 1 de 1\n$").match(QString::fromUtf8(shown.out));
        QVERIFY2(m.hasMatch(), shown.out.constData());
        QCOMPARE(m.captured(1), m.captured(2));
        QVERIFY(m.captured(2).toInt() > 1);
        const QImage picture(png);
        QVERIFY(!picture.isNull());
        const auto headless = kvtest::runKovra(QStringList{"report", "preview"} + filter);
        QCOMPARE(headless.code, 1);
        QVERIFY(headless.err.contains("--png"));
    }

    // Refusals name the file and the reason; nothing is written.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "está vazio";
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 a spreadsheet") << "não é um arquivo de relatório";
        QTest::newRow("cut") << QByteArray("KVRA\r\n\x1a\n\x00\x01\x00\x00\x00\x00\x00\x05", 16) << "incompleto";
    }

    void refusals()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString raf = dir.filePath("bad.raf");
        QFile f(raf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const QString pdf = dir.filePath("bad.pdf");
        for (const QStringList& args : {QStringList{"report", "view", raf, "--png", dir.filePath("bad.png")},
                                        QStringList{"report", "pdf", "--from-archive", raf, "--out", pdf}}) {
            const auto r = kvtest::runKovra(args);
            QCOMPARE(r.code, 1);
            QVERIFY2(QString::fromUtf8(r.err).contains(reason), r.err.constData());
            QVERIFY(QString::fromUtf8(r.err).contains("bad.raf"));
        }
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(dir.filePath("bad.png")));
    }
};

QTEST_MAIN(TestReportArchiveCommand)
#include "tst_report_archive_command.moc"
