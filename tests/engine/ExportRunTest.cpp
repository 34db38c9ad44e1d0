/*
 * Runs exports end to end and compares what they write, and what the preview and report say of
 * each row, with stored expectations. requestFor turns a RunCase into an ExportRequest. The
 * parameterised tests export sheets of export-rules.xlsx and export-rules.xls and require the
 * identical expected XML from both. SheetExport builds a one-sheet workbook from hand-written rows
 * and exports it. Other tests check the hooks, the busy flag and stopping, failures and what they
 * leave on disk, unreadable cells, the decimal separator, and when chapters are written. The
 * preview classification and RowReport must agree with the rowClassified callbacks of the run.
 * Most tests run under ScopedRegionalSettings with Russian settings.
 */
#include "ColumnRules.h"
#include "Exception.h"
#include "ExportRun.h"
#include "ExportSettings.h"
#include "ExcelRow.h"
#include "ExcelSheet.h"
#include "MappingProposal.h"
#include "RegionalSettings.h"
#include "RowClassifier.h"
#include "RowReport.h"
#include "SheetHead.h"
#include "SheetSnapshot.h"
#include "TestPackage.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <ostream>
#include <gtest/gtest.h>

namespace {

const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/engine");

// With SPECEXPORT_UPDATE_EXPECTED=1 the written files become the expected ones (review them before committing).
QByteArray expectedFile(const QString &name, const QString &written)
{
    const QString fileName = dataDir + QStringLiteral("/expected/") + name + QStringLiteral(".xml");
    // qEnvironmentVariableIntValue yields 0 when the variable is unset or not a number, so only
    // the exact value 1 rewrites expected files.
    if (qEnvironmentVariableIntValue("SPECEXPORT_UPDATE_EXPECTED") == 1) {
        // The old file is removed first because QFile::copy does not overwrite an existing target.
        // A missing expected file reads as empty, which the ASSERT_FALSE in the file test reports.
        QFile::remove(fileName);
        QFile::copy(written, fileName);
    }
    return readAll(fileName);
}

struct RunCase
{
    const char *name;     // also the expected file: expected/<name>.xml
    const char *sheet;
    long long firstRow;
    int dataType;
    int priceLevel;
    bool includeResource;
    // When set, adjust changes the settings after the case's data type, price level and resource
    // choice are applied.
    std::function<void(ExportSettings &)> adjust;
};

// Test names show the case, not the bytes of the parameter.
void PrintTo(const RunCase &c, std::ostream *os)
{
    *os << c.name << " / " << c.sheet;
}

// Settings are filled and adjusted before makeExportRequest derives the request from them.
// firstRow is set afterwards on the request itself, so it overrides whatever the settings
// produced.
ExportRequest requestFor(const RunCase &c, const QString &workbook, const QString &output)
{
    ExportSettings s;
    s.dataTypeIndex = c.dataType;
    s.priceLevelIndex = c.priceLevel;
    s.includeResource = c.includeResource;
    if (c.adjust)
        c.adjust(s);
    ExportRequest r = makeExportRequest(s, workbook, QString::fromUtf8(c.sheet), output);
    r.firstRow = c.firstRow;
    return r;
}

// An inline-text cell of a hand-written worksheet.
QByteArray textCell(const char *ref, const char *value)
{
    // The reference and the value are spliced in unescaped, so callers pass the text already in
    // the package's form. textCell("A2", "1") gives <c r="A2" t="inlineStr"><is><t>1</t></is></c>.
    return QByteArray("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
}

// A one-sheet workbook ("Лист1") of rows, exported from its first row with the choices of run case c.
struct SheetExport
{
    SheetExport(const QByteArray &rows, const RunCase &c);
    // The directory holds the workbook and the output and is removed together with the
    // SheetExport.
    QTemporaryDir dir;
    ExportSummary summary;
    QByteArray written;
};

// Several tests pick cases by index: 0 is "rows", 2 is "resources" and 4 is "machines". The two
// "no-rows" entries share one expected file.
const RunCase runCases[] = {
    // Empty rows, the merge test, chapters, headers, the default chapter, ditto marks, first lines,
    // labour columns of rates.
    {"rows", "Смета", 3, dtRates, plCurrent, false, {}},
    // Without the code and additional caption columns.
    {"rows-fewer-columns", "Смета", 3, dtRates, plCurrent, false,
     [](ExportSettings &s) {
         s.checked[scCode] = false;
         s.checked[scCaption1] = false;
     }},
    // Resource lines of rates with their kinds, codes and marks.
    {"resources", "Ресурсы", 1, dtRates, plCurrent, true, {}},
    // A resource row before any position stays a rate position.
    {"resource-before-position", "До позиций", 1, dtRates, plCurrent, true, {}},
    {"machines", "Цены", 1, dtMachines, plCurrent, false, {}},
    {"machines-1984", "Цены", 1, dtMachines, pl1984, false, {}},
    {"materials-2001", "Цены", 1, dtMaterials, pl2001, false, {}},
    // A hidden column holds nothing; a hidden row is exported.
    {"hidden", "Скрытые", 1, dtRates, plCurrent, false, {}},
    // A first data row beyond the last row, and an empty sheet: documents without chapters.
    {"no-rows", "Смета", 100, dtRates, plCurrent, false, {}},
    {"no-rows", "Пустой", 1, dtRates, plCurrent, false, {}},
};

SheetExport::SheetExport(const QByteArray &rows, const RunCase &c)
{
    const QString workbook = dir.filePath(QStringLiteral("sheet.xlsx"));
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    TestPackage::workbook(TestPackage::worksheet(rows)).save(workbook);
    ExportRequest request = requestFor(c, workbook, output);
    // The sheet name and first row are forced here, so from the run case only the data type, price
    // level, resource choice and adjust take effect.
    request.sheetName = QStringLiteral("Лист1");
    request.firstRow = 1;
    bool processFlag = false;
    // execute takes the busy flag by reference. The hooks test shows it set while the run lets
    // events through and cleared once it returns.
    summary = ExportRun(request).execute(processFlag);
    written = readAll(output);
}

class ExportRunFiles : public ::testing::TestWithParam<RunCase>
{
};

} // namespace

// Both formats of the same workbook must give byte-identical output equal to the one expected file
// of the case.
TEST_P(ExportRunFiles, WritesTheExpectedFileFromXlsxAndXls)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    const RunCase &c = GetParam();
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("out.xml"));
        const QString workbook = dataDir + QStringLiteral("/export-rules.") + QLatin1String(extension);
        bool processFlag = false;
        ExportRun(requestFor(c, workbook, output)).execute(processFlag);
        // The busy flag must be cleared again when the run ends normally.
        EXPECT_FALSE(processFlag);
        const QByteArray written = readAll(output);
        const QByteArray expected = expectedFile(QLatin1String(c.name), output);
        ASSERT_FALSE(expected.isEmpty()) << c.name;
        // Comparing std::string values makes a failure print both documents as text.
        EXPECT_EQ(QString::fromUtf8(written).toStdString(), QString::fromUtf8(expected).toStdString());
    }
}

