// glib headers use the word "signals", which Qt defines as a macro: they come first.

#include "CommonUtils.h"
#include "TestSupport.h"
#include "ExcelReader.h"
#include "SpreadsheetApplication.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "TestCompoundFile.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "TestPackage.h"
#include "TestPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every fixture name is appended directly to this path, so it has to end with the slash.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/excel/");

// The values of a model row as texts, "·" for Null and "∅" for Unassigned, for compact comparison.
QStringList show(const TExcelRow *row)
{
    // One entry per value, in column order, so a row five columns wide always gives five entries:
    // a merged title row reads as the title followed by four "·".
    QStringList out;
    for (const Variant &v : row->Values()) {
        if (v.isNull())
            out << QStringLiteral("·");
        else if (v.isUnassigned())
            out << QStringLiteral("∅");
        else
            out << VarToCleanStr(v);
    }
    return out;
}

// Collects the cell messages while alive.
struct CellMessages
{
    QStringList messages;
    // The lambda captures this, so the object must stay where it was built and must not be copied
    // or moved. The second argument of the handler is ignored.
    CellMessages() { setCellMessageHandler([this](const QString &m, const QString &) { messages << m; }); }
    // Resets the handler to empty rather than restoring an earlier one, so two collectors alive at
    // once would leave no handler after the inner one ends; the tests keep each collector in its
    // own block.
    ~CellMessages() { setCellMessageHandler({}); }
};

// Every test here runs with ',' as the decimal separator. That is why numbers read as text come
// out as "120,5" and "12,5".
class ExcelBookReading : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the regional settings still hold here.
    // Applications left running still count as a failure, but they are quit so the next test
    // starts with none.
    void TearDown() override
    {
        // No test leaves a workbook open behind it.
        EXPECT_TRUE(SpreadsheetApplication::running().empty());
        for (const auto &application : SpreadsheetApplication::running())
            application->quit();
    }
    ScopedRegionalSettings settings{RegionalSettings::withDecimalSeparator(QLatin1Char(','))};
};

} // namespace

// The hidden column is C and the hidden row is 5. With hidden parts kept, row 5 appears with Null
// in C, and indexes run 1 to 8 with no gap.
TEST_F(ExcelBookReading, ReadSheetExKeepsHiddenRowsAndColumnsOfTheExportedSheet)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("merges-hidden.xlsx"));
    // The second argument chooses native values (see KeepsNativeValuesOnlyWithAllowFormat); the
    // third keeps hidden rows and columns.
    book.ReadSheetEx(QStringLiteral("Смета"), true, true);
    TExcelSheet *sheet = book.Sheets().ItemByName(QStringLiteral("Смета"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->ColumnCount(), 5);
    ASSERT_EQ(sheet->Rows().Count(), 8);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(sheet->Rows().Items(k)->RowIndex(), k + 1);
    // A1:E1 is one merged area of five cells (see MergeAreaCellCount below), so the cells after
    // the title hold Null.
    EXPECT_EQ(show(sheet->Rows().Items(0)), (QStringList{QStringLiteral("Ведомость объёмов работ"), "·", "·", "·", "·"}));
    EXPECT_EQ(show(sheet->Rows().Items(4)), (QStringList{"2", QStringLiteral("Скрытая строка"), "·", QStringLiteral("м3"), "7"}));
    // The number stays a double here. In ReadSheetLeavesHiddenRowsAndColumnsOut, dropping column C
    // moves this value from index 4 to index 3, where it reads as the text "120,5".
    EXPECT_EQ(sheet->Rows().Items(3)->Values()[4], Variant(120.5));

    // Rereading replaces the sheet's rows. Without row 5 the fifth item is row 6, so RowIndex
    // keeps the sheet's own numbering rather than the position.
    book.ReadSheetEx(QStringLiteral("Смета"), true, false);
    sheet = book.Sheets().Items(0);
    ASSERT_EQ(sheet->Rows().Count(), 7);
    EXPECT_EQ(sheet->Rows().Items(4)->RowIndex(), 6);
}

// Hidden column C and hidden row 5 are dropped, leaving 4 columns and 7 rows. Values come back as
// texts formatted with the ',' separator.
TEST_F(ExcelBookReading, ReadSheetLeavesHiddenRowsAndColumnsOut)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("merges-hidden.xlsx"));
    book.ReadSheet(QStringLiteral("Смета"), false);
    TExcelSheet *sheet = book.Sheets().Items(0);
    EXPECT_EQ(sheet->ColumnCount(), 4);
    ASSERT_EQ(sheet->Rows().Count(), 7);
    EXPECT_EQ(show(sheet->Rows().Items(3)), (QStringList{"1", QStringLiteral("Разработка грунта"), QStringLiteral("м3"), "120,5"}));
    // Empty cells hold empty texts here, not Null.
    EXPECT_EQ(sheet->Rows().Items(0)->Values()[1], Variant(QString()));
    EXPECT_EQ(sheet->Rows().Items(3)->Values()[3], Variant(QStringLiteral("120,5")));
}

