/*
 * Checks the workbook reader from start to finish. Each test builds an xlsx package in memory with
 * TestPackage, writes one to disk with libxlsxwriter, or loads a stored file, and then reads one
 * sheet with XlsxReader. It compares cell values, merges, hidden rows and columns and the used
 * range with expected values, all counted from 1. Failures are compared as whole messages through
 * errorOf, so wording, file name, sheet name and byte position are all pinned. The last tests
 * cover the helpers the reader uses: ZipArchive size bounds, date-format detection, A1 references
 * and MergeIndex lookup.
 */
#include "CellReference.h"
#include "TestSupport.h"
#include "Exception.h"
#include "MergeIndex.h"
#include "NumberFormat.h"
#include "TestPackage.h"
#include "TestPrinters.h"
#include "WorkbookData.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// The macro has to expand to a string literal, because it is joined to the next literal by
// adjacent-literal concatenation inside QStringLiteral.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/excel/");

// The value of a cell, Unassigned when the sheet records none.
Variant cellOf(const SheetData &sheet, int row, int column)
{
    // Linear scan over every row and cell. The first cell found at the address wins, which is
    // enough because the reader keeps one cell per address.
    for (const RowData &r : sheet.rows) {
        if (r.row != row)
            continue;
        for (const CellData &c : r.cells) {
            if (c.column == column)
                return c.value;
        }
    }
    // A default Variant is Unassigned, so a cell missing from the sheet looks the same here as a
    // cell whose value could not be read. The unreadable-values test checks the cell count first
    // to tell the two apart.
    return Variant();
}

bool sameRange(const CellRange &a, const CellRange &b)
{
    // The braced ranges in the tests list firstRow, firstColumn, lastRow, lastColumn, so {1, 1, 6,
    // 4} means A1:D6.
    return a.firstRow == b.firstRow && a.firstColumn == b.firstColumn && a.lastRow == b.lastRow
        && a.lastColumn == b.lastColumn;
}

// The reader is destroyed on return, yet the tests keep using the sheet, so the returned SheetData
// must not depend on the reader.
std::unique_ptr<SheetData> readOnlySheet(const TestPackage &package)
{
    // test.xlsx is only the name the reader is given for the in-memory bytes.
    XlsxReader reader(package.bytes(), QStringLiteral("test.xlsx"));
    return reader.readSheet(0);
}

} // namespace

TEST(XlsxReader, ReadsEveryKindOfValueOfALibreOfficeWorkbook)
{
    XlsxReader reader(dataDir + QStringLiteral("values.xlsx"));
    // Sheet names come from the workbook part, and the constructor reads them without reading any
    // sheet.
    ASSERT_EQ(reader.sheetNames(), QStringList{QStringLiteral("Значения")});
    auto sheet = reader.readSheet(0);
    EXPECT_EQ(sheet->name, QStringLiteral("Значения"));
    // The line break inside the text is kept, not replaced or trimmed.
    EXPECT_EQ(cellOf(*sheet, 2, 1), Variant::oleText(QStringLiteral("Строка 1\nСтрока 2")));
    EXPECT_EQ(cellOf(*sheet, 2, 2), Variant(12.5));
    EXPECT_EQ(cellOf(*sheet, 2, 3), Variant(25.0));                                   // cached formula result
    EXPECT_EQ(cellOf(*sheet, 3, 1), Variant::oleText(QStringLiteral("12.5")));        // number stored as text
    EXPECT_EQ(cellOf(*sheet, 3, 3), Variant::oleText(QStringLiteral("Итого: 12.5"))); // text formula result
    // Leading and trailing spaces survive in text cells.
    EXPECT_EQ(cellOf(*sheet, 4, 1), Variant::oleText(QStringLiteral("  пробелы  ")));
    EXPECT_EQ(cellOf(*sheet, 4, 3), Variant::error(0x07));                            // #DIV/0!
    EXPECT_EQ(cellOf(*sheet, 4, 4), Variant::date(45322));                            // 2024-01-31
    // Leading zeros survive because the cell holds text and is not parsed as the number 7.
    EXPECT_EQ(cellOf(*sheet, 5, 1), Variant::oleText(QStringLiteral("007")));
    EXPECT_EQ(cellOf(*sheet, 5, 2), Variant(1e-7));
    EXPECT_EQ(cellOf(*sheet, 5, 3), Variant::error(0x2A));                            // #N/A
    // The used range runs from row 1 to row 6 and from column A to D, wider than the cells checked
    // above.
    EXPECT_TRUE(sameRange(sheet->usedRange, {1, 1, 6, 4}));
}

TEST(XlsxReader, ReadsMergesAndHiddenRowsAndColumns)
{
    XlsxReader reader(dataDir + QStringLiteral("merges-hidden.xlsx"));
    auto sheet = reader.readSheet(0);
    // Only the first and last of the four merges are checked, so the merges must keep the order
    // they have in the file.
    ASSERT_EQ(sheet->merges.size(), 4u);
    EXPECT_TRUE(sameRange(sheet->merges[0], {1, 1, 1, 5}));
    // A vertical merge: B7:B8.
    EXPECT_TRUE(sameRange(sheet->merges[3], {7, 2, 8, 2}));
    // Hidden columns are a flat list of 1-based column numbers; 3 is column C.
    EXPECT_EQ(sheet->hiddenColumns, std::vector<int>{3});
    std::vector<int> hiddenRows;
    // Hidden rows are not listed separately. Each RowData carries its own flag, so the test
    // collects the flagged rows.
    for (const RowData &r : sheet->rows) {
        if (r.hidden)
            hiddenRows.push_back(r.row);
    }
    EXPECT_EQ(hiddenRows, std::vector<int>{5});
    EXPECT_TRUE(sameRange(sheet->usedRange, {1, 1, 8, 5}));
}

