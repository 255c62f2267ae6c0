/*
 * Turns a Document into one checksummed byte string and back. Writing streams the page size,
 * fonts, pictures and runs of pages into sections, compresses each one, and ends with a SHA-256 of
 * all that precedes it. Reading makes two passes: split() walks the section headers and verifies
 * the checksum, then read() inflates and parses the sections in file order, since pages refer to
 * fonts and pictures by index. Both directions apply the same limits, so a change to a limit, a
 * field or the section order has to be made on both sides.
 */
#include "archive.h"
#include "files/output_target.h"
#include "files/part_file.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <QtEndian>
#include <algorithm>
#include <zlib.h>

namespace kv::report {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'R', 'A', '\r', '\n', '\x1a', '\n'};
constexpr int kHeaderSize = 16;        // magic, version, reserved, section count
constexpr int kSectionHeaderSize = 12; // tag, stored size, raw size
constexpr int kDigestSize = 32;        // SHA-256
constexpr char kTrailerTag[4] = {'S', 'U', 'M', 'S'};
// Checked by readArchive() before the file is opened; a file of exactly 2 GiB still passes.
constexpr qint64 kMaxFileSize = qint64(2) << 30;
// Pages are compressed in runs: one page alone gives the compressor too little to go on.
constexpr quint32 kPagesPerSection = 32;
// What this writer never goes beyond, so that a reader may refuse anything larger before it
// spends the memory: a section's content, all of them together, the items of one page (a page
// printed full of the smallest type holds some thousands), a picture's pixels (Qt's own limit
// for decoding one, 256 MB of colour).
constexpr quint32 kMaxRawSection = 512u << 20;
// Counted over uncompressed content: the writer adds up before compressing, the reader adds up the
// declared sizes before inflating.
constexpr qint64 kMaxRawTotal = qint64(2) << 30;
constexpr quint32 kMaxPageItems = 250'000;
constexpr qint64 kMaxImagePixels = qint64(8192) * 8192;
// A text's UTF-8 bytes: up to three for each UTF-16 unit of a line the layout keeps.
constexpr quint32 kMaxTextBytes = 3 * kMaxLineChars;
// Compressed content is read in pieces of this size.
constexpr qint64 kInflateChunk = 64 << 10;

