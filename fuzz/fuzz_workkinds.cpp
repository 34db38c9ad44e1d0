// libFuzzer entry for the work-kind guide that `estimate from-pricebase --work-kinds` reads: every input
// must be taken or refused with an Exception, never crash, hang or exhaust memory; the catalogue read
// from it must write back. The input is the guide file, read from disk.

#include "Exception.h"
#include "QvEstimateClasses.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString pid = QString::number(QCoreApplication::applicationPid());
    static const QString guide = QDir::temp().filePath(QStringLiteral("fuzz-workkinds-%1.xml").arg(pid));
    static const QString written = QDir::temp().filePath(QStringLiteral("fuzz-workkinds-out-%1.xml").arg(pid));
    {
        QFile out(guide);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return 0;
    }
    TXML_Estimate_Document estimate;
    try {
        estimate.ReadFromCommonFormat(nullptr, false, 0, guide);
        estimate.WriteToXML(written);
    } catch (const Exception &) {
    }
    return 0;
}