TEST(XlsxReader, ListsSheetsWithoutReadingThemAndFindsTheUsedRangeOfEach)
{
    XlsxReader reader(dataDir + QStringLiteral("sheets.xlsx"));
    EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("Данные"), QStringLiteral("Пустой"),
                                                QStringLiteral("ТолькоA1"), QStringLiteral("C3D4")}));
    // An empty sheet reports firstRow 0, which no real row can have since rows start at 1. Calling
    // readSheet several times on one reader gives a new sheet each time.
    EXPECT_EQ(reader.readSheet(1)->usedRange.firstRow, 0);
    EXPECT_TRUE(reader.readSheet(1)->rows.empty());
    EXPECT_TRUE(sameRange(reader.readSheet(2)->usedRange, {1, 1, 1, 1}));
    // The used range starts at the first filled cell, C3, not at A1.
    EXPECT_TRUE(sameRange(reader.readSheet(3)->usedRange, {3, 3, 4, 4}));
    // readSheet takes a 0-based index, but the message numbers sheets from 1: index 4 is reported
    // as sheet 5. The message names the path exactly as it was passed to the constructor.
    EXPECT_EQ(errorOf([&] { reader.readSheet(4); }),
              QStringLiteral("В книге «%1» нет листа с номером 5").arg(dataDir + QStringLiteral("sheets.xlsx")));
}

TEST(XlsxReader, ReadsWhatLibxlsxwriterWrites)
{
    // Each pass writes a fresh workbook in its own temporary directory, so the two modes never
    // share a file.
    for (bool constantMemory : {false, true}) { // constant memory mode writes inline strings
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("written.xlsx"));
        // The options are zero-initialised, so the only difference between the two passes is
        // constant_memory.
        lxw_workbook_options options = {};
        options.constant_memory = constantMemory;
        // QFile::encodeName converts the path to the local 8-bit file-name encoding that the C
        // library expects.
        lxw_workbook *workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        lxw_worksheet *first = workbook_add_worksheet(workbook, "Первый");
        lxw_format *dateFormat = workbook_add_format(workbook);
        format_set_num_format(dateFormat, "dd.mm.yyyy");
        worksheet_write_string(first, 0, 0, "Заголовок", nullptr);
        worksheet_write_number(first, 1, 0, 3.25, nullptr);
        worksheet_write_boolean(first, 1, 1, 1, nullptr);
        // The formula's cached result 6.5 is stored in the file, and the reader returns that
        // cached value.
        worksheet_write_formula_num(first, 1, 2, "=A2*2", nullptr, 6.5);
        worksheet_write_formula_str(first, 1, 3, "=\"a\"&\"b\"", nullptr, "ab");
        // The plain number 45322 comes back as a date only because its format, dd.mm.yyyy, is a
        // date format.
        worksheet_write_number(first, 2, 0, 45322, dateFormat);
        worksheet_write_string(first, 2, 1, "две\nстроки", nullptr);
        lxw_row_col_options hidden = {};
        hidden.hidden = 1;
        // libxlsxwriter counts from 0, so row index 3 is row 4 for the reader, which is why the
        // check below looks for row 4.
        worksheet_set_row_opt(first, 3, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
        worksheet_write_string(first, 3, 0, "скрыта", nullptr);
        // Zero-based columns 4 and 5 are E and F, which the reader reports as hidden columns 5 and
        // 6.
        worksheet_set_column_opt(first, 4, 5, LXW_DEF_COL_WIDTH, nullptr, &hidden);
        // Zero-based row 5, columns 0 to 3, comes back as the merge {6, 1, 6, 4}, i.e. A6:D6.
        worksheet_merge_range(first, 5, 0, 5, 3, "Объединено", nullptr);
        // A chartsheet sits between the two worksheets. sheetNames leaves it out, so index 1 below
        // is the worksheet Второй, not the chart.
        workbook_add_chartsheet(workbook, "Диаграмма");
        workbook_add_worksheet(workbook, "Второй");
        // workbook_close writes the file. An ASSERT failure here leaves the whole test, including
        // the second pass.
        ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

        XlsxReader reader(path);
        // Labels every failure below with the mode of the pass, since both passes check the same
        // values.
        SCOPED_TRACE(constantMemory ? "constant memory" : "shared strings");
        EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("Первый"), QStringLiteral("Второй")}));
        auto sheet = reader.readSheet(0);
        EXPECT_EQ(cellOf(*sheet, 1, 1), Variant::oleText(QStringLiteral("Заголовок")));
        EXPECT_EQ(cellOf(*sheet, 2, 1), Variant(3.25));
        EXPECT_EQ(cellOf(*sheet, 2, 2), Variant(true));
        EXPECT_EQ(cellOf(*sheet, 2, 3), Variant(6.5));
        EXPECT_EQ(cellOf(*sheet, 2, 4), Variant::oleText(QStringLiteral("ab")));
        EXPECT_EQ(cellOf(*sheet, 3, 1), Variant::date(45322));
        EXPECT_EQ(cellOf(*sheet, 3, 2), Variant::oleText(QStringLiteral("две\nстроки")));
        EXPECT_EQ(sheet->hiddenColumns, (std::vector<int>{5, 6}));
        ASSERT_EQ(sheet->merges.size(), 1u);
        EXPECT_TRUE(sameRange(sheet->merges[0], {6, 1, 6, 4}));
        bool rowFourHidden = false;
        for (const RowData &r : sheet->rows)
            rowFourHidden = rowFourHidden || (r.row == 4 && r.hidden);
        EXPECT_TRUE(rowFourHidden);
        // Row 6 is reached by the merge and its text. Column D is reached by the formula in row 2
        // and by the merge.
        EXPECT_TRUE(sameRange(sheet->usedRange, {1, 1, 6, 4}));
        // The empty second worksheet reports firstRow 0, just like an empty sheet in a stored
        // file.
        EXPECT_EQ(reader.readSheet(1)->usedRange.firstRow, 0);
    }
}

