#pragma once

#include "WorkbookData.h"
#include "ZipArchive.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// Reads .xlsx workbooks (Office Open XML packages) as Excel, LibreOffice, openpyxl and xlsxwriter
// write them. The package and the workbook part are read on construction; shared strings and styles
// on the first readSheet; every worksheet part when it is read.
class XlsxReader : public WorkbookReader
{
public:
    // Opens fileName; throws Exception naming the file when it is not a readable .xlsx package.
    explicit XlsxReader(const QString &fileName);
    // The same for a file already open for reading; sourceName names it in messages.
    XlsxReader(QFile &file, const QString &sourceName);
    // Reads a package held in memory; sourceName names it in messages. partSizeLimit bounds what one
    // part of the package may inflate to.
    XlsxReader(QByteArray content, const QString &sourceName,
               qint64 partSizeLimit = ZipArchive::defaultEntrySizeLimit);
    ~XlsxReader() override;

    QStringList sheetNames() const override;
    // Throws Exception naming the file and the sheet when the sheet cannot be read.
    std::unique_ptr<SheetData> readSheet(int index) override;

private:
    struct SheetEntry
    {
        QString name;
        QString part;
    };
    struct CellStyle;

    void readPackage();
    void readSharedParts();
    void readSharedStrings();
    void readStyles(const QByteArray &xml);
    void parseSheet(const QString &part, SheetData &sheet, const QString &context) const;

    std::unique_ptr<ZipArchive> m_zip;
    QString m_sourceName;
    std::vector<SheetEntry> m_sheets;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    bool m_date1904 = false;
    bool m_sharedPartsRead = false;
    std::vector<QString> m_sharedStrings;
    // Per cell format (the s attribute): whether numbers in it are dates.
    std::vector<bool> m_dateStyles;
};
