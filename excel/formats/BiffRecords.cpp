/*
 * Names record identifiers, splits a workbook stream into records, and reads BIFF strings and RK
 * numbers from those records. RecordIterator::next returns each record as a view into the stream.
 * When CONTINUE records follow a record, it instead returns a view into a merged buffer the
 * iterator owns, together with the offsets where each CONTINUE body begins; both stay valid only
 * until the next call. RecordReader uses those offsets while reading BIFF8 string characters,
 * reading the option byte found at each boundary to switch between one- and two-byte characters.
 * BIFF5 text goes through CodePage instead, which maps a code page number to a QStringDecoder
 * name.
 */
#include "BiffRecords.h"

#include "ExcelMessages.h"
#include "Exception.h"
#include "RegionalSettings.h"

#include <algorithm>
#include <cstring>

namespace Biff {

// Unknown identifiers fall through the switch to a four-digit uppercase hex form, so 0x7E gives
// "0x007E" while 0x3C gives "CONTINUE".
QString recordName(std::uint16_t id)
{
    switch (id) {
    case idFormula: return QStringLiteral("FORMULA");
    case idEof: return QStringLiteral("EOF");
    case idDateMode: return QStringLiteral("DATEMODE");
    case idFilePass: return QStringLiteral("FILEPASS");
    case idContinue: return QStringLiteral("CONTINUE");
    case idCodePage: return QStringLiteral("CODEPAGE");
    case idColInfo: return QStringLiteral("COLINFO");
    case idBoundSheet: return QStringLiteral("BOUNDSHEET");
    case idMulRk: return QStringLiteral("MULRK");
    case idMulBlank: return QStringLiteral("MULBLANK");
    case idRString: return QStringLiteral("RSTRING");
    case idXf: return QStringLiteral("XF");
    case idMergedCells: return QStringLiteral("MERGEDCELLS");
    case idSst: return QStringLiteral("SST");
    case idLabelSst: return QStringLiteral("LABELSST");
    case idBlank: return QStringLiteral("BLANK");
    case idNumber: return QStringLiteral("NUMBER");
    case idLabel: return QStringLiteral("LABEL");
    case idBoolErr: return QStringLiteral("BOOLERR");
    case idString: return QStringLiteral("STRING");
    case idRow: return QStringLiteral("ROW");
    case idRk: return QStringLiteral("RK");
    case idFormat: return QStringLiteral("FORMAT");
    case idBof: return QStringLiteral("BOF");
    }
    return QStringLiteral("0x") + QString::number(id, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// --- RecordIterator ---

RecordIterator::RecordIterator(QByteArrayView stream, qsizetype start) : m_stream(stream), m_pos(start)
{
    // The start may equal the stream's size, which gives an iterator whose first next() returns
    // false.
    if (start < 0 || start > stream.size())
        throw Exception(ExcelMessages::offsetPastStream(start, stream.size()));
}

bool RecordIterator::next(Record &record)
{
    const qsizetype size = m_stream.size();
    if (m_pos >= size)
        return false;
    // Fewer than four bytes after the last record cannot hold an id and a length, so such a tail
    // is an error rather than the end of the stream.
    if (size - m_pos < 4)
        throw Exception(ExcelMessages::recordHeaderTruncated(m_pos));
    const char *header = m_stream.data() + m_pos;
    record.offset = m_pos;
    record.id = qFromLittleEndian<std::uint16_t>(header);
    const std::uint16_t length = qFromLittleEndian<std::uint16_t>(header + 2);
    // size - m_pos is at least 4 here, so the right side never goes negative.
    if (length > size - m_pos - 4)
        throw Exception(ExcelMessages::recordTruncated(recordName(record.id), m_pos));
    record.data = QByteArrayView(header + 4, length);
    record.continuations = nullptr;
    // A header with length 10 at offset 100 moves the position to 114.
    m_pos += 4 + length;
    // Most records stand alone; only a CONTINUE after this one makes the merged copy.
    if (size - m_pos < 4 || qFromLittleEndian<std::uint16_t>(m_stream.data() + m_pos) != idContinue)
        return true;

    // The merged buffer and offset list are reused on every call, which is why a previous record's
    // data stops being valid here.
    m_continuations.clear();
    m_merged = record.data.toByteArray();
    while (size - m_pos >= 4 && qFromLittleEndian<std::uint16_t>(m_stream.data() + m_pos) == idContinue) {
        const std::uint16_t continueLength = qFromLittleEndian<std::uint16_t>(m_stream.data() + m_pos + 2);
        if (continueLength > size - m_pos - 4)
            throw Exception(ExcelMessages::continueTruncated(m_pos));
        // Each offset is the merged size before the append: an 8224-byte SST followed by one
        // 100-byte CONTINUE gives offsets {8224} and 8324 merged bytes.
        m_continuations.push_back(m_merged.size());
        m_merged.append(m_stream.sliced(m_pos + 4, continueLength));
        m_pos += 4 + continueLength;
    }
    record.data = m_merged;
    record.continuations = &m_continuations;
    return true;
}

// --- CodePage ---

CodePage::CodePage()
{
    const QByteArray &regional = regionalSettings().ansiCodePage;
    bool numbered = false;
    // Only a regional name of the form windows-NNNN yields a number, so "windows-1251" gives 1251.
    // Anything else, or a number set() refuses, falls back to 1252.
    const int number = regional.startsWith("windows-") ? regional.mid(8).toInt(&numbered) : 0;
    if (!numbered || !set(number))
        set(1252);
}

bool CodePage::set(int codePage)
{
    QByteArray name;
    switch (codePage) {
    case 367: case 20127: case 1200: case 21010: name = "ISO-8859-1"; break; // ASCII; Unicode marks in BIFF8
    case 32768: case 10000: name = "macintosh"; break;
    case 32769: name = "windows-1252"; break;
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 949: name = "windows-949"; break;
    case 950: name = "Big5"; break;
    case 65001: name = "UTF-8"; break;
    default:
        // The remaining numbers map by range: 1250 to 1258 become windows-NNNN and 437 to 869
        // become IBMNNN. Any other number is refused and leaves the previous choice in place.
        if (codePage >= 1250 && codePage <= 1258)
            name = "windows-" + QByteArray::number(codePage);
        else if (codePage == 874)
            name = "windows-874";
        else if (codePage >= 437 && codePage <= 869)
            name = "IBM" + QByteArray::number(codePage);
        else
            return false;
    }
    // The name is kept only when this Qt build has a decoder for it, so decode() can build one
    // without checking again.
    QStringDecoder probe(name.constData());
    if (!probe.isValid())
        return false;
    m_codePage = codePage;
    m_name = name;
    return true;
}

QString CodePage::decode(QByteArrayView bytes) const
{
    // Pure ASCII input becomes text through Latin-1 without building a decoder. The Stateless
    // decoder below treats each call independently of earlier ones.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// --- RecordReader ---

bool RecordReader::atContinuation() const
{
    // RecordIterator appends the offsets in growing order, so binary_search applies. The pointer
    // is null for a record with no CONTINUE.
    return m_continuations && std::binary_search(m_continuations->begin(), m_continuations->end(), m_pos);
}

qsizetype RecordReader::nextContinuation() const
{
    if (!m_continuations)
        return m_data.size();
    // upper_bound finds the first boundary strictly after the position, so right after the option
    // byte at a boundary the limit is the following boundary, or the end of the data.
    const auto it = std::upper_bound(m_continuations->begin(), m_continuations->end(), m_pos);
    return it == m_continuations->end() ? m_data.size() : *it;
}

QString RecordReader::unicodeCharacters(int count, std::uint8_t flags)
{
    // Every character takes at least one byte, so a count beyond the data is refused before allocating.
    if (count > remaining())
        throwTruncated();
    QString text(count, Qt::Uninitialized);
    QChar *out = text.data();
    // Bit 0 of the option byte selects two-byte characters for the first stretch.
    bool high = flags & 0x01;
    int done = 0;
    while (done < count) {
        // A CONTINUE body that starts inside the characters begins with a fresh option byte.
        if (atContinuation())
            high = u8() & 0x01;
        // Each stretch reads only up to the next CONTINUE boundary. With 5 two-byte characters and
        // 6 bytes before the boundary, 3 are read, and then the option byte there decides the
        // width of the remaining 2.
        const qsizetype limit = nextContinuation();
        const qsizetype available = (limit - m_pos) / (high ? 2 : 1);
        const int take = int(std::min<qsizetype>(count - done, available));
        // Zero means a boundary or the end is too close for even one character, such as a single
        // byte left when two-byte characters are needed.
        if (take <= 0)
            throwTruncated();
        const char *p = m_data.data() + m_pos;
        if (high) {
            for (int i = 0; i < take; ++i)
                out[done + i] = QChar(qFromLittleEndian<std::uint16_t>(p + 2 * i));
            m_pos += 2 * qsizetype(take);
        } else {
            for (int i = 0; i < take; ++i)
                out[done + i] = QChar(static_cast<unsigned char>(p[i]));
            m_pos += take;
        }
        done += take;
    }
    return text;
}

QString RecordReader::characters(int count, std::uint8_t flags)
{
    // BIFF5 stores count bytes of code-page text, and flags go unused.
    if (!m_biff8)
        return m_codePage->decode(bytes(count));
    return unicodeCharacters(count, flags);
}

QString RecordReader::string16()
{
    return countedString(u16());
}

QString RecordReader::string8()
{
    return countedString(u8());
}

QString RecordReader::countedString(int count)
{
    if (!m_biff8)
        return characters(count, 0);
    // Some writers leave out the option byte of an empty string at the end of a record.
    if (count == 0 && atEnd())
        return QString();
    const std::uint8_t flags = u8();
    return characters(count, flags);
}

QString RecordReader::richExtendedString()
{
    const int count = u16();
    const std::uint8_t flags = u8();
    // Bit 3 announces a 16-bit count of 4-byte formatting runs, and bit 2 announces a 32-bit size
    // of phonetic data. Both come before the characters, but both are skipped after them.
    const std::uint32_t runs = (flags & 0x08) ? u16() : 0;
    const std::uint32_t phonetic = (flags & 0x04) ? u32() : 0;
    QString text = unicodeCharacters(count, flags);
    skip(qsizetype(runs) * 4);
    // A phonetic size beyond the record's remaining bytes ends the read with the truncation error.
    if (phonetic > std::uint32_t(remaining()))
        throwTruncated();
    skip(qsizetype(phonetic));
    return text;
}

// --- values ---

double decodeRk(std::uint32_t rk)
{
    double value;
    // Bit 1 marks a 30-bit signed integer in the upper bits, so 0x192 shifts right by 2 to give
    // 100.
    if (rk & 0x02) {
        value = double(std::int32_t(rk) >> 2);
    } else {
        // Otherwise the upper 30 bits become the top of a double whose low 32 bits are zero, so
        // 0x3FF00000 gives 1.0.
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    // Bit 0 divides either form by 100, so 0x193 gives 100 / 100 = 1.0.
    if (rk & 0x01)
        value /= 100;
    return value;
}

} // namespace Biff
