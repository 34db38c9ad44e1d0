/*
 * End-to-end tests of specexport-cli. Each test starts the program with a list of arguments, then
 * checks its exit code, the exact Russian messages on standard error, standard output and the
 * files it wrote. Exports are compared byte for byte with reference XML from the engine test data.
 * Price-base outputs are searched for the pieces each switch must add or drop. The tests keep
 * three exit codes apart: 0 for success, 2 for wrong usage found from the arguments alone, and 1
 * for a failure met while reading or writing files.
 */
#include "AnsiCodec.h"
#include "CliTestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The workbook below holds the sheets Смета, Ресурсы, До позиций, Цены, Скрытые and Пустой in that
// order, as the sheets test shows, and most cases pick one of them with --sheet.
const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/engine");
const QString workbook = dataDir + QStringLiteral("/export-rules.xlsx");

// Maps a case name to its reference export, e.g. "rows" to dataDir + "/expected/rows.xml", read
// whole as bytes.
QByteArray expected(const char *name)
{
    return readAll(dataDir + QStringLiteral("/expected/%1.xml").arg(QLatin1String(name)));
}

} // namespace

// Help goes to standard output with exit 0 and nothing on standard error; it is reached as --help
// for the whole program, and as --help or -h after a command name.
TEST(Cli, HelpForTheProgramAndEachCommand)
{
    const Result main = run({QStringLiteral("--help")});
    EXPECT_EQ(main.exitCode, 0);
    EXPECT_TRUE(main.out.contains(QStringLiteral("specexport-cli sheets WORKBOOK")));
    EXPECT_TRUE(main.err.isEmpty());
    const Result exportHelp = run({QStringLiteral("export"), QStringLiteral("--help")});
    EXPECT_EQ(exportHelp.exitCode, 0);
    // The export help must describe the KIND=LETTER form of --column and list the data kinds, of
    // which ResCount is checked.
    EXPECT_TRUE(exportHelp.out.contains(QStringLiteral("--column KIND=LETTER")));
    EXPECT_TRUE(exportHelp.out.contains(QStringLiteral("ResCount")));
    const Result sheetsHelp = run({QStringLiteral("sheets"), QStringLiteral("-h")});
    EXPECT_EQ(sheetsHelp.exitCode, 0);
    // A command's own help opens with that command's usage line, not the program's.
    EXPECT_TRUE(sheetsHelp.out.startsWith(QStringLiteral("Использование: specexport-cli sheets WORKBOOK")));
}

