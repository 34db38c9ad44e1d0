/*
 * Tests the estimate command of the command-line tool by running it with argument lists and
 * checking the exit code, the out and err texts, and the files left on disk. It covers both
 * subcommands: from-pricebase writes one estimate from a rates document, and to-pricebase writes
 * one document per collection code found in a positions file. Usage errors are expected to give
 * exit code 2, refused conversions 1 and success 0, with every err line prefixed "specexport-cli:
 * " and out left empty on failure. Many tests end by listing the output folder, which shows that a
 * failure writes nothing and that to-pricebase writes all its files or none. The last test calls
 * uniqueSafeFileNames directly, using the same renaming rules seen in the file names to-pricebase
 * writes.
 */
#include "CliTestSupport.h"
#include "EstimateCommandLine.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Pasting the macro next to a literal only compiles if SPECEXPORT_TEST_DATA expands to a string
// literal.
const QString estimateData = QStringLiteral(SPECEXPORT_TEST_DATA "/estimate");
const QString rates = QStringLiteral(SPECEXPORT_TEST_DATA "/pricebase/rates.xml");
// The positions file holds collection codes of three or more parts, plus one position whose code
// is too short, which to-pricebase reports as left out.
const QString positions = estimateData + QStringLiteral("/positions_for_pricebase.xml");
const QString guide = estimateData + QStringLiteral("/work-kinds.xml");

// Prepends the command name, so each case lists only the subcommand and its options.
Result runEstimate(const QStringList &arguments)
{
    return run(QStringList{QStringLiteral("estimate")} + arguments);
}

