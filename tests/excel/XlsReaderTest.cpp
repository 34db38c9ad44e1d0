/*
 * Tests XlsReader, which reads Excel 97-2003 and BIFF5 workbooks from a compound file given as a
 * path or as bytes with a name. Real fixture files cover sheet names, cell values, dates, merged
 * ranges and hidden rows and columns. Other tests build workbook streams by hand from
 * little-endian records, wrap them with compoundFile and then damage or rearrange bytes, to reach
 * record layouts, CONTINUE splits, code pages and refused or broken files. Values are checked
 * through cellAt, which finds a cell by 1-based row and column in the SheetData that readSheet
 * returns.
 */
#include "XlsReader.h"
#include "TestCompoundFile.h"
#include "TestSupport.h"

#include "Exception.h"

#include <QDate>
#include <QFile>
#include <QTime>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using ::testing::HasSubstr;

// Declared in Qt's namespace, or the global one when Qt has none, so that gtest's lookup finds it
// for QString and shows failures as quoted UTF-8 text.
QT_BEGIN_NAMESPACE
// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

QString fixture(const char *name) { return QStringLiteral(SPECEXPORT_TEST_DATA "/excel/") + QLatin1String(name); }

QByteArray readFixture(const char *name)
{
    QFile file(fixture(name));
    // An unreadable fixture gives an empty array; tests that depend on the content assert that it
    // is not empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

double oleDate(int year, int month, int day, QTime time = QTime(0, 0))
{
    // OLE dates count days from 1899-12-30 plus the fraction of the day: 2024-03-15 is 45366, and
    // 13:30 adds 48600000 / 86400000 = 0.5625.
    return QDate(1899, 12, 30).daysTo(QDate(year, month, day)) + time.msecsSinceStartOfDay() / 86400000.0;
}

// The value of a cell (1-based row and column); Unassigned when the sheet does not record it.
Variant cellAt(const SheetData &sheet, int row, int column)
{
    // A linear scan where the first matching row and cell win; an absent row or cell falls through
    // to Unassigned.
    for (const RowData &r : sheet.rows)
        if (r.row == row)
            for (const CellData &c : r.cells)
                if (c.column == column)
                    return c.value;
    return Variant();
}

const RowData *rowAt(const SheetData &sheet, int row)
{
    for (const RowData &r : sheet.rows)
        if (r.row == row)
            return &r;
    return nullptr;
}

std::string text(const CellRange &r)
{
    // Gives "firstRow,firstColumn-lastRow,lastColumn", e.g. "3,3-4,4" for C3:D4, so ranges compare
    // as short strings.
    return QStringLiteral("%1,%2-%3,%4").arg(r.firstRow).arg(r.firstColumn).arg(r.lastRow).arg(r.lastColumn).toStdString();
}

// --- building workbook streams and compound files by hand ---

QByteArray f64(double v)
{
    // memcpy takes the double's bits without breaking aliasing rules; the low word is written
    // first, so all eight bytes come out little-endian.
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    return le32(quint32(bits)) + le32(quint32(bits >> 32));
}

// A record is its 16-bit id, the 16-bit length of its body, then the body.
QByteArray record(int id, const QByteArray &body) { return le16(id) + le16(int(body.size())) + body; }

// Row and column are zero-based as stored; the default XF 15 is the default cell format that
// defaultFormats provides.
QByteArray cell(int row, int column, int xf = 15) { return le16(row) + le16(column) + le16(xf); }

// An 8-bit XLUnicodeString with a 16-bit count.
QByteArray string16(const QByteArray &latin1) { return le16(int(latin1.size())) + QByteArray(1, 0) + latin1; }

struct SheetSpec
{
    QByteArray name;
    QByteArray records; // between the sheet's BOF and EOF
};

// A workbook stream: globals (BOF, the given records, one BOUNDSHEET per sheet, EOF), then the sheets.
QByteArray workbookStream(const QByteArray &globals, const std::vector<SheetSpec> &sheets, bool biff8 = true)
{
    // A BIFF8 BOF carries 12 more bytes after version and type, a BIFF5 BOF 4; a BIFF8 BOUNDSHEET
    // also has an option byte before the name.
    const int version = biff8 ? 0x0600 : 0x0500;
    auto bof = [&](int type) {
        QByteArray body = le16(version) + le16(type);
        body += biff8 ? QByteArray(12, 0) : QByteArray(4, 0);
        return record(0x0809, body);
    };
    auto boundSheet = [&](quint32 offset, const QByteArray &name) {
        QByteArray body = le32(offset) + QByteArray(2, 0) + QByteArray(1, char(name.size()));
        if (biff8)
            body += QByteArray(1, 0);
        return record(0x0085, body + name);
    };
    // Each sheet's offset depends on the full size of the globals, which holds the BOUNDSHEETs
    // carrying those offsets. A BOUNDSHEET's size does not depend on its offset, so the sizes are
    // measured with offset 0 first; the 4 is the globals' empty EOF record.
    QByteArray head = bof(0x0005) + globals;
    qsizetype globalsSize = head.size() + 4;
    for (const SheetSpec &s : sheets)
        globalsSize += boundSheet(0, s.name).size();
    QByteArray body;
    std::vector<quint32> offsets;
    for (const SheetSpec &s : sheets) {
        // Each offset is where that sheet's BOF begins in the finished stream.
        offsets.push_back(quint32(globalsSize + body.size()));
        body += bof(0x0010) + s.records + record(0x000A, {});
    }
    for (std::size_t i = 0; i < sheets.size(); ++i)
        head += boundSheet(offsets[i], sheets[i].name);
    return head + record(0x000A, {}) + body;
}

// A version 3 compound file whose root holds one stream. The stream is padded to the 4096 bytes below
// which it would belong in the mini stream; the padding sits after the last record and is never read.
QByteArray xlsWith(const QByteArray &globals, const std::vector<SheetSpec> &sheets)
{
    // Always BIFF8, with the stream named Workbook.
    return compoundFile(QStringLiteral("Workbook"), workbookStream(globals, sheets));
}

// Globals with one XF (number format 0) repeated so that index 15, the default cell format, exists,
// and XF 16 in the date format 14.
QByteArray defaultFormats()
{
    QByteArray xfs;
    // Sixteen identical XFs fill indexes 0 to 15; the seventeenth, index 16, takes format 14, so a
    // cell given XF 16 reads as a date.
    for (int i = 0; i < 16; ++i)
        xfs += record(0x00E0, le16(0) + le16(0) + QByteArray(16, 0));
    xfs += record(0x00E0, le16(0) + le16(14) + QByteArray(16, 0));
    return xfs;
}

// --- real files written by a spreadsheet application ---

TEST(XlsReader, ReadsSheetNamesInWorkbookOrder)
{
    XlsReader reader(fixture("several_sheets.xls"));
    EXPECT_EQ(reader.biffVersion(), 8);
    EXPECT_EQ(reader.sheetNames(), QStringList({"First", "Empty", "OnlyA1", q("Лист с данными")}));
}

TEST(XlsReader, UsedRangeOfEmptyOneCellAndOffsetSheets)
{
    XlsReader reader(fixture("several_sheets.xls"));
    // readSheet takes a zero-based index; an empty sheet has no rows and its used range starts at
    // row 0.
    const auto empty = reader.readSheet(1);
    EXPECT_EQ(empty->name, "Empty");
    EXPECT_EQ(empty->usedRange.firstRow, 0);
    EXPECT_TRUE(empty->rows.empty());

    const auto onlyA1 = reader.readSheet(2);
    EXPECT_EQ(text(onlyA1->usedRange), "1,1-1,1");
    ASSERT_EQ(onlyA1->rows.size(), 1u);
    EXPECT_EQ(cellAt(*onlyA1, 1, 1), Variant::oleText("alone"));

    const auto offset = reader.readSheet(3);
    EXPECT_EQ(offset->name, q("Лист с данными"));
    EXPECT_EQ(text(offset->usedRange), "3,3-4,4");
    // The sheet's first values sit at C3 and D4, matching the used range above.
    EXPECT_EQ(cellAt(*offset, 3, 3), Variant(3.0));
    EXPECT_EQ(cellAt(*offset, 4, 4), Variant(4.5));
}

TEST(XlsReader, CellValuesOfRealFiles)
{
    struct Case { const char *file; int row, column; Variant expected; };
    const Case cases[] = {
        {"text_cells.xls", 1, 1, Variant::oleText("line one\nline two")},
        {"text_cells.xls", 1, 2, Variant::oleText("12.5")}, // a number stored as text stays text
        {"text_cells.xls", 1, 3, Variant(12.5)},
        {"text_cells.xls", 2, 1, Variant::oleText("007")},
        {"text_cells.xls", 2, 2, Variant::oleText("  padded  ")},
        {"text_cells.xls", 2, 3, Variant::oleText(q("Смета № 1"))},
        {"text_cells.xls", 3, 2, Variant::oleText("tab\there")},
        {"text_cells.xls", 3, 3, Variant(-3.0)},
        {"formulas.xls", 1, 3, Variant(6.0)},
        {"formulas.xls", 2, 1, Variant::oleText("abcd")},
        {"formulas.xls", 2, 2, Variant(true)},
        {"formulas.xls", 2, 3, Variant::error(0x07)}, // #DIV/0!
        {"formulas.xls", 3, 1, Variant::error(0x2A)}, // #N/A
        {"formulas.xls", 3, 2, Variant::oleText(QString())},
        {"formulas.xls", 3, 3, Variant(false)},
        {"formulas.xls", 4, 1, Variant::oleText(QString(300, QLatin1Char('x')))},
        {"dates.xls", 1, 1, Variant::date(oleDate(2024, 3, 15))},
        {"dates.xls", 2, 1, Variant::date(oleDate(2000, 2, 29))},
        {"dates.xls", 2, 2, Variant(12.25)},  // "d" inside quotes is text, not a day
        {"dates.xls", 2, 3, Variant(45000.0)},
        {"dates_1904.xls", 1, 1, Variant::date(oleDate(2024, 3, 15))},
        {"dates_1904.xls", 1, 2, Variant(100.0)},
        {"merges.xls", 1, 1, Variant::oleText("Header")},
        {"merges.xls", 1, 2, Variant::null()},
        {"merges.xls", 4, 2, Variant::null()},
        {"merges.xls", 6, 1, Variant()},
    };
    // Each case opens its own reader and looks only at the first sheet.
    for (const Case &c : cases) {
        XlsReader reader(fixture(c.file));
        const auto sheet = reader.readSheet(0);
        // describe shows the kind and value actually read when it differs from the expected one.
        EXPECT_EQ(cellAt(*sheet, c.row, c.column), c.expected)
            << c.file << " R" << c.row << "C" << c.column << ": " << describe(cellAt(*sheet, c.row, c.column)).toStdString();
    }
}

TEST(XlsReader, DatesAndTimesKeepTheirTimeOfDay)
{
    XlsReader reader(fixture("dates.xls"));
    EXPECT_FALSE(reader.uses1904Dates());
    const auto sheet = reader.readSheet(0);
    const Variant dateTime = cellAt(*sheet, 1, 2);
    const Variant time = cellAt(*sheet, 1, 3);
    ASSERT_EQ(dateTime.kind(), Variant::Kind::Date);
    ASSERT_EQ(time.kind(), Variant::Kind::Date);
    EXPECT_NEAR(dateTime.asDouble(), oleDate(2024, 3, 15, QTime(13, 30)), 1e-9);
    // A time alone is still a Date kind, worth a fraction of a day: 18:30 is 18.5 / 24.
    EXPECT_NEAR(time.asDouble(), 18.5 / 24, 1e-9);

    // The 1904 flag is read from the globals; the cases above show the 1904 file giving the same
    // date as the 1900 one, so the reader moves its serials onto the OLE base.
    EXPECT_TRUE(XlsReader(fixture("dates_1904.xls")).uses1904Dates());
}

TEST(XlsReader, MergedRangesAndFormatOnlyCellsMakeTheUsedRange)
{
    XlsReader reader(fixture("merges.xls"));
    const auto sheet = reader.readSheet(0);
    ASSERT_EQ(sheet->merges.size(), 3u);
    EXPECT_EQ(text(sheet->merges[0]), "1,1-1,3");
    EXPECT_EQ(text(sheet->merges[1]), "3,2-5,2");
    EXPECT_EQ(text(sheet->merges[2]), "7,4-8,5");
    // D7:E8 holds no value, only a border: it still counts.
    EXPECT_EQ(text(sheet->usedRange), "1,1-8,5");
    // A cell holding only formatting reads as Null, not Unassigned, and still counts in the used
    // range.
    EXPECT_EQ(cellAt(*sheet, 8, 5), Variant::null());
}

TEST(XlsReader, HiddenRowsAndColumns)
{
    XlsReader reader(fixture("hidden_rows_columns.xls"));
    const auto sheet = reader.readSheet(0);
    // Hidden columns are listed 1-based and in ascending order.
    EXPECT_EQ(sheet->hiddenColumns, std::vector<int>({2, 4}));
    ASSERT_NE(rowAt(*sheet, 2), nullptr);
    EXPECT_TRUE(rowAt(*sheet, 2)->hidden);
    EXPECT_EQ(cellAt(*sheet, 2, 4), Variant::oleText("D2"));
    EXPECT_FALSE(rowAt(*sheet, 3)->hidden);
    // An empty hidden row is listed without cells.
    ASSERT_NE(rowAt(*sheet, 4), nullptr);
    EXPECT_TRUE(rowAt(*sheet, 4)->hidden);
    EXPECT_TRUE(rowAt(*sheet, 4)->cells.empty());
    EXPECT_EQ(text(sheet->usedRange), "1,1-5,4");
}

TEST(XlsReader, ColumnsOfWidthZeroAreHidden)
{
    // The body is first and last column (zero-based), width, XF, option flags and a reserved word.
    auto colInfo = [](int first, int last, int width, int flags) {
        return record(0x007D, le16(first) + le16(last) + le16(width) + le16(15) + le16(flags) + le16(0));
    };
    // Zero-based column 1 (column 2) is hidden by its zero width alone; column 5 has a normal
    // width but option bit 0 set; columns 3 and 4 have a width and no flag, so they stay visible.
    const QByteArray cells = colInfo(1, 1, 0, 0) + colInfo(2, 3, 0x0900, 0) + colInfo(4, 4, 0x0900, 1)
                             + record(0x0203, cell(0, 5) + f64(1));
    XlsReader reader(xlsWith(defaultFormats(), {{"W", cells}}), QStringLiteral("widths.xls"));
    EXPECT_EQ(reader.readSheet(0)->hiddenColumns, std::vector<int>({2, 5}));
}

TEST(XlsReader, SharedStringsSpanningContinueRecords)
{
    XlsReader reader(fixture("long_sst.xls"));
    const auto sheet = reader.readSheet(0);
    for (int i = 0; i < 400; ++i) {
        // 400 strings, then two of 6000 and 9000 characters, make a shared-string table too large
        // for one record, so its strings are split across CONTINUE records.
        const QString expected = q("Позиция %1: ").arg(i, 4, 10, QLatin1Char('0')) + q("бетон класса В25 ").repeated(i % 5);
        ASSERT_EQ(cellAt(*sheet, i + 1, 1), Variant::oleText(expected)) << "row " << i + 1;
        ASSERT_EQ(cellAt(*sheet, i + 1, 2),
                  Variant::oleText(QStringLiteral("Item %1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(i % 37, QLatin1Char('x'))));
    }
    EXPECT_EQ(cellAt(*sheet, 401, 1), Variant::oleText(QString(6000, QChar(0x0416))));
    EXPECT_EQ(cellAt(*sheet, 401, 2), Variant::oleText(QString(9000, QLatin1Char('L'))));
    EXPECT_EQ(cellAt(*sheet, 402, 1), Variant::oleText("end"));
}

TEST(XlsReader, ReadsFromMemoryLikeFromFile)
{
    // The memory constructor takes the bytes and a name used only in messages; reading must match
    // the file path.
    XlsReader reader(readFixture("several_sheets.xls"), QStringLiteral("memory.xls"));
    EXPECT_EQ(reader.sheetNames().size(), 4);
    EXPECT_EQ(cellAt(*reader.readSheet(0), 2, 2), Variant(2.0));
}

// --- records built by hand ---

TEST(XlsReader, SharedStringOptionByteRestartsInContinue)
{
    // "abc" + "ЖЖ": the characters start compressed and go on as UTF-16 after the CONTINUE's option byte.
    // "xyz": its header ends the first CONTINUE, so its characters start with an option byte.
    // "rich": formatting runs and phonetic data, split across the second CONTINUE, are skipped.
    QByteArray sst = le32(3) + le32(3);
    // The SST header gives three total and unique strings; the first says 5 characters but only
    // "abc" fits before the record ends.
    sst += le16(5) + QByteArray(1, 0) + "abc";
    // The CONTINUE opens with option byte 1, so the remaining two characters are read as UTF-16.
    QByteArray continue1 = QByteArray(1, 1) + utf16(q("ЖЖ"));
    // The "xyz" header, count 3 and option 0, is the last thing in this CONTINUE, so the next one
    // begins with its own option byte.
    continue1 += le16(3) + QByteArray(1, 0);
    QByteArray continue2 = QByteArray(1, 0) + "xyz";
    // Option 0x0C marks runs and phonetic data: 2 runs of 4 bytes give the 8 'r' bytes, and the 6
    // phonetic bytes follow in the third CONTINUE.
    continue2 += le16(4) + QByteArray(1, 0x0C) + le16(2) + le32(6) + "rich" + QByteArray(8, 'r');
    QByteArray continue3 = QByteArray(6, 'p');
    const QByteArray globals = defaultFormats() + record(0x00FC, sst) + record(0x003C, continue1)
                               + record(0x003C, continue2) + record(0x003C, continue3);
    QByteArray cells;
    for (int i = 0; i < 3; ++i)
        cells += record(0x00FD, cell(0, i) + le32(i));
    XlsReader reader(xlsWith(globals, {{"S", cells}}), QStringLiteral("sst.xls"));
    const auto sheet = reader.readSheet(0);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant::oleText(q("abcЖЖ")));
    EXPECT_EQ(cellAt(*sheet, 1, 2), Variant::oleText("xyz"));
    EXPECT_EQ(cellAt(*sheet, 1, 3), Variant::oleText("rich"));
}

TEST(XlsReader, NumberRecordsAndTheirFormats)
{
    // The low two RK bits mean integer (bit 1) and divide by 100 (bit 0): (1234 << 2) | 2 reads
    // 1234 and | 3 reads 12.34; 0xFFFFFFFC is -4 in 32 bits, and 0x3FF40000 with both bits clear
    // is the high half of the double 1.25.
    const QByteArray cells =
        record(0x027E, cell(0, 0) + le32((1234u << 2) | 2))              // RK integer
        + record(0x027E, cell(0, 1) + le32((1234u << 2) | 3))            // RK integer / 100
        + record(0x027E, cell(0, 2) + le32(quint32(0xFFFFFFFCu << 2) | 2)) // RK negative integer
        + record(0x027E, cell(0, 3) + le32(0x3FF40000u))                 // RK IEEE 1.25
        + record(0x00BD, le16(1) + le16(0) + le16(15) + le32((7u << 2) | 2) + le16(16) + le32((45366u << 2) | 2) + le16(1)) // MULRK A2:B2
        + record(0x0203, cell(2, 0, 16) + f64(45366.5))                  // NUMBER in a date format
        + record(0x0203, cell(4, 0, 16) + f64(2958465.5))                // 9999-12-31 12:00, the last date
        + record(0x0203, cell(4, 1, 16) + f64(2958466))                  // past the last date: a number
        + record(0x0205, cell(2, 1) + QByteArray(1, 1) + QByteArray(1, 0)) // BOOLERR true
        + record(0x0205, cell(2, 2) + QByteArray(1, 0x17) + QByteArray(1, 1)) // BOOLERR #REF!
        + record(0x00BE, le16(3) + le16(2) + le16(15) + le16(15) + le16(3)); // MULBLANK C4:D4
    // Cells with XF 16 read as dates only up to 9999-12-31 12:00; 2958466 lies past it and stays a
    // number.
    XlsReader reader(xlsWith(defaultFormats(), {{"N", cells}}), QStringLiteral("numbers.xls"));
    const auto sheet = reader.readSheet(0);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant(1234.0));
    EXPECT_EQ(cellAt(*sheet, 1, 2), Variant(12.34));
    EXPECT_EQ(cellAt(*sheet, 1, 3), Variant(-4.0));
    EXPECT_EQ(cellAt(*sheet, 1, 4), Variant(1.25));
    EXPECT_EQ(cellAt(*sheet, 2, 1), Variant(7.0));
    EXPECT_EQ(cellAt(*sheet, 2, 2), Variant::date(oleDate(2024, 3, 15)));
    EXPECT_EQ(cellAt(*sheet, 3, 1), Variant::date(oleDate(2024, 3, 15, QTime(12, 0))));
    EXPECT_EQ(cellAt(*sheet, 3, 2), Variant(true));
    EXPECT_EQ(cellAt(*sheet, 3, 3), Variant::error(0x17));
    // The MULBLANK cells hold no value but are recorded, so they read as Null.
    EXPECT_EQ(cellAt(*sheet, 4, 3), Variant::null());
    EXPECT_EQ(cellAt(*sheet, 4, 4), Variant::null());
    EXPECT_EQ(cellAt(*sheet, 5, 1), Variant::date(2958465.5));
    EXPECT_EQ(cellAt(*sheet, 5, 2), Variant(2958466.0));
    // Row 5 comes from the NUMBER at zero-based row 4 and column 4 from the MULBLANK's D4.
    EXPECT_EQ(text(sheet->usedRange), "1,1-5,4");
}

TEST(XlsReader, CellsOutOfOrderAndRecordedTwice)
{
    // Cells arrive out of row order and B5 comes twice; the rows come out sorted, the later record
    // wins, and the BLANK at F3 widens the used range to column 6.
    const QByteArray cells = record(0x0204, cell(4, 1) + string16("late"))
                             + record(0x0204, cell(0, 0) + string16("first"))
                             + record(0x0204, cell(4, 1) + string16("again"))
                             + record(0x0201, cell(2, 5));
    XlsReader reader(xlsWith(defaultFormats(), {{"O", cells}}), QStringLiteral("order.xls"));
    const auto sheet = reader.readSheet(0);
    ASSERT_EQ(sheet->rows.size(), 3u);
    EXPECT_EQ(sheet->rows[0].row, 1);
    EXPECT_EQ(sheet->rows[1].row, 3);
    EXPECT_EQ(sheet->rows[2].row, 5);
    ASSERT_EQ(sheet->rows[2].cells.size(), 1u);
    EXPECT_EQ(cellAt(*sheet, 5, 2), Variant::oleText("again"));
    EXPECT_EQ(text(sheet->usedRange), "1,1-5,6");
}

TEST(XlsReader, FormulaTextResultComesFromTheStringRecord)
{
    // The eight result bytes start with 0 and end with two 0xFF bytes, which this test uses as a
    // text result whose text comes from the next STRING record.
    const QByteArray stringResult = QByteArray(1, 0) + QByteArray(5, 0) + QByteArray(2, char(0xFF));
    const QByteArray cells = record(0x0006, cell(0, 0) + stringResult + le16(0) + le32(0) + le16(0))
                             + record(0x04BC, QByteArray(10, 0)) // SHRFMLA between formula and its text
                             + record(0x0207, string16("result"))
                             + record(0x0006, cell(0, 1) + f64(2.5) + le16(0) + le32(0) + le16(0));
    XlsReader reader(xlsWith(defaultFormats(), {{"F", cells}}), QStringLiteral("formula.xls"));
    const auto sheet = reader.readSheet(0);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant::oleText("result"));
    EXPECT_EQ(cellAt(*sheet, 1, 2), Variant(2.5));
}

TEST(XlsReader, ARowLimitLeavesTheTextOfAFormulaBeyondItOut)
{
    const QByteArray stringResult = QByteArray(1, 0) + QByteArray(5, 0) + QByteArray(2, char(0xFF));
    const QByteArray cells = record(0x0203, cell(0, 0) + f64(1))
                             + record(0x0006, cell(1, 0) + stringResult + le16(0) + le32(0) + le16(0))
                             + record(0x0207, string16("beyond"));
    XlsReader reader(xlsWith(defaultFormats(), {{"F", cells}}), QStringLiteral("formula.xls"));
    // Rows after the first are left out, along with the STRING that belongs to the row 2 formula;
    // for .xls the merged areas count as read all the same.
    reader.setRowLimit(1);
    const auto sheet = reader.readSheet(0);
    ASSERT_EQ(sheet->rows.size(), 1u);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant(1.0));
    EXPECT_TRUE(sheet->mergesRead);
}

