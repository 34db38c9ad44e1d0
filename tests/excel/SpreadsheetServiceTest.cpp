/*
 * Drives the spreadsheet application layer: SpreadsheetApplication starts, opens or adds workbooks
 * and quits; a Workbook hands out Worksheets by name or by 1-based number; a Worksheet answers its
 * used range, cell values, hidden rows and columns and merge areas. A sheet's cells load on the
 * first value question and can be released, after which layout questions are answered without
 * loading them again. Closing a workbook or quitting the application detaches workbooks, and later
 * use raises an error naming the cause.
 */
#include "ExcelReader.h"
#include "SpreadsheetApplication.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "TestSupport.h"
#include "Exception.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// Holds the trailing slash, so file names are appended directly.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/excel/");

// An application with one workbook open for a test, quit however the test ends.
struct OpenWorkbook
{
    // Each helper starts an application of its own; the destructor quits it whether the test
    // passes or stops on a failed assertion.
    std::shared_ptr<SpreadsheetApplication> application = SpreadsheetApplication::start();
    std::shared_ptr<Workbook> workbook;
    // application is declared before workbook, so it is initialised first and is ready when
    // openWorkbook is called here.
    explicit OpenWorkbook(const QString &name) : workbook(application->openWorkbook(dataDir + name)) {}
    ~OpenWorkbook() { application->quit(); }
};

} // namespace

TEST(SpreadsheetService, AnswersTheQuestionsTheRowModelAsks)
{
    OpenWorkbook open(QStringLiteral("sheets.xlsx"));
    // The lookup ignores case: "c3d4" finds the sheet that the error message below names C3D4.
    Worksheet &sheet = open.workbook->worksheet(QStringLiteral("c3d4")); // names without regard to case
    // Getting the sheet does not load its cells; the usedRange call below does.
    EXPECT_FALSE(sheet.isLoaded());
    const Range used = sheet.usedRange();
    EXPECT_TRUE(sheet.isLoaded());
    EXPECT_EQ(used.address(), QStringLiteral("C3:D4"));
    EXPECT_EQ(used.rowCount(), 2);
    EXPECT_EQ(used.columnCount(), 2);
    EXPECT_EQ(used.cellCount(), 4);
    // Rows and columns are 1-based: (3,3) is C3, the first cell of the used range.
    EXPECT_EQ(sheet.cellValue(3, 3), Variant::oleText(QStringLiteral("c3")));
    EXPECT_EQ(sheet.cellValue(4, 4), Variant(4.0));
    // A1 lies outside the used range and answers Unassigned rather than a blank value.
    EXPECT_TRUE(sheet.cellValue(1, 1).isUnassigned());
    // An unmerged cell's merge area is the cell alone, one cell.
    EXPECT_EQ(sheet.cells(3, 3).mergeArea().cellCount(), 1);

    EXPECT_TRUE(open.workbook->worksheet(QStringLiteral("Пустой")).usedRange().isEmpty());
    EXPECT_EQ(errorOf([&] { open.workbook->worksheet(QStringLiteral("Нет")); }),
              QStringLiteral("В книге «%1» нет листа «Нет»").arg(open.workbook->fullName()));
    EXPECT_EQ(errorOf([&] { open.workbook->worksheet(5); }),
              QStringLiteral("В книге «%1» нет листа с номером 5").arg(open.workbook->fullName()));
    // Row 0 lies outside the 1-based sheet and raises an error naming the sheet.
    EXPECT_EQ(errorOf([&] { sheet.cells(0, 1); }), QStringLiteral("Ячейка (0, 1) вне листа «C3D4»"));
}

TEST(SpreadsheetService, TellsHiddenRowsAndColumnsAndMergedAreas)
{
    OpenWorkbook open(QStringLiteral("merges-hidden.xlsx"));
    // Number 1 is the first sheet, as in the workbook's own order.
    Worksheet &sheet = open.workbook->worksheet(1);
    EXPECT_TRUE(sheet.isRowHidden(5));
    EXPECT_FALSE(sheet.isRowHidden(4));
    EXPECT_TRUE(sheet.isColumnHidden(3));
    EXPECT_FALSE(sheet.isColumnHidden(2));
    EXPECT_EQ(sheet.cells(1, 3).mergeArea().address(), QStringLiteral("A1:E1"));
    EXPECT_EQ(sheet.cells(8, 2).mergeArea().address(), QStringLiteral("B7:B8"));
}

TEST(SpreadsheetService, AnswersEverythingAfterItsCellsWereReleased)
{
    OpenWorkbook open(QStringLiteral("merges-hidden.xlsx"));
    Worksheet &sheet = open.workbook->worksheet(1);
    const QString used = sheet.usedRange().address();
    const Variant a1 = sheet.cellValue(1, 1);
    // Drops the loaded cells; the questions below show which answers need them.
    sheet.releaseCells();
    EXPECT_FALSE(sheet.isLoaded());
    // Layout questions need no cells; value questions read them again.
    EXPECT_EQ(sheet.usedRange().address(), used);
    EXPECT_EQ(sheet.cells(1, 3).mergeArea().address(), QStringLiteral("A1:E1"));
    EXPECT_TRUE(sheet.isColumnHidden(3));
    // Used range, merge areas and hidden columns were all answered without loading the cells
    // again.
    EXPECT_FALSE(sheet.isLoaded());
    EXPECT_TRUE(sheet.isRowHidden(5));
    // A value question loads the cells again and gives the value read before the release.
    EXPECT_EQ(sheet.cellValue(1, 1), a1);
    EXPECT_TRUE(sheet.isLoaded());
}

TEST(SpreadsheetService, ClosesWorkbooksAndQuits)
{
    auto application = SpreadsheetApplication::start();
    auto first = application->openWorkbook(dataDir + QStringLiteral("values.xlsx"));
    auto added = application->addWorkbook();
    // An added workbook has no file, so it is named by the application.
    EXPECT_EQ(added->fullName(), QStringLiteral("Книга1"));
    EXPECT_EQ(application->workbookCount(), 2);
    first->close(false);
    EXPECT_EQ(application->workbookCount(), 1);
    // A closed workbook reports no sheets, refuses lookups and no longer points at its
    // application.
    EXPECT_EQ(first->worksheetCount(), 0);
    EXPECT_EQ(errorOf([&] { first->worksheet(1); }), QStringLiteral("Книга «%1» закрыта").arg(first->fullName()));
    EXPECT_EQ(first->application(), nullptr);
    // Quitting closes the remaining workbook, removes the application from the running list and
    // makes any later call fail.
    application->quit();
    EXPECT_FALSE(added->isOpen());
    EXPECT_EQ(application->workbookCount(), 0);
    EXPECT_TRUE(SpreadsheetApplication::running().empty());
    EXPECT_EQ(errorOf([&] { application->addWorkbook(); }), QStringLiteral("Приложение для чтения книг уже завершено"));
}