// With native values, a text that looks like a number ("12.5") stays text, a line break inside a
// cell is kept, and a date comes back as a date value. Read as texts, the same cells use the
// regional separator and a date text.
TEST_F(ExcelBookReading, KeepsNativeValuesOnlyWithAllowFormat)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("values.xlsx"));
    book.ReadSheetEx(QStringLiteral("Значения"), true, true);
    TExcelSheet *sheet = book.Sheets().Items(0);
    ASSERT_EQ(sheet->Rows().Count(), 5); // the row of spaces at the end is dropped
    const TVariantArray &row2 = sheet->Rows().Items(1)->Values();
    EXPECT_EQ(row2[0], Variant(QStringLiteral("Строка 1\nСтрока 2")));
    EXPECT_EQ(row2[1], Variant(12.5));
    const TVariantArray &row3 = sheet->Rows().Items(2)->Values();
    EXPECT_EQ(row3[0], Variant(QStringLiteral("12.5")));
    EXPECT_EQ(row3[2], Variant(QStringLiteral("Итого: 12.5")));
    const TVariantArray &row4 = sheet->Rows().Items(3)->Values();
    EXPECT_EQ(row4[0], Variant(QStringLiteral("пробелы")));
    EXPECT_EQ(row4[1], Variant(0.0));
    EXPECT_TRUE(row4[2].isNull()); // #DIV/0! has no text
    EXPECT_EQ(row4[3], Variant::date(45322));
    EXPECT_EQ(sheet->Rows().Items(4)->Values()[3], Variant(QStringLiteral("ok")));

    book.ReadSheetEx(QStringLiteral("Значения"), false, true);
    sheet = book.Sheets().Items(0);
    EXPECT_EQ(sheet->Rows().Items(1)->Values()[1], Variant(QStringLiteral("12,5")));
    EXPECT_EQ(sheet->Rows().Items(3)->Values()[3], Variant(QStringLiteral("31.01.2024")));
    EXPECT_EQ(sheet->Rows().Items(4)->Values()[1], Variant(QStringLiteral("1E-7")));
}

// Reading one sheet lists all four but fills only that one. A sheet whose used range is C3:D4 is
// still laid out from A1: 4 columns and 4 rows, with row 1 all Null and C3, D3 at indexes 2 and 3.
TEST_F(ExcelBookReading, ReadsSparseEmptyAndSingleCellSheets)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("sheets.xlsx"));
    EXPECT_EQ(book.GetSheetNames(), (QStringList{QStringLiteral("Данные"), QStringLiteral("Пустой"),
                                                 QStringLiteral("ТолькоA1"), QStringLiteral("C3D4")}));

    book.ReadSheetEx(QStringLiteral("C3D4"), true, true);
    ASSERT_EQ(book.Sheets().Count(), 4);
    EXPECT_EQ(book.Sheets().Items(0)->Name(), QString()); // listed, not read
    EXPECT_EQ(book.Sheets().Items(0)->Rows().Count(), 0);
    TExcelSheet *sheet = book.Sheets().Items(3);
    EXPECT_EQ(sheet->ColumnCount(), 4);
    ASSERT_EQ(sheet->Rows().Count(), 4);
    EXPECT_EQ(show(sheet->Rows().Items(0)), (QStringList{"·", "·", "·", "·"}));
    EXPECT_EQ(show(sheet->Rows().Items(2)), (QStringList{"·", "·", "c3", "3"}));

    // Reading fills in the sheet's name even when it has no rows.
    book.ReadSheetEx(QStringLiteral("Пустой"), true, true);
    EXPECT_EQ(book.Sheets().Items(1)->Name(), QStringLiteral("Пустой"));
    EXPECT_EQ(book.Sheets().Items(1)->Rows().Count(), 0);

    // The only cell A1 keeps its row (an array-less answer must not lose the cell).
    book.ReadSheetEx(QStringLiteral("ТолькоA1"), true, true);
    sheet = book.Sheets().ItemByName(QStringLiteral("ТолькоA1"));
    ASSERT_EQ(sheet->Rows().Count(), 1);
    EXPECT_EQ(sheet->ColumnCount(), 1);
    EXPECT_EQ(show(sheet->Rows().Items(0)), QStringList{QStringLiteral("один")});

    // A full read fills every sheet. The lookup by name is case-sensitive, so lower-case "данные"
    // finds nothing.
    book.Read(Variant(), true);
    ASSERT_EQ(book.Sheets().Count(), 4);
    EXPECT_EQ(book.Sheets().Items(0)->Rows().Count(), 2);
    EXPECT_EQ(book.Sheets().Items(2)->Rows().Count(), 1);
    EXPECT_EQ(book.Sheets().ItemByName(QStringLiteral("данные")), nullptr);
}

