#pragma once

#include "WorkbookData.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

// Reads Excel 97-2003 workbooks (BIFF8) and Excel 5.0/95 workbooks (BIFF5) from their compound file.
// Cells keep the values the file caches (formulas give their last result); numbers in a date or time
// format become dates in the OLE calendar, whichever date system (1900 or 1904) the workbook uses.
class XlsReader : public WorkbookReader
{
public:
    // Reads fileName's container and workbook globals. Throws Exception naming the file when it is
    // missing, unreadable, password-protected, corrupt or not an Excel 5.0-2003 workbook.
    explicit XlsReader(const QString &fileName);
    // The same for a file already open for reading; sourceName names it in messages.
    XlsReader(QFile &file, const QString &sourceName);
    // The same for a workbook held in memory; sourceName stands for the file in messages.
    XlsReader(QByteArray content, const QString &sourceName);
    ~XlsReader() override;

    QStringList sheetNames() const override;
    // Reads one worksheet. Throws Exception naming the file, the sheet and the record when the sheet's
    // records are corrupt, and when index is outside sheetNames().
    std::unique_ptr<SheetData> readSheet(int index) override;

    // 8 for Excel 97-2003 files, 5 for Excel 5.0/95 files.
    int biffVersion() const;
    // True when the workbook counts dates from 1904-01-01 (DATEMODE).
    bool uses1904Dates() const;

private:
    struct Globals;
    void load(const QByteArray &content);
    void readGlobals();
    [[noreturn]] void fail(const QString &sheet, const QString &record, qsizetype offset, const QString &what) const;

    QString m_sourceName;
    std::unique_ptr<Globals> m_globals;
};