// Every wrong call exits with 2, prints nothing on standard output, and writes no output file even
// though --out names a path that could be written.
TEST(Cli, WrongUsageExitsWith2AndSaysWhy)
{
    QTemporaryDir dir;
    // This path lies in an existing folder, so the final check shows that no case got as far as
    // writing.
    const QString out = dir.filePath(QStringLiteral("never-written.xml"));
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const QString sheet = QStringLiteral("--sheet=Смета");
    const QString outOption = QStringLiteral("--out=") + out;
    // Each message is checked as a prefix after "specexport-cli: ", so a case that spells out the
    // "Справка" line also pins the help hint, while shorter ones check only the first words. A
    // misspelt option close to a known one gets a suggestion (--verbos, --colum), an unrelated one
    // (--everything) gets none. Options of another command are refused by name, and --column needs
    // a known kind and one letter from A to Z. Bad values are quoted back as the user typed them.
    const Case cases[] = {
        {{}, QStringLiteral("не задана команда\nСправка: specexport-cli --help\n")},
        {{QStringLiteral("convert")}, QStringLiteral("неизвестная команда «convert»")},
        {{QStringLiteral("sheets")}, QStringLiteral("не задан файл книги")},
        {{QStringLiteral("sheets"), workbook, workbook}, QStringLiteral("лишний аргумент")},
        {{QStringLiteral("export"), workbook, outOption}, QStringLiteral("не задан лист (--sheet)")},
        {{QStringLiteral("export"), workbook, sheet}, QStringLiteral("не задан файл XML (--out)")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--verbos")},
         QStringLiteral("неизвестный параметр «--verbos»; возможно, имелся в виду «--verbose»\nСправка: specexport-cli export --help\n")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--colum=Code=B")},
         QStringLiteral("неизвестный параметр «--colum»; возможно, имелся в виду «--column»\n")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--everything")},
         QStringLiteral("неизвестный параметр «--everything»\nСправка: specexport-cli export --help\n")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--quiet"), QStringLiteral("--verbose")},
         QStringLiteral("--quiet и --verbose исключают друг друга")},
        {{QStringLiteral("sheets"), workbook, QStringLiteral("--sheet=A")},
         QStringLiteral("неизвестный параметр «--sheet»\nСправка: specexport-cli sheets --help\n")},
        {{QStringLiteral("export"), workbook, sheet, QStringLiteral("--out=-"), QStringLiteral("--report"), QStringLiteral("-")},
         QStringLiteral("--out и --report не могут оба быть «-»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--report-format"), QStringLiteral("xlsx")},
         QStringLiteral("--report-format: недопустимое значение «xlsx»; допустимы: csv, csv-comma")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--column"), QStringLiteral("Price2=A")},
         QStringLiteral("--column: неизвестный вид данных «Price2»; допустимы: Number, Code, Unit, Count, Price, Caption, Caption1, PriceZPM, PZ, OZP, EM, ZPM, MAT, TZ, TZM, ResCount, Comment\n")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--column"), QStringLiteral("Code=AB")},
         QStringLiteral("--column: столбец задаётся одной латинской буквой от A до Z, задано «AB»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--column"), QStringLiteral("Code=1")},
         QStringLiteral("--column: столбец задаётся одной латинской буквой от A до Z, задано «1»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--column"), QStringLiteral("Code")},
         QStringLiteral("--column: ожидается KIND=LETTER, задано «Code»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--no-column")},
         QStringLiteral("--no-column: не задано значение")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--price-level"), QStringLiteral("2000")},
         QStringLiteral("--price-level: недопустимое значение «2000»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--data-type=resources")},
         QStringLiteral("--data-type: недопустимое значение «resources»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--first-row"), QStringLiteral("3a")},
         QStringLiteral("--first-row: «3a» - не целое число")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--first-row"), QStringLiteral("0")},
         QStringLiteral("--first-row: номер первой строки данных - целое число от 1, задано «0»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--decimal-separator"), QStringLiteral(",,")},
         QStringLiteral("--decimal-separator: допустимы «,» и «.», задано «,,»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--decimal-separator=;")},
         QStringLiteral("--decimal-separator: допустимы «,» и «.», задано «;»")},
        {{QStringLiteral("export"), workbook, sheet, outOption, QStringLiteral("--rows=5")},
         QStringLiteral("параметр «--rows» не относится к команде export")},
        {{QStringLiteral("preview"), workbook, sheet, outOption}, QStringLiteral("параметр «--out» не относится к команде preview")},
        {{QStringLiteral("preview"), workbook, sheet, QStringLiteral("--rows"), QStringLiteral("0")},
         QStringLiteral("--rows: ожидается целое число не меньше 1, задано «0»")},
        {{QStringLiteral("preview"), workbook}, QStringLiteral("не задан лист (--sheet)")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: ") + c.message)) << r.err.toStdString();
        // Usage errors go to standard error only.
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Checked once after all cases, since every case shares this --out path.
    EXPECT_FALSE(QFile::exists(out));
}

// Both workbook formats must list the same sheets in workbook order, one per line, hidden and
// empty sheets included, with nothing on standard error.
TEST(Cli, SheetsListsTheWorksheetsInOrder)
{
    for (const char *extension : {"xlsx", "xls"}) {
        const Result r = run({QStringLiteral("sheets"), dataDir + QStringLiteral("/export-rules.") + QLatin1String(extension)});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.toStdString(), "Смета\nРесурсы\nДо позиций\nЦены\nСкрытые\nПустой\n");
        EXPECT_TRUE(r.err.isEmpty());
    }
    QTemporaryDir dir;
    // Its folder is missing too; the run fails on the input with exit 1, and the message quotes
    // the path as given.
    const QString absent = dir.filePath(QStringLiteral("missing/book.xlsx"));
    const Result missing = run({QStringLiteral("sheets"), absent});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, QStringLiteral("specexport-cli: Файл «%1» не найден\n").arg(absent));
}

