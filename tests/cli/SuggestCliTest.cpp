/*
 * Drives the command-line tool through run() and checks the suggest command, and the
 * column-mapping options of preview and export, against workbook fixtures. The helpers parse
 * stdout as a JSON object, flatten a kind-to-column object into one comparable string, and build a
 * JSON preview command line. Suggest is checked in both workbook formats for its JSON keys, first
 * data row and columns, for its text output, and for its exit codes. Preview and export are
 * checked for which mapping option wins, for the last-row and subtotal rules agreeing across the
 * run, its CSV report and the preview, and for warnings that do not stop the export.
 */
#include "CliTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// SPECEXPORT_TEST_DATA must be a string literal, because adjacent literals are joined at compile
// time; every fixture path below is built on this directory.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/engine/");
const QString bill = dataDir + QStringLiteral("realistic-bill.xlsx");

// A parse error or a non-object document is recorded as a non-fatal failure that shows the
// captured text. An empty object is then returned, so the caller's own checks still run and fail
// with their own messages.
QJsonObject jsonOf(const Result &r)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(r.outBytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_TRUE(document.isObject());
    return document.object();
}

// "Number=A Code=B ..." of a {"KIND": "L"} object, in the object's (sorted) key order.
QString columnsText(const QJsonObject &columns)
{
    // Worked example: {"Number":"A","Code":"B"} gives "Code=B Number=A", and an empty object gives
    // an empty string; the expected strings in the tests are written in this order.
    QStringList pairs;
    for (auto it = columns.begin(); it != columns.end(); ++it)
        pairs << it.key() + u'=' + it.value().toString();
    return pairs.join(u' ');
}

// The caller's extra options come after the fixed ones. --quiet keeps warnings off stderr, as the
// last test shows.
QStringList previewArguments(const QString &workbook, const QString &sheet, const QStringList &more)
{
    return QStringList{QStringLiteral("preview"), workbook, QStringLiteral("--sheet"), sheet, QStringLiteral("--json"),
                       QStringLiteral("--quiet")}
           + more;
}

} // namespace

// Both formats of the header layouts give the proposal of the engine, in the fixed JSON contract.
TEST(SuggestCli, ProposesTheColumnsOfHeaderLayouts)
{
    // One sheet of the header-layouts workbook, the data type to suggest for, the expected first
    // data row, and the expected columns in the sorted form that columnsText produces.
    struct Case
    {
        const char *sheet;
        const char *dataType;
        int firstRow;
        const char *columns;
        const char *matchedCount;
    };
    // The same sheet gives different kinds per data type: on the first sheet F is PZ for rates and
    // Price for materials. The last sheet has no header, so firstRow is 0 and no columns are
    // proposed.
    const Case cases[] = {
        {"Простой", "rates", 2, "Caption=C Code=B Comment=H Count=E Number=A PZ=F Unit=D", nullptr},
        {"Простой", "materials", 2, "Caption=C Code=B Comment=H Count=E Number=A Price=F Unit=D", nullptr},
        {"Два уровня", "machines", 9, "Caption=C Code=B Count=D Number=A Price=E PriceZPM=H", nullptr},
        {"Перемешаны", "materials", 2, "Caption=D Code=E Comment=A Count=B Unit=G", nullptr},
        {"Неясно", "rates", 2, "Caption=C Unit=D", nullptr},
        {"Без заголовка", "rates", 0, "", nullptr},
    };
    // Each case runs against both the .xlsx and the .xls copy of the workbook, so both readers
    // must yield the same proposal.
    for (const char *extension : {"xlsx", "xls"}) {
        const QString workbook = dataDir + QStringLiteral("header-layouts.") + QLatin1String(extension);
        for (const Case &c : cases) {
            // Labels a failure with format, sheet and data type, since one loop covers 2 × 6 = 12
            // runs.
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(extension), QString::fromUtf8(c.sheet), QLatin1String(c.dataType)).toStdString());
            const Result r = run({QStringLiteral("suggest"), workbook, QStringLiteral("--sheet"), QString::fromUtf8(c.sheet),
                                  QStringLiteral("--data-type"), QLatin1String(c.dataType), QStringLiteral("--json")});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QJsonObject o = jsonOf(r);
            // keys() is sorted, so this pins the exact set of top-level keys; adding or dropping a
            // field breaks the test.
            EXPECT_EQ(o.keys(), (QStringList{QStringLiteral("columns"), QStringLiteral("firstRow"), QStringLiteral("matched")}));
            // The default of -1 makes a missing firstRow fail instead of reading as 0, which is
            // the value the headerless case expects.
            EXPECT_EQ(o.value(QStringLiteral("firstRow")).toInt(-1), c.firstRow);
            EXPECT_EQ(columnsText(o.value(QStringLiteral("columns")).toObject()), QString::fromUtf8(c.columns));
            // Each proposed kind must have a matched entry, and there must be no other entries;
            // the matched header texts themselves are checked in the text-output test below.
            EXPECT_EQ(o.value(QStringLiteral("matched")).toObject().keys(), o.value(QStringLiteral("columns")).toObject().keys());
            // A sheet without a header is read all the same, and said.
            EXPECT_EQ(r.err.contains(QStringLiteral("предупреждение: ")), c.firstRow == 0) << r.err.toStdString();
        }
    }
}

