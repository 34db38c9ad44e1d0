/*
 * Unit tests for the command-line parser that call parseCommandLine, unknownOptionMessage and
 * parseDecimalSeparator directly instead of running a process. They check that option values parse
 * in either spelling, how values become indexes and column numbers, which misspelt options get a
 * suggestion, and that a double dash ends option parsing.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

// One parse mixes both spellings, so a value may follow as the next argument (--sheet,
// --first-row) or after an equals sign (--out, --price-level).
TEST(CommandLine, ExportOptionsInBothSpellings)
{
    const CliCommand c = parseCommandLine({QStringLiteral("export"), QStringLiteral("book.xls"), QStringLiteral("--sheet"),
                                            QStringLiteral("Лист 1"), QStringLiteral("--out=a.xml"), QStringLiteral("--first-row"),
                                            QStringLiteral("2"), QStringLiteral("--price-level=2001"), QStringLiteral("--data-type"),
                                            QStringLiteral("Materials"), QStringLiteral("--include-resource"),
                                            QStringLiteral("--column"), QStringLiteral("code=c"), QStringLiteral("--no-column=Comment"),
                                            QStringLiteral("--column=Comment=Q"), QStringLiteral("--decimal-separator=,"),
                                            QStringLiteral("--report-format=CSV-comma"), QStringLiteral("--verbose")});
    EXPECT_EQ(c.kind, CliCommand::Export);
    EXPECT_EQ(c.workbook, QStringLiteral("book.xls"));
    EXPECT_EQ(c.sheet, QStringLiteral("Лист 1"));
    EXPECT_EQ(c.outputFile, QStringLiteral("a.xml"));
    EXPECT_EQ(c.firstRow, 2);
    EXPECT_EQ(c.priceLevelIndex, 1);
    EXPECT_EQ(c.dataTypeIndex, 2);
    EXPECT_TRUE(c.includeResource);
    // Column changes keep their given order: code=c becomes column 3 and Comment=Q column 17, so
    // letters count from A as 1 whatever their case, while --no-column records 0.
    ASSERT_EQ(c.columnChanges.size(), 3u);
    EXPECT_EQ(c.columnChanges[0], std::make_pair(scCode, 3));
    EXPECT_EQ(c.columnChanges[1], std::make_pair(scComment, 0));
    EXPECT_EQ(c.columnChanges[2], std::make_pair(scComment, 17));
    EXPECT_EQ(c.decimalSeparator, QChar(u','));
    EXPECT_EQ(c.reportForm, CsvForm::Comma);
    EXPECT_EQ(c.verbosity, Verbosity::Verbose);
}

TEST(CommandLine, AMisspeltOptionNamesTheNearestOne)
{
    const QStringList known{QStringLiteral("--sort-chapters"), QStringLiteral("--sort-elements"), QStringLiteral("--sort-elements-broken"),
                            QStringLiteral("--out"), QStringLiteral("--out-dir")};
    // An empty nearest means the expected message stops after the unknown-option part, with no
    // suggestion clause.
    const auto check = [&](const char *option, const char *nearest) {
        const QString expected = QStringLiteral("неизвестный параметр «%1»").arg(QLatin1String(option))
                                 + (*nearest ? QStringLiteral("; возможно, имелся в виду «%1»").arg(QString::fromUtf8(nearest)) : QString());
        EXPECT_EQ(unknownOptionMessage(QLatin1String(option), known).toStdString(), expected.toStdString()) << option;
    };
    check("--sort-chapter", "--sort-chapters");
    check("--sort-element", "--sort-elements");
    check("--sort-elements-brokn", "--sort-elements-broken");
    check("--ot", "--out");
    // Though --out is a prefix of --outdir, the expected suggestion is --out-dir.
    check("--outdir", "--out-dir");
    check("--out-dri", "--out-dir");
    // --sort gets no suggestion even though it is a prefix of three known options.
    check("--zone", "");
    check("--sort", "");
}

TEST(CommandLine, DecimalSeparatorIsACommaOrAPoint)
{
    EXPECT_EQ(parseDecimalSeparator(QStringLiteral(",")), QChar(u','));
    EXPECT_EQ(parseDecimalSeparator(QStringLiteral(".")), QChar(u'.'));
    // Only a single comma or point is accepted; empty, doubled or other text throws UsageError.
    for (const char *bad : {";", " ", "", ",,", "'", "1", "-"})
        EXPECT_THROW(parseDecimalSeparator(QLatin1String(bad)), UsageError) << bad;
}

TEST(CommandLine, AWorkbookAfterDoubleDashMayStartWithDashes)
{
    // After the double dash, --book.xlsx is taken as the workbook.
    const CliCommand c = parseCommandLine({QStringLiteral("sheets"), QStringLiteral("--"), QStringLiteral("--book.xlsx")});
    EXPECT_EQ(c.kind, CliCommand::Sheets);
    EXPECT_EQ(c.workbook, QStringLiteral("--book.xlsx"));
}