// Each case runs export with its own options added to a shared set, and must write exactly the
// reference XML for that case.
TEST(Cli, ExportWritesTheSameFileAsTheEngine)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    struct Case
    {
        const char *expected;
        QStringList options;
    };
    const Case cases[] = {
        {"rows", {QStringLiteral("--sheet"), QStringLiteral("Смета"), QStringLiteral("--first-row"), QStringLiteral("3")}},
        {"rows-fewer-columns",
         {QStringLiteral("--sheet=Смета"), QStringLiteral("--first-row=3"), QStringLiteral("--no-column"), QStringLiteral("Code"),
          QStringLiteral("--no-column"), QStringLiteral("caption1")}},
        {"resources",
         {QStringLiteral("--sheet=Ресурсы"), QStringLiteral("--include-resource"), QStringLiteral("--column"), QStringLiteral("ResCount=p")}},
        {"machines-1984",
         {QStringLiteral("--sheet=Цены"), QStringLiteral("--data-type"), QStringLiteral("machines"), QStringLiteral("--price-level"),
          QStringLiteral("1984")}},
        {"materials-2001",
         {QStringLiteral("--sheet=Цены"), QStringLiteral("--data-type=materials"), QStringLiteral("--price-level=2001")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // Removing the previous case's file keeps a run that writes nothing from passing on stale
        // output.
        QFile::remove(out);
        // The shared options come first: a comma as decimal separator, and --quiet. The cases mix
        // "--opt value" with "--opt=value", and give a kind in lower case (caption1) and a column
        // letter in lower case (ResCount=p); all of these must be accepted.
        const Result r = run(QStringList{QStringLiteral("export"), workbook, QStringLiteral("--out"), out,
                                         QStringLiteral("--decimal-separator"), QStringLiteral(","), QStringLiteral("--quiet")}
                             + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString(); // --quiet leaves only errors
        EXPECT_TRUE(r.out.isEmpty());
        // Comparing as std::string makes a mismatch show both texts in the failure message.
        EXPECT_EQ(QString::fromUtf8(readAll(out)).toStdString(), QString::fromUtf8(expected(c.expected)).toStdString());
    }
}

// The ini written below moves the run away from the "rows" case, and the options bring it back, so
// the result must equal that case's reference file.
TEST(Cli, SettingsFileIsTheStartingPointAndOptionsOverrideIt)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Setting.ini"));
    // First row 3, data type machines, the code column moved away and unchecked caption 1.
    ASSERT_TRUE(writeFile(ini, "[FirstRow]\r\nValue=3\r\n[DataType]\r\nDataTypeItemIndex=1\r\n[CommentText]\r\n1=26\r\n"
                               "[CheckBoxChecked]\r\n6=0\r\n"));
    const QByteArray before = readAll(ini);
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    // The options set the data type back to rates and place Code at B and Caption1 at G. The first
    // row, 3, still comes from the ini, as the "rows" case passed --first-row 3 itself.
    const Result r = run({QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out"), out,
                          QStringLiteral("--settings"), ini, QStringLiteral("--data-type=rates"), QStringLiteral("--column=Code=B"),
                          QStringLiteral("--column"), QStringLiteral("Caption1=G"), QStringLiteral("--decimal-separator=,")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(readAll(out)).toStdString(), QString::fromUtf8(expected("rows")).toStdString());
    EXPECT_EQ(readAll(ini), before); // the settings file is only read
}

// With no --decimal-separator the prices are expected with a point. A column the chosen data type
// does not use is warned about on standard error, and the export still succeeds.
TEST(Cli, LocaleDecimalSeparatorAndUnavailableColumns)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const Result r = run({QStringLiteral("export"), workbook, QStringLiteral("--sheet=Цены"), QStringLiteral("--out"), out,
                          QStringLiteral("--data-type=machines"), QStringLiteral("--column"), QStringLiteral("PZ=C")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: столбец PZ не используется при выбранном типе данных\n")))
        << r.err.toStdString();
    const QByteArray written = readAll(out);
    // The written PriceCurr values show the point as decimal separator.
    EXPECT_TRUE(written.contains("<PriceCurr PZ=\"1234.56\" EM=\"1234.56\" ZM=\"150\"/>")) << written.toStdString();
}

// Failures found while reading inputs exit with 1, print exactly one line naming the file or
// sheet, and leave an existing output file untouched.
TEST(Cli, FailedRunsExitWith1AndLeaveTheOldFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    // Existing content that the failing runs must not replace.
    ASSERT_TRUE(writeFile(out, "previous"));
    const QString absentBook = dir.filePath(QStringLiteral("missing/book.xlsx"));
    const QString absentSettings = dir.filePath(QStringLiteral("missing/Setting.ini"));
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // Each case gives everything after --out: a missing workbook, a missing sheet (whose message
    // lists the sheets the book has), and a missing settings file.
    const Case cases[] = {
        {{absentBook, QStringLiteral("--sheet=Смета")}, QStringLiteral("Файл «%1» не найден").arg(absentBook)},
        {{workbook, QStringLiteral("--sheet=Нет")},
         QStringLiteral("Лист «Нет» не найден в книге «%1»; листы книги: «Смета», «Ресурсы», «До позиций», «Цены», «Скрытые», «Пустой»")
             .arg(workbook)},
        {{workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--settings"), absentSettings},
         QStringLiteral("Файл настроек «%1» не найден").arg(absentSettings)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // --out comes before the workbook here, so options may precede the positional argument.
        const Result r = run(QStringList{QStringLiteral("export"), QStringLiteral("--out"), out} + c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.toStdString(), (QStringLiteral("specexport-cli: ") + c.message + QLatin1Char('\n')).toStdString());
        EXPECT_EQ(readAll(out), QByteArray("previous"));
    }
    // The output file stands where a folder is needed, so this path cannot be created; the message
    // must name the path, and the file keeps its text.
    const QString blocked = out + QStringLiteral("/inside.xml");
    const Result r = run({QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out"), blocked});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(blocked)) << r.err.toStdString();
    EXPECT_EQ(readAll(out), QByteArray("previous"));
}

// A cell that cannot be read gives a message with the cell address, and the export goes on: exit
// 0, and a position is still written.
TEST(Cli, UnreadableCellsGoToStderrAndTheExportGoesOn)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const Result r = run({QStringLiteral("export"), dataDir + QStringLiteral("/unreadable-cell.xlsx"), QStringLiteral("--sheet=Лист1"),
                          QStringLiteral("--out"), out});
    EXPECT_EQ(r.exitCode, 0);
    // Only the workbook's file name appears, not the full path that was passed in.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: «unreadable-cell.xlsx», D1: Ошибка чтения данных: колонка i 4 строка j 1\n")))
        << r.err.toStdString();
    EXPECT_TRUE(readAll(out).contains("<Position Caption=\"Разработка грунта\""));
}

TEST(Cli, Version)
{
    const Result result = run({QStringLiteral("--version")});
    EXPECT_EQ(result.exitCode, 0);
    // The version text comes from the SPECEXPORT_VERSION build macro and goes to standard output.
    EXPECT_EQ(result.out, QStringLiteral("specexport-cli %1\n").arg(QStringLiteral(SPECEXPORT_VERSION)));
}

// The report of an export and the preview of the same settings come from one classification.
TEST(Cli, ReportAndPreviewSayWhatEachRowBecomes)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QString report = dir.filePath(QStringLiteral("rows.csv"));
    // The report is a CSV of how each sheet row was classified, written beside the export.
    const QStringList exportArguments{QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--first-row=3"),
                                      QStringLiteral("--out"), out, QStringLiteral("--report"), report};
    const Result exported = run(exportArguments);
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    // As a spreadsheet set up for Russian opens it: ";" between fields, a byte-order mark first.
    const QByteArray bytes = readAll(report);
    // mid(3) drops that mark before the text is split on CRLF.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 18 + 2); // header, 18 rows, the empty text after the last line end
    EXPECT_EQ(lines[0], QStringLiteral("Строка;Результат;Раздел;Позиция;Причина;№ позиции;Обоснование;Наименование;Единица измерения;Количество"));
    EXPECT_EQ(lines[1], QStringLiteral("1;пропущена;;;до первой строки данных;Ведомость объёмов работ;;;;"));
    // A field that holds a line break is quoted, and the Count keeps the cell's own text with its
    // comma. The bare "\n" inside it is no CRLF, so the split keeps row 3 as one line.
    EXPECT_EQ(lines[3], QStringLiteral("3;позиция;1;1;;1;01-01-001-01;Разработка грунта;1000 м3;\"12,5\n(по проекту)\""));
    EXPECT_EQ(lines[6], QStringLiteral("6;раздел;2;;;Раздел 2. Кровля;;;;"));
    // section(';', 0, 4) takes the first five fields: row, result, section, position and reason.
    EXPECT_EQ(lines[8].section(QLatin1Char(';'), 0, 4), QStringLiteral("8;пропущена;;;одно значение, не раздел, ячейка A не объединена"));
    EXPECT_EQ(lines[10].section(QLatin1Char(';'), 0, 4), QStringLiteral("10;пропущена;;;ячейка A объединена не на всю ширину"));
    // Row 18 is the seventh position, in section 3.
    EXPECT_EQ(lines[18].section(QLatin1Char(';'), 0, 4), QStringLiteral("18;позиция;3;7;"));

    // The plain form, and the same rows in the preview.
    const Result comma = run(exportArguments + QStringList{QStringLiteral("--report-format=csv-comma")});
    ASSERT_EQ(comma.exitCode, 0) << comma.err.toStdString();
    const QByteArray plain = readAll(report);
    EXPECT_TRUE(plain.startsWith("Строка,Результат,Раздел,Позиция,Причина,№ позиции,Обоснование,Наименование,Единица измерения,Количество\r\n"));
    EXPECT_TRUE(plain.contains("\r\n8,пропущена,,,\"одно значение, не раздел, ячейка A не объединена\","));
    // The preview prints the classification on standard output, and --rows 10 limits it to ten
    // rows after the header.
    const Result preview = run({QStringLiteral("preview"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--first-row=3"),
                                QStringLiteral("--rows"), QStringLiteral("10")});
    ASSERT_EQ(preview.exitCode, 0) << preview.err.toStdString();
    // The preview classifies alike, and shows every kind exported under its column letter.
    const QStringList plainLines = QString::fromUtf8(plain).split(QStringLiteral("\r\n"));
    const QStringList previewLines = preview.out.split(QStringLiteral("\r\n"));
    // The header, ten rows, and the empty text after the final CRLF.
    ASSERT_EQ(previewLines.size(), 12);
    EXPECT_EQ(previewLines[0], QStringLiteral("Строка,Результат,Раздел,Позиция,Причина,№ позиции (A),Обоснование (B),Наименование (F),"
                                              "Наименование (доп. столбец) (G),Единица измерения (C),Количество (D),ПЗ (I),ОЗП (J),ЕМ (K),"
                                              "ЗПМ (L),МАТ (M),ТЗ (N),ТЗМ (O),Примечание (Q)"));
    // The first five fields, the classification itself, must match the csv-comma report row for
    // row; the quoted line break in row 3 keeps the indexes aligned in both lists.
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(previewLines[i].section(u',', 0, 4), plainLines[i].section(u',', 0, 4)) << i;
    // Unlike the report, the preview shows the extra caption and price columns; the Count and the
    // value "2,5" are quoted because they hold commas.
    EXPECT_EQ(previewLines[3], QStringLiteral("3,позиция,1,1,,1,01-01-001-01,Разработка грунта,экскаватором,1000 м3,\"12,5\n(по проекту)\","
                                              "1234.5,100,200,30,0,\"2,5\",,котлован"));

    // With --include-resource the second row of the Ресурсы sheet becomes a resource row of
    // position 1 in section 1. --rows=2 gives the header, two rows and the trailing empty text.
    const Result resources = run({QStringLiteral("preview"), workbook, QStringLiteral("--sheet=Ресурсы"), QStringLiteral("--include-resource"),
                                  QStringLiteral("--rows=2")});
    const QStringList resourceLines = resources.out.split(QStringLiteral("\r\n"));
    ASSERT_EQ(resourceLines.size(), 4);
    EXPECT_TRUE(resourceLines[1].startsWith(QStringLiteral("1,позиция,1,1,,"))) << resources.out.toStdString();
    EXPECT_TRUE(resourceLines[2].startsWith(QStringLiteral("2,ресурсная строка,1,1,,"))) << resources.out.toStdString();
}

TEST(Cli, AReportThatCannotBeWrittenStopsTheExportBeforeItStarts)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const Result r = run({QStringLiteral("export"), workbook, QStringLiteral("--sheet=Смета"), QStringLiteral("--out"), out,
                          QStringLiteral("--report"), QStringLiteral("/proc/rows.csv")});
    // A report under /proc fails with exit 1, and the message names the folder. out.xml is never
    // created, so the report target is checked before the export is written.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.toStdString(), "specexport-cli: Нельзя записать файл «/proc/rows.csv»: папка «/proc» закрыта для записи\n");
    EXPECT_FALSE(QFile::exists(out));
}

// info prints the document kind and, per container, counts of sections, elements and expenses; the
// three files cover rates, a price list and indexes.
TEST(Cli, PricebaseInfoDescribesEachDocumentKind)
{
    struct Case { const char *file; QString kind; QString line; };
    const Case cases[] = {
        {"rates.xml", QStringLiteral("Вид документа: данные нормативной базы, тип ERs"),
         QStringLiteral("  Chapters: разделов 2, элементов 2, расходов 2")},
        {"price.xml", QStringLiteral("Вид документа: прайс-лист"), QStringLiteral("  MachineList: разделов 1, элементов 2, расходов 0")},
        {"index.xml", QStringLiteral("Вид документа: индексы"), QStringLiteral("  IndexAddOnTypes: разделов 0, элементов 1, расходов 0")},
    };
    for (const Case &c : cases) {
        const Result r = run({QStringLiteral("pricebase"), QStringLiteral("info"), priceBaseFile(c.file)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(c.kind)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(c.line)) << r.out.toStdString();
        EXPECT_TRUE(r.err.isEmpty());
    }
    // rates.xml also lists its zones: the count, then the number and name of each zone, indented.
    const Result zones = run({QStringLiteral("pricebase"), QStringLiteral("info"), priceBaseFile("rates.xml")});
    EXPECT_TRUE(zones.out.contains(QStringLiteral("Зоны: 2\n  1 Зона 1\n  2 Зона 2\n")));
}

// Wrong calls of the pricebase group exit with 2, and no case writes the out path; the help of a
// subcommand still exits with 0.
TEST(Cli, PricebaseWrongUsageExitsWith2)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QString rates = priceBaseFile("rates.xml");
    struct Case { QStringList arguments; QString message; };
    const QString pb = QStringLiteral("pricebase");
    const QString rw = QStringLiteral("rewrite");
    // Errors in the group itself carry the "pricebase:" prefix. Switches such as --sort-chapters
    // take no value, and an option of rewrite is unknown to info, with a help hint that names the
    // subcommand.
    const Case cases[] = {
        {{pb}, QStringLiteral("pricebase: не задана команда")},
        {{pb, QStringLiteral("show")}, QStringLiteral("pricebase: неизвестная команда «show»\nСправка: specexport-cli pricebase --help\n")},
        {{pb, rw, rates}, QStringLiteral("не задан файл для записи (--out)")},
        {{pb, rw, QStringLiteral("--out"), out}, QStringLiteral("не задан файл нормативной базы")},
        {{pb, rw, rates, QStringLiteral("--out"), out, QStringLiteral("--exclude-write"), QStringLiteral("Folders")},
         QStringLiteral("--exclude-write: неизвестный вид контейнера «Folders»")},
        {{pb, rw, rates, QStringLiteral("--out"), out, QStringLiteral("--sort-chapters=yes")},
         QStringLiteral("--sort-chapters не принимает значения")},
        {{pb, QStringLiteral("info"), rates, QStringLiteral("--check-codes")},
         QStringLiteral("неизвестный параметр «--check-codes»\nСправка: specexport-cli pricebase info --help\n")},
        {{pb, rw, rates, QStringLiteral("--out"), out, QStringLiteral("--sort-chapter")},
         QStringLiteral("неизвестный параметр «--sort-chapter»; возможно, имелся в виду «--sort-chapters»\n"
                        "Справка: specexport-cli pricebase rewrite --help\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: ") + c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(out));
    const Result help = run({pb, rw, QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // rewrite's help lists --exclude-read with its KIND argument.
    EXPECT_TRUE(help.out.contains(QStringLiteral("--exclude-read KIND")));
}

// Failures of pricebase rewrite exit with 1 and keep the old output file; an empty result is only
// written with --save-empty.
TEST(Cli, PricebaseFailuresExitWith1AndLeaveTheOutput)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    ASSERT_TRUE(writeFile(out, "old"));
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    // A truncated tag, so the input is not recognised as any document.
    ASSERT_TRUE(writeFile(bad, "<Document"));
    const Result notXml = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), bad, QStringLiteral("--out"), out});
    EXPECT_EQ(notXml.exitCode, 1);
    EXPECT_EQ(notXml.err, QStringLiteral("specexport-cli: Содержание файла не распознано «%1»\n").arg(bad));
    // Appending machines.xml to a price list is refused as an incompatible document type, and the
    // message names the appended file.
    const Result mixed = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("price.xml"),
                              QStringLiteral("--append"), priceBaseFile("machines.xml"), QStringLiteral("--out"), out});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_EQ(mixed.err, QStringLiteral("specexport-cli: Несовместимые типы документов (строка 2) «%1»\n").arg(priceBaseFile("machines.xml")));
    // Excluding all three resource lists of price.xml on reading leaves nothing to write.
    const Result empty = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("price.xml"),
                              QStringLiteral("--exclude-read"), QStringLiteral("MachineList"), QStringLiteral("--exclude-read"),
                              QStringLiteral("MaterialList"), QStringLiteral("--exclude-read"), QStringLiteral("WorkerList"),
                              QStringLiteral("--out"), out});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.err.contains(QStringLiteral("не записан"))) << empty.err.toStdString();
    // After all three failures the old text is still there.
    EXPECT_EQ(readAll(out), "old");
    // The same exclusions with --save-empty are written anyway, with exit 0 and no Machines
    // element.
    const Result saved = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile("price.xml"),
                              QStringLiteral("--exclude-read=MachineList"), QStringLiteral("--exclude-read=MaterialList"),
                              QStringLiteral("--exclude-read=WorkerList"), QStringLiteral("--save-empty"), QStringLiteral("--out"), out});
    EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    EXPECT_FALSE(readAll(out).contains("<Machines"));
}

