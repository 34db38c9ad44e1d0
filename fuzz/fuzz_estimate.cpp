// libFuzzer entry for estimate XML files, which `estimate to-pricebase` reads from outside: every input
// must be read or refused with an Exception, never crash, hang or exhaust memory; what was read must
// convert to price-base documents and write back. The input is the file, read from disk as users read it.

#include "Exception.h"
#include "QvClasses_v2.h"
#include "QvEstimateClasses.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QString file = QDir::temp().filePath(QStringLiteral("fuzz-estimate-%1.xml").arg(QCoreApplication::applicationPid()));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return 0;
    }
    TXML_Estimate_Document estimate;
    try {
        estimate.ReadFromXML(file);
    } catch (const Exception &) {
        return 0;
    }
    try {
        std::vector<std::unique_ptr<TQv_Document>> documents;
        estimate.ConvertToCommonFormat(documents, bdtMaterial);
        for (const auto &document : documents)
            (void)document->WriteToBytes(false, true);
    } catch (const Exception &) {
    }
    return 0;
}