TEST(XlsxReader, PlacesCellsWithoutReferencesAfterTheirNeighbours)
{
    // Rows and cells without an r attribute follow the previous one. The unnumbered first row
    // becomes row 1. After row 4 the unnumbered row becomes 5. In row 4, the cell without r after
    // D4 becomes E4, i.e. column 5.
    auto sheet = readOnlySheet(TestPackage::workbook(TestPackage::worksheet(
        "<row><c><v>1</v></c><c><v>2</v></c></row>"
        "<row r=\"4\"><c><v>3</v></c><c r=\"D4\"><v>4</v></c><c><v>5</v></c></row>"
        "<row><c t=\"inlineStr\"><is><t>x</t></is></c></row>")));
    EXPECT_EQ(cellOf(*sheet, 1, 2), Variant(2.0));
    EXPECT_EQ(cellOf(*sheet, 4, 1), Variant(3.0));
    // The third cell of row 4 is placed after D4, the explicitly numbered cell before it, not
    // after the second cell.
    EXPECT_EQ(cellOf(*sheet, 4, 5), Variant(5.0));
    EXPECT_EQ(cellOf(*sheet, 5, 1), Variant::oleText(QStringLiteral("x")));
    EXPECT_TRUE(sameRange(sheet->usedRange, {1, 1, 5, 5}));
}

TEST(XlsxReader, AcceptsPrefixedElementsAndAbsoluteTargets)
{
    // The relationships use the purl.oclc.org relationship types, the parts use namespace
    // prefixes, and the targets are absolute. The workbook and worksheet use made-up namespace
    // URIs such as s and r, so the reader must match element names without checking those URIs.
    TestPackage package;
    package.add(QStringLiteral("_rels/.rels"),
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"R1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>");
    package.add(QStringLiteral("xl/workbook.xml"),
                "<x:workbook xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"r\">"
                "<x:workbookPr date1904=\"1\"/><x:sheets><x:sheet name=\"A\" sheetId=\"1\" r:id=\"R1\"/>"
                "<x:sheet name=\"Chart\" sheetId=\"2\" r:id=\"R2\"/></x:sheets></x:workbook>");
    package.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"R1\" Type=\"http://purl.oclc.org/ooxml/officeDocument/relationships/worksheet\" Target=\"/xl/worksheets/../worksheets/data.xml\"/>"
                "<Relationship Id=\"R2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                "<Relationship Id=\"R3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"/xl/styles.xml\"/>"
                "</Relationships>");
    package.add(QStringLiteral("xl/styles.xml"),
                "<x:styleSheet xmlns:x=\"s\"><x:cellXfs><x:xf numFmtId=\"0\"/><x:xf numFmtId=\"14\"/></x:cellXfs></x:styleSheet>");
    package.add(QStringLiteral("xl/worksheets/data.xml"),
                "<x:worksheet xmlns:x=\"s\"><x:sheetData><x:row x:r=\"2\"><x:c r=\"B2\" s=\"1\"><x:v>0</x:v></x:c></x:row>"
                "</x:sheetData></x:worksheet>");
    // The worksheet target /xl/worksheets/../worksheets/data.xml resolves to
    // xl/worksheets/data.xml. The chartsheet behind R2 has no part in the package and is never
    // opened, because sheetNames leaves it out.
    XlsxReader reader(package.bytes(), QStringLiteral("strict.xlsx"));
    // Only sheet A is listed. Sheet Chart is dropped because its relationship type is chartsheet.
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("A")});
    // Day 0 of the 1904 date system is 1904-01-01.
    EXPECT_EQ(cellOf(*reader.readSheet(0), 2, 2), Variant::date(1462));
}

TEST(XlsxReader, JoinsRichTextRunsAndLeavesPhoneticRunsOut)
{
    // The first shared string is three rich-text runs plus a phonetic run and phonetic settings.
    // Only the text of the runs is kept. The second string mixes _xHHHH_ escapes with a character
    // reference. The third string holds CDATA, whose content is kept literally.
    const QByteArray strings =
        "<sst xmlns=\"s\"><si><r><rPr><b/></rPr><t>Жир</t></r><r><t xml:space=\"preserve\">ный &amp; </t></r>"
        "<r><t>текст</t></r><rPh sb=\"0\" eb=\"1\"><t>ふりがな</t></rPh><phoneticPr fontId=\"1\"/></si>"
        "<si><t>a_x000D_&#10;b_x005F_x</t></si><si><t><![CDATA[<cdata>]]></t></si></sst>";
    auto sheet = readOnlySheet(TestPackage::workbook(
        TestPackage::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                               "<c r=\"C1\" t=\"s\"><v>2</v></c>"
                               "<c r=\"D1\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"),
        strings));
    // The runs are joined in order, including the preserved spaces. &amp; is decoded, and the
    // phonetic text is left out.
    EXPECT_EQ(cellOf(*sheet, 1, 1), Variant::oleText(QStringLiteral("Жирный & текст")));
    // _x000D_ becomes a carriage return and &#10; a line feed. _x005F_ stands for an underscore,
    // which leaves b_x.
    EXPECT_EQ(cellOf(*sheet, 1, 2), Variant::oleText(QStringLiteral("a\r\nb_x")));
    EXPECT_EQ(cellOf(*sheet, 1, 3), Variant::oleText(QStringLiteral("<cdata>")));
    // The runs of an inline string are joined in the same way as those of a shared string.
    EXPECT_EQ(cellOf(*sheet, 1, 4), Variant::oleText(QStringLiteral("inline")));
}