TEST(XlsReader, TextRecords)
{
    const QByteArray formula = record(0x0006, cell(1, 0) + QByteArray(1, 0) + QByteArray(5, 0) + QByteArray(2, char(0xFF))
                                                  + le16(0) + le32(0) + le16(0));
    const QByteArray cells =
        record(0x0204, cell(0, 0) + le16(3) + QByteArray(1, 1) + utf16(q("Шаг")))  // LABEL in UTF-16
        + record(0x00D6, cell(0, 1) + string16("runs") + le16(1) + le32(0))        // RSTRING with one run
        + formula
        // A formula's text result going on in a CONTINUE record, switching to UTF-16 there.
        + record(0x0207, le16(4) + QByteArray(1, 0) + "ab") + record(0x003C, QByteArray(1, 1) + utf16(q("вг")));
    XlsReader reader(xlsWith(defaultFormats(), {{"T", cells}}), QStringLiteral("texts.xls"));
    const auto sheet = reader.readSheet(0);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant::oleText(q("Шаг")));
    EXPECT_EQ(cellAt(*sheet, 1, 2), Variant::oleText("runs"));
    EXPECT_EQ(cellAt(*sheet, 2, 1), Variant::oleText(q("abвг")));
}

TEST(XlsReader, ChartSheetsAndEmbeddedChartsAreSkipped)
{
    // The BOF of type 0x0020 inside the sheet opens an embedded chart; its records up to the
    // matching EOF are skipped, and reading of the sheet goes on with "after".
    QByteArray stream = workbookStream(defaultFormats(), {{"Data", record(0x0204, cell(0, 0) + string16("kept"))
                                                                        + record(0x0809, le16(0x0600) + le16(0x0020) + QByteArray(12, 0))
                                                                        + record(0x0204, cell(9, 9) + string16("chart"))
                                                                        + record(0x000A, {})
                                                                        + record(0x0204, cell(1, 0) + string16("after"))}});
    // A chart sheet's BOUNDSHEET (type 2) before the globals' EOF.
    const QByteArray chart = record(0x0085, le32(0) + QByteArray(1, 0) + QByteArray(1, 2) + QByteArray(1, 5) + QByteArray(1, 0) + "Chart");
    // The first EOF in the stream ends the globals, since the globals come first.
    const qsizetype eofAt = stream.indexOf(record(0x000A, {}));
    stream.insert(eofAt, chart);
    // The sheet moved by the inserted record: patch its BOUNDSHEET offset.
    const qsizetype boundSheetAt = stream.indexOf(QByteArray("\x85\x00", 2));
    const quint32 oldOffset = quint32(uchar(stream[boundSheetAt + 4])) | quint32(uchar(stream[boundSheetAt + 5])) << 8;
    // The Data sheet now starts later by the size of the chart record.
    stream.replace(boundSheetAt + 4, 4, le32(oldOffset + quint32(chart.size())));
    XlsReader reader(compoundFile(QStringLiteral("Workbook"), stream), QStringLiteral("charts.xls"));
    EXPECT_EQ(reader.sheetNames(), QStringList({"Data"}));
    const auto sheet = reader.readSheet(0);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant::oleText("kept"));
    EXPECT_EQ(cellAt(*sheet, 2, 1), Variant::oleText("after"));
    EXPECT_EQ(cellAt(*sheet, 10, 10), Variant());
}