// Every section's content is written with one fixed stream version, so that a later Qt writes
// and reads the same bytes.
template <class Write> QByteArray streamed(Write write)
{
    // Write receives the stream by reference and only fills it. Reader::read() sets the same
    // version, and the two must change together.
    QByteArray raw;
    QDataStream s(&raw, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    write(s);
    return raw;
}

// Big-endian on every platform, matching the qFromBigEndian() calls in split().
void appendU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

[[noreturn]] void tooLarge(const QString& what)
{
    throw kv::Error(QStringLiteral("O relatório não cabe num arquivo de relatório: %1.").arg(what));
}

void appendSection(QByteArray& out, const char* tag, const QByteArray& raw)
{
    if (quint64(raw.size()) > kMaxRawSection)
        tooLarge(QStringLiteral("uma seção passa de %1 MB").arg(kMaxRawSection >> 20));
    // qCompress leads with the raw size; the section header already says it.
    const QByteArray stored = qCompress(raw, 6).mid(4);
    // These twelve bytes are the header that split() takes apart: the tag at 0, the stored size at
    // 4, the raw size at 8.
    out.append(tag, 4);
    appendU32(out, quint32(stored.size()));
    appendU32(out, quint32(raw.size()));
    out.append(stored);
}

// A section as its header declares it. The offset counts from the start of the device, so
// inflate() can seek to the content directly.
struct Frame {
    QByteArray tag;
    qint64 offset; // of the content
    quint32 stored, raw;
};

// Reads an archive from a device, a section at a time: the frame and the checksum first, then
// each section inflated into a buffer of its declared size and parsed before the next is read.
class Reader {
public:
    Reader(QIODevice& in, const QString& name, ArchiveReadStats* stats) : in_(in), name_(name), stats_(stats) {}

    std::shared_ptr<Document> read()
    {
        const QList<Frame> frames = split();
        auto doc = std::make_shared<Document>();
        // These flags enforce the order: one META first, then one FONT before the first PAGE.
        // Pictures may come anywhere after META, but a page can name only those already read.
        bool meta = false, fonts = false;
        for (const Frame& frame : frames) {
            const QByteArray raw = inflate(frame);
            QDataStream s(raw);
            s.setVersion(QDataStream::Qt_6_0);
            if (frame.tag == "META") {
                double w = 0, h = 0;
                s >> w >> h >> doc->title;
                // The test is written as a negated "all in range" so that a NaN, which fails every
                // comparison, is rejected too.
                if (meta || !(w > 0 && h > 0 && w < 10000 && h < 10000))
                    damaged();
                doc->pageSize = QSizeF(w, h);
                meta = true;
            } else if (!meta) {
                damaged();
            } else if (frame.tag == "FONT") {
                quint32 n = 0;
                s >> n;
                if (fonts || n > 65536)
                    damaged();
                // Stops at the first failed read, so a false count does not keep adding empty
                // fonts; the status check after the branches then discards the document.
                for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
                    Font f;
                    s >> f.family >> f.size >> f.bold >> f.italic;
                    doc->fonts.push_back(f);
                }
                fonts = true;
            } else if (frame.tag == "IMAG") {
                doc->images.push_back(readImage(raw));
            } else if (frame.tag == "PAGE") {
                quint32 n = 0;
                s >> n;
                if (!fonts || n == 0 || n > kPagesPerSection)
                    damaged();
                for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
                    doc->pages.push_back(readPage(s, *doc));
            } else {
                damaged();
            }
            // A section must be consumed exactly. IMAG is exempt because readImage() works on the
            // raw bytes and leaves this stream at its start.
            if (s.status() != QDataStream::Ok || (frame.tag != "IMAG" && !s.atEnd()))
                damaged();
        }
        if (!meta || !fonts)
            damaged();
        return doc;
    }

private:
    // `text` names the file as %1.
    [[noreturn]] void fail(ArchiveError::Kind kind, const QString& text) const { throw ArchiveError(kind, text.arg(name_)); }
    [[noreturn]] void truncated() const
    {
        fail(ArchiveError::Kind::Truncated, QStringLiteral("O arquivo de relatório %1 está incompleto (cortado)."));
    }
    [[noreturn]] void damaged() const
    {
        fail(ArchiveError::Kind::Damaged, QStringLiteral("O arquivo de relatório %1 está danificado."));
    }
    [[noreturn]] void unreadable() const
    {
        throw ArchiveError(ArchiveError::Kind::Unreadable, QStringLiteral("Não foi possível ler o arquivo %1.").arg(name_));
    }

    // Exactly `size` bytes at `at`; fewer only at the end of the file.
    QByteArray bytesAt(qint64 at, qint64 size)
    {
        // Separates a device that fails from a file that ends: a short read with more bytes still
        // ahead is an error here, while one at the end is returned for the caller to judge.
        if (!in_.seek(at))
            unreadable();
        QByteArray b = in_.read(size);
        if (b.size() < size && in_.size() > at + b.size())
            unreadable();
        return b;
    }

    // Bytes the reader holds for its work (not the document): a section's content and the
    // compressed piece being inflated.
    void holding(qint64 bytes)
    {
        // Keeps the highest value reported, not a sum; callers pass everything they hold at that
        // moment.
        if (stats_)
            stats_->peakWorkingBytes = std::max(stats_->peakWorkingBytes, bytes);
    }

    // Checks the frame (magic, version, sections, checksum) before any content is inflated.
    QList<Frame> split()
    {
        const qint64 size = in_.size();
        const QByteArray magic(kMagic, 8);
        const QByteArray head = bytesAt(0, kHeaderSize);
        if (size == 0)
            fail(ArchiveError::Kind::Empty, QStringLiteral("O arquivo %1 está vazio: não é um arquivo de relatório."));
        // The order of these tests picks the message: a file holding just the first five magic
        // bytes is called cut, while three unrelated bytes are called foreign.
        if (head.size() < 8 && magic.startsWith(head))
            truncated();
        if (!head.startsWith(magic))
            fail(ArchiveError::Kind::Foreign, QStringLiteral("O arquivo %1 não é um arquivo de relatório."));
        if (head.size() < kHeaderSize)
            truncated();
        const quint16 version = qFromBigEndian<quint16>(head.constData() + 8);
        if (version > kArchiveVersion)
            fail(ArchiveError::Kind::NewerVersion,
                  QStringLiteral("O arquivo de relatório %1 é da versão %2, mais nova que a versão %3 que este "
                                "programa lê.")
                     .replace(QStringLiteral("%2"), QString::number(version))
                     .replace(QStringLiteral("%3"), QString::number(kArchiveVersion)));
        if (version == 0)
            damaged();
        // The count is not used to reserve memory. Each frame needs twelve real bytes in the file,
        // so an inflated count ends as truncated at the first missing header.
        const quint32 count = qFromBigEndian<quint32>(head.constData() + 12);
        QList<Frame> frames;
        qint64 at = kHeaderSize, rawTotal = 0;
        for (quint32 i = 0; i < count; ++i) {
            const QByteArray sh = bytesAt(at, kSectionHeaderSize);
            if (sh.size() < kSectionHeaderSize)
                truncated();
            const quint32 stored = qFromBigEndian<quint32>(sh.constData() + 4);
            const quint32 raw = qFromBigEndian<quint32>(sh.constData() + 8);
            // Compares against what is left after this header. With size 150, at 40 and stored
            // 100, only 98 bytes remain, so the file is cut.
            if (size - at - kSectionHeaderSize < qint64(stored))
                truncated();
            frames.append({sh.left(4), at + kSectionHeaderSize, stored, raw});
            at += kSectionHeaderSize + stored;
            // A compressed stream grows at most about a thousand times.
            rawTotal += raw;
            // The ratio catches an impossible raw size before inflate() allocates for it: 10
            // stored bytes may declare at most 10 * 1100 + 1024 = 12024.
            if (raw > kMaxRawSection || raw > quint64(stored) * 1100 + 1024 || rawTotal > kMaxRawTotal)
                damaged();
        }
        // Exactly 36 bytes must remain, the tag and the digest: fewer means a cut file, more means
        // a damaged one.
        if (size - at < 4 + kDigestSize)
            truncated();
        if (size - at > 4 + kDigestSize || bytesAt(at, 4) != QByteArray(kTrailerTag, 4))
            damaged();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The digest covers everything from the magic through the trailer tag, at + 4 bytes, just
        // as archiveBytes() computes it. Hashing in pieces avoids holding the whole file.
        for (qint64 done = 0; done < at + 4;) {
            const QByteArray piece = bytesAt(done, std::min(kInflateChunk, at + 4 - done));
            holding(piece.size());
            hash.addData(piece);
            done += piece.size();
        }
        if (hash.result() != bytesAt(at + 4, kDigestSize))
            damaged();
        for (const Frame& f : frames)
            if (stats_)
                stats_->largestSection = std::max(stats_->largestSection, qint64(f.raw));
        return frames;
    }

    // The section's content: never more than its declared raw size, whatever the stream says.
    QByteArray inflate(const Frame& frame)
    {
        // Without stored bytes there is no zlib stream to open, so only a raw size of 0 agrees
        // with it.
        if (frame.stored == 0) {
            if (frame.raw != 0)
                damaged();
            return {};
        }
        // One byte more than declared: a stream that reaches it is larger than it said.
        QByteArray raw(qsizetype(frame.raw) + 1, Qt::Uninitialized);
        // inflateInit() reads the allocator and input fields, so they must be zeroed first.
        z_stream z{};
        if (inflateInit(&z) != Z_OK)
            throw std::bad_alloc();
        // The checks in the loop leave by throwing; the guard frees zlib's state on those paths as
        // well.
        const auto end = qScopeGuard([&] { inflateEnd(&z); });
        // Set once, as zlib advances both itself. For raw = 1000 the buffer has 1001 bytes, and
        // output reaching the last one makes total_out exceed raw. inflate() therefore cannot run
        // out of room unnoticed, and each piece is used up before the next replaces it.
        z.next_out = reinterpret_cast<Bytef*>(raw.data());
        z.avail_out = uInt(raw.size());
        int rc = Z_OK;
        for (qint64 done = 0; rc != Z_STREAM_END;) {
            if (done == frame.stored)
                damaged(); // the content ends before the stream does
            const QByteArray piece = bytesAt(frame.offset + done, std::min(kInflateChunk, frame.stored - done));
            if (piece.isEmpty())
                truncated();
            holding(raw.size() + piece.size());
            done += piece.size();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
            z.avail_in = uInt(piece.size());
            // The global qualifier is needed: inside this class, plain inflate names the member
            // function.
            rc = ::inflate(&z, Z_NO_FLUSH);
            if ((rc != Z_OK && rc != Z_STREAM_END) || z.total_out > frame.raw)
                damaged();
            if (rc == Z_STREAM_END && (z.avail_in > 0 || done < frame.stored))
                damaged(); // bytes after the stream's end
        }
        if (z.total_out != frame.raw)
            damaged(); // shorter than it said
        // Drops the spare byte, which would otherwise make read() see unread data after the
        // section's content.
        raw.truncate(qsizetype(frame.raw));
        return raw;
    }

    QImage readImage(const QByteArray& png)
    {
        // QBuffer accepts only a non-const array; opening it read-only keeps the bytes unchanged.
        QBuffer buffer(const_cast<QByteArray*>(&png));
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "PNG");
        // The size comes from the PNG header, so an oversized picture is refused before its pixels
        // are decoded.
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > kMaxImagePixels)
            damaged();
        QImage image;
        if (!reader.read(&image))
            damaged();
        return image;
    }

    // Reads one page in the field order archiveBytes() writes. A stream that runs out ends the
    // loop and is reported by read() through the stream's status.
    Page readPage(QDataStream& s, const Document& doc) const
    {
        Page page;
        quint32 n = 0;
        s >> n;
        if (n > kMaxPageItems)
            damaged();
        // Reserves for at most 4096 items, so a page declaring 250,000 gets more memory only as
        // items really arrive.
        page.items.reserve(qMin<quint32>(n, 4096));
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            Item it;
            quint8 kind = 0, align = 0;
            double x, y, w, h;
            quint32 length = 0;
            // The text was written as a QByteArray, which QDataStream stores as a 32-bit length
            // and the bytes, with 0xffffffff for a null array. Reading the length separately lets
            // it be checked before the buffer is allocated.
            s >> kind >> align >> it.font >> it.color >> it.fill >> it.weight >> it.image >> x >> y >> w >> h >> length;
            if (length > kMaxTextBytes && length != 0xffffffffu)
                damaged();
            if (length != 0xffffffffu && length > 0) {
                QByteArray text(qsizetype(length), Qt::Uninitialized);
                if (s.readRawData(text.data(), int(length)) != int(length))
                    damaged();
                it.text = QString::fromUtf8(text);
            }
            // Checked on the raw numbers, before the casts to the enums. The font index is
            // verified for text items only and the picture index for pictures only, so neither may
            // be relied on for other kinds.
            if (kind > quint8(Item::Kind::Image) || align > quint8(HAlign::Right)
                || (kind == quint8(Item::Kind::Text) && it.font >= doc.fonts.size())
                || (kind == quint8(Item::Kind::Image) && (it.image < 0 || size_t(it.image) >= doc.images.size())))
                damaged();
            it.kind = Item::Kind(kind);
            it.align = HAlign(align);
            it.rect = QRectF(x, y, w, h);
            page.items.push_back(std::move(it));
        }
        return page;
    }

    // Held by reference: the device must be open, seekable and outlive the reader.
    QIODevice& in_;
    QString name_;
    // May be null, when the caller wants no figures.
    ArchiveReadStats* stats_;
};

} // namespace