TEST_F(ExcelBookReading, FindsTheFirstOfSheetsThatShareAName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("twins.xlsx"));
    // A package with one sheet holding A1 = 1. Its workbook part is then edited to list that sheet
    // twice under the same name.
    TestPackage package = TestPackage::workbook(TestPackage::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    for (auto &[name, content] : package.parts) {
        // The replace relies on TestPackage writing exactly this sheet entry. If the text differs,
        // nothing changes and the count check below fails with one sheet.
        if (name == QLatin1String("xl/workbook.xml"))
            content.replace("<sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/>",
                            "<sheet name=\"Смета\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Смета\" sheetId=\"2\" r:id=\"rId1\"/>");
    }
    package.save(path);
    TExcelBook book;
    book.SetFileName(path);
    book.Read(Variant(), true);
    ASSERT_EQ(book.Sheets().Count(), 2);
    // Both entries point at the same part; the name lookup returns the first, and the case-changed
    // name matches neither.
    EXPECT_EQ(book.Sheets().ItemByName(QStringLiteral("Смета")), book.Sheets().Items(0));
    EXPECT_EQ(book.Sheets().ItemByName(QStringLiteral("СМЕТА")), nullptr);
}

// Each entry point reports the missing file with the same message, even ShowExcelRow given a null
// row. A missing sheet gets its own message, after all four sheets were listed and left empty.
TEST_F(ExcelBookReading, ReportsMissingFilesAndSheets)
{
    TExcelBook book;
    const QString missing = QDir::temp().filePath(QStringLiteral("нет-такой-книги.xlsx"));
    book.SetFileName(missing);
    const QString notFound = QStringLiteral("Файл %1 не найден").arg(missing);
    bool open = false;
    EXPECT_EQ(errorOf([&] { book.Open(open); }), notFound);
    EXPECT_EQ(errorOf([&] { book.ReadSheetEx(QStringLiteral("x"), true, true); }), notFound);
    EXPECT_EQ(errorOf([&] { book.Read(Variant(), true); }), notFound);
    EXPECT_EQ(errorOf([&] { book.ShowExcelRow(nullptr, 0); }), notFound);
    EXPECT_EQ(errorOf([&] { book.GetSheetNames(); }), notFound);

    book.SetFileName(dataDir + QStringLiteral("sheets.xlsx"));
    EXPECT_EQ(errorOf([&] { book.ReadSheetEx(QStringLiteral("данные"), true, true); }),
              QStringLiteral("Лист «данные» не найден в книге «%1»").arg(dataDir + QStringLiteral("sheets.xlsx")));
    EXPECT_EQ(book.Sheets().Count(), 4); // listed, all empty
}

// The .xlsx extension alone does not make a file a workbook: plain text is refused by content.
TEST_F(ExcelBookReading, RefusesFilesThatAreNoWorkbooks)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("note.xlsx"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just text");
    file.close();
    TExcelBook book;
    book.SetFileName(text);
    EXPECT_EQ(errorOf([&] { book.GetSheetNames(); }),
              QStringLiteral("Файл «%1» не является книгой Excel (.xlsx или .xls)").arg(text));

    // A password-protected .xlsx is a compound file with the encrypted package inside.
    const QString encrypted = dir.filePath(QStringLiteral("secret.xlsx"));
    QFile secret(encrypted);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // The stream's payload is 100 filler bytes. The test expects the password message for this
    // file, not the not-a-workbook one.
    secret.write(compoundFile(QStringLiteral("EncryptedPackage"), QByteArray(100, 'e')));
    secret.close();
    book.SetFileName(encrypted);
    EXPECT_EQ(errorOf([&] { book.ReadSheetEx(QStringLiteral("Лист1"), true, true); }),
              QStringLiteral("Файл «%1» защищён паролем: снимите защиту паролем в табличном редакторе и сохраните книгу заново")
                  .arg(encrypted));
}