// gtest names allow only letters, digits and underscores, so dashes become underscores. The index
// keeps the two "no-rows" cases apart as no_rows_8 and no_rows_9.
INSTANTIATE_TEST_SUITE_P(Sheets, ExportRunFiles, ::testing::ValuesIn(runCases),
                         [](const ::testing::TestParamInfo<RunCase> &info) {
                             return QString::fromLatin1(info.param.name).replace(QLatin1Char('-'), QLatin1Char('_')).toStdString()
                                 + "_" + std::to_string(info.index);
                         });

TEST(ExportRun, HooksSeeStatusProgressAndTheBusyFlag)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    ExportRequest request = requestFor(runCases[0], dataDir + QStringLiteral("/export-rules.xlsx"), output);
    QStringList events;
    bool processFlag = false;
    bool flagSeenDuringRun = false;
    ExportHooks hooks;
    hooks.showStatus = [&](const QString &text) { events << QStringLiteral("status:") + text; };
    hooks.startProgress = [&](int maximum) { events << QStringLiteral("start:%1").arg(maximum); };
    hooks.stepProgress = [&] { events << QStringLiteral("step"); };
    hooks.endProgress = [&] { events << QStringLiteral("end"); };
    // processEvents records whether the busy flag was ever true while the run was letting events
    // through.
    hooks.processEvents = [&] { flagSeenDuringRun = flagSeenDuringRun || processFlag; };
    const ExportSummary summary = ExportRun(request, hooks).execute(processFlag);
    EXPECT_TRUE(flagSeenDuringRun);
    EXPECT_FALSE(processFlag);
    ASSERT_GE(events.size(), 5);
    EXPECT_EQ(events[0], QStringLiteral("status:Открытие книги ..."));
    EXPECT_EQ(events[1], QStringLiteral("status:Чтение листа данных  ..."));
    EXPECT_EQ(events[2], QStringLiteral("status:"));
    // The progress maximum of 18 is the last row, not the 13 steps that follow.
    EXPECT_EQ(events[3], QStringLiteral("start:18"));
    // Rows 3 to 18, less the rows that the merge test and single values not merged skip (8, 9, 10).
    EXPECT_EQ(events.count(QStringLiteral("step")), 13);
    EXPECT_EQ(summary.rowsScanned, 13);
    // The run ends progress and then clears the status, in that order, after all steps.
    EXPECT_EQ(events.mid(events.size() - 2), QStringList({QStringLiteral("end"), QStringLiteral("status:")}));
    EXPECT_EQ(summary.chapters, 3);
    EXPECT_EQ(summary.headers, 2);
    EXPECT_FALSE(summary.stopped);
}