TEST(XlsReader, Biff5WorkbookWithoutCodePageIsReadInTheRegionalCodePage)
{
    // No CODEPAGE record in the globals, so the test relies on the regional code page decoding
    // these bytes as the comment says.
    const QByteArray label = "\xD1\xEC\xE5\xF2\xE0"; // "Смета" in windows-1251
    const QByteArray cells = record(0x0204, cell(0, 0) + le16(int(label.size())) + label);
    XlsReader reader(compoundFile(QStringLiteral("Book"), workbookStream({}, {{"\xCB\xE8\xF1\xF2", cells}}, false)),
                     QStringLiteral("old.xls"));
    EXPECT_EQ(reader.sheetNames(), QStringList({q("Лист")}));
    EXPECT_EQ(cellAt(*reader.readSheet(0), 1, 1), Variant::oleText(q("Смета")));
}

TEST(XlsReader, Biff5WorkbookWithItsCodePage)
{
    const QByteArray name = "\xCB\xE8\xF1\xF2"; // "Лист" in windows-1251
    const QByteArray label = "\xD1\xEC\xE5\xF2\xE0"; // "Смета"
    // The CODEPAGE record gives 1251; BIFF5 XFs have 12 bytes after the two words instead of 16,
    // and XF 16 again takes format 14.
    QByteArray globals = record(0x0042, le16(1251));
    for (int i = 0; i < 17; ++i)
        globals += record(0x00E0, le16(0) + le16(i == 16 ? 14 : 0) + QByteArray(12, 0));
    const QByteArray cells = record(0x0204, cell(0, 0) + le16(int(label.size())) + label)
                             + record(0x027E, cell(0, 1, 16) + le32((45366u << 2) | 2))
                             + record(0x0006, cell(1, 0) + QByteArray(1, 0) + QByteArray(5, 0) + QByteArray(2, char(0xFF)) + le16(0) + le32(0) + le16(0))
                             + record(0x0207, le16(2) + "ok");
    XlsReader reader(compoundFile(QStringLiteral("Book"), workbookStream(globals, {{name, cells}}, false)), QStringLiteral("old.xls"));
    EXPECT_EQ(reader.biffVersion(), 5);
    EXPECT_EQ(reader.sheetNames(), QStringList({q("Лист")}));
    const auto sheet = reader.readSheet(0);
    EXPECT_EQ(cellAt(*sheet, 1, 1), Variant::oleText(q("Смета")));
    EXPECT_EQ(cellAt(*sheet, 1, 2), Variant::date(oleDate(2024, 3, 15)));
    EXPECT_EQ(cellAt(*sheet, 2, 1), Variant::oleText("ok"));
}

