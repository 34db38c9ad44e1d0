/*
 * Converts between windows-1251 bytes and Unicode. toUnicode maps each byte through kHighHalf, and
 * toUtf8 goes through a precomputed UTF-8 table with an ASCII fast path. fromUnicode uses a
 * 65536-entry reverse table and writes '?' where no byte fits. fromUtf8XmlMarkup decodes UTF-8 and
 * writes characters without a byte as decimal character references. Each table is built once on
 * first use as a function-local static.
 */
#include "AnsiCodec.h"

#include <cstring>

#include <array>

namespace {

// Characters of the bytes 0x80 to 0xFF; 0x98 is unassigned.
constexpr char16_t kHighHalf[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// UTF-8 form of every byte, precomputed: decoding is then one table look-up and a copy per byte.
struct Utf8Table
{
    // Up to three bytes per entry are used, since every character in the table is below U+10000.
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<std::uint8_t, 256> length{};
    Utf8Table()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t c = b < 128 ? char16_t(b) : kHighHalf[b - 128];
            if (c < 0x80) {
                bytes[b][0] = char(c);
                length[b] = 1;
            } else if (c < 0x800) {
                // Two-byte form for U+0080..U+07FF; for example, 0x0500 gives 0xC0|0x14 = 0xD4,
                // then 0x80|0x00 = 0x80.
                bytes[b][0] = char(0xC0 | (c >> 6));
                bytes[b][1] = char(0x80 | (c & 0x3F));
                length[b] = 2;
            } else {
                bytes[b][0] = char(0xE0 | (c >> 12));
                bytes[b][1] = char(0x80 | ((c >> 6) & 0x3F));
                bytes[b][2] = char(0x80 | (c & 0x3F));
                length[b] = 3;
            }
        }
    }
};

const Utf8Table &utf8Table()
{
    // A function-local static is built on first call, once, even with several threads.
    static const Utf8Table table;
    return table;
}

// Byte of every BMP character; 0 where windows-1251 has none (U+0000 itself is handled apart).
const std::array<std::uint8_t, 65536> &reverseTable()
{
    static const auto table = [] {
        std::array<std::uint8_t, 65536> t{};
        // Starting at 1 leaves t[0] as 0, which is the marker for "no byte".
        for (int b = 1; b < 128; ++b)
            t[b] = std::uint8_t(b);
        for (int b = 128; b < 256; ++b)
            if (kHighHalf[b - 128] != 0xFFFD)
                t[kHighHalf[b - 128]] = std::uint8_t(b);
        return t;
    }();
    return table;
}

// Decimal digits are collected lowest first and then written in reverse, so 65533 becomes
// "&#65533;"; the do-while writes "&#0;" for zero. Ten digits at most fit easily in buf.
void appendReference(QByteArray &out, char32_t code)
{
    char buf[16];
    int n = 0;
    char digits[12];
    do {
        digits[n++] = char('0' + code % 10);
        code /= 10;
    } while (code);
    int k = 0;
    buf[k++] = '&';
    buf[k++] = '#';
    while (n)
        buf[k++] = digits[--n];
    buf[k++] = ';';
    out.append(buf, k);
}

} // namespace

namespace Cp1251 {

QString toUnicode(QByteArrayView bytes)
{
    // One UTF-16 unit per byte, because every table entry is in the BMP.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes[i]);
        d[i] = b < 128 ? char16_t(b) : kHighHalf[b - 128];
    }
    return out;
}

QByteArray toUtf8(QByteArrayView bytes)
{
    const Utf8Table &t = utf8Table();
    // Runs of ASCII, which markup mostly is, are passed over eight bytes at a time.
    const auto asciiRun = [&bytes](qsizetype from) {
        qsizetype i = from;
        std::uint64_t word = 0;
        // memcpy reads the eight bytes without an alignment requirement; the mask is zero only
        // when none of them has its high bit set.
        while (i + 8 <= bytes.size() && (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0))
            i += 8;
        while (i < bytes.size() && std::uint8_t(bytes[i]) < 128)
            ++i;
        return i - from;
    };
    // The exact length first: a text of letters outside ASCII grows to up to three times its size.
    qsizetype length = 0;
    // First pass: sum the exact output length so that the buffer is allocated once and the second
    // pass never grows it.
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype run = asciiRun(i);
        length += run;
        i += run;
        if (i < bytes.size())
            length += t.length[std::uint8_t(bytes[i++])];
    }
    QByteArray out(length, Qt::Uninitialized);
    char *d = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // After an ASCII run, i points at the next non-ASCII byte, which is written below; the
        // loop's ++i then steps past it. For example, "ab" followed by one high byte gives a run
        // of 2, i = 2, then that byte's table bytes, then i = 3.
        if (const qsizetype run = asciiRun(i); run > 0) {
            std::memcpy(d + n, bytes.data() + i, std::size_t(run));
            n += run;
            i += run;
            if (i >= bytes.size())
                break;
        }
        const auto b = std::uint8_t(bytes[i]);
        const auto &seq = t.bytes[b];
        for (int k = 0; k < t.length[b]; ++k)
            d[n++] = seq[k];
    }
    return out;
}

QByteArray fromUnicode(QStringView text, bool *lossless)
{
    const auto &t = reverseTable();
    // One byte per UTF-16 unit, so a surrogate pair becomes two '?'.
    QByteArray out(text.size(), Qt::Uninitialized);
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        std::uint8_t b = t[c];
        // A zero entry means no byte exists, except for U+0000 itself, which passes through as
        // byte 0.
        if (b == 0 && c != 0) {
            b = '?';
            all = false;
        }
        out[i] = char(b);
    }
    if (lossless)
        *lossless = all;
    return out;
}

const std::array<std::uint8_t, 65536> &byteTable()
{
    // The same reverse table, shared with callers that convert on their own.
    return reverseTable();
}

QByteArray fromUtf8XmlMarkup(QByteArrayView utf8)
{
    const auto &t = reverseTable();
    QByteArray out;
    // Only a starting capacity; references make the output longer than the input.
    out.reserve(utf8.size());
    const auto *p = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        if (*p < 0x80) {
            // Copy the ASCII run in one go: markup is mostly ASCII.
            const auto *start = p;
            while (p < end && *p < 0x80)
                ++p;
            out.append(reinterpret_cast<const char *>(start), p - start);
            continue;
        }
        // A malformed or truncated sequence keeps U+FFFD and consumes one byte; U+FFFD has no
        // byte, so it comes out as "&#65533;".
        char32_t code = 0xFFFD;
        int len = 1;
        if ((*p & 0xE0) == 0xC0 && p + 1 < end && (p[1] & 0xC0) == 0x80) {
            code = char32_t(*p & 0x1F) << 6 | (p[1] & 0x3F);
            len = 2;
        } else if ((*p & 0xF0) == 0xE0 && p + 2 < end && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
            code = char32_t(*p & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            len = 3;
        } else if ((*p & 0xF8) == 0xF0 && p + 3 < end && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80
                   && (p[3] & 0xC0) == 0x80) {
            code = char32_t(*p & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
            len = 4;
        }
        p += len;
        // Characters above U+FFFF are never looked up and always become references; U+0000 never
        // reaches here, because the ASCII branch takes it.
        if (code < 0x10000 && t[code] != 0)
            out.append(char(t[code]));
        else
            appendReference(out, code);
    }
    return out;
}

} // namespace Cp1251