TEST(ExportRun, StopWritesWhatWasBuilt)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    ExportRequest request = requestFor(runCases[0], dataDir + QStringLiteral("/export-rules.xlsx"), output);
    bool processFlag = false;
    int steps = 0;
    ExportHooks hooks;
    // "Стоп" is pressed while events are let through after the fourth row (row 6, the second chapter);
    // the run notices it at the end of the next row it works on (row 7, a header).
    hooks.stepProgress = [&] { ++steps; };
    // Clearing the busy flag from inside processEvents acts as the stop request.
    hooks.processEvents = [&] {
        if (steps == 4)
            processFlag = false;
    };
    const ExportSummary summary = ExportRun(request, hooks).execute(processFlag);
    EXPECT_TRUE(summary.stopped);
    // Four rows were stepped before the stop and the row in progress completes, so 4 + 1 = 5 rows
    // are scanned. The partial document is written and must equal rows-stopped.
    EXPECT_EQ(summary.rowsScanned, 5);
    EXPECT_EQ(QString::fromUtf8(readAll(output)).toStdString(),
              QString::fromUtf8(expectedFile(QStringLiteral("rows-stopped"), output)).toStdString());
}

TEST(ExportRun, FailuresLeaveNoFileAndKeepAnExistingOne)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString workbook = dataDir + QStringLiteral("/export-rules.xlsx");
    const QString notWorkbook = dir.filePath(QStringLiteral("text.xlsx"));
    {
        QFile f(notWorkbook);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just text, not a workbook");
    }
    // A regular file placed where the output folder should be makes the output path impossible to
    // create.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("a file where a folder should be");
    }
    const QString missing = dir.filePath(QStringLiteral("missing.xlsx"));
    struct Failure
    {
        const char *what;
        std::function<void(ExportRequest &)> change;
        QString messagePart;
        // When true, the output is placed under the blocker file instead of in the temporary
        // directory.
        bool outputInBlocker;
    };
    const Failure failures[] = {
        {"missing workbook", [&](ExportRequest &r) { r.workbookFileName = missing; }, missing, false},
        {"not a workbook", [&](ExportRequest &r) { r.workbookFileName = notWorkbook; }, notWorkbook, false},
        {"vanished sheet", [](ExportRequest &r) { r.sheetName = QStringLiteral("Смета2"); },
         QStringLiteral("Лист «Смета2» не найден в книге «%1»").arg(workbook), false},
        {"sheet name differs in case", [](ExportRequest &r) { r.sheetName = QStringLiteral("смета"); },
         QStringLiteral("Лист «смета» не найден в книге «%1»").arg(workbook), false},
        {"first row 0", [](ExportRequest &r) { r.firstRow = 0; },
         QStringLiteral("Номер первой строки данных должен быть не меньше 1, задан 0"), false},
        {"first row -5", [](ExportRequest &r) { r.firstRow = -5; },
         QStringLiteral("Номер первой строки данных должен быть не меньше 1, задан -5"), false},
        {"last row -1", [](ExportRequest &r) { r.lastRow = -1; },
         QStringLiteral("Номер последней строки данных должен быть не меньше 0, задан -1"), false},
        {"unwritable folder", [](ExportRequest &) {}, blocker, true},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.what);
        // Each failure runs once with no output file and once with an earlier export already in
        // place.
        for (bool existing : {false, true}) {
            const QString output = f.outputInBlocker ? blocker + QStringLiteral("/out.xml") : dir.filePath(QStringLiteral("out.xml"));
            // Leftovers from the previous iteration are removed so the file count below starts
            // from a known state.
            QFile::remove(dir.filePath(QStringLiteral("out.xml")));
            // No earlier file is made for the blocker case, since its folder cannot exist.
            if (existing && !f.outputInBlocker) {
                QFile file(output);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("previous export");
            }
            ExportRequest request = requestFor(runCases[0], workbook, output);
            f.change(request);
            bool processFlag = false;
            int ends = 0;
            ExportHooks hooks;
            hooks.endProgress = [&] { ++ends; };
            try {
                ExportRun(request, hooks).execute(processFlag);
                // ADD_FAILURE, unlike FAIL, lets the checks below still run when no error is
                // thrown.
                ADD_FAILURE() << "no error";
            } catch (const Exception &e) {
                EXPECT_TRUE(e.message().contains(f.messagePart)) << e.message().toStdString();
            }
            EXPECT_FALSE(processFlag);
            // endProgress must be called exactly once, even though the run failed.
            EXPECT_EQ(ends, 1);
            if (existing && !f.outputInBlocker)
                EXPECT_EQ(readAll(output), QByteArray("previous export"));
            else
                EXPECT_FALSE(QFile::exists(output));
            // Only text.xlsx and blocker may remain, plus out.xml when it existed before. Hidden
            // files are counted too, so a leftover hidden file would show up in the count.
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2 + (existing && !f.outputInBlocker ? 1 : 0));
        }
    }
    EXPECT_EQ(readAll(blocker), QByteArray("a file where a folder should be"));
}

