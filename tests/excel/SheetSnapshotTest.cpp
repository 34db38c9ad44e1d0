/*
 * Checks that SheetSnapshot reads each sheet of every fixture workbook exactly as the model's
 * TExcelBook reads it, and that it answers hidden rows and columns, merged areas, error cells,
 * cancellation, refusals and per-sheet cell messages in both .xlsx and .xls. Fixtures come from
 * the test data folders and the samples folder; the workbook with unreadable cells is built on the
 * spot with TestPackage in a temporary folder. MergeIndex is tested on its own at the end, with
 * overlapping merged areas.
 */
#include "ExcelReader.h"
#include "MergeIndex.h"
#include "RegionalSettings.h"
#include "TestPackage.h"
#include "TestPrinters.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Every fixture path in this file is built from this root, which the build passes in as
// SPECEXPORT_TEST_DATA.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA);

// Every workbook the tests and the sample hold.
QStringList workbookFixtures()
{
    QStringList files;
    // Three folders are scanned: the excel and engine data folders and the samples folder two
    // levels above the data root; a folder that does not exist gives an empty entry list.
    for (const QString &folder : {dataDir + QStringLiteral("/excel"), dataDir + QStringLiteral("/engine"),
                                  QStringLiteral(SPECEXPORT_TEST_DATA "/../../samples")}) {
        // Only plain files matching the two extensions are taken; the paths are absolute so the
        // messages and traces name them fully.
        for (const QFileInfo &info : QDir(folder).entryInfoList({QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, QDir::Files))
            files << info.absoluteFilePath();
    }
    return files;
}

// A one-sheet workbook whose cells B1 and A2 cannot be read.
QString brokenCellsWorkbook(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    // B1 is a shared-string cell pointing at index 9 while the table holds one string, and A2
    // holds the text x as a plain value; A1 is a readable number, so exactly two messages are
    // expected.
    TestPackage::workbook(TestPackage::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>9</v></c></row>"
                                                 "<row r=\"2\"><c r=\"A2\"><v>x</v></c></row>"),
                          "<sst><si><t>a</t></si></sst>")
        .save(path);
    return path;
}

// Flattens the sheet's cell messages into "cell: message" strings so that a whole list is compared
// in one expectation.
QStringList messagesOf(const SheetSnapshot &sheet)
{
    QStringList out;
    for (const CellMessage &m : sheet.cellMessages())
        out << m.cell + QStringLiteral(": ") + m.message;
    return out;
}

} // namespace

// The export's reading of a sheet, once through the book of the model and once as a snapshot, must
// come out the same for every sheet there is.
TEST(SheetSnapshot, ReadsEverySheetAsTheBooksDetailedReadDoes)
{
    // Both reads run under a comma decimal separator, held for the whole test, so any reading that
    // depends on the separator must agree under it.
    ScopedRegionalSettings settings(RegionalSettings::withDecimalSeparator(QLatin1Char(',')));
    const QStringList files = workbookFixtures();
    // With the folders missing the loop below would check nothing and pass, so at least ten
    // workbooks are required.
    ASSERT_GE(files.size(), 10);
    for (const QString &file : files) {
        // The snapshot must list the same sheets, in the same order, as the model's book.
        const QStringList names = SheetSnapshot::sheetNames(file);
        TExcelBook book;
        book.SetFileName(file);
        EXPECT_EQ(names, book.GetSheetNames()) << file.toStdString();
        for (const QString &name : names) {
            SCOPED_TRACE((QFileInfo(file).fileName() + QStringLiteral(" / ") + name).toStdString());
            const TExcelSheet *expected = book.ReadSheetEx(name, true, true);
            const std::unique_ptr<SheetSnapshot> sheet = SheetSnapshot::read(file, name);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->sheetName(), expected->Name());
            EXPECT_EQ(sheet->columnCount(), expected->ColumnCount());
            // An assertion rather than an expectation, because the loop below indexes both row
            // lists by n and would run past the shorter one.
            ASSERT_EQ(sheet->rowCount(), expected->Rows().Count());
            for (int n = 0; n < sheet->rowCount(); ++n) {
                // Row indexes are compared as well as values, so rows absent from the file must be
                // skipped the same way by both reads.
                EXPECT_EQ(sheet->row(n).RowIndex(), expected->Rows().Items(n)->RowIndex());
                EXPECT_EQ(sheet->row(n).Values(), expected->Rows().Items(n)->Values()) << "row " << n;
            }
        }
    }
}