TEST(XlsxReader, TurnsStoredValuesIntoCellValues)
{
    // Formats 164 to 166 are custom formats. The file also redefines built-in id 14 as 0.0. Style
    // indexes 0 to 6 in cellXfs are what the cells' s attributes refer to.
    const QByteArray styles =
        "<styleSheet xmlns=\"s\"><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot;d&quot;\"/><numFmt numFmtId=\"166\" formatCode=\"[h]:mm\"/>"
        "<numFmt numFmtId=\"14\" formatCode=\"0.0\"/></numFmts>"
        "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/><xf numFmtId=\"166\"/>"
        "<xf numFmtId=\"22\"/><xf numFmtId=\"14\"/><xf numFmtId=\"4\"/></cellXfs></styleSheet>";
    // The second argument, empty, means no shared-strings part. Row 2 holds one error text per
    // column.
    auto sheet = readOnlySheet(TestPackage::workbook(
        TestPackage::worksheet("<row r=\"1\">"
                               "<c r=\"A1\" s=\"1\"><v>45322.5</v></c>"           // custom date format
                               "<c r=\"B1\" s=\"2\"><v>2</v></c>"                 // "d" only in quotes
                               "<c r=\"C1\" s=\"3\"><v>0.25</v></c>"              // [h]:mm
                               "<c r=\"D1\" s=\"4\"><v>30</v></c>"                // built-in 22, before 1900-03-01
                               "<c r=\"E1\" s=\"5\"><v>3</v></c>"                 // id 14 redefined as 0.0
                               "<c r=\"F1\" s=\"6\"><v>1.5E+3</v></c>"
                               "<c r=\"G1\" t=\"b\"><v>0</v></c>"
                               "<c r=\"H1\" t=\"d\"><v>2024-01-31T12:00:00</v></c>"
                               "<c r=\"I1\" t=\"e\"><v>#REF!</v></c>"
                               "<c r=\"J1\" s=\"1\"/>"                            // a format and no value
                               "<c r=\"K1\" t=\"str\"><f>A1</f><v></v></c>"
                               "<c r=\"L1\" t=\"n\"><f>1+1</f></c>"               // formula without a result
                               "<c r=\"M1\" s=\"1\"><v>2958465.5</v></c>"         // 9999-12-31 12:00, the last date
                               "<c r=\"N1\" s=\"1\"><v>2958466</v></c>"           // past the last date: a number
                               "<c r=\"O1\" t=\"s\"/>"                            // a shared string without a value
                               "</row>"
                               "<row r=\"2\"><c r=\"A2\" t=\"e\"><v>#SPILL!</v></c><c r=\"B2\" t=\"e\"><v>#CALC!</v></c>"
                               "<c r=\"C2\" t=\"e\"><v>#FIELD!</v></c><c r=\"D2\" t=\"e\"><v>#BLOCKED!</v></c>"
                               "<c r=\"E2\" t=\"e\"><v>#CONNECT!</v></c><c r=\"F2\" t=\"e\"><v>#BUSY!</v></c>"
                               "<c r=\"G2\" t=\"e\"><v>#UNKNOWN!</v></c><c r=\"H2\" t=\"e\"><v>#PYTHON!</v></c>"
                               "<c r=\"I2\" t=\"e\"><v>#WHAT?</v></c><c r=\"J2\" t=\"e\"><v></v></c></row>"),
        {}, styles));
    EXPECT_EQ(cellOf(*sheet, 1, 1), Variant::date(45322.5));
    // 0.00"d" is not a date format, because its d is inside quotes, so 2 stays a number.
    EXPECT_EQ(cellOf(*sheet, 1, 2), Variant(2.0));
    // [h]:mm counts as a date format, so 0.25 comes back as a date of a quarter day.
    EXPECT_EQ(cellOf(*sheet, 1, 3), Variant::date(0.25));
    // With built-in date format 22, the stored 30 comes back as 31. For serials before 1900-03-01
    // the reader's date is one day above the stored value, while later serials such as 45322.5
    // stay unchanged.
    EXPECT_EQ(cellOf(*sheet, 1, 4), Variant::date(31));
    // The file's own definition of id 14 as 0.0 wins over the built-in date meaning, so 3 stays a
    // number.
    EXPECT_EQ(cellOf(*sheet, 1, 5), Variant(3.0));
    // Exponent notation is parsed: 1.5E+3 is 1500.
    EXPECT_EQ(cellOf(*sheet, 1, 6), Variant(1500.0));
    EXPECT_EQ(cellOf(*sheet, 1, 7), Variant(false));
    // A t="d" cell holds ISO date text. It is turned into the same serial, 45322.5, that the
    // numeric A1 has.
    EXPECT_EQ(cellOf(*sheet, 1, 8), Variant::date(45322.5));
    EXPECT_EQ(cellOf(*sheet, 1, 9), Variant::error(0x17));
    // A cell with a style and no value is null, which is different from Unassigned.
    EXPECT_EQ(cellOf(*sheet, 1, 10), Variant::null());
    // A str formula with an empty cached value is empty text, not null.
    EXPECT_EQ(cellOf(*sheet, 1, 11), Variant::oleText(QString()));
    EXPECT_EQ(cellOf(*sheet, 1, 12), Variant::null());
    EXPECT_EQ(cellOf(*sheet, 1, 13), Variant::date(2958465.5));
    EXPECT_EQ(cellOf(*sheet, 1, 14), Variant(2958466.0));
    // A shared-string cell without a v element is null and does not fail on a missing index.
    EXPECT_EQ(cellOf(*sheet, 1, 15), Variant::null());
    // Error values the reader has no code for are error values all the same.
    for (int column = 1; column <= 10; ++column)
        EXPECT_EQ(cellOf(*sheet, 2, column).kind(), Variant::Kind::Error) << column;
}