TEST(ExportRun, NeverWritesOverItsOwnWorkbook)
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/export-rules.xlsx"), workbook));
    const QByteArray before = readAll(workbook);
    // "./book.xlsx" is spelled differently from the workbook path but names the same file. The run
    // must still recognise it, and its message quotes the path as given.
    ExportRequest request = requestFor(runCases[0], workbook, dir.filePath(QStringLiteral("./book.xlsx")));
    bool processFlag = false;
    try {
        ExportRun(request).execute(processFlag);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нельзя записать XML в файл самой книги «%1»: выберите другой файл")
                                   .arg(dir.filePath(QStringLiteral("./book.xlsx"))));
    }
    EXPECT_EQ(readAll(workbook), before);
}

TEST(ExportRun, UnreadableCellsAreReportedAndTheRunGoesOn)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    // Written by hand: cell D1 holds the number "12,5", which no spreadsheet application writes.
    ExportRequest request = requestFor(runCases[0], dataDir + QStringLiteral("/unreadable-cell.xlsx"), output);
    request.sheetName = QStringLiteral("Лист1");
    request.firstRow = 1;
    QStringList messages;
    ExportHooks hooks;
    hooks.cellMessage = [&](const QString &message, const QString &cell) { messages << cell + QStringLiteral(": ") + message; };
    bool processFlag = false;
    const ExportSummary summary = ExportRun(request, hooks).execute(processFlag);
    // Exactly one message arrives, for D1, with column 4 and row 1 in it. D is the fourth column,
    // so the two agree.
    EXPECT_EQ(messages, QStringList{QStringLiteral("D1: Ошибка чтения данных: колонка i 4 строка j 1")});
    EXPECT_EQ(summary.positions, 1);
    // The row with the unreadable cell is still exported as a position.
    EXPECT_TRUE(readAll(output).contains("Units=\"м3\" Quantity=\"\" Comment=\"\""));
}