// --- files that cannot be read ---

TEST(XlsReader, UnreadableFilesNameTheFile)
{
    // A missing file is named by its full path; bytes read from memory are named by the name
    // passed in.
    EXPECT_EQ(errorOf([] { XlsReader r(QStringLiteral("/nonexistent/book.xls")); }), q("Файл /nonexistent/book.xls не найден"));
    EXPECT_EQ(errorOf([] { XlsReader r(QByteArray("PK\x03\x04 not a compound file"), QStringLiteral("g.xls")); }),
              q("Файл «g.xls» не является книгой Excel 97-2003: у него нет заголовка составного файла"));
    EXPECT_EQ(errorOf([] { XlsReader r(QByteArray(), QStringLiteral("empty.xls")); }),
              q("Файл «empty.xls» не является книгой Excel 97-2003: у него нет заголовка составного файла"));
    // A valid container whose only stream is not a workbook is refused for the missing stream.
    EXPECT_EQ(errorOf([] { XlsReader r(compoundFile(QStringLiteral("WordDocument"), QByteArray(100, 'w')), QStringLiteral("doc.xls")); }),
              q("Файл «doc.xls» не является книгой Excel: в составном файле нет потока Workbook"));
    const QByteArray damaged = readFixture("several_sheets.xls").left(1000);
    // A cut-off copy may fail in many ways; only the file's name in the message is required.
    EXPECT_THAT(errorOf([&] { XlsReader r(damaged, QStringLiteral("cut.xls")); }).toStdString(), HasSubstr("«cut.xls»"));
}

