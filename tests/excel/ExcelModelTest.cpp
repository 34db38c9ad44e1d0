/*
 * Exercises the row model in memory, with no workbook file. It checks the rule by which a value
 * counts as empty, along with the per-value questions and text output built on it. It also covers
 * deleting columns from one row or from every row of a list, dropping empty sheet rows in order,
 * and the owner links between a book, its sheets and their rows. Rows are built by makeRow with
 * values in column order.
 */
#include "CommonUtils.h"
#include "TestSupport.h"
#include "ExcelReader.h"
#include "SpreadsheetApplication.h"
#include "Workbook.h"
#include "Worksheet.h"
#include "Exception.h"
#include "RegionalSettings.h"
#include "TestPrinters.h"

#include <gtest/gtest.h>

namespace {

// The row number defaults to 1; values are pushed in the order given, so index k is column k+1.
std::unique_ptr<TExcelRow> makeRow(std::initializer_list<Variant> values, int rowIndex = 1)
{
    auto row = std::make_unique<TExcelRow>(rowIndex, 0);
    for (const Variant &v : values)
        row->Values().push_back(v);
    return row;
}

} // namespace

TEST(ExcelRow, CountsFilledValuesByTheEmptyRule)
{
    auto row = makeRow({Variant::null(), Variant(QString()), Variant(QStringLiteral("  ")), Variant(QStringLiteral("x"))});
    TIntegerArray indexes{7, 8};
    // The index array is cleared before filling: {7, 8} becomes {3}, the only filled value. Null,
    // empty text and spaces all count as empty.
    EXPECT_EQ(row->FiledValuesCount(&indexes), 1);
    EXPECT_EQ(indexes, TIntegerArray{3});
    EXPECT_EQ(row->FiledValuesCount(), 1);

    // Unassigned, Null, an error value, and text made only of line breaks, spaces, '?' and
    // no-break spaces all count as empty. A row with no values is empty too.
    auto blanks = makeRow({Variant(), Variant::null(), Variant(QStringLiteral("\r\n ?\u00A0")), Variant::error(0x07)});
    EXPECT_TRUE(blanks->ValuesIsEmpty());
    EXPECT_TRUE(makeRow({})->ValuesIsEmpty());
    // Zero, a date, false and text with a letter between '?' characters are all filled.
    auto numbers = makeRow({Variant(0.0), Variant::date(1), Variant(false), Variant(QStringLiteral("?a?"))});
    EXPECT_EQ(numbers->FiledValuesCount(), 4);
}