// The preview classifies the sheet it read itself, with the merge question answered from the layout;
// the run classifies as it builds. Both must say the same of every row.
TEST_P(ExportRunFiles, ThePreviewClassifiesEveryRowAsTheRunDoes)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    const RunCase &c = GetParam();
    for (const char *extension : {"xlsx", "xls"}) {
        SCOPED_TRACE(extension);
        QTemporaryDir dir;
        const QString workbook = dataDir + QStringLiteral("/export-rules.") + QLatin1String(extension);
        const ExportRequest request = requestFor(c, workbook, dir.filePath(QStringLiteral("out.xml")));
        QStringList byRun;
        ExportHooks hooks;
        // Every row the run classifies is recorded in the order the run reports it.
        hooks.rowClassified = [&](const TExcelRow &row, const RowClass &rowClass) {
            byRun << QStringLiteral("%1: %2").arg(row.RowIndex()).arg(rowClassText(rowClass));
        };
        bool processFlag = false;
        ExportRun(request, hooks).execute(processFlag);

        // The sheet is read again on its own, and the merge count passed in comes from that
        // snapshot. The lists match only if the run reports every row of the snapshot, skipped
        // ones included, in the same order.
        const auto preview = SheetSnapshot::read(workbook, request.sheetName);
        SheetClassification classes(preview->sheet(), request, preview->mergeCount());
        QStringList byPreview;
        for (int n = 0; n < preview->rowCount(); ++n)
            byPreview << QStringLiteral("%1: %2").arg(preview->row(n).RowIndex()).arg(rowClassText(classes.at(n)));
        EXPECT_EQ(byPreview.join(QLatin1Char('\n')).toStdString(), byRun.join(QLatin1Char('\n')).toStdString());
    }
}

// The expected lists give one class per sheet row, from row 1 onward, and line n of the Ресурсы
// list is a resource line joined to position n.
TEST(RowClassifier, SaysWhatEachRowBecomesAndWhyRowsAreSkipped)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    struct Case
    {
        const char *sheet;
        long long firstRow;
        bool includeResource;
        QStringList expected; // one entry per row of the sheet
    };
    const QString before = QStringLiteral("пропущена: до первой строки данных");
    const QString empty = QStringLiteral("пропущена: пустая строка");
    const QString position = QStringLiteral("позиция %1");
    const QString line = QStringLiteral("ресурсная строка → %1");
    // In Смета, rows 8, 9 and 10 are the skipped rows of the hooks test: the 16 rows from 3 to 18,
    // less these three, give its 13 steps, and empty rows 4 and 5 still count. Rows 6 and 14 are
    // chapters 2 and 3, so together with the default chapter of row 3 there are 3 chapters. Rows 7
    // and 15 are the 2 headers. In Ресурсы, the resource line after chapter row 16 still joins
    // position 4.
    const Case cases[] = {
        {"Смета", 3, false,
         {before, before, position.arg(1), empty, empty, QStringLiteral("раздел 2"), QStringLiteral("заголовок"),
          QStringLiteral("пропущена: одно значение, не раздел, ячейка A не объединена"),
          QStringLiteral("пропущена: одно значение, не раздел, ячейка A не объединена"),
          QStringLiteral("пропущена: ячейка A объединена не на всю ширину"), position.arg(2), position.arg(3),
          position.arg(4), QStringLiteral("раздел 3"), QStringLiteral("заголовок"), position.arg(5), position.arg(6),
          position.arg(7)}},
        {"Ресурсы", 1, true,
         {position.arg(1), line.arg(1), line.arg(1), line.arg(1), line.arg(1), line.arg(1), line.arg(1), line.arg(1),
          position.arg(2), line.arg(2), line.arg(2), line.arg(2), line.arg(2), position.arg(3), position.arg(4),
          QStringLiteral("раздел 2"), line.arg(4)}},
        // A resource row with no position before it stays a position.
        {"До позиций", 1, true, {position.arg(1), position.arg(2)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sheet);
        const auto preview = SheetSnapshot::read(dataDir + QStringLiteral("/export-rules.xlsx"), QString::fromUtf8(c.sheet));
        // Only the classification is used, so the case name and output path are left empty.
        const ExportRequest request =
            requestFor({"", c.sheet, c.firstRow, dtRates, plCurrent, c.includeResource, {}}, preview->workbookFileName(), QString());
        SheetClassification classes(preview->sheet(), request, preview->mergeCount());
        QStringList actual;
        for (int n = 0; n < preview->rowCount(); ++n)
            actual << rowClassText(classes.at(n));
        EXPECT_EQ(actual.join(QLatin1Char('\n')).toStdString(), c.expected.join(QLatin1Char('\n')).toStdString());
    }
}