TEST_F(ExcelBookReading, ReusesAWorkbookTheServiceHoldsOpenAndLeavesItOpen)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("sheets.xlsx"));
    // Open writes back whether the workbook was open before, so the starting value of this flag
    // does not matter.
    bool alreadyOpen = true;
    Variant workbook = book.Open(alreadyOpen);
    EXPECT_FALSE(alreadyOpen);
    ASSERT_TRUE(IsAssignedDispatch(workbook));
    EXPECT_EQ(workbookOf(workbook)->worksheetCount(), 4);

    // Full paths are compared without regard to case.
    EXPECT_EQ(workbookOf(FindOpenWorkbook(dataDir + QStringLiteral("SHEETS.XLSX"))), workbookOf(workbook));
    // Another book on the same file finds it and leaves it open.
    TExcelBook second;
    // The path goes through "../excel/" yet still finds the workbook opened above, and Open
    // reports it as already open. Reading through this second book leaves the workbook open, with
    // one application running.
    second.SetFileName(dataDir + QStringLiteral("../excel/sheets.xlsx"));
    bool secondOpen = false;
    Variant same = second.Open(secondOpen);
    EXPECT_TRUE(secondOpen);
    EXPECT_EQ(workbookOf(same), workbookOf(workbook));
    second.ReadSheetEx(QStringLiteral("Данные"), true, true);
    EXPECT_EQ(second.Sheets().Items(0)->Rows().Count(), 2);
    EXPECT_TRUE(workbookOf(workbook)->isOpen());
    EXPECT_EQ(SpreadsheetApplication::running().size(), 1u);

    // The export asks the open workbook about merged areas row by row.
    TExcelBook merged;
    merged.SetFileName(dataDir + QStringLiteral("merges-hidden.xlsx"));
    bool mergedOpen = true;
    Variant mergedWorkbook = merged.Open(mergedOpen);
    EXPECT_EQ(MergeAreaCellCount(mergedWorkbook, QStringLiteral("Смета"), 1, 1), 5);
    EXPECT_EQ(MergeAreaCellCount(mergedWorkbook, QStringLiteral("Смета"), 6, 1), 2);
    EXPECT_EQ(MergeAreaCellCount(mergedWorkbook, QStringLiteral("Смета"), 7, 1), 1);
    EXPECT_EQ(MergeAreaCellCount(mergedWorkbook, QStringLiteral("Смета"), 8, 2), 2);
    merged.Close(mergedWorkbook);

    // Closing clears the variant. Once closed, the lookup answers Variant(false), not an empty
    // dispatch.
    book.Close(workbook);
    EXPECT_TRUE(workbook.isUnassigned());
    EXPECT_FALSE(IsAssignedDispatch(FindOpenWorkbook(second.FileName())));
    EXPECT_EQ(FindOpenWorkbook(second.FileName()), Variant(false));
}

// New starts an application with one unnamed workbook holding the sheet Лист1, and leaves the
// book's file name empty.
TEST_F(ExcelBookReading, ReadsFromAGivenWorkbook)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("values.xlsx"));
    Variant application;
    TExcelBook other;
    Variant fresh = other.New(application);
    ASSERT_TRUE(IsAssignedDispatch(application));
    EXPECT_EQ(applicationOf(application)->workbookCount(), 1);
    EXPECT_EQ(workbookOf(fresh)->worksheetNames(), QStringList{QStringLiteral("Лист1")});
    EXPECT_EQ(other.FileName(), QString());

    // Read takes the workbook it is given, even one of another file, and leaves it open.
    book.Read(fresh, true);
    ASSERT_EQ(book.Sheets().Count(), 1);
    EXPECT_EQ(book.Sheets().Items(0)->Name(), QStringLiteral("Лист1"));
    EXPECT_EQ(book.Sheets().Items(0)->Rows().Count(), 0);
    EXPECT_TRUE(workbookOf(fresh)->isOpen());
    // Quitting the application closes the workbook Read left open; without this, TearDown would
    // find an application still running.
    applicationOf(application)->quit();
    EXPECT_FALSE(workbookOf(fresh)->isOpen());
}

TEST_F(ExcelBookReading, RereadsARowByItsOwnNumber)
{
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("sheets.xlsx"));
    book.ReadSheetEx(QStringLiteral("C3D4"), true, true);
    TExcelRow *row = book.Sheets().Items(3)->Rows().Items(3);
    // Shortens the row to a single value so the check below proves that ReadExcelRow rebuilds
    // every column.
    row->Values().assign(1, Variant());
    // The values come back as texts ("4", not a number), with empty texts in A and B.
    book.ReadExcelRow(row);
    // The used range starts at C3; the row is still read from column A by its own number.
    EXPECT_EQ(row->Values(), (TVariantArray{Variant(QString()), Variant(QString()), Variant(QStringLiteral("c4")),
                                            Variant(QStringLiteral("4"))}));
}