TEST(ExcelRow, AnswersPerValueQuestions)
{
    ScopedRegionalSettings settings(RegionalSettings::withDecimalSeparator(QLatin1Char(',')));
    auto row = makeRow({Variant(12.5), Variant(QStringLiteral("12.5")), Variant(0.0), Variant::null(),
                        Variant(QStringLiteral("abc")), Variant(QStringLiteral(" ?x\u00A0 "))});
    struct Case
    {
        int index;
        bool empty, number;
        QString text;
    };
    // A text like "12.5" counts as a number even under the ',' separator, while 0.0 does not.
    // Numbers print with the regional separator, and text is trimmed of spaces, '?' and no-break
    // spaces. Indexes -1 and 6 lie outside the row and answer empty.
    const Case cases[] = {
        {0, false, true, QStringLiteral("12,5")}, {1, false, true, QStringLiteral("12.5")},
        {2, false, false, QStringLiteral("0")},  {3, true, false, QString()},
        {4, false, false, QStringLiteral("abc")}, {5, false, false, QStringLiteral("x")},
        {-1, true, false, QString()},             {6, true, false, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(row->ValueIsEmpty(c.index), c.empty) << c.index;
        EXPECT_EQ(row->ValueIsNumber(c.index), c.number) << c.index;
        EXPECT_EQ(row->CellText(c.index), Variant(c.text)) << c.index;
    }
    // Each value is followed by the separator and Null prints as nothing: "a" + ";" + "" + ";"
    // gives "a;;".
    EXPECT_EQ(makeRow({Variant(QStringLiteral("a")), Variant::null()})->ValuesToString(QLatin1Char(';')), QStringLiteral("a;;"));
}

TEST(ExcelRow, DeletesOnlyColumnsItHas)
{
    auto row = makeRow({Variant(1), Variant(2), Variant(3)});
    row->DeleteColumn(1);
    EXPECT_EQ(row->Values(), (TVariantArray{Variant(1), Variant(3)}));
    // After the first deletion the row has two values, so index 2 and index -1 are both ignored.
    row->DeleteColumn(2);
    row->DeleteColumn(-1);
    EXPECT_EQ(row->Values().size(), 2u);
}

TEST(ExcelRows, DeletesColumnsEmptyInEveryRow)
{
    TExcelRows rows;
    rows.Add(makeRow({Variant(QStringLiteral("a")), Variant::null(), Variant(QStringLiteral("b"))}));
    rows.Add(makeRow({Variant(QStringLiteral("c")), Variant(QString()), Variant::null()}));
    // Column 1 (Null, empty text) goes; column 2 holds "b" in the first row and stays, along with
    // its Null in the second.
    rows.DeleteEmptyColumns();
    EXPECT_EQ(rows.Items(0)->Values(), (TVariantArray{Variant(QStringLiteral("a")), Variant(QStringLiteral("b"))}));
    EXPECT_EQ(rows.Items(1)->Values(), (TVariantArray{Variant(QStringLiteral("c")), Variant::null()}));

    TExcelRows allEmpty;
    allEmpty.Add(makeRow({Variant::null(), Variant(QStringLiteral(" "))}));
    allEmpty.DeleteEmptyColumns();
    EXPECT_TRUE(allEmpty.Items(0)->Values().empty());
    TExcelRows none;
    none.DeleteEmptyColumns();
    // An empty list throws on Items(0), naming the index in the message.
    EXPECT_EQ(errorOf([&] { none.Items(0); }), QStringLiteral("Индекс списка за пределами диапазона (0)"));
}

TEST(ExcelSheet, DeletesEmptyRowsKeepingTheOrder)
{
    TExcelSheet sheet;
    EXPECT_EQ(sheet.Rows().RowsSheet(), &sheet);
    sheet.Rows().Add(makeRow({Variant::null()}, 1));
    sheet.Rows().Add(makeRow({Variant(QStringLiteral("a"))}, 2));
    sheet.Rows().Add(makeRow({Variant(QStringLiteral(" "))}, 3));
    sheet.Rows().Add(makeRow({Variant::null()}, 4));
    sheet.Rows().Add(makeRow({Variant(1)}, 5));
    // Rows 1, 3 and 4 hold only Null or spaces and are removed. The survivors keep their own
    // numbers 2 and 5, in order.
    sheet.DeleteEmptyRows();
    ASSERT_EQ(sheet.Rows().Count(), 2);
    EXPECT_EQ(sheet.Rows().Items(0)->RowIndex(), 2);
    EXPECT_EQ(sheet.Rows().Items(1)->RowIndex(), 5);
    // A sheet without a book has no document to show.
    EXPECT_EQ(errorOf([&] { sheet.ShowExcelRow(0); }), QStringLiteral("Документ не определен"));
}

TEST(ExcelSheets, OwnsSheetsAndFindsUnreadOnesByTheEmptyName)
{
    TExcelBook book;
    EXPECT_EQ(book.Sheets().Owner(), &book);
    // Add returns the new sheet's index and sets its owner to the book.
    const int first = book.Sheets().Add(std::make_unique<TExcelSheet>());
    book.Sheets().Add(std::make_unique<TExcelSheet>());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(book.Sheets().Items(1)->Owner(), &book);
    // Sheets listed but not read have an empty name: the first of them answers to it.
    EXPECT_EQ(book.Sheets().ItemByName(QString()), book.Sheets().Items(0));
    EXPECT_EQ(book.Sheets().ItemByName(QStringLiteral("Лист1")), nullptr);
}

TEST(ExcelBook, KeepsSheetsWhileTheFileNameStaysTheSame)
{
    TExcelBook book;
    book.SetFileName(QStringLiteral("/tmp/a.xlsx"));
    book.Sheets().Add(std::make_unique<TExcelSheet>());
    book.SetFileName(QStringLiteral("/tmp/a.xlsx"));
    EXPECT_EQ(book.Sheets().Count(), 1);
    // The file name comparison is case-sensitive: a change of case alone clears the sheets and
    // stores the new name.
    book.SetFileName(QStringLiteral("/tmp/A.xlsx"));
    EXPECT_EQ(book.Sheets().Count(), 0);
    EXPECT_EQ(book.FileName(), QStringLiteral("/tmp/A.xlsx"));
}