// Hidden rows and columns and merges are answered from the snapshot alone, without running an
// export. mergeAt gives null where no merge covers the cell.
TEST(RowClassifier, ThePreviewKnowsHiddenRowsColumnsAndMerges)
{
    const auto hidden = SheetSnapshot::read(dataDir + QStringLiteral("/export-rules.xls"), QStringLiteral("Скрытые"));
    EXPECT_FALSE(hidden->rowHidden(0));
    EXPECT_TRUE(hidden->rowHidden(1));
    EXPECT_TRUE(hidden->columnHidden(7)); // G
    EXPECT_FALSE(hidden->columnHidden(6));
    const auto rows = SheetSnapshot::read(dataDir + QStringLiteral("/export-rules.xlsx"), QStringLiteral("Смета"));
    ASSERT_NE(rows->mergeAt(10, 2), nullptr);
    EXPECT_EQ(rows->mergeAt(10, 2)->lastColumn, 3);
    EXPECT_EQ(rows->mergeAt(11, 1), nullptr);
    // The preview refuses a missing sheet with the run's words.
    EXPECT_EQ(errorOf([] { SheetSnapshot::read(dataDir + QStringLiteral("/second.xlsx"), QStringLiteral("Смета")); }),
              QStringLiteral("Лист «Смета» не найден в книге «%1»").arg(dataDir + QStringLiteral("/second.xlsx")));
}

// The package escapes U+0001 and U+001F as _x0001_ and _x001F_, and textCell passes those escapes
// through unchanged.
TEST(ExportRun, ChapterRowsAreRecognisedPastControlCharacters)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    // U+0001 and U+001F before the word, as the package escapes them.
    const SheetExport run("<row r=\"1\">" + textCell("A1", "_x0001_Раздел 7") + "</row>"
                          "<row r=\"2\">" + textCell("A2", "1") + textCell("B2", "01-01") + "</row>"
                          "<row r=\"3\">" + textCell("A3", "_x001F_ раздел 8") + "</row>"
                          "<row r=\"4\">" + textCell("A4", "2") + textCell("B4", "01-02") + "</row>",
                          runCases[0]);
    EXPECT_EQ(run.summary.chapters, 2);
    EXPECT_EQ(run.summary.positions, 2);
    // Both rows must count as chapters while no chapter is captioned with the bare word alone.
    EXPECT_FALSE(run.written.contains("Caption=\"Раздел\""));
}

// runCases[4] is the machines case.
TEST(ExportRun, TheDecimalSeparatorComesWithTheRequest)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("out.xml"));
    const RunCase machines = runCases[4];
    ExportRequest request = requestFor(machines, dataDir + QStringLiteral("/export-rules.xlsx"), output);
    EXPECT_EQ(request.decimalSeparator, QLatin1Char(','));
    // makeExportRequest took the comma from the Russian settings. Overriding it on the request
    // alone must change the number written from 1234,56 to 1234.56.
    request.decimalSeparator = QLatin1Char('.');
    bool processFlag = false;
    ExportRun(request).execute(processFlag);
    EXPECT_TRUE(readAll(output).contains("PZ=\"1234.56\""));
    // The process keeps its own separator.
    EXPECT_EQ(regionalSettings().decimalSeparator, QLatin1Char(','));
}

