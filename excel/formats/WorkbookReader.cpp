/*
 * Picks the reader by the file's first bytes, and maps error value texts to their binary codes and
 * back.
 */
#include "WorkbookData.h"

#include "ExcelMessages.h"
#include "Exception.h"
#include "InputFile.h"
#include "XlsReader.h"
#include "XlsxReader.h"

namespace {

const char zipSignature[] = "PK\x03\x04";
const char compoundSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

const struct
{
    const char *text;
    int code;
} errorValues[] = {
    {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
    {"#NAME?", 0x1D}, {"#NUM!", 0x24}, {"#N/A", 0x2A}, {"#GETTING_DATA", 0x2B},
};

} // namespace

std::unique_ptr<WorkbookReader> openWorkbookReader(const QString &fileName)
{
    QFile file(fileName);
    openInputFile(file, fileName);
    return openWorkbookReader(file, fileName);
}

std::unique_ptr<WorkbookReader> openWorkbookReader(QFile &file, const QString &sourceName)
{
    // Reads from the file's current position. A file shorter than eight bytes matches neither
    // signature and is refused.
    const QByteArray head = file.read(8);
    if (head.startsWith(QByteArray(zipSignature, 4)))
        return std::make_unique<XlsxReader>(file, sourceName);
    // A password-protected .xlsx is a compound file too; the .xls reader recognises and refuses it.
    if (head == QByteArray(compoundSignature, 8))
        return std::make_unique<XlsReader>(file, sourceName);
    throw Exception(ExcelMessages::notAWorkbook(sourceName));
}

int errorValueCode(std::string_view text)
{
    for (const auto &e : errorValues) {
        if (text == e.text)
            return e.code;
    }
    // Matching is exact and case-sensitive. An unknown text such as #SPILL! gives 0xFF, which
    // errorValueText turns into #ERROR!.
    return 0xFF;
}

QString errorValueText(int code)
{
    for (const auto &e : errorValues) {
        // For example, 0x2A gives #N/A, while any code absent from the table, 0xFF included, falls
        // through to #ERROR!.
        if (code == e.code)
            return QString::fromLatin1(e.text);
    }
    return QStringLiteral("#ERROR!");
}