TEST(XlsReader, DamagedContainersAreRefused)
{
    // The hand-built container: header, FAT in sector 0 (file offset 512), directory in sector 1
    // (offset 1024, the stream's entry at 1152), the stream from sector 2 on.
    struct Case { const char *what; int offset; quint32 value; const char *expected; };
    // Each case overwrites one 32-bit value: 512 + 8 is sector 2's FAT entry (2 points to itself,
    // 500 lies outside the table), 1152 + 120 the stream size, 1152 + 68 a link in the stream's
    // own entry (1 is that entry), 48 the header's first directory sector, 30 the sector-size
    // field.
    const Case cases[] = {
        {"a FAT chain that loops on itself", 512 + 4 * 2, 2, "цепочка секторов замкнута в кольцо"},
        {"a FAT chain leaving the table", 512 + 4 * 2, 500, "цепочка секторов ведёт к сектору 500 вне таблицы размещения"},
        {"a stream larger than the file", 1152 + 120, 0x7FFFFFFF, "поток «Workbook» объявлен длиннее самого файла"},
        {"a directory tree that loops", 1152 + 68, 1, "каталог составного файла ссылается на несуществующий или повторный элемент"},
        {"a directory chain starting outside the table", 48, 4000, "цепочка секторов ведёт к сектору 4000 вне таблицы размещения"},
        {"an unknown sector size", 30, 0x0006000F, "неверный размер сектора в заголовке составного файла"},
    };
    // A workbook with one empty sheet, still padded to 4096 bytes.
    const QByteArray good = xlsWith(defaultFormats(), {{"S", {}}});
    for (const Case &c : cases) {
        QByteArray damaged = good;
        damaged.replace(c.offset, 4, le32(c.value));
        EXPECT_EQ(errorOf([&] { XlsReader r(damaged, QStringLiteral("box.xls")); }),
                  q("Файл «box.xls» повреждён: ") + q(c.expected)) << c.what;
    }
}