TEST(SheetSnapshot, KnowsHiddenRowsColumnsAndMergedAreas)
{
    // The same workbook is read in both formats, so the .xlsx and .xls paths must give identical
    // answers.
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        const auto sheet = SheetSnapshot::read(dataDir + QStringLiteral("/excel/merges-hidden.") + QLatin1String(extension),
                                               QStringLiteral("Смета"));
        ASSERT_EQ(sheet->rowCount(), 8);
        // rowHidden takes a zero-based row; with eight rows (0 to 7), asking for 8 lies past the
        // end and answers false.
        EXPECT_TRUE(sheet->rowHidden(4)); // row 5
        EXPECT_FALSE(sheet->rowHidden(3));
        EXPECT_FALSE(sheet->rowHidden(8));
        EXPECT_TRUE(sheet->columnHidden(3));
        EXPECT_FALSE(sheet->columnHidden(2));
        EXPECT_EQ(sheet->merges().size(), 4u);
        struct Cell
        {
            int row, column;
            long long cells;
        };
        // mergedCellCount takes 1-based row and column: (1,1) and (1,3) both lie in A1:E1 and give
        // 5, (8,2) lies in B7:B8 and gives 2, and (7,1) or the far (9,9) lie in no area and give
        // 1.
        for (const Cell c : {Cell{1, 1, 5}, Cell{1, 3, 5}, Cell{6, 1, 2}, Cell{7, 1, 1}, Cell{8, 2, 2}, Cell{9, 9, 1}}) {
            EXPECT_EQ(sheet->mergedCellCount(c.row, c.column), c.cells) << c.row << "," << c.column;
            // The callable from mergeCount must give the same count as mergedCellCount for every
            // cell.
            EXPECT_EQ(sheet->mergeCount()(c.row, c.column), c.cells);
            // mergeAt answers an area exactly when the count is above 1; a lone cell has no area.
            EXPECT_EQ(sheet->mergeAt(c.row, c.column) != nullptr, c.cells > 1);
        }
    }
}

TEST(SheetSnapshot, RefusesWhatItCannotRead)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.xlsx"));
    const QString text = dir.filePath(QStringLiteral("note.xlsx"));
    // A text file with the .xlsx extension, so the content, not the name, decides the refusal.
    ASSERT_TRUE(writeFile(text, "just text"));
    const QString sheets = dataDir + QStringLiteral("/excel/sheets.xlsx");
    struct Case
    {
        QString file, sheet, message;
    };
    // Each case pairs a path and a sheet with the exact message: a missing file, a non-workbook, a
    // folder, a sheet that is not there, and a name differing only in case.
    const Case cases[] = {
        {missing, QStringLiteral("Лист1"), QStringLiteral("Файл %1 не найден").arg(missing)},
        {text, QStringLiteral("Лист1"), QStringLiteral("Файл «%1» не является книгой Excel (.xlsx или .xls)").arg(text)},
        {dir.path(), QStringLiteral("Лист1"), QStringLiteral("Не удалось открыть файл «%1»: это папка").arg(dir.path())},
        {sheets, QStringLiteral("Нет"), QStringLiteral("Лист «Нет» не найден в книге «%1»").arg(sheets)},
        // Names are matched exactly, as the export has always matched them.
        {sheets, QStringLiteral("данные"), QStringLiteral("Лист «данные» не найден в книге «%1»").arg(sheets)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(errorOf([&] { SheetSnapshot::read(c.file, c.sheet); }), c.message);
        // sheets.xlsx itself opens fine, so sheetNames has no error to compare for its cases.
        if (c.file != sheets) {
            EXPECT_EQ(errorOf([&] { SheetSnapshot::sheetNames(c.file); }), c.message);
        }
    }
}

// Unreadable cells stay with the sheet they belong to: nothing reaches the model's global hook, and
// sheets read on several threads at once do not mix their messages.
TEST(SheetSnapshot, KeepsItsCellMessagesToItselfOnAnyThread)
{
    QTemporaryDir dir;
    QStringList global;
    // The global handler collects anything that escapes a snapshot; it must stay empty to the end.
    setCellMessageHandler([&global](const QString &m, const QString &) { global << m; });
    std::vector<std::future<QStringList>> reads;
    for (int i = 0; i < 4; ++i) {
        const QString file = brokenCellsWorkbook(dir, QStringLiteral("broken-%1.xlsx").arg(i));
        // Four reads run at once on their own threads, each on its own copy of the broken
        // workbook; each must return exactly its own two messages, in row order.
        reads.push_back(std::async(std::launch::async, [file] { return messagesOf(*SheetSnapshot::read(file, QStringLiteral("Лист1"))); }));
    }
    for (auto &read : reads)
        EXPECT_EQ(read.get(), (QStringList{QStringLiteral("B1: Ошибка чтения данных: колонка i 2 строка j 1"),
                                           QStringLiteral("A2: Ошибка чтения данных: колонка i 1 строка j 2")}));
    // The handler is cleared before the check, so nothing keeps a reference to the local list
    // after the test.
    setCellMessageHandler({});
    EXPECT_TRUE(global.isEmpty());
}

TEST(SheetSnapshot, StopsWhenCancelled)
{
    // A flag already set makes read give up and return null; a flag never set lets it read all
    // eight rows.
    std::atomic<bool> cancel{true};
    std::atomic<bool> goOn{false};
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        const QString file = dataDir + QStringLiteral("/excel/merges-hidden.") + QLatin1String(extension);
        EXPECT_EQ(SheetSnapshot::read(file, QStringLiteral("Смета"), &cancel), nullptr);
        const auto sheet = SheetSnapshot::read(file, QStringLiteral("Смета"), &goOn);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->rowCount(), 8);
    }
}

