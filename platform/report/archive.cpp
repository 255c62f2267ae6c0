#include "archive.h"
#include "devices.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace kv::report {

namespace {

constexpr char kMagic[8] = {'K', 'V', 'R', 'A', '\r', '\n', '\x1a', '\n'};
constexpr int kHeaderSize = 16;        // magic, version, reserved, section count
constexpr int kSectionHeaderSize = 12; // tag, stored size, raw size
constexpr int kDigestSize = 32;        // SHA-256
constexpr char kTrailerTag[4] = {'S', 'U', 'M', 'S'};
constexpr quint32 kMaxRawSection = 512u << 20;
constexpr qint64 kMaxFileSize = qint64(2) << 30;
// Pages are compressed in runs: one page alone gives the compressor too little to go on.
constexpr quint32 kPagesPerSection = 32;

// Every section's content is written with one fixed stream version, so that a later Qt writes
// and reads the same bytes.
template <class Write> QByteArray streamed(Write write)
{
    QByteArray raw;
    QDataStream s(&raw, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    write(s);
    return raw;
}

void appendU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void appendSection(QByteArray& out, const char* tag, const QByteArray& raw)
{
    // qCompress leads with the raw size; the section header already says it.
    const QByteArray stored = qCompress(raw, 6).mid(4);
    out.append(tag, 4);
    appendU32(out, quint32(stored.size()));
    appendU32(out, quint32(raw.size()));
    out.append(stored);
}

struct Section {
    QByteArray tag;
    QByteArray raw;
};

class Reader {
public:
    Reader(const QByteArray& bytes, const QString& name) : bytes_(bytes), name_(name) {}

    std::shared_ptr<Document> read()
    {
        const QList<Section> sections = split();
        auto doc = std::make_shared<Document>();
        bool meta = false, fonts = false;
        for (const Section& sec : sections) {
            QDataStream s(sec.raw);
            s.setVersion(QDataStream::Qt_6_0);
            if (sec.tag == "META") {
                double w = 0, h = 0;
                s >> w >> h >> doc->title;
                if (meta || !(w > 0 && h > 0 && w < 10000 && h < 10000))
                    damaged();
                doc->pageSize = QSizeF(w, h);
                meta = true;
            } else if (!meta) {
                damaged();
            } else if (sec.tag == "FONT") {
                quint32 n = 0;
                s >> n;
                if (fonts || n > 65536)
                    damaged();
                for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
                    Font f;
                    s >> f.family >> f.size >> f.bold >> f.italic;
                    doc->fonts.push_back(f);
                }
                fonts = true;
            } else if (sec.tag == "IMAG") {
                QImage image;
                if (!image.loadFromData(sec.raw, "PNG"))
                    damaged();
                doc->images.push_back(image);
            } else if (sec.tag == "PAGE") {
                quint32 n = 0;
                s >> n;
                if (!fonts || n == 0 || n > kPagesPerSection)
                    damaged();
                for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i)
                    doc->pages.push_back(readPage(s, *doc));
            } else {
                damaged();
            }
            if (s.status() != QDataStream::Ok || (sec.tag != "IMAG" && !s.atEnd()))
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

    quint32 u32(qsizetype at) const { return qFromBigEndian<quint32>(bytes_.constData() + at); }

    // Checks the frame (magic, version, sections, checksum) before anything inside is read.
    QList<Section> split() const
    {
        const QByteArray magic(kMagic, 8);
        if (bytes_.isEmpty())
            fail(ArchiveError::Kind::Empty, QStringLiteral("O arquivo %1 está vazio: não é um arquivo de relatório."));
        if (bytes_.size() < 8 && magic.startsWith(bytes_))
            truncated();
        if (!bytes_.startsWith(magic))
            fail(ArchiveError::Kind::Foreign, QStringLiteral("O arquivo %1 não é um arquivo de relatório."));
        if (bytes_.size() < kHeaderSize)
            truncated();
        const quint16 version = qFromBigEndian<quint16>(bytes_.constData() + 8);
        if (version > kArchiveVersion)
            fail(ArchiveError::Kind::NewerVersion,
                  QStringLiteral("O arquivo de relatório %1 é da versão %2, mais nova que a versão %3 que este "
                                "programa lê.")
                     .replace(QStringLiteral("%2"), QString::number(version))
                     .replace(QStringLiteral("%3"), QString::number(kArchiveVersion)));
        if (version == 0)
            damaged();
        const quint32 count = u32(12);
        QList<std::pair<qsizetype, quint32>> frames; // offset of each section header, raw size
        qsizetype at = kHeaderSize;
        for (quint32 i = 0; i < count; ++i) {
            if (bytes_.size() - at < kSectionHeaderSize)
                truncated();
            const quint32 stored = u32(at + 4);
            if (bytes_.size() - at - kSectionHeaderSize < qsizetype(stored))
                truncated();
            frames.append({at, u32(at + 8)});
            at += kSectionHeaderSize + stored;
        }
        if (bytes_.size() - at < 4 + kDigestSize)
            truncated();
        if (bytes_.size() - at > 4 + kDigestSize || bytes_.mid(at, 4) != QByteArray(kTrailerTag, 4))
            damaged();
        const QByteArray digest = QCryptographicHash::hash(QByteArrayView(bytes_.constData(), at + 4),
                                                           QCryptographicHash::Sha256);
        if (digest != bytes_.mid(at + 4))
            damaged();

        QList<Section> sections;
        for (const auto& [offset, rawSize] : frames) {
            const quint32 stored = u32(offset + 4);
            // A compressed stream grows at most about a thousand times.
            if (rawSize > kMaxRawSection || rawSize > quint64(stored) * 1100 + 1024)
                damaged();
            QByteArray packed(4, Qt::Uninitialized);
            qToBigEndian(rawSize, packed.data());
            packed.append(bytes_.constData() + offset + kSectionHeaderSize, stored);
            QByteArray raw = rawSize == 0 ? QByteArray() : qUncompress(packed);
            if (raw.size() != qsizetype(rawSize))
                damaged();
            sections.append({bytes_.mid(offset, 4), raw});
        }
        return sections;
    }

    Page readPage(QDataStream& s, const Document& doc) const
    {
        Page page;
        quint32 n = 0;
        s >> n;
        if (n > 10'000'000)
            damaged();
        page.items.reserve(qMin<quint32>(n, 100'000));
        for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            Item it;
            quint8 kind = 0, align = 0;
            double x, y, w, h;
            QByteArray text;
            s >> kind >> align >> it.font >> it.color >> it.fill >> it.weight >> it.image >> x >> y >> w >> h >> text;
            it.text = QString::fromUtf8(text);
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

    const QByteArray& bytes_;
    QString name_;
};

} // namespace

ArchiveError::ArchiveError(Kind kind, const QString& text) : kv::Error(text), kind_(kind) {}

QByteArray archiveBytes(const Document& doc)
{
    QByteArray out(kMagic, 8);
    char head[8];
    qToBigEndian(kArchiveVersion, head);
    qToBigEndian(quint16(0), head + 2);
    const size_t pageSections = (doc.pages.size() + kPagesPerSection - 1) / kPagesPerSection;
    qToBigEndian(quint32(2 + doc.images.size() + pageSections), head + 4);
    out.append(head, 8);

    appendSection(out, "META", streamed([&](QDataStream& s) {
                      s << doc.pageSize.width() << doc.pageSize.height() << doc.title;
                  }));
    appendSection(out, "FONT", streamed([&](QDataStream& s) {
                      s << quint32(doc.fonts.size());
                      for (const Font& f : doc.fonts)
                          s << f.family << f.size << f.bold << f.italic;
                  }));
    for (const QImage& image : doc.images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw kv::Error(QStringLiteral("Não foi possível guardar uma imagem do relatório."));
        appendSection(out, "IMAG", png);
    }
    for (size_t first = 0; first < doc.pages.size(); first += kPagesPerSection) {
        const size_t end = qMin(doc.pages.size(), first + kPagesPerSection);
        appendSection(out, "PAGE", streamed([&](QDataStream& s) {
                          s << quint32(end - first);
                          for (size_t p = first; p < end; ++p) {
                              const Page& page = doc.pages[p];
                              s << quint32(page.items.size());
                              for (const Item& it : page.items)
                                  s << quint8(it.kind) << quint8(it.align) << it.font << it.color << it.fill
                                    << it.weight << it.image << it.rect.x() << it.rect.y() << it.rect.width()
                                    << it.rect.height() << it.text.toUtf8();
                          }
                      }));
    }
    out.append(kTrailerTag, 4);
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Sha256));
    return out;
}

std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes, const QString& name)
{
    return Reader(bytes, name).read();
}

void writeArchive(const Document& doc, const QString& path)
{
    const QByteArray bytes = archiveBytes(doc);
    writeWhole(path, [&](QIODevice& file) { return file.write(bytes) == bytes.size(); });
}

std::shared_ptr<Document> readArchive(const QString& path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        throw ArchiveError(ArchiveError::Kind::Unreadable, QStringLiteral("Não foi possível ler o arquivo %1.").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ArchiveError(ArchiveError::Kind::Unreadable, QStringLiteral("Não foi possível ler o arquivo %1.").arg(path));
    auto doc = documentFromArchive(bytes, path);
    doc->fileName = info.absoluteFilePath();
    return doc;
}

} // namespace kv::report