// runCases[2] includes resources. Row 4 has no number in column A, so it becomes a resource line,
// and it must join the position of row 2 even though chapter row 3 stands between them.
TEST(ExportRun, AResourceLineAfterAChapterRowJoinsThePositionBeforeIt)
{
    // Chapters are written as soon as no later row can change them: not while their last position can
    // still receive resource lines.
    ScopedRegionalSettings regional(RegionalSettings::russian());
    const SheetExport run("<row r=\"1\">" + textCell("A1", "Раздел 1") + "</row>"
                          "<row r=\"2\">" + textCell("A2", "1") + textCell("B2", "01-01-001") + textCell("C2", "м3")
                              + textCell("F2", "Разработка") + "</row>"
                          "<row r=\"3\">" + textCell("A3", "Раздел 2") + "</row>"
                          "<row r=\"4\">" + textCell("B4", "1-100-20") + textCell("C4", "чел.-ч") + textCell("F4", "Затраты труда") + "</row>",
                          runCases[2]);
    EXPECT_EQ(run.summary.resourceLines, 1);
    // The labour line belongs to the first chapter's position, so it is written before chapter 2
    // appears.
    EXPECT_LT(run.written.indexOf("<Tzr "), run.written.indexOf("Раздел 2"));
    // Chapter 2 is left with no positions and is written as an empty element.
    EXPECT_TRUE(run.written.contains("<Chapter Caption=\"Раздел 2\" SysID=\"2\"/>"));
}

// The last data row and the skipping of subtotals and signatures, on the realistic bill mapped as its
// headers propose: the run, the preview and the report say the same of every row.
TEST(ExportRun, LastRowAndSkippedTotalsAgreeInTheRunThePreviewAndTheReport)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    const QString workbook = dataDir + QStringLiteral("/realistic-bill.xlsx");
    const QString sheet = QStringLiteral("Смета");
    const MappingProposal proposal = proposeMapping(readSheetHead(workbook, sheet, proposalRowCount), dtRates);
    ExportSettings settings;
    settings.includeResource = true;
    applyMappingProposal(proposal, settings);
    const QString totals = QStringLiteral("пропущена: итог или подпись");
    const QString after = QStringLiteral("пропущена: после последней строки данных");
    struct Case
    {
        int lastRow;
        bool skipTotals;
        int positions;
        // The classes of rows 16 (a subtotal), 23 and 24 (a subtotal, the grand total), 27 (a signature).
        QStringList classes;
    };
    // A last row of 0 sets no limit, since no row is then classed as after the last data row. With
    // a last row of 22, rows 23, 24 and 27 fall after it and row 16 stays position 3, so 5
    // positions remain. With 23 and totals skipped, rows 16 and 23 are totals and 24 and 27 fall
    // after. With 8, no row is exported.
    const Case cases[] = {
        {0, false, 9, {QStringLiteral("позиция 3"), QStringLiteral("позиция 6"), QStringLiteral("позиция 7"), QStringLiteral("позиция 9")}},
        {0, true, 4, {totals, totals, totals, totals}},
        {22, false, 5, {QStringLiteral("позиция 3"), after, after, after}},
        {23, true, 4, {totals, totals, after, after}},
        {8, true, 0, {after, after, after, after}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("last row %1, skip totals %2").arg(c.lastRow).arg(c.skipTotals).toStdString());
        settings.lastRow = c.lastRow;
        settings.skipTotals = c.skipTotals;
        QTemporaryDir dir;
        const ExportRequest request = makeExportRequest(settings, workbook, sheet, dir.filePath(QStringLiteral("out.xml")));
        // The report is filled from the run's own classifications through the hook.
        RowReport byRun(request, CsvForm::Comma);
        QStringList classes;
        ExportHooks hooks;
        hooks.rowClassified = [&](const TExcelRow &row, const RowClass &rowClass) {
            byRun.add(row, rowClass);
            if (row.RowIndex() == 16 || row.RowIndex() == 23 || row.RowIndex() == 24 || row.RowIndex() == 27)
                classes << rowClassText(rowClass);
        };
        bool processFlag = false;
        const ExportSummary summary = ExportRun(request, hooks).execute(processFlag);
        EXPECT_EQ(summary.positions, c.positions);
        EXPECT_EQ(classes, c.classes);
        QStringList cellMessages;
        // The report previewed separately from the same request must equal, as CSV, the one
        // collected during the run.
        EXPECT_EQ(RowReport::preview(request, 1000, CsvForm::Comma, cellMessages).toStdString(), byRun.csv().toStdString());
    }
}