TEST(XlsReader, StreamSectorsInAnyOrderInTheFile)
{
    QByteArray cells;
    for (int i = 0; i < 300; ++i)
        cells += record(0x0203, cell(i, 0) + f64(i + 0.5));
    // 300 NUMBER records make the stream span several sectors, so a wrongly ordered chain would
    // show up as wrong values.
    QByteArray file = xlsWith(defaultFormats(), {{"S", cells}});
    // The stream begins in file sectors 2 and 3 (offsets 1536 and 2048): they change places and the
    // chain becomes 3, 2, 4, ...
    const QByteArray second = file.mid(2048, 512);
    file.replace(2048, 512, file.mid(1536, 512));
    file.replace(1536, 512, second);
    // The stream's entry now starts at sector 3, whose FAT entry leads to 2 and then 4; read in
    // chain order, the swapped sectors give back the original stream.
    file.replace(1152 + 116, 4, le32(3));
    file.replace(512 + 4 * 3, 4, le32(2));
    file.replace(512 + 4 * 2, 4, le32(4));
    XlsReader reader(file, QStringLiteral("scattered.xls"));
    const auto sheet = reader.readSheet(0);
    ASSERT_EQ(sheet->rows.size(), 300u);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(cellAt(*sheet, i + 1, 1), Variant(i + 0.5)) << "row " << i + 1;
}

