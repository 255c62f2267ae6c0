// The report archive reader on any bytes: it either gives a document whose every item points at a
// font and picture it holds, or refuses with the archive's own error. Never anything else.
//
// An input that begins with '+' is an archive without its trailer: the harness writes a correct
// one for the rest, so that mutations reach the sections behind the checksum.
#include "report/archive.h"
#include "files/part_file.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace kv::files {
// The reader never writes; the file writer is not part of this harness.
void writeWhole(const QString&, const std::function<bool(QIODevice&)>&) { std::abort(); }
} // namespace kv::files

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_report_archive";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv); // pictures are decoded with Qt's image readers
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith('+')) {
        bytes.remove(0, 1);
        bytes.append("SUMS");
        bytes.append(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }
    try {
        kv::report::ArchiveReadStats stats;
        const auto doc = kv::report::documentFromArchive(bytes, QStringLiteral("fuzz.raf"), &stats);
        for (const auto& page : doc->pages)
            for (const auto& it : page.items)
                if ((it.kind == kv::report::Item::Kind::Text && it.font >= doc->fonts.size())
                    || (it.kind == kv::report::Item::Kind::Image && size_t(it.image) >= doc->images.size()))
                    std::abort();
        // The reader holds one section and one compressed piece at a time.
        if (stats.peakWorkingBytes > stats.largestSection + 1 + (64 << 10))
            std::abort();
        // What was read writes back to the same document.
        const auto again = kv::report::documentFromArchive(kv::report::archiveBytes(*doc), QStringLiteral("again.raf"));
        if (again->pages.size() != doc->pages.size())
            std::abort();
    } catch (const kv::report::ArchiveError&) {
    }
    return 0;
}
