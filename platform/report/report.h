#pragma once
#include "band.h"

#include <QDateTime>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QSizeF>
#include <atomic>

namespace kv::report {

struct PageSetup {
    QSizeF paper{210, 297}; // mm, portrait
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{12.7, 12.7, 12.7, 12.7}; // mm: left, top, right, bottom

    QSizeF pageSize() const; // mm, oriented
    double printableWidth() const { return pageSize().width() - margins.left() - margins.right(); }
};

// The report a sub-report prints: a detail band repeated for every record of its pipeline, laid
// out in columns (left to right, then row by row), with column header and footer bands.
class ChildReport {
public:
    ChildReport();
    Pipeline* pipeline = nullptr;
    QVector<double> columnLefts{0}; // mm from the sub-report's left edge
    Band columnHeader;
    Band detail;
    Band columnFooter;
};

enum class DeviceType { Screen, Printer, PdfFile, PngFile };

// `name` in the user's documents folder, or in the home folder when there is none.
QString documentsFile(const QString& name);

// A banded report: page set-up, bands, groups, the main pipeline and the events. Generation lays
// pages out into a display list (see Generator); print() sends it to the device chosen.
class Report : public QObject {
    Q_OBJECT
public:
    explicit Report(QObject* parent = nullptr);
    ~Report() override;

    PageSetup page;
    Pipeline* pipeline = nullptr;
    Band title;      // once, at the top of the first page
    Band pageHeader; // every page
    Band pageFooter; // every page, at the bottom
    Band detail;     // once per record
    Band summary;    // once, after the last group

    Group* addGroup(const QString& name, const QString& breakField, Pipeline* pipeline = nullptr);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }
    Band* band(const QString& name); // any band, searched by name
    Element* element(const QString& name);

    // Runs at the start of every generation (every preview, regeneration and print).
    std::function<void(Report&)> beforePrint;
    // Something the report's events found worth saying about the pages laid out (why a report
    // is empty, for instance); the screen shows it beside the page count. The events set it.
    QString statusNote;
    // The clock that date-time system variables read, once per generation.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // Output.
    DeviceType deviceType = DeviceType::Screen;
    QString outputFileName;      // PDF file; PNG: a pattern where %1 is the page number
    bool showPrintDialog = true; // printer only
    // What the print dialog offers besides the printers, each with the file it proposes (in the
    // user's documents folder, else the home folder, unless set otherwise).
    bool allowPrintToFile = false;
    QString printFileName = documentsFile(QStringLiteral("Report.pdf"));
    bool allowArchive = false;
    QString archiveFileName = documentsFile(QStringLiteral("ReportArchive.raf"));
    QString documentName = QStringLiteral("Report");
    int pngDpi = 150;

    // Generates the report on its device. Screen: asks the attached viewers to generate anew.
    // Returns false when cancelled or when the user dismissed the print dialog.
    bool print();
    // Produces the report again on every device it is shown on (the viewers).
    void printToDevices();

    // Asks a running print() to stop at the next page; no partial file is left behind.
    void cancel() { cancelled_ = true; }
    bool cancelRequested() const { return cancelled_; }
    void clearCancel() { cancelled_ = false; }

signals:
    void regenerateRequested();
    void pageGenerated(int pageNumber);
    void statusChanged(const QString& text);

private:
    std::vector<std::unique_ptr<Group>> groups_;
    std::atomic<bool> cancelled_ = false;
};

} // namespace kv::report