TEST(XlsReader, PasswordProtectedWorkbooksAreRefused)
{
    const QString expected = q("Файл «secret.xls» защищён паролем: снимите защиту паролем в табличном редакторе и сохраните книгу заново");
    // A FILEPASS record in the globals and an EncryptedPackage stream are both refused with the
    // same message.
    const QByteArray filePass = record(0x002F, le16(1) + QByteArray(52, 0));
    EXPECT_EQ(errorOf([&] { XlsReader r(xlsWith(filePass, {{"S", {}}}), QStringLiteral("secret.xls")); }), expected);
    EXPECT_EQ(errorOf([&] { XlsReader r(compoundFile(QStringLiteral("EncryptedPackage"), QByteArray(100, 'e')), QStringLiteral("secret.xls")); }),
              expected);
}

TEST(XlsReader, OlderFormatsAreRefused)
{
    // A BOF with id 0x0409 and no BIFF8 or BIFF5 version is refused as an older format.
    const QByteArray biff4 = record(0x0409, le16(0) + le16(0x0100) + le16(0)) + record(0x000A, {});
    EXPECT_EQ(errorOf([&] { XlsReader r(compoundFile(QStringLiteral("Book"), biff4), QStringLiteral("v4.xls")); }),
              q("Файл «v4.xls» записан в формате Excel 2.x-4.0, который не поддерживается: сохраните его в формате Excel 97-2003 или .xlsx"));
}

