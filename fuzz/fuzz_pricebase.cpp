// libFuzzer entry for price-base files: every input must be read or refused with an Exception, never
// crash, hang or exhaust memory; what was read must write back. The first byte picks the reading
// switches (append, code checking, folder synchronisation, tree only); the rest is the file, read as
// users read it: forward from a file on disk.

#include "Exception.h"
#include "QvClasses_v2.h"
#include "XmlDocument.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t switches = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    static const QString file = QDir::temp().filePath(QStringLiteral("fuzz-pricebase-%1.xml").arg(QCoreApplication::applicationPid()));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return 0;
    }
    TQv_Document document;
    try {
        document.ReadFromXML(file, false, switches & 2, switches & 4, switches & 8);
        if (switches & 1)
            document.ReadFromXML(file, true, switches & 2, switches & 4, switches & 8);
    } catch (const Exception &) {
    }
    try {
        if (std::unique_ptr<XmlDocument> out = document.WriteToXmlDocument(switches & 16, true))
            (void)out->saveToBytes();
    } catch (const Exception &) {
    }
    return 0;
}
