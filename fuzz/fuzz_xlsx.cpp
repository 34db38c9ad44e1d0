// libFuzzer entry for the .xlsx reader: every input must be read or refused with an Exception, never
// crash, hang or exhaust memory.
//
// An input whose first byte is even is a whole package (the seed .xlsx files start with 'P'). An input
// whose first byte is odd holds the parts themselves, separated by "\n--part--\n": the worksheet, the
// shared strings, the styles and the workbook part, any of which may be left out. They are stored in a
// package here, so that mutations reach the XML instead of mostly breaking the compression.

#include "Exception.h"
#include "Worksheet.h"
#include "Workbook.h"
#include "SpreadsheetApplication.h"
#include "XlsxReader.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <zip.h>

namespace {

const QByteArray separator("\n--part--\n");

QByteArray storedPackage(const QList<QByteArray> &parts)
{
    static const QByteArray rootRels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    static const QByteArray workbookRels =
        "<Relationships><Relationship Id=\"rId1\" Type=\"/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"/sharedStrings\" Target=\"sharedStrings.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"/styles\" Target=\"/xl/styles.xml\"/>"
        "<Relationship Id=\"rId4\" Type=\"/chartsheet\" Target=\"chart.xml\"/></Relationships>";
    static const QByteArray defaultWorkbook =
        "<workbook><sheets><sheet name=\"s\" r:id=\"rId1\"/><sheet name=\"c\" r:id=\"rId4\"/></sheets></workbook>";
    const QByteArray none;
    const std::pair<const char *, const QByteArray *> entries[] = {
        {"_rels/.rels", &rootRels},
        {"xl/_rels/workbook.xml.rels", &workbookRels},
        {"xl/worksheets/sheet1.xml", parts.size() > 0 ? &parts[0] : &none},
        {"xl/sharedStrings.xml", parts.size() > 1 ? &parts[1] : &none},
        {"xl/styles.xml", parts.size() > 2 ? &parts[2] : &none},
        {"xl/workbook.xml", parts.size() > 3 ? &parts[3] : &defaultWorkbook},
    };

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto &[name, content] : entries) {
        zip_source_t *source = zip_source_buffer(zip, content->constData(), zip_uint64_t(content->size()), 0);
        zip_int64_t index = zip_file_add(zip, name, source, 0);
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(zip);
    QByteArray result;
    if (zip_source_open(buffer) == 0) {
        zip_source_seek(buffer, 0, SEEK_END);
        result.resize(qsizetype(zip_source_tell(buffer)));
        zip_source_seek(buffer, 0, SEEK_SET);
        zip_source_read(buffer, result.data(), zip_uint64_t(result.size()));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&error);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    if (data[0] & 1) {
        QList<QByteArray> parts;
        QByteArray rest = content.mid(1);
        for (qsizetype at = rest.indexOf(separator); at >= 0; at = rest.indexOf(separator)) {
            parts.append(rest.left(at));
            rest = rest.mid(at + separator.size());
        }
        parts.append(rest);
        content = storedPackage(parts);
    }
    try {
        // A low bound on inflated parts keeps each run within the fuzzer's memory limit.
        auto reader = std::make_unique<XlsxReader>(content, QStringLiteral("fuzz.xlsx"), qint64(16) << 20);
        auto application = SpreadsheetApplication::start();
        auto workbook = std::make_shared<Workbook>(application, QStringLiteral("fuzz.xlsx"), std::move(reader));
        for (int i = 1; i <= workbook->worksheetCount(); ++i) {
            try {
                Worksheet &sheet = workbook->worksheet(i);
                const Range used = sheet.usedRange();
                if (!used.isEmpty()) {
                    // The questions the export asks of every row.
                    for (int row = used.row(); row < used.row() + std::min(used.rowCount(), 64); ++row) {
                        (void)sheet.mergeArea(row, 1).cellCount();
                        (void)sheet.isRowHidden(row);
                        (void)sheet.cellValue(row, used.column());
                    }
                }
            } catch (const Exception &) {
            }
        }
        application->quit();
    } catch (const Exception &) {
    }
    return 0;
}