TEST_F(ExcelBookReading, ShowsTheWorkbookInTheDesktopApplication)
{
    QStringList opened;
    // The stub opener succeeds only on its first call, so the second show request fails.
    setDocumentOpener([&](const QString &file) {
        opened << file;
        return opened.size() < 2;
    });
    TExcelBook book;
    book.SetFileName(dataDir + QStringLiteral("sheets.xlsx"));
    book.ReadSheetEx(QStringLiteral("Данные"), true, true);
    book.Sheets().Items(0)->ShowExcelRow(1);
    EXPECT_EQ(opened, QStringList{QDir(dataDir).absoluteFilePath(QStringLiteral("sheets.xlsx"))});
    EXPECT_EQ(errorOf([&] { book.ShowExcelRow(book.Sheets().Items(0)->Rows().Items(0)); }),
              QStringLiteral("Не удалось показать книгу «%1»: нет приложения, которое открыло бы её")
                  .arg(QDir(dataDir).absoluteFilePath(QStringLiteral("sheets.xlsx"))));
    // Restores the default opener so later tests do not call into this lambda.
    setDocumentOpener({});
}

TEST_F(ExcelBookReading, ReportsCellsThatCannotBeReadAndReadsOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken-cells.xlsx"));
    // B1 points at shared string 9 while the table holds one string; A2 holds "x" as a number; C5
    // holds an unknown error code.
    TestPackage::workbook(TestPackage::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>9</v></c></row>"
                                                 "<row r=\"2\"><c r=\"A2\"><v>x</v></c></row>"
                                                 "<row r=\"5\"><c r=\"C5\" t=\"e\"><v>#BAD</v></c></row>"),
                          "<sst><si><t>a</t></si></sst>")
        .save(path);
    TExcelBook book;
    book.SetFileName(path);
    {
        CellMessages messages;
        book.ReadSheetEx(QStringLiteral("Лист1"), true, true);
        // An error value, even one the reader has no code for (#BAD), is read as Null without a message.
        EXPECT_EQ(messages.messages, (QStringList{QStringLiteral("Ошибка чтения данных: колонка i 2 строка j 1"),
                                                  QStringLiteral("Ошибка чтения данных: колонка i 1 строка j 2")}));
    }
    TExcelSheet *sheet = book.Sheets().Items(0);
    // Rows 2 to 5 hold nothing readable and are not kept. Column C still counts, because C5 widens
    // the used range; B1 failed and so stays Unassigned.
    ASSERT_EQ(sheet->Rows().Count(), 1);
    EXPECT_EQ(show(sheet->Rows().Items(0)), (QStringList{"1", "∅", "·"}));
    {
        CellMessages messages;
        book.ReadSheet(QStringLiteral("Лист1"), true);
        // ReadSheet reports the same cell with a shorter message: only the column and row numbers.
        EXPECT_EQ(messages.messages.first(), QStringLiteral("i 2 j 1"));
    }
}

TEST_F(ExcelBookReading, RefusesAUsedRangeTooLargeForMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.xlsx"));
    // A single cell in the last row and column gives a used range of 1048576 × 16384 cells, far
    // above the 8388608 allowed.
    TestPackage::workbook(TestPackage::worksheet("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")).save(path);
    TExcelBook book;
    book.SetFileName(path);
    EXPECT_EQ(errorOf([&] { book.ReadSheetEx(QStringLiteral("Лист1"), true, true); }),
              QStringLiteral("Лист «Лист1» книги «%1» слишком велик для чтения: 1048576 строк × 16384 столбцов, "
                             "допустимо не более 8388608 ячеек").arg(QFileInfo(path).absoluteFilePath()));

    // A far formatted cell widens the used range but costs nothing: empty rows at the end are not kept.
    TestPackage::workbook(TestPackage::worksheet("<row r=\"2\"><c r=\"B2\"><v>1</v></c></row>"
                                                 "<row r=\"1048576\"><c r=\"C1048576\" s=\"0\"/></row>")).save(path);
    // Rows 1 and 2 are kept, row 1 empty before B2, and C1048576 makes ColumnCount 3.
    book.ReadSheetEx(QStringLiteral("Лист1"), true, true);
    EXPECT_EQ(book.Sheets().Items(0)->Rows().Count(), 2);
    EXPECT_EQ(book.Sheets().Items(0)->ColumnCount(), 3);
}
