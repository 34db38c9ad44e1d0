// libFuzzer entry for price-base files: every input must be read or refused with an Exception, never
// crash, hang or exhaust memory; what was read must write back. The first byte picks the reading
// switches (append, code checking, folder synchronisation, tree only); the rest is the file.

#include "Exception.h"
#include "QvClasses_v2.h"
#include "XmlDocument.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t switches = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TQv_Document document;
    try {
        XmlDocument xml;
        xml.loadFromBytes(bytes, QStringLiteral("fuzz.xml"));
        document.ReadFromXmlDocument(xml, QStringLiteral("fuzz.xml"), false, switches & 2, switches & 4, switches & 8);
        if (switches & 1)
            document.ReadFromXmlDocument(xml, QStringLiteral("fuzz.xml"), true, switches & 2, switches & 4, switches & 8);
    } catch (const Exception &) {
    }
    try {
        if (std::unique_ptr<XmlDocument> out = document.WriteToXmlDocument(switches & 16, true))
            (void)out->saveToBytes();
    } catch (const Exception &) {
    }
    return 0;
}