// Without --json the tool prints the first data row and then one line per kind: the padded name,
// the column letter, and the matched header in guillemets, with two-level headers joined by " / ".
// Kinds are listed in the tool's own order, not sorted. The sheet is asked for in lower case, and
// the exact stderr check shows that the tool takes «Смета» instead and says so. No --data-type is
// passed here.
TEST(SuggestCli, TextNamesEachKindItsColumnAndTheHeaderMatched)
{
    const Result r = run({QStringLiteral("suggest"), bill, QStringLiteral("--sheet=смета")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.toStdString(), "Первая строка данных: 10\n"
                                   "Number     A  «№ п/п»\n"
                                   "Code       B  «Обоснование»\n"
                                   "Unit       D  «Ед. изм.»\n"
                                   "Count      E  «Кол-во»\n"
                                   "Caption    C  «Наименование работ и затрат»\n"
                                   "PZ         G  «Стоимость единицы, руб. / всего»\n"
                                   "OZP        H  «Стоимость единицы, руб. / оплаты труда»\n"
                                   "EM         I  «Стоимость единицы, руб. / эксплуатации машин»\n"
                                   "ZPM        J  «Стоимость единицы, руб. / в т.ч. оплаты труда машинистов»\n"
                                   "TZ         L  «Затраты труда рабочих, чел.-ч / на единицу»\n"
                                   "ResCount   N  «Расход ресурса на ед.»\n"
                                   "Comment    O  «Примечание»\n");
    EXPECT_EQ(r.err.toStdString(), "specexport-cli: листа «смета» в книге нет, взят лист «Смета»\n");
}

// The cases show exit code 2 for rejected arguments: no --sheet, --data-type=works, or --first-row
// given to suggest. They show 1 when the input cannot be used: a missing sheet, a missing file, or
// a script file passed as a workbook.
TEST(SuggestCli, ExitCodes)
{
    // The directory only supplies a path that does not exist; nothing is written into it.
    QTemporaryDir dir;
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    const Case cases[] = {
        {{QStringLiteral("suggest"), bill}, 2},
        {{QStringLiteral("suggest"), bill, QStringLiteral("--sheet=Смета"), QStringLiteral("--data-type=works")}, 2},
        {{QStringLiteral("suggest"), bill, QStringLiteral("--sheet=Смета"), QStringLiteral("--first-row=3")}, 2},
        {{QStringLiteral("suggest"), bill, QStringLiteral("--sheet=Нет такого")}, 1},
        {{QStringLiteral("suggest"), dir.filePath(QStringLiteral("missing.xlsx")), QStringLiteral("--sheet=Смета")}, 1},
        {{QStringLiteral("suggest"), dataDir + QStringLiteral("make-fixtures.py"), QStringLiteral("--sheet=Смета")}, 1},
    };
    for (const Case &c : cases) {
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(u' ').toStdString() << "\n" << r.err.toStdString();
        // A failing run must leave stdout empty, with no partial proposal.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// --auto-columns starts from the proposal; --first-row, --column and --no-column beside it win;
// --columns sets exactly its kinds.
TEST(ExportMappingCli, ColumnsFromTheHeadersAndWhatWinsOverThem)
{
    // Every case previews the first sheet, whose proposal matches the rates row of the suggest
    // test.
    const QString workbook = dataDir + QStringLiteral("header-layouts.xlsx");
    struct Case
    {
        const char *name;
        QStringList options;
        int firstRow;
        const char *columns;
    };
    const QString proposed = QStringLiteral("Caption=C Code=B Comment=H Count=E Number=A PZ=F Unit=D");
    // Position on the command line does not decide: --column and --first-row placed before
    // --auto-columns still override it. Without --auto-columns the first row is 1. With it, the
    // proposed row 2 stays even when --columns replaces every kind. --columns takes a comma list
    // and allows spaces after commas, and a later --column adds a kind to that list.
    const Case cases[] = {
        {"proposal", {QStringLiteral("--auto-columns")}, 2, "Caption=C Code=B Comment=H Count=E Number=A PZ=F Unit=D"},
        {"--column over it", {QStringLiteral("--column=PZ=G"), QStringLiteral("--auto-columns")}, 2,
         "Caption=C Code=B Comment=H Count=E Number=A PZ=G Unit=D"},
        {"--no-column over it", {QStringLiteral("--auto-columns"), QStringLiteral("--no-column=Comment")}, 2,
         "Caption=C Code=B Count=E Number=A PZ=F Unit=D"},
        {"--first-row over it", {QStringLiteral("--first-row=5"), QStringLiteral("--auto-columns")}, 5,
         "Caption=C Code=B Comment=H Count=E Number=A PZ=F Unit=D"},
        {"--columns alone", {QStringLiteral("--columns=Number=A,Caption=C")}, 1, "Caption=C Number=A"},
        {"--columns over it, first row kept", {QStringLiteral("--auto-columns"), QStringLiteral("--columns"), QStringLiteral("Caption=C, Count=E")},
         2, "Caption=C Count=E"},
        {"--column after --columns", {QStringLiteral("--columns=Caption=C"), QStringLiteral("--column=Unit=D")}, 1, "Caption=C Unit=D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = run(previewArguments(workbook, QStringLiteral("Простой"), c.options));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject o = jsonOf(r);
        EXPECT_EQ(o.value(QStringLiteral("firstRow")).toInt(), c.firstRow);
        EXPECT_EQ(columnsText(o.value(QStringLiteral("columns")).toObject()), QString::fromUtf8(c.columns));
    }
    Q_UNUSED(proposed);
}

// The last data row and the skipped subtotals reach the run, its summary, --report and the preview alike.
TEST(ExportMappingCli, LastRowAndSkippedTotalsInTheRunTheReportAndThePreview)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QString report = dir.filePath(QStringLiteral("rows.csv"));
    // One list feeds both the export and the preview, so any difference in their row results comes
    // from the commands, not from the options.
    const QStringList mapping{QStringLiteral("--auto-columns"), QStringLiteral("--include-resource"), QStringLiteral("--last-row=24"),
                              QStringLiteral("--skip-totals")};
    const Result exported = run(QStringList{QStringLiteral("export"), bill, QStringLiteral("--sheet=Смета"), QStringLiteral("--out"), out,
                                            QStringLiteral("--report"), report, QStringLiteral("--report-format=csv-comma"),
                                            QStringLiteral("--json")}
                                + mapping);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    const QJsonObject counts = jsonOf(exported).value(QStringLiteral("counts")).toObject();
    // With rows past 24 and the subtotals left out, the run counts 4 positions in 2 chapters.
    EXPECT_EQ(counts.value(QStringLiteral("positions")).toInt(), 4);
    EXPECT_EQ(counts.value(QStringLiteral("chapters")).toInt(), 2);

    // The csv-comma report ends its lines with CR LF. Splitting on that pair leaves a header line
    // followed by one line per sheet row, so line index i is sheet row i.
    const QStringList lines = QString::fromUtf8(readAll(report)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // --rows=100 must cover every row the report lists, because the size check below depends on
    // it.
    const Result preview = run(previewArguments(bill, QStringLiteral("Смета"), mapping + QStringList{QStringLiteral("--rows=100")}));
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    const QJsonArray rows = jsonOf(preview).value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(rows.size() + 1, lines.size());
    // Preview row i is compared with report line i+1: field 0 is the row number, field 1 the
    // result and field 4 the reason.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows[i].toObject();
        const QStringList fields = lines[i + 1].split(u',');
        EXPECT_EQ(QString::number(row.value(QStringLiteral("row")).toInt()), fields[0]);
        EXPECT_EQ(row.value(QStringLiteral("result")).toString(), fields[1]) << fields[0].toStdString();
        EXPECT_EQ(row.value(QStringLiteral("reason")).toString(), fields[4]) << fields[0].toStdString();
    }
    // Rows 16 and 24 are skipped as totals or captions, and row 26 as lying past --last-row=24.
    EXPECT_EQ(lines[16].section(u',', 0, 4), QStringLiteral("16,пропущена,,,итог или подпись"));
    EXPECT_EQ(lines[24].section(u',', 0, 4), QStringLiteral("24,пропущена,,,итог или подпись"));
    EXPECT_EQ(lines[26].section(u',', 0, 4), QStringLiteral("26,пропущена,,,после последней строки данных"));
}

// What looks wrong is said on stderr as warnings; the export still runs, and --quiet says nothing.
TEST(ExportMappingCli, ProblemsAreWarningsAndTheExportStillRuns)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QStringList arguments{QStringLiteral("export"), bill, QStringLiteral("--sheet=Смета"), QStringLiteral("--out"), out,
                                QStringLiteral("--first-row=100")};
    const Result r = run(arguments);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: предупреждение: ")));
    EXPECT_TRUE(QFile::exists(out));
    // The same arguments with --quiet must leave stderr completely empty.
    const Result quiet = run(arguments + QStringList{QStringLiteral("--quiet")});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, QString());
}
