/*
 * Holds a report's set-up and sends it to the chosen device. Bands and elements are found by name,
 * the fixed bands first and then each group's header and footer in the order the groups were
 * added; the first match wins and nullptr means none. print() chooses the route: it asks viewers
 * to regenerate, hands over to the PDF or printer code, or generates the pages itself and writes
 * one image for each.
 */
#include "report.h"
#include "image_output.h"
#include "pdf_output.h"
#include "generator.h"
#include "print_run.h"

#include <QDir>
#include <QStandardPaths>

namespace kv::report {

QString documentsFile(const QString& name)
{
    // A file proposed in a folder that is not there could not be written.
    const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    return (documents.exists() ? documents : QDir::home()).filePath(name);
}

QSizeF PageSetup::pageSize() const
{
    const bool landscape = orientation == QPageLayout::Landscape;
    // Paper given either way round is first turned upright, so orientation alone decides: 297 x
    // 210 and 210 x 297 both give 210 x 297 in portrait and 297 x 210 in landscape.
    const QSizeF portrait = paper.width() > paper.height() ? paper.transposed() : paper;
    return landscape ? portrait.transposed() : portrait;
}

ChildReport::ChildReport()
    : columnHeader(Band::Kind::ColumnHeader), detail(Band::Kind::Detail),
      columnFooter(Band::Kind::ColumnFooter)
{
}

Report::Report(QObject* parent)
    : QObject(parent), title(Band::Kind::Title), pageHeader(Band::Kind::PageHeader),
      pageFooter(Band::Kind::PageFooter), detail(Band::Kind::Detail), summary(Band::Kind::Summary)
{
}

Report::~Report() = default;

Group* Report::addGroup(const QString& name, const QString& breakField, Pipeline* groupPipeline)
{
    auto g = std::make_unique<Group>();
    g->name = name;
    g->breakField = breakField;
    g->pipeline = groupPipeline;
    // The report owns the group. Each is allocated on its own, so the pointer returned stays valid
    // when later additions make the vector move.
    groups_.push_back(std::move(g));
    return groups_.back().get();
}

Band* Report::band(const QString& name)
{
    for (Band* b : {&title, &pageHeader, &pageFooter, &detail, &summary})
        if (b->name == name)
            return b;
    for (auto& g : groups_) {
        if (g->header.name == name)
            return &g->header;
        if (g->footer.name == name)
            return &g->footer;
    }
    return nullptr;
}

Element* Report::element(const QString& name)
{
    auto search = [&](const Band& b) { return b.element(name); };
    for (Band* b : {&title, &pageHeader, &pageFooter, &detail, &summary})
        if (Element* e = search(*b))
            return e;
    for (auto& g : groups_) {
        if (Element* e = search(g->header))
            return e;
        if (Element* e = search(g->footer))
            return e;
    }
    return nullptr;
}

bool Report::print()
{
    switch (deviceType) {
    case DeviceType::Screen:
        printToDevices();
        return true;
    case DeviceType::PdfFile:
        return writePdf(*this, outputFileName);
    case DeviceType::PngFile: {
        // A cancel left from an earlier run would otherwise still be set when this one starts.
        clearCancel();
        Generator gen(*this);
        gen.generateAll();
        const auto doc = gen.document();
        // Page numbers start at 1. A name without %1 gets one added: "out" produces out-1.png,
        // out-2.png.
        const QString pattern = outputFileName.contains(QLatin1String("%1"))
                                    ? outputFileName : outputFileName + QStringLiteral("-%1.png");
        for (int i = 0; i < int(doc->pages.size()); ++i)
            writePng(*doc, i, pattern.arg(i + 1), pngDpi);
        return true;
    }
    case DeviceType::Printer: return printOnPrinter(*this, showPrintDialog).done;
    }
    return false;
}

void Report::printToDevices() { emit regenerateRequested(); }

} // namespace kv::report