// Formats each error cell as "row,column text", e.g. "4,3 #DIV/0!".
QStringList errorCellsOf(const SheetSnapshot &sheet)
{
    QStringList out;
    for (const CellErrorValue &e : sheet.errorCells())
        out << QStringLiteral("%1,%2 %3").arg(e.row).arg(e.column).arg(e.text);
    return out;
}

// The rows hold error values as Null; the snapshot names them, from both formats. A read of the top
// rows is the same read cut short: the same rows, errors and merged areas up to its last row, and an
// .xlsx sheet's merged areas, stored after all of its rows, not read at all.
TEST(SheetSnapshot, ListsErrorCellsAndReadsTheTopRowsAlone)
{
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        const bool xlsx = QLatin1String(extension) == QLatin1String("xlsx");
        const QString values = dataDir + QStringLiteral("/excel/values.") + QLatin1String(extension);
        const auto whole = SheetSnapshot::read(values, QStringLiteral("Значения"));
        // The error values sit at 1-based rows 4 and 5 of column 3, with the text each shows.
        EXPECT_EQ(errorCellsOf(*whole), (QStringList{QStringLiteral("4,3 #DIV/0!"), QStringLiteral("5,3 #N/A")}));
        // row(3) is the zero-based row 4 and Values()[2] its third column: the #DIV/0! cell, held
        // as Null in the row.
        EXPECT_TRUE(whole->row(3).Values()[2].isNull());
        EXPECT_TRUE(whole->mergesRead());

        // Four rows take in the #DIV/0! at row 4 but not the #N/A at row 5, so the cut read lists
        // one error.
        const auto top = SheetSnapshot::readTop(values, QStringLiteral("Значения"), 4);
        ASSERT_EQ(top->rowCount(), 4);
        for (int n = 0; n < top->rowCount(); ++n)
            EXPECT_EQ(top->row(n).Values(), whole->row(n).Values()) << "row " << n;
        EXPECT_EQ(errorCellsOf(*top), QStringList{QStringLiteral("4,3 #DIV/0!")});

        const QString merged = dataDir + QStringLiteral("/excel/merges-hidden.") + QLatin1String(extension);
        const auto head = SheetSnapshot::readTop(merged, QStringLiteral("Смета"), 2);
        EXPECT_EQ(head->rowCount(), 2);
        // Hidden columns are known even when only two rows are read, in both formats.
        EXPECT_TRUE(head->columnHidden(3));
        // For .xlsx the merged areas follow all rows and are never reached: none are listed and
        // every count falls back to 1. For .xls the area starting in row 1 is found and (1,3)
        // gives 5, while the one at row 6 lies beyond the two rows and gives 1.
        EXPECT_EQ(head->mergesRead(), !xlsx);
        EXPECT_EQ(head->merges().size(), xlsx ? 0u : 1u); // the one beginning in row 1
        EXPECT_EQ(head->mergedCellCount(1, 3), xlsx ? 1 : 5);
        EXPECT_EQ(head->mergedCellCount(6, 1), 1);
    }
}

TEST(MergeIndex, OverlappingAreasGoToTheOneBegunLowestThenToTheOneListedLast)
{
    // A damaged file: areas that overlap, some of them beginning in the same row.
    const std::vector<CellRange> merges{{1, 1, 10, 3}, {4, 1, 6, 2}, {4, 2, 5, 3}, {8, 1, 8, 1}};
    // The index keeps the areas in file order and answers, for a cell in several, the area whose
    // first row is highest, ties going to the one listed later.
    const MergeIndex index(merges);
    struct Case
    {
        int row, column;
        int expected; // position in merges, -1 for none
    };
    // Tracing (4,2): it lies in areas 0, 1 and 2; 1 and 2 begin in row 4, below area 0's row 1,
    // and 2 is listed last, so 2. (6,2) lies only in 0 and 1, so 1; (9,3) only in 0; (11,1) in
    // none, so -1.
    const Case cases[] = {{2, 1, 0}, {4, 1, 1}, {4, 2, 2}, {6, 2, 1}, {5, 3, 2}, {8, 1, 3}, {9, 3, 0}, {11, 1, -1}};
    for (const Case &c : cases) {
        const CellRange *found = index.find(c.row, c.column);
        // The position comes from pointer arithmetic, so find must return a pointer into the
        // index's own list, not into a copy.
        EXPECT_EQ(found ? int(found - index.merges().data()) : -1, c.expected) << c.row << "," << c.column;
    }
    // The areas stay listed as the file lists them.
    ASSERT_EQ(index.merges().size(), merges.size());
    EXPECT_EQ(index.merges()[1].firstRow, 4);
    EXPECT_EQ(index.merges()[3].firstRow, 8);
}