TEST(XlsxReader, LeavesValuesThatCannotBeReadUnassigned)
{
    // The four bad values are: shared-string index 7 in a one-string table, a decimal comma, a
    // boolean written as yes, and 1e999, which overflows a double.
    auto sheet = readOnlySheet(TestPackage::workbook(
        TestPackage::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>7</v></c><c r=\"B1\"><v>12,5</v></c>"
                               "<c r=\"C1\" t=\"b\"><v>yes</v></c>"
                               "<c r=\"D1\"><v>1e999</v></c><c r=\"E1\"><v>1</v></c></row>"),
        "<sst><si><t>only</t></si></sst>"));
    ASSERT_EQ(sheet->rows.size(), 1u);
    // Five cells exist, so unreadable values are kept as Unassigned cells and are not dropped.
    // Reading also goes on past them.
    ASSERT_EQ(sheet->rows[0].cells.size(), 5u);
    for (int column = 1; column <= 4; ++column)
        EXPECT_TRUE(cellOf(*sheet, 1, column).isUnassigned()) << column;
    // E1 shows that reading continues normally after the unreadable cells.
    EXPECT_EQ(cellOf(*sheet, 1, 5), Variant(1.0));
}

TEST(XlsxReader, ComputesTheUsedRangeFromCellsAndMergesNotFromTheDimension)
{
    // The dimension claims A1:Z100 and is ignored. Rows come out of order, with D9 repeated. Row 3
    // holds only a styled empty cell. Row 20 is hidden and empty. Row 30 has only a height. The
    // column ranges overlap, one column has width 0, another has width 0.5, and the last range
    // runs past the last column.
    auto sheet = readOnlySheet(TestPackage::workbook(TestPackage::worksheet(
        "<row r=\"9\"><c r=\"D9\"><v>1</v></c><c r=\"B9\"><v>2</v></c><c r=\"D9\"><v>3</v></c></row>"
        "<row r=\"3\" hidden=\"1\"><c r=\"C3\" s=\"1\"/></row><row r=\"20\" hidden=\"true\"/><row r=\"30\" ht=\"20\"/>",
        "<dimension ref=\"A1:Z100\"/><cols><col min=\"2\" max=\"3\" hidden=\"1\"/><col min=\"3\" max=\"4\" hidden=\"1\"/>"
        "<col min=\"6\" max=\"6\" width=\"0\" customWidth=\"1\"/><col min=\"7\" max=\"7\" width=\"0.5\"/>"
        "<col min=\"16000\" max=\"99999\" hidden=\"1\"/></cols>",
        "<mergeCells><mergeCell ref=\"F12:E11\"/></mergeCells>")));
    // Rows come sorted, a repeated cell keeps its last value, hidden rows stay even without cells.
    ASSERT_EQ(sheet->rows.size(), 3u);
    // Row 30, with a height and no cells, is dropped, while hidden row 20 is kept.
    EXPECT_EQ(sheet->rows[0].row, 3);
    EXPECT_EQ(sheet->rows[1].row, 9);
    EXPECT_EQ(sheet->rows[2].row, 20);
    // B9 and the last value of D9 remain, sorted by column.
    EXPECT_EQ(sheet->rows[1].cells.size(), 2u);
    EXPECT_EQ(cellOf(*sheet, 9, 4), Variant(3.0));
    // The hidden columns are 2, 3 and 4, with the overlap of 3 counted once, then 6 for width 0,
    // then 16000 to 16384: 16384 - 16000 + 1 = 385. Width 0.5 does not hide column 7.
    EXPECT_EQ(sheet->hiddenColumns.size(), 4u + 385u);
    EXPECT_EQ(sheet->hiddenColumns[3], 6); // width 0 hides a column too
    // max 99999 is clamped to 16384, the last column XFD.
    EXPECT_EQ(sheet->hiddenColumns.back(), 16384);
    // The reversed reference F12:E11 is normalised to E11:F12.
    EXPECT_TRUE(sameRange(sheet->merges[0], {11, 5, 12, 6}));
    // Row 3 comes from the styled empty C3 and column 2 from B9. Row 12 and column 6 come from the
    // merge. Hidden row 20 has no cells and does not widen the range.
    EXPECT_TRUE(sameRange(sheet->usedRange, {3, 2, 12, 6}));
}

