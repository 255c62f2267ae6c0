/*
 * Turns a stream of UTF-8 bytes into records with a scanner that looks one or two characters
 * ahead. next() asks available() before it looks at a character, and available() refills buffer_ a
 * block at a time, dropping what pos_ has passed. Positions are relative to pos_, so a refill in
 * the middle of a record does not disturb the scan.
 */
#include "csv_reader.h"

#include "db/error.h"

#include <QIODevice>
#include <QStringDecoder>

namespace kv::server {

CsvReader::CsvReader(QIODevice& device, qint64 blockBytes) : device_(device), blockBytes_(blockBytes) {}

bool CsvReader::available(qsizetype count)
{
    while (buffer_.size() - pos_ < count && (!device_.atEnd() || !carry_.isEmpty())) {
        if (pos_ > 0) {
            buffer_.remove(0, pos_);
            pos_ = 0;
        }
        QByteArray block = carry_ + device_.read(blockBytes_);
        carry_.clear();
        if (!device_.atEnd()) {
            // A sequence the block's end cuts waits for the rest, so that each block decodes whole.
            qsizetype lead = block.size() - 1;
            // Steps back to the byte that starts the last sequence. A block ending in E2 82, the
            // first two bytes of the euro sign, has lead on E2, needs 3 bytes and has 2, so both
            // wait in carry_.
            while (lead > 0 && block.size() - lead < 4 && (uchar(block[lead]) & 0xC0) == 0x80)
                --lead;
            const uchar b = lead >= 0 ? uchar(block[lead]) : 0;
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (block.size() - lead < length) {
                carry_ = block.mid(lead);
                block.truncate(lead);
            }
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8(block);
        if (utf8.hasError())
            throw db::DatabaseError(QStringLiteral("the file is not UTF-8 text"));
        // The flag makes the decoder keep the mark, and started_ limits its removal to the start
        // of the text.
        if (!started_ && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        started_ = started_ || !block.isEmpty(); // a block all carried over has not started the text
        buffer_ += text;
    }
    return buffer_.size() - pos_ >= count;
}

bool CsvReader::next(CsvRecord& rec)
{
    if (!available(1))
        return false;
    rec.line = line_;
    rec.fields.clear();
    QString field;
    bool quotedField = false;
    for (;;) {
        if (available(1) && at(0) == u'"' && field.isEmpty() && !quotedField) {
            // Stays set after the closing quote, so that an empty quoted field cannot be opened a
            // second time.
            quotedField = true;
            const int opened = line_;
            ++pos_;
            for (;;) {
                if (!available(1))
                    throw db::DatabaseError(QStringLiteral("line %1: a quoted field is never closed").arg(opened));
                if (at(0) == u'"') {
                    // A doubled quote stands for one: "a""b" gives a"b.
                    if (available(2) && at(1) == u'"') {
                        field += u'"';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                if (at(0) == u'\n')
                    ++line_;
                field += at(0);
                ++pos_;
            }
            if (available(1) && at(0) != u',' && at(0) != u'\r' && at(0) != u'\n')
                throw db::DatabaseError(QStringLiteral("line %1: text after a closing quote").arg(line_));
            continue;
        }
        const bool end = !available(1);
        // A carriage return ends the record before a line feed or at the end of the text;
        // elsewhere in an unquoted field it is kept as a character.
        if (end || at(0) == u'\n' || (at(0) == u'\r' && (!available(2) || at(1) == u'\n'))) {
            rec.fields << field;
            if (!end)
                pos_ += at(0) == u'\r' && available(2) ? 2 : 1;
            ++line_;
            return true;
        }
        if (at(0) == u',') {
            rec.fields << field;
            field.clear();
            quotedField = false;
            ++pos_;
            continue;
        }
        if (at(0) == u'"')
            throw db::DatabaseError(QStringLiteral("line %1: a quote inside an unquoted field").arg(line_));
        if (quotedField)
            throw db::DatabaseError(QStringLiteral("line %1: text after a closing quote").arg(line_));
        field += at(0);
        ++pos_;
    }
}

} // namespace kv::server
