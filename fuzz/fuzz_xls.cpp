// libFuzzer entry for the Excel 97-2003 reader: every input must be read or refused with an
// Exception, never crash, hang or exhaust memory.
//
// An input whose first byte is even is a whole file (the seed .xls files start with 0xD0). An input
// whose first byte is odd is a workbook stream: the rest is wrapped in a compound file here, so that
// mutations reach the BIFF records instead of mostly breaking the container.

#include "Exception.h"
#include "TestCompoundFile.h"
#include "XlsReader.h"

#include <QByteArray>
#include <cstdint>

// One FAT sector maps 128 sectors: the stream gets at most 126 of them, beside the FAT and the directory.
constexpr qsizetype kMaxWrappedStream = 126 * 512;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    if (data[0] & 1)
        content = compoundFile(QStringLiteral("Workbook"), content.mid(1, kMaxWrappedStream));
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