TEST(XlsxReader, RefusesMalformedPartsNamingTheFileAndTheSheet)
{
    struct Case
    {
        QByteArray sheetData;
        QString message;
    };
    // Faults inside a worksheet name both the file and the sheet. Лист1 is the name TestPackage
    // gives the sheet.
    const QString prefix = QStringLiteral("Книга «bad.xlsx», лист «Лист1»: ");
    // The cases are: a reference with letters after digits, row 1048577 one past the last row,
    // column XFE one past XFD, a truncated tag, a repeated attribute, a byte that is not valid
    // UTF-8, and an undefined entity. The XML positions are byte offsets from the start of the
    // whole part, including the wrapper TestPackage::worksheet puts around the rows.
    const Case cases[] = {
        {"<row r=\"1\"><c r=\"1A\"><v>1</v></c></row>", prefix + QStringLiteral("неверная ссылка на ячейку «1A»")},
        {"<row r=\"1048577\"/>", prefix + QStringLiteral("неверная ссылка на строку «1048577»")},
        {"<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>", prefix + QStringLiteral("неверная ссылка на ячейку «XFE1»")},
        {"<row r=\"1\"><c r=\"A1\"><v>1</v></c", prefix + QStringLiteral("неверный XML в позиции 141 (недопустимый символ «<» в имени)")},
        {"<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>1</v></c></row>", prefix + QStringLiteral("неверный XML в позиции 130 (атрибут «r» повторяется)")},
        {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xFF</t></is></c></row>",
         prefix + QStringLiteral("неверный XML в позиции 151 (неверная последовательность UTF-8)")},
        {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&bad;</t></is></c></row>",
         prefix + QStringLiteral("неверный XML в позиции 151 (ссылка на неизвестную сущность или недопустимый символ)")},
    };
    for (const Case &c : cases) {
        XlsxReader reader(TestPackage::workbook(TestPackage::worksheet(c.sheetData)).bytes(), QStringLiteral("bad.xlsx"));
        // The sheet data is streamed into the message, so a failure shows which case broke.
        EXPECT_EQ(errorOf([&] { reader.readSheet(0); }), c.message) << c.sheetData.constData();
    }
    // The same faults behind 1.5 MB of rows, which are scanned ahead on a second thread.
    QByteArray padding;
    // Every row is valid. The fault comes only after them, well into the part.
    for (int r = 1; r <= 30000; ++r)
        padding += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    const struct
    {
        QByteArray sheetData;
        qint64 position; // of the fault without the padding; 0 for a fault that names no position
        QString what;
    } farCases[] = {
        {"<row r=\"30001\"><c r=\"1A\"><v>1</v></c></row>", 0, QStringLiteral("неверная ссылка на ячейку «1A»")},
        {"<row r=\"30001\"><c r=\"A30001\" r=\"B1\"><v>1</v></c></row>", 138, QStringLiteral("атрибут «r» повторяется")},
        {"<row r=\"30001\"><c r=\"A30001\"><v>1</v></c", 149, QStringLiteral("недопустимый символ «<» в имени")},
    };
    for (const auto &c : farCases) {
        XlsxReader reader(TestPackage::workbook(TestPackage::worksheet(padding + c.sheetData)).bytes(), QStringLiteral("bad.xlsx"));
        // A bad reference names no position. An XML fault moves forward by the length of the
        // padding, so the expected position is the short-case offset plus padding.size().
        const QString expected = c.position == 0 ? prefix + c.what
                                                 : prefix + QStringLiteral("неверный XML в позиции %1 (%2)").arg(c.position + padding.size()).arg(c.what);
        EXPECT_EQ(errorOf([&] { reader.readSheet(0); }), expected) << c.sheetData.constData();
    }
    // The small parts read into a tree are refused the same way.
    XlsxReader badStyles(TestPackage::workbook(TestPackage::worksheet({}), {}, "<styleSheet a=\"1\" a=\"2\"/>").bytes(),
                         QStringLiteral("bad.xlsx"));
    EXPECT_EQ(errorOf([&] { badStyles.readSheet(0); }),
              QStringLiteral("Файл «bad.xlsx», часть xl/styles.xml: неверный XML в позиции 18 (атрибут «a» повторяется)"));
    // The whole worksheet part is given here, with a DTD in front. It is refused at byte 0, before
    // its entity can be expanded.
    XlsxReader withDtd(TestPackage::workbook("<!DOCTYPE x [<!ENTITY a \"aaaa\">]><worksheet/>").bytes(), QStringLiteral("bad.xlsx"));
    EXPECT_EQ(errorOf([&] { withDtd.readSheet(0); }), prefix + QStringLiteral("неверный XML в позиции 0 (объявления DTD не поддерживаются)"));
}