TEST(Cli, PricebaseBulletinAddsRowsAndKeepsTheDocument)
{
    using namespace Qt::StringLiterals;
    // The bulletin's rows join the document's bulletin; the document keeps its own root attributes,
    // type and lines. A document without a bulletin is refused, naming both files.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    struct Case
    {
        const char *file;
        const char *bulletin;
        QStringList kept;
        QString refusal;
    };
    // Cases with an empty refusal must succeed, and each kept text must appear in the output; the
    // others must fail with exactly that message.
    const Case cases[] = {
        {"machines.xml", "rates.xml",
         {u" Type=\"Machines\""_s, u"TypeName=\"СЦЭМ\""_s, u"Comment=\"Машины\""_s,
          u"<ResourceBulletin><Row Caption=\"Бюллетень\" Number=\"1-100\"><Price"_s, u"<Row Caption=\"Кран\""_s}, QString()},
        {"rates.xml", "rates.xml",
         {u"TypeName=\"ТЕР\""_s, u" Type=\"ERs\""_s, u"</Row><Row Caption=\"Бюллетень\" Number=\"1-100\"><Price"_s}, QString()},
        {"price.xml", "rates.xml", {},
         u"Бюллетень ресурсов «%1» добавляется только к данным нормативной базы, а «%2» - прайс-лист"_s.arg(
             priceBaseFile("rates.xml"), priceBaseFile("price.xml"))},
        {"index.xml", "rates.xml", {},
         u"Бюллетень ресурсов «%1» добавляется только к данным нормативной базы, а «%2» - индексы"_s.arg(
             priceBaseFile("rates.xml"), priceBaseFile("index.xml"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Removing the file first lets a refused case show that it wrote nothing.
        QFile::remove(out);
        const Result r = run({QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile(c.file),
                              QStringLiteral("--bulletin"), priceBaseFile(c.bulletin), QStringLiteral("--out"), out});
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, QStringLiteral("specexport-cli: ") + c.refusal + QLatin1Char('\n'));
            EXPECT_FALSE(QFile::exists(out));
            continue;
        }
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The output is decoded from windows-1251 before the searches, since rewrite declares that
        // encoding.
        const QString written = Cp1251::toUnicode(readAll(out));
        for (const QString &text : c.kept)
            EXPECT_TRUE(written.contains(text)) << text.toStdString() << "\n" << written.toStdString();
    }
}

// Each switch of rewrite is applied in a run of its own on the same out path and checked by what
// the written bytes contain.
TEST(Cli, PricebaseRewriteAppliesItsSwitches)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    // Runs rewrite on one price-base file with extra options, expects exit 0 and the summary line,
    // and returns the written bytes; each call overwrites the file of the call before.
    const auto rewrite = [&](const char *file, QStringList options) {
        QStringList arguments{QStringLiteral("pricebase"), QStringLiteral("rewrite"), priceBaseFile(file), QStringLiteral("--out"), out};
        arguments << options;
        const Result r = run(arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: записан файл «%1»; разделов ").arg(out))) << r.err.toStdString();
        return readAll(out);
    };
    const QByteArray plain = rewrite("price.xml", {});
    EXPECT_TRUE(plain.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    EXPECT_TRUE(plain.contains("Code=\"021141\""));
    // --prefix-groups with --machine-prefix M- must give a prefixed code, while the unprefixed
    // code still appears too.
    const QByteArray grouped = rewrite("price.xml", {QStringLiteral("--prefix-groups"), QStringLiteral("--machine-prefix"), QStringLiteral("M-")});
    EXPECT_TRUE(grouped.contains("Code=\"M-021141\""));
    EXPECT_TRUE(grouped.contains("Code=\"021141\""));
    // --exclude-write drops the material list on writing and keeps the machines.
    const QByteArray excluded = rewrite("price.xml", {QStringLiteral("--exclude-write"), QStringLiteral("MaterialList")});
    EXPECT_FALSE(excluded.contains("<Materials"));
    EXPECT_TRUE(excluded.contains("<Machines"));
    // --structure-only leaves out the zones and the price values.
    const QByteArray structure = rewrite("rates.xml", {QStringLiteral("--structure-only")});
    EXPECT_FALSE(structure.contains("<Zones"));
    EXPECT_FALSE(structure.contains("<PZ "));
    // --write-empty-attributes writes attributes even when they are empty, as Generator shows.
    const QByteArray empties = rewrite("machines.xml", {QStringLiteral("--write-empty-attributes")});
    EXPECT_TRUE(empties.contains("Generator=\"\""));
    // Appending a file to itself doubles its rows, while --check-codes with --sync-folders merges
    // the duplicates back into one row.
    const QByteArray appended = rewrite("machines.xml", {QStringLiteral("--append"), priceBaseFile("machines.xml")});
    EXPECT_EQ(appended.count("<Row "), 2);
    const QByteArray merged = rewrite("machines.xml", {QStringLiteral("--append"), priceBaseFile("machines.xml"),
                                                       QStringLiteral("--check-codes"), QStringLiteral("--sync-folders")});
    EXPECT_EQ(merged.count("<Row "), 1);
    const QByteArray bulletin = rewrite("machines.xml", {QStringLiteral("--bulletin"), priceBaseFile("rates.xml")});
    // On failure the message shows the output decoded from windows-1251.
    EXPECT_TRUE(bulletin.contains("<ResourceBulletin><Row ")) << fromCp1251(bulletin).toStdString();
    const QByteArray tree = rewrite("rates.xml", {QStringLiteral("--tree-only"), QStringLiteral("--write-empty-chapters")});
    // --tree-only with --write-empty-chapters must leave no Row whose Caption starts with this
    // windows-1251 byte.
    EXPECT_FALSE(tree.contains("<Row Caption=\"\xE4"));
    const QByteArray broken = rewrite("rates.xml", {QStringLiteral("--break-numbers"), QStringLiteral("--glue-captions")});
    // --break-numbers with --glue-captions must give the joined caption, searched here as
    // windows-1251 bytes.
    EXPECT_TRUE(broken.contains("Caption=\"\xD2\xF0\xF3\xE1\xFB: \xE4\xE8\xE0\xEC\xE5\xF2\xF0 50")); // "Трубы: диаметр 50"
}
