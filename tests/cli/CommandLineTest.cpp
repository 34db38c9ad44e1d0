#include "CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, ExportOptionsInBothSpellings)
{
    const CliCommand c = parseCommandLine({QStringLiteral("export"), QStringLiteral("book.xls"), QStringLiteral("--sheet"),
                                            QStringLiteral("Лист 1"), QStringLiteral("--out=a.xml"), QStringLiteral("--first-row"),
                                            QStringLiteral("-2"), QStringLiteral("--price-level=2001"), QStringLiteral("--data-type"),
                                            QStringLiteral("Materials"), QStringLiteral("--include-resource"),
                                            QStringLiteral("--column"), QStringLiteral("code=c"), QStringLiteral("--no-column=Comment"),
                                            QStringLiteral("--column=Comment=Q"), QStringLiteral("--decimal-separator=,")});
    EXPECT_EQ(c.kind, CliCommand::Export);
    EXPECT_EQ(c.workbook, QStringLiteral("book.xls"));
    EXPECT_EQ(c.sheet, QStringLiteral("Лист 1"));
    EXPECT_EQ(c.outputFile, QStringLiteral("a.xml"));
    EXPECT_EQ(c.firstRow, -2);
    EXPECT_EQ(c.priceLevelIndex, 1);
    EXPECT_EQ(c.dataTypeIndex, 2);
    EXPECT_TRUE(c.includeResource);
    ASSERT_EQ(c.columnChanges.size(), 3u);
    EXPECT_EQ(c.columnChanges[0], std::make_pair(scCode, 3));
    EXPECT_EQ(c.columnChanges[1], std::make_pair(scComment, 0));
    EXPECT_EQ(c.columnChanges[2], std::make_pair(scComment, 17));
    EXPECT_EQ(c.decimalSeparator, QChar(u','));
}

TEST(CommandLine, AWorkbookAfterDoubleDashMayStartWithDashes)
{
    const CliCommand c = parseCommandLine({QStringLiteral("sheets"), QStringLiteral("--"), QStringLiteral("--book.xlsx")});
    EXPECT_EQ(c.kind, CliCommand::Sheets);
    EXPECT_EQ(c.workbook, QStringLiteral("--book.xlsx"));
}