TEST(XlsxReader, RefusesFilesThatAreNotWorkbooks)
{
    QTemporaryDir dir;
    // Only the first 3000 bytes of a valid workbook are kept, so the archive is cut short.
    const QString truncated = dir.filePath(QStringLiteral("truncated.xlsx"));
    QFile source(dataDir + QStringLiteral("values.xlsx"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QFile out(truncated);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(source.readAll().left(3000));
    out.close();
    // The constructor already refuses the cut archive. Only the start of the message is checked,
    // since a detail follows it.
    EXPECT_TRUE(errorOf([&] { XlsxReader reader(truncated); }).startsWith(QStringLiteral("Файл «%1» не является архивом книги Excel или повреждён").arg(truncated)));

    TestPackage noWorkbook;
    noWorkbook.add(QStringLiteral("readme.txt"), "hello");
    // A valid zip without xl/workbook.xml is refused in the constructor as not being a workbook.
    EXPECT_EQ(errorOf([&] { XlsxReader reader(noWorkbook.bytes(), QStringLiteral("other.zip")); }),
              QStringLiteral("Файл «other.zip» не является книгой Excel: в архиве нет части xl/workbook.xml"));

    TestPackage missingSheet = TestPackage::workbook("<worksheet/>");
    // Drops the last part. The expected message shows that this removes xl/worksheets/sheet1.xml.
    // The constructor still succeeds, and the missing part is found only by readSheet.
    missingSheet.parts.pop_back();
    XlsxReader reader(missingSheet.bytes(), QStringLiteral("nosheet.xlsx"));
    EXPECT_EQ(errorOf([&] { reader.readSheet(0); }), QStringLiteral("В файле «nosheet.xlsx» нет части xl/worksheets/sheet1.xml"));
}

TEST(ZipArchive, RefusesAnEntryThatInflatesBeyondTheBoundWhileInflating)
{
    TestPackage package;
    package.add(QStringLiteral("big.xml"), QByteArray(200000, 'a'));
    ZipArchive zip(package.bytes(), QStringLiteral("bomb.xlsx"));
    zip.setEntrySizeLimit(100000);
    // The limit is checked during inflation, so the read fails as soon as more than 100000 bytes
    // come out.
    EXPECT_EQ(errorOf([&] { zip.read(QStringLiteral("big.xml")); }),
              QStringLiteral("Часть big.xml файла «bomb.xlsx» слишком велика: больше 100000 байт после распаковки"));
    zip.setEntrySizeLimit(200000);
    // A limit equal to the size is accepted. The upper-case name finds the entry, so entry names
    // are matched without regard to case.
    EXPECT_EQ(zip.read(QStringLiteral("BIG.xml")).size(), 200000);

    // A header that understates the size does not get past the bound either.
    QByteArray bytes = package.bytes();
    const QByteArray local("PK\x03\x04", 4);
    const QByteArray central("PK\x01\x02", 4);
    // Writes the little-endian 32-bit value 10 into the uncompressed-size field. Per the ZIP
    // format, that field is at offset 22 of a local header and offset 24 of a central-directory
    // header.
    auto patchSize = [&bytes](qsizetype headerAt, int sizeOffset) {
        bytes[headerAt + sizeOffset] = 10;
        for (int i = 1; i < 4; ++i)
            bytes[headerAt + sizeOffset + i] = 0;
    };
    patchSize(bytes.indexOf(local), 22);
    patchSize(bytes.indexOf(central), 24);
    ZipArchive forged(bytes, QStringLiteral("forged.xlsx"));
    forged.setEntrySizeLimit(100000);
    // Only the start of the message is checked. What matters is that the entry is refused even
    // though its header claims 10 bytes.
    EXPECT_TRUE(errorOf([&] { forged.read(QStringLiteral("big.xml")); }).startsWith(QStringLiteral("Часть big.xml файла «forged.xlsx»")));
}

TEST(ZipArchive, StopsAnEntryAtTheSizeItsHeaderDeclares)
{
    // A bomb that declares 10 bytes and inflates to 200000 is damaged at byte 11, however high the bound.
    TestPackage package;
    package.add(QStringLiteral("big.xml"), QByteArray(200000, 'a'));
    QByteArray bytes = package.bytes();
    // Patches the same two size fields, local at offset 22 and central at offset 24, to 10. This
    // time no size limit is set.
    for (const auto &[signature, sizeOffset] : {std::pair{QByteArray("PK\x03\x04", 4), 22}, std::pair{QByteArray("PK\x01\x02", 4), 24}}) {
        const qsizetype at = bytes.indexOf(signature) + sizeOffset;
        bytes[at] = 10;
        bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
    }
    const QString damaged = QStringLiteral("Часть big.xml файла «lying.xlsx» повреждена: она длиннее 10 байт, указанных в её заголовке");
    ZipArchive lying(bytes, QStringLiteral("lying.xlsx"));
    EXPECT_EQ(errorOf([&] { lying.read(QStringLiteral("big.xml")); }), damaged);

    // The streaming reader must fail with the same message as read, at the size the header
    // declares.
    ZipArchive::Stream stream(lying, QStringLiteral("big.xml"));
    char buffer[4096];
    // Reads in 4096-byte pieces until the stream ends or throws. The error has to come from one of
    // these reads.
    EXPECT_EQ(errorOf([&] { while (stream.read(buffer, sizeof buffer) > 0) {} }), damaged);
}

TEST(NumberFormat, TellsDateFormatsFromOthers)
{
    struct Case
    {
        const char16_t *code;
        bool date;
    };
    // Letters in quotes or escaped with a backslash do not make a date format. Bracketed codes
    // such as [Red] and [$-419] are skipped, but [h] counts as a date code. Letters are matched
    // regardless of case.
    const Case cases[] = {
        {u"General", false}, {u"0.00", false}, {u"#,##0\\ \"₽\"", false}, {u"0.00\"d\"", false},
        {u"[Red]0.0", false}, {u"[$-419]0", false}, {u"_-* #,##0_-;\\-* #,##0_-", false}, {u"@", false},
        {u"dd.mm.yyyy", true}, {u"DD.MM.YYYY", true}, {u"[$-419]d mmm yy", true}, {u"h:mm AM/PM", true},
        {u"[h]:mm:ss", true}, {u"mm:ss.0", true}, {u"yyyy\"г.\"", true}, {u"\\d0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isDateFormatCode(QStringView(c.code)), c.date) << QString::fromUtf16(c.code).toStdString();
    // The built-in ids decide without any format code. 14 and 47 are dates, 23 and 49 are not.
    EXPECT_TRUE(isBuiltInDateFormat(14));
    EXPECT_TRUE(isBuiltInDateFormat(47));
    EXPECT_FALSE(isBuiltInDateFormat(23));
    EXPECT_FALSE(isBuiltInDateFormat(49));
}

TEST(CellReference, ParsesAndWritesA1Addresses)
{
    int row = 0, column = 0;
    // The $ markers are skipped. AB is 1 × 26 + 2 = 28.
    EXPECT_TRUE(parseCellReference(std::string_view("$AB$12"), row, column));
    EXPECT_EQ(row, 12);
    EXPECT_EQ(column, 28);
    // Lower-case letters are accepted. xfd1048576, the last cell, is still valid.
    EXPECT_TRUE(parseCellReference(std::string_view("xfd1048576"), row, column));
    EXPECT_EQ(column, 16384);
    // The refused inputs are: empty text, no row, no column, row 0, one past the last column or
    // row, trailing letters, four letters, and an inner space.
    for (const char *bad : {"", "A", "12", "A0", "XFE1", "A1048577", "A1B", "AAAA1", "A 1"})
        EXPECT_FALSE(parseCellReference(std::string_view(bad), row, column)) << bad;
    // cellAddress takes the row first: (7, 1) is A7.
    EXPECT_EQ(cellAddress(7, 1), QStringLiteral("A7"));
    // 703 = 1 × 676 + 1 × 26 + 1 gives AAA. Column 0 has no letters.
    EXPECT_EQ(columnLetters(703), QStringLiteral("AAA"));
    EXPECT_EQ(columnLetters(0), QString());
}

TEST(MergeIndex, FindsTheMergedRangeOfACell)
{
    // A tall range over all rows must not hide the short ones beside it.
    MergeIndex index({{1, 1, 100000, 1}, {5, 2, 5, 17}, {7, 2, 8, 3}, {7, 5, 7, 6}, {50000, 2, 50000, 17}});
    // find returns a pointer to the range that covers the cell, or nullptr if none does.
    EXPECT_TRUE(sameRange(*index.find(99999, 1), {1, 1, 100000, 1}));
    EXPECT_TRUE(sameRange(*index.find(5, 17), {5, 2, 5, 17}));
    EXPECT_TRUE(sameRange(*index.find(8, 3), {7, 2, 8, 3}));
    EXPECT_TRUE(sameRange(*index.find(7, 6), {7, 5, 7, 6}));
    EXPECT_TRUE(sameRange(*index.find(50000, 9), {50000, 2, 50000, 17}));
    // (7, 4) falls in the gap between B7:C8 and E7:F7. (6, 2) falls between rows 5 and 7.
    EXPECT_EQ(index.find(7, 4), nullptr);
    EXPECT_EQ(index.find(6, 2), nullptr);
    EXPECT_EQ(index.find(100001, 1), nullptr);
    // A default-constructed index is empty and finds nothing.
    EXPECT_EQ(MergeIndex().find(1, 1), nullptr);
}

TEST(XlsxReader, ReadsPartsLargerThanOnePieceWhateverFallsOnTheBoundaries)
{
    // About 3 MB of worksheet: tokens of every kind cross the boundaries of the pieces read, some texts
    // longer than the space kept before a piece and one longer than a piece.
    auto text = [](int r) {
        // Row 10000 gets 600000 x's, longer than one piece. Every 3000th row gets 20000 plus its
        // row number. All other rows get a short text that needs decoding.
        const int length = r == 10000 ? 600000 : r % 3000 == 0 ? 20000 + r : 0;
        return length > 0 ? QString(length, QLatin1Char('x')) : QStringLiteral("a&bж");
    };
    QByteArray rows;
    for (int r = 1; r <= 20000; ++r) {
        const QString t = text(r);
        // The short text is stored with an entity and a character reference, so the decoding
        // itself can be split by a piece boundary.
        const QByteArray stored = t.startsWith(QLatin1Char('x')) ? t.toUtf8() : QByteArray("a&amp;b&#1078;");
        // Each row adds a number, a comment to skip, an inline string and a CDATA value. Together
        // these put every kind of token on some piece boundary.
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r)
              + ".5</v></c><!-- note --><c r=\"B" + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>" + stored + "</t>"
              + "</is></c><c r=\"C" + QByteArray::number(r) + "\" t=\"str\"><v><![CDATA[<" + QByteArray::number(r) + ">]]></v></c></row>";
    }
    auto sheet = readOnlySheet(TestPackage::workbook(TestPackage::worksheet(rows)));
    ASSERT_EQ(sheet->rows.size(), 20000u);
    for (const RowData &row : sheet->rows) {
        ASSERT_EQ(row.cells.size(), 3u) << row.row;
        // ASSERT stops at the first bad row, so one broken boundary does not produce 20000
        // failures.
        ASSERT_EQ(row.cells[0].value, Variant(row.row + 0.5)) << row.row;
        ASSERT_EQ(row.cells[1].value, Variant::oleText(text(row.row))) << row.row;
        // The CDATA content keeps its angle brackets as plain text.
        ASSERT_EQ(row.cells[2].value, Variant::oleText(QStringLiteral("<%1>").arg(row.row))) << row.row;
    }
}

TEST(XlsxReader, ReportsAPartDamagedHalfwayWhileReadingItAhead)
{
    QByteArray rows;
    for (int r = 1; r <= 30000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r * 7919 % 100003) + "</v></c></row>";
    QByteArray bytes = TestPackage::workbook(TestPackage::worksheet(rows)).bytes();
    const QByteArray name("xl/worksheets/sheet1.xml");
    qsizetype header = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    // Walks the local headers until the one whose name, which starts 30 bytes into the header, is
    // the worksheet part.
    while (header >= 0 && bytes.mid(header + 30, name.size()) != name)
        header = bytes.indexOf(QByteArray("PK\x03\x04", 4), header + 4);
    ASSERT_GE(header, 0);
    // The compressed size is the little-endian field at offsets 18 to 21 of the local header.
    const quint32 compressed = quint32(uchar(bytes[header + 18])) | quint32(uchar(bytes[header + 19])) << 8
                             | quint32(uchar(bytes[header + 20])) << 16 | quint32(uchar(bytes[header + 21])) << 24;
    // The data begins after the 30-byte header, the name, and the extra field, whose length is at
    // offsets 28 and 29.
    const qsizetype data = header + 30 + name.size() + (uchar(bytes[header + 28]) | uchar(bytes[header + 29]) << 8);
    // Inverts 64 bytes in the middle of the deflated data, so the damage is found only after half
    // the part has been read.
    for (qsizetype i = data + compressed / 2; i < data + compressed / 2 + 64; ++i)
        bytes[i] = char(~bytes[i]);
    XlsxReader reader(bytes, QStringLiteral("damaged.xlsx"));
    const QString message = errorOf([&] { reader.readSheet(0); });
    // Either message is accepted. Depending on what the inverted bytes inflate to, the failure
    // shows up as damaged compressed data or as bad XML in the sheet.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Часть xl/worksheets/sheet1.xml файла «damaged.xlsx» повреждена: "))
                || message.startsWith(QStringLiteral("Книга «damaged.xlsx», лист «Лист1»: ")))
        << message.toStdString();
}

TEST(XlsxReader, EndsARowLeftOpenWhereTheNextBegins)
{
    // Row 1 is never closed; the next row start ends it. Its cells come in the order C1, A1.
    auto sheet = readOnlySheet(TestPackage::workbook(TestPackage::worksheet(
        "<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c><row r=\"2\"><c r=\"B2\"><v>2</v></c>")));
    ASSERT_EQ(sheet->rows.size(), 2u);
    ASSERT_EQ(sheet->rows[0].cells.size(), 2u);
    // The cells of a row are sorted by column, so A1 comes first although it was written second.
    EXPECT_EQ(sheet->rows[0].cells[0].column, 1); // cells put in order
    EXPECT_EQ(sheet->rows[1].cells[0].value, Variant(2.0));
    // The used range spans both rows and reaches column C from C1.
    EXPECT_TRUE(sameRange(sheet->usedRange, {1, 1, 2, 3}));
}
