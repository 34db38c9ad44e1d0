#pragma once

#include "ExcelMessages.h"
#include "Exception.h"

#include <QByteArrayView>
#include <QtEndian>
#include <cstdint>
#include <cstring>

// Reads little-endian values from a byte span in order. Every read checks the bounds first and
// throws Exception("...обрываются...") instead of reading past the end; the caller adds the context.
class ByteReader
{
public:
    // A reader over data (not copied: data must outlive the reader), positioned at its start.
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    // The current offset from the start of the data.
    qsizetype position() const { return m_pos; }
    // Bytes left after the current position.
    qsizetype remaining() const { return m_data.size() - m_pos; }
    qsizetype size() const { return m_data.size(); }
    bool atEnd() const { return m_pos >= m_data.size(); }

    // Moves to offset; throws when the offset lies outside the data (its end is allowed).
    void seek(qsizetype offset)
    {
        if (offset < 0 || offset > m_data.size())
            throwTruncated();
        m_pos = offset;
    }
    // Skips count bytes; throws when fewer remain.
    void skip(qsizetype count)
    {
        require(count);
        m_pos += count;
    }
    // Throws unless at least count bytes remain.
    void require(qsizetype count) const
    {
        if (count < 0 || count > remaining())
            throwTruncated();
    }

    std::uint8_t u8()
    {
        require(1);
        return std::uint8_t(m_data[m_pos++]);
    }
    std::uint16_t u16()
    {
        require(2);
        const auto v = qFromLittleEndian<std::uint16_t>(m_data.data() + m_pos);
        m_pos += 2;
        return v;
    }
    std::uint32_t u32()
    {
        require(4);
        const auto v = qFromLittleEndian<std::uint32_t>(m_data.data() + m_pos);
        m_pos += 4;
        return v;
    }
    std::uint64_t u64()
    {
        require(8);
        const auto v = qFromLittleEndian<std::uint64_t>(m_data.data() + m_pos);
        m_pos += 8;
        return v;
    }
    // An IEEE 754 double stored little-endian.
    double f64()
    {
        const std::uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // The next count bytes as a view into the data.
    QByteArrayView bytes(qsizetype count)
    {
        require(count);
        const QByteArrayView v = m_data.sliced(m_pos, count);
        m_pos += count;
        return v;
    }

    // The message of a read past the end.
    static QString truncatedMessage() { return ExcelMessages::dataTruncated(); }

protected:
    [[noreturn]] static void throwTruncated() { throw Exception(truncatedMessage()); }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};
