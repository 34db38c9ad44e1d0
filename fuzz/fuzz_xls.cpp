// libFuzzer entry for the Excel 97-2003 reader: every input must be read or refused with an
// Exception, never crash, hang or exhaust memory.
//
// An input whose first byte is even is a whole file (the seed .xls files start with 0xD0). An input
// whose first byte is odd is a workbook stream: the rest is wrapped in a compound file here, so that
// mutations reach the BIFF records instead of mostly breaking the container.

#include "Exception.h"
#include "XlsReader.h"

#include <QByteArray>
#include <cstdint>

namespace {

void put16(QByteArray &b, int at, std::uint32_t v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray &b, int at, std::uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A version 3 compound file with one root stream "Workbook" of at most 126 sectors.
QByteArray wrapInCompoundFile(QByteArray stream)
{
    constexpr qsizetype maxStream = 126 * 512;
    if (stream.size() > maxStream)
        stream.truncate(maxStream);
    if (stream.size() < 4096) // smaller streams would belong in the mini stream
        stream.append(QByteArray(4096 - stream.size(), 0));
    const qsizetype streamSize = stream.size();
    stream.append(QByteArray((512 - stream.size() % 512) % 512, 0));
    const int sectors = int(stream.size() / 512);

    QByteArray header(512, 0);
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);
    put16(header, 32, 6);
    put32(header, 44, 1);
    put32(header, 48, 1);
    put32(header, 56, 4096);
    put32(header, 60, 0xFFFFFFFE);
    put32(header, 68, 0xFFFFFFFE);
    put32(header, 76, 0);
    for (int i = 1; i < 109; ++i)
        put32(header, 76 + 4 * i, 0xFFFFFFFF);

    QByteArray fat(512, char(0xFF));
    put32(fat, 0, 0xFFFFFFFD);
    put32(fat, 4, 0xFFFFFFFE);
    for (int i = 0; i < sectors; ++i)
        put32(fat, 4 * (2 + i), i + 1 < sectors ? std::uint32_t(3 + i) : 0xFFFFFFFE);

    QByteArray directory(512, 0);
    auto entry = [&directory](int index, const char16_t *name, int type, std::uint32_t child, std::uint32_t start,
                              std::uint32_t size) {
        const int at = index * 128;
        int length = 0;
        for (; name && name[length]; ++length)
            put16(directory, at + 2 * length, name[length]);
        put16(directory, at + 64, name ? 2 * (length + 1) : 0);
        directory[at + 66] = char(type);
        directory[at + 67] = type ? 1 : 0;
        put32(directory, at + 68, 0xFFFFFFFF);
        put32(directory, at + 72, 0xFFFFFFFF);
        put32(directory, at + 76, child);
        put32(directory, at + 116, start);
        put32(directory, at + 120, size);
    };
    entry(0, u"Root Entry", 5, 1, 0xFFFFFFFE, 0);
    entry(1, u"Workbook", 2, 0xFFFFFFFF, 2, std::uint32_t(streamSize));
    entry(2, nullptr, 0, 0xFFFFFFFF, 0, 0);
    entry(3, nullptr, 0, 0xFFFFFFFF, 0, 0);
    return header + fat + directory + stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    if (data[0] & 1)
        content = wrapInCompoundFile(content.mid(1));
    try {
        XlsReader reader(content, QStringLiteral("fuzz.xls"));
        const int count = int(reader.sheetNames().size());
        for (int i = 0; i < count; ++i) {
            try {
                const auto sheet = reader.readSheet(i);
                (void)sheet;
            } catch (const Exception &) {
            }
        }
    } catch (const Exception &) {
    }
    return 0;
}