ArchiveError::ArchiveError(Kind kind, const QString& text) : kv::Error(text), kind_(kind) {}

// Builds the whole archive in memory and throws kv::Error when the document exceeds a limit, so a
// caller never gets a partial result.
QByteArray archiveBytes(const Document& doc)
{
    QByteArray out(kMagic, 8);
    // Follows the 8-byte magic, so version, reserved and section count land at file offsets 8, 10
    // and 12, where split() looks for them.
    char head[8];
    qToBigEndian(kArchiveVersion, head);
    qToBigEndian(quint16(0), head + 2);
    // Rounds up: 65 pages give (65 + 31) / 32 = 3 sections, and no pages give 0.
    const size_t pageSections = (doc.pages.size() + kPagesPerSection - 1) / kPagesPerSection;
    // The 2 stands for META and FONT. The sum must equal the number of section() calls below, as
    // the reader expects the trailer right after that many sections.
    qToBigEndian(quint32(2 + doc.images.size() + pageSections), head + 4);
    out.append(head, 8);
    qint64 rawTotal = 0;
    const auto section = [&](const char* tag, const QByteArray& raw) {
        rawTotal += raw.size();
        if (rawTotal > kMaxRawTotal)
            tooLarge(QStringLiteral("passa de %1 MB").arg(kMaxRawTotal >> 20));
        appendSection(out, tag, raw);
    };

    section("META", streamed([&](QDataStream& s) { s << doc.pageSize.width() << doc.pageSize.height() << doc.title; }));
    section("FONT", streamed([&](QDataStream& s) {
                s << quint32(doc.fonts.size());
                for (const Font& f : doc.fonts)
                    s << f.family << f.size << f.bold << f.italic;
            }));
    for (const QImage& image : doc.images) {
        if (qint64(image.width()) * image.height() > kMaxImagePixels)
            tooLarge(QStringLiteral("uma imagem de %1 x %2 pontos").arg(image.width()).arg(image.height()));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw kv::Error(QStringLiteral("Não foi possível guardar uma imagem do relatório."));
        section("IMAG", png);
    }
    // For 65 pages the runs start at 0, 32 and 64 and hold 32, 32 and 1 pages; each run begins
    // with its own count.
    for (size_t first = 0; first < doc.pages.size(); first += kPagesPerSection) {
        const size_t end = qMin(doc.pages.size(), first + kPagesPerSection);
        section("PAGE", streamed([&](QDataStream& s) {
                    s << quint32(end - first);
                    for (size_t p = first; p < end; ++p) {
                        const Page& page = doc.pages[p];
                        if (page.items.size() > kMaxPageItems)
                            tooLarge(QStringLiteral("a página %1 tem mais de %2 itens").arg(p + 1).arg(kMaxPageItems));
                        s << quint32(page.items.size());
                        for (const Item& it : page.items) {
                            // Converted first because the limit is in bytes. Text beyond it has
                            // more than kMaxLineChars UTF-16 units, so the message holds.
                            const QByteArray text = it.text.toUtf8();
                            if (text.size() > qsizetype(kMaxTextBytes))
                                tooLarge(QStringLiteral("um texto da página %1 passa de %2 caracteres")
                                             .arg(p + 1)
                                             .arg(kMaxLineChars));
                            // The member types select the stream operators and thereby the widths
                            // in the file: changing the type of an Item field changes the format,
                            // and readPage() must keep this order.
                            s << quint8(it.kind) << quint8(it.align) << it.font << it.color << it.fill << it.weight
                              << it.image << it.rect.x() << it.rect.y() << it.rect.width() << it.rect.height() << text;
                        }
                    }
                }));
    }
    out.append(kTrailerTag, 4);
    // The hash is taken before the append, so it covers the trailer tag but not itself.
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

// The name serves only the error messages; no file is opened or registered as being read.
std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes, const QString& name, ArchiveReadStats* stats)
{
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    return Reader(in, name, stats).read();
}

void writeArchive(const Document& doc, const QString& path)
{
    // Built before writeWhole() makes its part file, so a document that is too large fails without
    // touching the disk. A short write returns false, and the existing file stays.
    const QByteArray bytes = archiveBytes(doc);
    kv::files::writeWhole(path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

std::shared_ptr<Document> readArchive(const QString& path, ArchiveReadStats* stats)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        throw ArchiveError(ArchiveError::Kind::Unreadable, QStringLiteral("Não foi possível ler o arquivo %1.").arg(path));
    // Registered before reading, so checkTarget() refuses this path as an output from here on. A
    // failed read releases it; otherwise the document takes it over and the refusal lasts as long
    // as that source is held.
    auto source = std::make_shared<const kv::files::ReadFile>(path, QStringLiteral("o arquivo de relatório aberto"));
    auto doc = Reader(file, path, stats).read();
    doc->source = std::move(source);
    return doc;
}

} // namespace kv::report
