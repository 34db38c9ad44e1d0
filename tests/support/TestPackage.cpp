/*
 * Assembles .xlsx test packages and serialises them with libzip. Parts are kept in the order they
 * are added, and save writes each one as a zip entry. bytes goes through save into a temporary
 * file to get the same archive in memory. workbook links the package root to workbook.xml, and
 * links the workbook's relationship part to the sheet and to the optional shared strings and
 * styles. worksheet wraps row content into a sheet part.
 */
#include "TestPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>
#include <zip.h>

QByteArray TestPackage::bytes() const
{
    // The directory and its file are removed when dir goes out of scope, so the bytes are read
    // before returning. A std::runtime_error from save propagates unchanged.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("package.zip"));
    save(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the test package back");
    return file.readAll();
}

void TestPackage::save(const QString &fileName) const
{
    int error = 0;
    // ZIP_TRUNCATE replaces an existing file at fileName rather than extending it.
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create the test package");
    for (const auto &[name, content] : parts) {
        // libzip reads the buffers when the archive is closed: keep copies alive until then.
        char *copy = static_cast<char *>(malloc(size_t(content.size()) + 1));
        memcpy(copy, content.constData(), size_t(content.size()));
        // The final 1 hands the copy to libzip, which frees it once it is done with it.
        zip_source_t *source = zip_source_buffer(zip, copy, zip_uint64_t(content.size()), 1);
        // ZIP_FL_OVERWRITE lets a later part with an already used name replace the earlier one.
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error("cannot add a part to the test package");
    }
    // The archive is only written here, so write failures show up at this call.
    if (zip_close(zip) < 0)
        throw std::runtime_error("cannot write the test package");
}

TestPackage TestPackage::workbook(const QByteArray &sheetXml, const QByteArray &sharedStrings, const QByteArray &styles)
{
    TestPackage p;
    p.add(QStringLiteral("_rels/.rels"),
          "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
          "</Relationships>");
    p.add(QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // rId1 here names the worksheet, which matches the r:id of the single sheet in workbook.xml.
    QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // rId2 and rId3 are fixed, so either optional part can be present without the other.
    if (!sharedStrings.isEmpty()) {
        rels += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        p.add(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>";
        p.add(QStringLiteral("xl/styles.xml"), styles);
    }
    rels += "</Relationships>";
    p.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
    p.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml);
    return p;
}

QByteArray TestPackage::worksheet(const QByteArray &sheetData, const QByteArray &before, const QByteArray &after)
{
    // before lands ahead of sheetData and after behind it, so worksheet(rows, {}, "<mergeCells/>")
    // puts the merge list after the rows.
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           + before + "<sheetData>" + sheetData + "</sheetData>" + after + "</worksheet>";
}