QStringList entries(const QString &dir)
{
    // Includes hidden and system entries and leaves out "." and "..", sorted by name. An empty
    // result therefore shows that nothing at all was left behind, not even a hidden temporary
    // file.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(EstimateCli, WrongUsageExitsWith2AndSaysWhy)
{
    QTemporaryDir dir;
    // The out path lies inside dir, so the final listing shows that no case got far enough to
    // create it.
    const QString out = dir.filePath(QStringLiteral("out.xml"));
    const QString outOption = QStringLiteral("--out=") + out;
    const QString outDir = QStringLiteral("--out-dir=") + dir.path();
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    // Messages ending in "\n" pin the whole first line, such as the unknown-option text with its
    // help hint. The rest are only prefixes. The "--out-dri" case expects the nearest known option
    // to be suggested. The lowercase "ers" case shows that type names are matched
    // case-sensitively. Two input files give the "extra argument" message.
    const Case cases[] = {
        {{}, QStringLiteral("estimate: не задана команда")},
        {{QStringLiteral("merge")}, QStringLiteral("estimate: неизвестная команда «merge»")},
        {{QStringLiteral("from-pricebase"), outOption}, QStringLiteral("не задан файл нормативной базы")},
        {{QStringLiteral("from-pricebase"), rates}, QStringLiteral("не задан файл сметы для записи (--out)")},
        {{QStringLiteral("from-pricebase"), rates, outOption, QStringLiteral("--zone"), QStringLiteral("-1")},
         QStringLiteral("--zone: ожидается номер зоны от 0, задано «-1»")},
        {{QStringLiteral("from-pricebase"), rates, outOption, QStringLiteral("--zone")}, QStringLiteral("--zone: не задано значение")},
        {{QStringLiteral("from-pricebase"), rates, outOption, QStringLiteral("--base-price-level=yes")},
         QStringLiteral("--base-price-level не принимает значения")},
        {{QStringLiteral("from-pricebase"), rates, outOption, QStringLiteral("--type=ERs")},
         QStringLiteral("неизвестный параметр «--type»\nСправка: specexport-cli estimate from-pricebase --help\n")},
        {{QStringLiteral("to-pricebase"), positions, outDir, QStringLiteral("--type=ERs"), QStringLiteral("--out-dri=x")},
         QStringLiteral("неизвестный параметр «--out-dri»; возможно, имелся в виду «--out-dir»\n")},
        {{QStringLiteral("to-pricebase"), positions, QStringLiteral("--type=ERs")}, QStringLiteral("не задана папка для записи (--out-dir)")},
        {{QStringLiteral("to-pricebase"), positions, outDir}, QStringLiteral("не задан тип документов (--type)")},
        {{QStringLiteral("to-pricebase"), positions, outDir, QStringLiteral("--type=ers")},
         QStringLiteral("--type: неизвестный тип «ers»; допустимы: Machines, Materials, ERs, Rows, ESNs, WorkerScale, Cargo\n")},
        {{QStringLiteral("to-pricebase"), positions, positions, outDir, QStringLiteral("--type=ERs")}, QStringLiteral("лишний аргумент")},
    };
    for (const Case &c : cases) {
        // The joined arguments name the failing case in the report; the first case has no
        // arguments and so gives an empty trace.
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result r = runEstimate(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        // startsWith leaves room for lines that may follow the message, such as usage text.
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("specexport-cli: ") + c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // None of the usage errors may create out.xml or any other entry in the folder.
    EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST(EstimateCli, HelpNamesBothCommands)
{
    // The top-level help must show the full usage line of to-pricebase, not just the command
    // names.
    const Result all = runEstimate({QStringLiteral("--help")});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_TRUE(all.out.contains(QStringLiteral("estimate to-pricebase FILE --out-dir DIR --type TYPE")));
    // The short "-h" form also works after the subcommand and lists every accepted document type.
    const Result to = runEstimate({QStringLiteral("to-pricebase"), QStringLiteral("-h")});
    EXPECT_EQ(to.exitCode, 0);
    EXPECT_TRUE(to.out.contains(QStringLiteral("TYPE: Machines|Materials|ERs|Rows|ESNs|WorkerScale|Cargo")));
}

TEST(EstimateCli, FromPricebaseWritesAnEstimateForAZone)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("estimate.xml"));
    // Options are given both as separate words ("--out", out) and as flags with no value
    // ("--base-price-level"). This checks that the parser accepts both forms.
    const Result r = runEstimate({QStringLiteral("from-pricebase"), rates, QStringLiteral("--out"), out, QStringLiteral("--zone"),
                          QStringLiteral("1"), QStringLiteral("--base-price-level"), QStringLiteral("--work-kinds"), guide});
    // ASSERT stops the test, so the file is not read when the run failed.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    // With --out naming a file, the only text is the summary on err: the path written, one chapter
    // and two positions.
    EXPECT_EQ(r.err, QStringLiteral("specexport-cli: записан файл «%1»; разделов 1, позиций 2\n").arg(out));
    const QString written = QString::fromUtf8(readAll(out));
    EXPECT_TRUE(written.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(written.contains(QStringLiteral("Code=\"ТЕР01-1-1\"")));
    // Checks the exact price attributes written for zone 1 with --base-price-level; the whole
    // written text is printed if they differ.
    EXPECT_TRUE(written.contains(QStringLiteral("<PriceBase PZ=\"130.25\" OZ=\"11\" EM=\"5\"/>"))) << written.toStdString();
    // This caption comes from the guide passed with --work-kinds.
    EXPECT_TRUE(written.contains(QStringLiteral("Виды работ 2001г")));
    EXPECT_FALSE(written.contains(QStringLiteral("<Sign/>")));
}

TEST(EstimateCli, FromPricebaseRefusesWhatItCannotConvert)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("estimate.xml"));
    struct Case
    {
        QStringList arguments;
        QString message;
    };
    const QString priceList = QStringLiteral(SPECEXPORT_TEST_DATA "/pricebase/price.xml");
    // A separate folder keeps the inputs out of dir, which must stay empty after all the failures.
    // The absent guide sits in a subfolder that does not exist.
    QTemporaryDir brokenDir;
    const QString absentGuide = brokenDir.filePath(QStringLiteral("missing/guide.xml"));
    // An outlay without its resource.
    const QString broken = brokenDir.filePath(QStringLiteral("broken.xml"));
    // The declared encoding and CRLF match the pricebase documents, so the conversion gets past
    // reading and fails on the outlay.
    ASSERT_TRUE(writeFile(broken, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                                  "<Document DocumentType=\"{F8DBBC3C-E193-4E5A-B899-950F89F2C986}\" TypeName=\"T\" Number=\"01\" Type=\"ERs\">"
                                  "<Chapters><Chapter Caption=\"C\" Type=\"Table\" Number=\"1\"><Row Caption=\"R\" Number=\"1\">"
                                  "<MaterialList><Outlay><Count Value=\"1\"/></Outlay></MaterialList></Row></Chapter></Chapters></Document>"));
    // The zone case asks for zone 2 in a file with two zones, which are numbered 0 and 1. The last
    // case points --work-kinds at the --out path. It is refused even though that file does not
    // exist yet, because the same path is both read and written.
    const Case cases[] = {
        {{rates, QStringLiteral("--zone=2")}, QStringLiteral("В файле «%1» нет зоны 2: зон 2, номера начинаются с 0\n").arg(rates)},
        {{priceList}, QStringLiteral("Файл «%1» не является документом данных нормативной базы\n").arg(priceList)},
        // The fixed text of the library, with the file on the same line.
        {{positions}, QStringLiteral("Неизвестный тип документа XML «%1»\n").arg(positions)},
        // The library's fixed text, which names no file: the command line adds it.
        {{broken}, QStringLiteral("Индекс за пределами диапазона «%1»\n").arg(broken)},
        {{rates, QStringLiteral("--work-kinds"), absentGuide},
         QStringLiteral("Справочник видов работ «%1» не найден\n").arg(absentGuide)},
        {{rates, QStringLiteral("--work-kinds"), out}, QStringLiteral("--out: файл «%1» читается этой же командой и не может быть перезаписан\n").arg(out)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Each case adds only its input and options after a shared "--out out", so option order
        // after the subcommand does not matter.
        const Result r = runEstimate(QStringList{QStringLiteral("from-pricebase"), QStringLiteral("--out"), out} + c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        // EXPECT_EQ on the whole err means each refusal prints exactly one message line and
        // nothing else.
        EXPECT_EQ(r.err, QStringLiteral("specexport-cli: ") + c.message);
    }
    // No refusal may leave a partial estimate.xml.
    EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST(EstimateCli, ToPricebaseWritesOneFilePerCollection)
{
    QTemporaryDir dir;
    // The file name is derived from the collection code, so ТЕР01 positions go to ТЕР01.xml.
    const Result r = runEstimate({QStringLiteral("to-pricebase"), positions, QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--type"), QStringLiteral("ERs")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // With --out-dir, out lists each written path on its own line.
    EXPECT_EQ(r.out, QDir(dir.path()).filePath(QStringLiteral("ТЕР01.xml")) + QLatin1Char('\n'));
    // The second err line reports the one position whose code has fewer than three parts.
    EXPECT_EQ(r.err, QStringLiteral("specexport-cli: записан файл «%1»; разделов 5, элементов 2, расходов 2\n"
                                    "specexport-cli: не перенесено позиций 1: шифр из менее чем трёх частей - 1\n")
                         .arg(QDir(dir.path()).filePath(QStringLiteral("ТЕР01.xml"))));
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("ТЕР01.xml")});
    const QByteArray written = readAll(dir.filePath(QStringLiteral("ТЕР01.xml")));
    // to-pricebase writes windows-1251, unlike from-pricebase, which writes UTF-8.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>"));
    // The raw bytes are searched, so only ASCII text is looked for.
    EXPECT_TRUE(written.contains("Number=\"1-3-5\""));
}

TEST(EstimateCli, BothCommandsWriteNumbersWithTheDecimalSeparatorGiven)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("estimate.xml"));
    const QString made = dir.filePath(QStringLiteral("ТЕР01.xml"));
    struct Case
    {
        QStringList arguments;
        QString file;
        QStringList written;
    };
    // Cases in each pair write the same file, and each run overwrites it. Since the comma and dot
    // texts differ, a stale file from the previous case cannot satisfy the check. The separator is
    // given both as a separate word and after "=".
    const Case cases[] = {
        {{QStringLiteral("from-pricebase"), rates, QStringLiteral("--out"), out, QStringLiteral("--decimal-separator"), QStringLiteral(",")},
         out, {QStringLiteral("PZ=\"120,5\""), QStringLiteral("PriceCurr=\"120,5\"")}},
        {{QStringLiteral("from-pricebase"), rates, QStringLiteral("--out"), out, QStringLiteral("--decimal-separator=.")},
         out, {QStringLiteral("PZ=\"120.5\""), QStringLiteral("PriceCurr=\"120.5\"")}},
        {{QStringLiteral("to-pricebase"), positions, QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--type"),
          QStringLiteral("ERs"), QStringLiteral("--decimal-separator"), QStringLiteral(",")},
         made, {QStringLiteral("Value=\"1234,56\""), QStringLiteral("WorkClass=\"3,5\"")}},
        {{QStringLiteral("to-pricebase"), positions, QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--type"),
          QStringLiteral("ERs"), QStringLiteral("--decimal-separator"), QStringLiteral(".")},
         made, {QStringLiteral("Value=\"1234.56\""), QStringLiteral("WorkClass=\"3.5\"")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Result r = runEstimate(c.arguments);
        // ASSERT inside the loop abandons the remaining cases once one run fails.
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString written = QString::fromLatin1(readAll(c.file)); // the texts looked for are ASCII
        for (const QString &text : c.written)
            EXPECT_TRUE(written.contains(text)) << text.toStdString();
    }
    // A separator of more than one character is a usage error, exit code 2, not a conversion
    // failure.
    const Result wrong = runEstimate({QStringLiteral("from-pricebase"), rates, QStringLiteral("--out"), out,
                                      QStringLiteral("--decimal-separator"), QStringLiteral("ab")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("--decimal-separator: допустимы «,» и «.»"))) << wrong.err.toStdString();
}

TEST(EstimateCli, ToPricebaseNamesStayInsideTheFolder)
{
    QTemporaryDir root;
    // A nested folder lets the test check that no parent level received a file.
    const QString dir = root.filePath(QStringLiteral("a/b/out"));
    ASSERT_TRUE(QDir().mkpath(dir));
    // The modification time is taken first, so an existing /tmp/escaped.xml can be told apart from
    // one this run wrote. An absent file gives an invalid time.
    const QDateTime escapedBefore = QFileInfo(QStringLiteral("/tmp/escaped.xml")).lastModified();
    const Result r = runEstimate({QStringLiteral("to-pricebase"), estimateData + QStringLiteral("/hostile_codes.xml"), QStringLiteral("--out-dir"), dir,
                          QStringLiteral("--type"), QStringLiteral("Machines")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Names are listed in the order out prints them. An empty code becomes "document", separators
    // and dots become "_", and a repeated name gets "-2".
    const QStringList names{QStringLiteral("document.xml"), QStringLiteral("_tmp_escaped.xml"), QStringLiteral("A_1.xml"), QStringLiteral("A_1-2.xml")};
    QStringList printed;
    for (const QString &name : names)
        printed << QDir(dir).filePath(name);
    EXPECT_EQ(r.out, printed.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QStringList sorted = names;
    sorted.sort();
    // The folder listing is sorted by name, unlike the printed order, so the expected list is
    // sorted first.
    EXPECT_EQ(entries(dir), sorted);
    // Each level holds only the next folder, so nothing was written above out through a ".." in a
    // code.
    EXPECT_EQ(entries(root.path()), QStringList{QStringLiteral("a")});
    EXPECT_EQ(entries(root.filePath(QStringLiteral("a"))), QStringList{QStringLiteral("b")});
    EXPECT_EQ(entries(root.filePath(QStringLiteral("a/b"))), QStringList{QStringLiteral("out")});
    // The code "/tmp/escaped" made no file there (one another program left is not touched).
    const QFileInfo escaped(QStringLiteral("/tmp/escaped.xml"));
    // Passes if no file is there or it was left with the same time it had before the run.
    EXPECT_TRUE(!escaped.exists() || escaped.lastModified() == escapedBefore);
}

TEST(EstimateCli, ToPricebaseWritesAllFilesOrNone)
{
    QTemporaryDir dir;
    const QString earlier = dir.filePath(QStringLiteral("ТЕР01.xml"));
    // A ТЕР01.xml that already exists, with known content, shows whether a failed run touched it.
    ASSERT_TRUE(writeFile(earlier, "earlier content"));
    // A folder where the second document's file would go makes that file fail after the first is written.
    const QString mixed = dir.filePath(QStringLiteral("mixed.xml"));
    ASSERT_TRUE(writeFile(mixed, R"(<?xml version="1.0" encoding="UTF-8"?>
<Document DocumentType="{2B0470FD-477C-4359-9F34-EEBE36B7D340}"><Chapters><Chapter SysID="1"><Position Code="ТЕР01-01-001-01"/><Position Code="ФЕР02-01-001-01"/></Chapter></Chapters></Document>
)"));
    // A folder named like the second document's file makes that write fail after ТЕР01 has been
    // prepared.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ФЕР02.xml")));
    const Result r = runEstimate({QStringLiteral("to-pricebase"), mixed, QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--type=ERs")});
    // The failure reports only the blocked path. out stays empty because no file counts as
    // written.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, QStringLiteral("specexport-cli: Нельзя записать файл «%1»: это папка\n").arg(dir.filePath(QStringLiteral("ФЕР02.xml"))));
    // The earlier file keeps its content and the listing shows no temporary files, so nothing of
    // the first document was written.
    EXPECT_EQ(readAll(earlier), QByteArray("earlier content"));
    EXPECT_EQ(entries(dir.path()), (QStringList{QStringLiteral("mixed.xml"), QStringLiteral("ТЕР01.xml"), QStringLiteral("ФЕР02.xml")}));

    // Once the way is clear the earlier file is replaced.
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("ФЕР02.xml")));
    const Result again = runEstimate({QStringLiteral("to-pricebase"), mixed, QStringLiteral("--out-dir"), dir.path(), QStringLiteral("--type=ERs")});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The second run succeeds and replaces the earlier file with XML.
    EXPECT_TRUE(readAll(earlier).startsWith("<?xml"));
}

TEST(EstimateCli, ToPricebaseWithoutCollectionCodesWritesNothing)
{
    QTemporaryDir dir;
    // The folder does not exist beforehand. Finding it still absent at the end shows that it is
    // not created when nothing is to be written.
    const QString none = dir.filePath(QStringLiteral("none"));
    const Result r = runEstimate({QStringLiteral("to-pricebase"), estimateData + QStringLiteral("/new_document.xml"), QStringLiteral("--out-dir"),
                                  none, QStringLiteral("--type=ERs")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.isEmpty());
    // Only the last err line is checked, because lines about left-out positions may come before
    // it.
    EXPECT_TRUE(lastLine(r.err).contains(QStringLiteral("нет позиций с шифром из трёх и более частей; файлы не записаны"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(none));
}

// Positions without a code, or with one of fewer than three parts, are counted, and listed with --verbose.
TEST(EstimateCli, ToPricebaseSaysWhatItLeftOut)
{
    QTemporaryDir dir;
    const QString mixed = dir.filePath(QStringLiteral("mixed.xml"));
    // Position 1 is transferred. Position 2 has no code, position 4 has only a space as its code,
    // and position 3 has a two-part code.
    ASSERT_TRUE(writeFile(mixed, R"(<?xml version="1.0" encoding="UTF-8"?>
<Document DocumentType="{2B0470FD-477C-4359-9F34-EEBE36B7D340}"><Chapters><Chapter SysID="1"><Position Code="ТЕР01-01-001-01" Caption="Земля"/><Position Caption="Без шифра"/><Position Code="ТЕР01-02" Caption="Короткий"/><Position Code=" " Caption="Пробел"/></Chapter></Chapters></Document>
)"));
    const QStringList arguments{QStringLiteral("to-pricebase"), mixed, QStringLiteral("--out-dir"), dir.filePath(QStringLiteral("out")),
                                QStringLiteral("--type=ERs")};
    const Result r = runEstimate(arguments);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The second err line totals 3 left out: 2 without a code (positions 2 and 4, since a blank
    // code counts as none) and 1 with a short code.
    EXPECT_EQ(r.err.split(QLatin1Char('\n'))[1],
              QStringLiteral("specexport-cli: не перенесено позиций 3: без шифра - 2, шифр из менее чем трёх частей - 1"));
    const Result verbose = runEstimate(arguments + QStringList{QStringLiteral("--verbose")});
    // Verbose detail is grouped by reason: the no-code positions 2 and 4 come first, then the
    // short-code position 3 with its code. Positions are numbered from 1 in document order.
    EXPECT_TRUE(verbose.err.endsWith(QStringLiteral("specexport-cli:   позиция 2 «Без шифра»: без шифра\n"
                                                    "specexport-cli:   позиция 4 «Пробел»: без шифра\n"
                                                    "specexport-cli:   позиция 3 «Короткий», шифр «ТЕР01-02»: шифр из менее чем трёх частей\n")))
        << verbose.err.toStdString();
    const Result quiet = runEstimate(arguments + QStringList{QStringLiteral("--quiet")});
    // --quiet suppresses every err line, the summaries included.
    EXPECT_TRUE(quiet.err.isEmpty());
}

TEST(EstimateCli, SafeFileNames)
{
    const auto check = [](const QStringList &names, const QStringList &expected) {
        EXPECT_EQ(uniqueSafeFileNames(names), expected) << names.join(QLatin1Char('|')).toStdString();
    };
    check({QStringLiteral("ТЕР01")}, {QStringLiteral("ТЕР01")});
    // Each of the two dots and both slashes becomes "_", giving "___etc_passwd".
    check({QStringLiteral("../etc/passwd")}, {QStringLiteral("___etc_passwd")});
    // Space, dot, backslash and colon are all replaced by "_".
    check({QStringLiteral("a b.c\\d:e")}, {QStringLiteral("a_b_c_d_e")});
    // Empty names fall back to "document", and the second one is numbered "-2".
    check({QString(), QString()}, {QStringLiteral("document"), QStringLiteral("document-2")});
    // The second "A" becomes "A-2". The given "A-2" then collides with it and becomes "A-2-2". The
    // last "A" finds "A-2" taken and moves on to "A-3".
    check({QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A-2"), QStringLiteral("A")},
          {QStringLiteral("A"), QStringLiteral("A-2"), QStringLiteral("A-2-2"), QStringLiteral("A-3")});
}
