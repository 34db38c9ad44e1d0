// The same LibreOffice workbooks saved as .xlsx and as .xls: both readers, chosen by content, must
// hand over the same sheets, and the row model must come out the same.

#include "ExcelReader.h"
#include "SpreadsheetApplication.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "TestPrinters.h"
#include "WorkbookData.h"

#include <gtest/gtest.h>

namespace {

const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/excel/");

QString describeRange(const CellRange &r)
{
    return QStringLiteral("%1,%2-%3,%4").arg(r.firstRow).arg(r.firstColumn).arg(r.lastRow).arg(r.lastColumn);
}

// A sheet as lines of text, one per recorded row, for a readable comparison.
QStringList describeSheet(const SheetData &sheet)
{
    QStringList lines{QStringLiteral("name %1 used %2").arg(sheet.name, describeRange(sheet.usedRange))};
    QStringList hidden;
    for (int c : sheet.hiddenColumns)
        hidden << QString::number(c);
    lines << QStringLiteral("hidden columns %1").arg(hidden.join(QLatin1Char(',')));
    QStringList merges;
    for (const CellRange &m : sheet.merges)
        merges << describeRange(m);
    merges.sort();
    lines << QStringLiteral("merges %1").arg(merges.join(QLatin1Char(' ')));
    for (const RowData &row : sheet.rows) {
        QStringList cells;
        for (const CellData &cell : row.cells) {
            if (!cell.value.isNull()) // format-only cells are recorded differently by the two formats
                cells << QStringLiteral("%1=%2").arg(cell.column).arg(describe(cell.value));
        }
        if (!cells.isEmpty() || row.hidden)
            lines << QStringLiteral("row %1%2: %3").arg(row.row).arg(row.hidden ? QStringLiteral(" hidden") : QString(), cells.join(QStringLiteral("; ")));
    }
    return lines;
}

} // namespace

TEST(BothFormats, GiveTheSameSheets)
{
    for (const char *base : {"values", "merges-hidden", "sheets"}) {
        SCOPED_TRACE(base);
        auto xlsx = openWorkbookReader(dataDir + QLatin1String(base) + QStringLiteral(".xlsx"));
        auto xls = openWorkbookReader(dataDir + QLatin1String(base) + QStringLiteral(".xls"));
        ASSERT_EQ(xlsx->sheetNames(), xls->sheetNames());
        for (int i = 0; i < xlsx->sheetNames().size(); ++i)
            EXPECT_EQ(describeSheet(*xlsx->readSheet(i)), describeSheet(*xls->readSheet(i)));
    }
}

TEST(BothFormats, GiveTheSameRowModel)
{
    for (const char *base : {"values", "merges-hidden", "sheets"}) {
        SCOPED_TRACE(base);
        TExcelBook fromXlsx, fromXls;
        fromXlsx.SetFileName(dataDir + QLatin1String(base) + QStringLiteral(".xlsx"));
        fromXls.SetFileName(dataDir + QLatin1String(base) + QStringLiteral(".xls"));
        fromXlsx.Read(Variant(), true);
        fromXls.Read(Variant(), true);
        ASSERT_EQ(fromXlsx.Sheets().Count(), fromXls.Sheets().Count());
        for (int s = 0; s < fromXlsx.Sheets().Count(); ++s) {
            const TExcelSheet *a = fromXlsx.Sheets().Items(s);
            const TExcelSheet *b = fromXls.Sheets().Items(s);
            EXPECT_EQ(a->Name(), b->Name());
            EXPECT_EQ(a->ColumnCount(), b->ColumnCount());
            ASSERT_EQ(a->Rows().Count(), b->Rows().Count());
            for (int r = 0; r < a->Rows().Count(); ++r) {
                EXPECT_EQ(a->Rows().Items(r)->RowIndex(), b->Rows().Items(r)->RowIndex());
                EXPECT_EQ(a->Rows().Items(r)->Values(), b->Rows().Items(r)->Values()) << "row " << r;
            }
        }
    }
}

// A read stopped at a row keeps what a whole read holds in the rows up to it: cells, hidden rows and
// columns, and the merged ranges beginning there, which an .xlsx sheet lists only after all of its
// rows (the read then says it has none).
TEST(BothFormats, ARowLimitKeepsTheRowsUpToIt)
{
    for (const char *base : {"values", "merges-hidden"}) {
        for (const char *extension : {".xlsx", ".xls"}) {
            const QString fileName = dataDir + QLatin1String(base) + QLatin1String(extension);
            const std::unique_ptr<SheetData> whole = openWorkbookReader(fileName)->readSheet(0);
            for (int limit : {1, 3, 6, 100}) {
                SCOPED_TRACE(std::string(base) + extension + " limit " + std::to_string(limit));
                auto reader = openWorkbookReader(fileName);
                reader->setRowLimit(limit);
                const std::unique_ptr<SheetData> top = reader->readSheet(0);
                const bool cut = whole->usedRange.lastRow > limit;
                EXPECT_EQ(top->mergesRead, !cut || QLatin1String(extension) == QLatin1String(".xls"));
                SheetData expected = *whole;
                std::erase_if(expected.rows, [&](const RowData &r) { return r.row > limit; });
                std::erase_if(expected.merges, [&](const CellRange &m) { return m.firstRow > limit || !top->mergesRead; });
                expected.computeUsedRange();
                EXPECT_EQ(describeSheet(*top), describeSheet(expected));
            }
        }
    }
}