TEST(XlsReader, CorruptRecordsNameTheFileSheetAndRecord)
{
    struct Case { const char *what; QByteArray globals; QByteArray cells; const char *expected; };
    // A shared-string table with one string, "a", so the LABELSST case fails for its length, not
    // for its index.
    const QByteArray sst = record(0x00FC, le32(1) + le32(1) + le16(1) + QByteArray(1, 0) + "a");
    const Case cases[] = {
        {"a LABELSST cut short", sst, record(0x00FD, cell(0, 0) + le16(5)), "лист «S», запись LABELSST по смещению"},
        {"a MULRK whose column range disagrees with its cells", {},
         record(0x00BD, le16(0) + le16(0) + le16(15) + le32(2) + le16(200)), "запись MULRK"},
        {"a MULBLANK running past column 256", {},
         record(0x00BE, le16(0) + le16(250) + QByteArray(20, 0) + le16(259)), "столбец 257 лежит за пределами листа"},
        {"a LABEL longer than its record", {}, record(0x0204, cell(0, 0) + le16(500) + QByteArray(1, 0) + "abc"),
         "запись LABEL по смещению"},
        {"a NUMBER cut short", {}, record(0x0203, cell(0, 0) + QByteArray(3, 0)), "запись NUMBER"},
        {"a merged range with its ends swapped", {}, record(0x00E5, le16(1) + le16(5) + le16(2) + le16(0) + le16(0)),
         "неверный объединённый диапазон: строки 6-3"},
        {"a column beyond the sheet", {}, record(0x0201, cell(0, 256)), "столбец 257 лежит за пределами листа"},
    };
    for (const Case &c : cases) {
        const QString message = errorOf([&] {
            XlsReader reader(xlsWith(defaultFormats() + c.globals, {{"S", c.cells}}), QStringLiteral("bad.xls"));
            reader.readSheet(0);
        });
        // The message must name the file and, as each case expects, the sheet and record.
        EXPECT_THAT(message.toStdString(), HasSubstr("Файл «bad.xls» повреждён")) << c.what;
        EXPECT_THAT(message.toStdString(), HasSubstr(c.expected)) << c.what << ": " << message.toStdString();
    }
}

TEST(XlsReader, UnreadableValuesStayRecordedAsUnassigned)
{
    // An SST claiming 2^31 strings holds one; cells pointing past it, a NaN and a formula result of
    // an unknown type are recorded cells whose values cannot be read.
    const QByteArray sst = record(0x00FC, le32(0x7FFFFFFF) + le32(0x7FFFFFFF) + le16(1) + QByteArray(1, 0) + "a");
    // The result type byte 9 is none the reader knows.
    const QByteArray unknownResult = QByteArray(1, 9) + QByteArray(5, 0) + QByteArray(2, char(0xFF));
    const QByteArray cells = record(0x00FD, cell(0, 0) + le32(0)) + record(0x00FD, cell(0, 1) + le32(5))
                             + record(0x0203, cell(0, 2) + f64(std::numeric_limits<double>::quiet_NaN()))
                             + record(0x0006, cell(0, 3) + unknownResult + le16(0) + le32(0) + le16(0));
    XlsReader reader(xlsWith(defaultFormats() + sst, {{"U", cells}}), QStringLiteral("values.xls"));
    const auto sheet = reader.readSheet(0);
    ASSERT_EQ(sheet->rows.size(), 1u);
    const std::vector<CellData> &row = sheet->rows[0].cells;
    // All four cells are kept even though three values cannot be read.
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0].value, Variant::oleText("a"));
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(row[i].column, i + 1);
        EXPECT_TRUE(row[i].value.isUnassigned()) << describe(row[i].value).toStdString();
    }
    // Unreadable cells still count in the used range, up to column 4.
    EXPECT_EQ(text(sheet->usedRange), "1,1-1,4");
}

TEST(XlsReader, SheetOffsetsOutsideTheStream)
{
    QByteArray stream = workbookStream(defaultFormats(), {{"Far", {}}});
    const qsizetype boundSheetAt = stream.indexOf(QByteArray("\x85\x00", 2));
    // An offset far past the stream's end; the error shows up only when that sheet is read.
    stream.replace(boundSheetAt + 4, 4, le32(0x00FFFFFF));
    XlsReader reader(compoundFile(QStringLiteral("Workbook"), stream), QStringLiteral("far.xls"));
    EXPECT_THAT(errorOf([&] { reader.readSheet(0); }).toStdString(), HasSubstr("Файл «far.xls» повреждён, лист «Far»"));
    // The zero-based index 1 is reported as sheet number 2, with the sheet count.
    EXPECT_EQ(errorOf([&] { reader.readSheet(1); }), q("В файле «far.xls» нет листа с номером 2 (листов: 1)"));
}

TEST(XlsReader, TruncatedCopiesOfRealFilesFailCleanly)
{
    for (const char *name : {"several_sheets.xls", "formulas.xls", "merges.xls"}) {
        const QByteArray content = readFixture(name);
        ASSERT_FALSE(content.isEmpty()) << name;
        // Every 97th length from 0 up; an Exception must name the file, another exception type
        // fails the test, and a cut copy that still reads passes.
        for (qsizetype size = 0; size < content.size(); size += 97) {
            try {
                XlsReader reader(content.left(size), QStringLiteral("cut.xls"));
                for (int i = 0; i < reader.sheetNames().size(); ++i)
                    reader.readSheet(i);
            } catch (const Exception &e) {
                EXPECT_THAT(e.message().toStdString(), HasSubstr("cut.xls"));
            }
        }
    }
}

} // namespace
