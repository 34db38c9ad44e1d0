/*
 * Tests for spec column names and letters, for which kinds each data type makes available, and for
 * reading, limiting, saving and locating Setting.ini. They also cover column sets, remembered per
 * workbook sheet or kept as named templates, stored in sections of their own. Every file lives in
 * a QTemporaryDir. writeAll puts exact bytes on disk, so hand-written or malformed text reaches
 * the loader unchanged. The expected bytes of a saved default file are compared byte for byte, so
 * any change to key order, section order or line endings shows up.
 */
#include "TestSupport.h"
#include "ColumnRules.h"
#include "ColumnSets.h"
#include "IniFile.h"
#include "Exception.h"
#include "ExportSettings.h"
#include "SpecColumn.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT in a void helper returns only from the helper; the calling test goes on and
// fails later on the file's content.
void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Bytes saveExportSettings writes for default settings: CRLF line ends and sections in this order.
// [CommentText] holds the column numbers, with key i giving column i+1 for kinds 0 to 16, and
// [CheckBoxChecked] marks every kind as checked.
const char completeDefaultFile[] =
    "[FirstRow]\r\nValue=1\r\n"
    "[IncludeResource]\r\nValue=0\r\n"
    "[DataType]\r\nDataTypeItemIndex=0\r\n"
    "[PriceLevel]\r\nPriceLevelIndex=0\r\n"
    "[CommentText]\r\n0=1\r\n1=2\r\n2=3\r\n3=4\r\n4=5\r\n5=6\r\n6=7\r\n7=8\r\n8=9\r\n9=10\r\n10=11\r\n11=12\r\n"
    "12=13\r\n13=14\r\n14=15\r\n15=16\r\n16=17\r\n"
    "[CheckBoxChecked]\r\n0=1\r\n1=1\r\n2=1\r\n3=1\r\n4=1\r\n5=1\r\n6=1\r\n7=1\r\n8=1\r\n9=1\r\n10=1\r\n11=1\r\n"
    "12=1\r\n13=1\r\n14=1\r\n15=1\r\n16=1\r\n"
    "[SpecExport]\r\nLastRow=0\r\nSkipTotals=0\r\n";

} // namespace

// The short name is matched without regard to case, but the full "scNumber" form is not. PriceZPM
// borrows ZPM's caption.
TEST(SpecColumn, NamesCaptionsAndLetters)
{
    EXPECT_EQ(specColumnName(scNumber), QStringLiteral("scNumber"));
    EXPECT_EQ(specColumnShortName(scResCount), QStringLiteral("ResCount"));
    EXPECT_EQ(specColumnCaption(scCaption1), QStringLiteral("Наименование (доп. столбец)"));
    EXPECT_EQ(specColumnCaption(scPriceZPM), specColumnCaption(scZPM));
    EXPECT_EQ(specColumnFromShortName(QStringLiteral("pricezpm")), scPriceZPM);
    EXPECT_FALSE(specColumnFromShortName(QStringLiteral("scNumber")).has_value());
    // columnLetter covers only 1 to 26; anything outside gives an empty string.
    EXPECT_EQ(columnLetter(1), QStringLiteral("A"));
    EXPECT_EQ(columnLetter(26), QStringLiteral("Z"));
    EXPECT_EQ(columnLetter(0), QString());
    EXPECT_EQ(columnLetter(27), QString());
    EXPECT_EQ(columnNumberOfLetter(QStringLiteral("AB")), 1);
    EXPECT_EQ(columnNumberOfLetter(QStringLiteral("z")), 26);
    // A digit or an empty string gives 0, which the other column functions treat as no column.
    EXPECT_EQ(columnNumberOfLetter(QStringLiteral("1")), 0);
    EXPECT_EQ(columnNumberOfLetter(QString()), 0);
}

// Column availability depends on the data type and, for rates, on the resource option: ResCount
// appears only for rates with resources, and PriceZPM only for machines.
TEST(ColumnRules, AvailabilityByDataTypeAndResourceOption)
{
    // Expected availability per kind for: rates, rates+resource, machines, materials.
    struct Row
    {
        TSpecColumn column;
        bool rates, ratesWithResource, machines, materials;
    };
    const Row rows[] = {
        {scNumber, true, true, true, true},    {scPrice, false, false, true, true},
        {scPriceZPM, false, false, true, false}, {scPZ, true, true, false, false},
        {scTZM, true, true, false, false},     {scResCount, false, true, false, false},
        {scComment, true, true, true, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(specColumnShortName(r.column).toStdString());
        EXPECT_EQ(columnAvailable(r.column, dtRates, false), r.rates);
        EXPECT_EQ(columnAvailable(r.column, dtRates, true), r.ratesWithResource);
        EXPECT_EQ(columnAvailable(r.column, dtMachines, false), r.machines);
        EXPECT_EQ(columnAvailable(r.column, dtMaterials, false), r.materials);
    }
    EXPECT_TRUE(includeResourceAvailable(dtRates));
    EXPECT_FALSE(includeResourceAvailable(dtMaterials));
}

// runColumnTable zeroes every kind that is unchecked or unavailable for the data type. A kind that
// stays keeps its default column, so Price gets 5.
TEST(ColumnRules, RunTableKeepsCheckedAvailableColumnsOnly)
{
    TColumnNumbers columns = ExportSettings::defaultColumns();
    ColumnFlags checked = ExportSettings::allChecked();
    checked[scComment] = false;
    const TColumnNumbers table = runColumnTable(columns, checked, dtMaterials, false);
    EXPECT_EQ(table[scNumber], 1);
    EXPECT_EQ(table[scPrice], 5);
    EXPECT_EQ(table[scPriceZPM], 0);
    EXPECT_EQ(table[scPZ], 0);
    EXPECT_EQ(table[scResCount], 0);
    EXPECT_EQ(table[scComment], 0);
}

// A missing file is not an error: every kind gets column i+1 and is checked.
TEST(ExportSettings, MissingFileGivesTheDefaults)
{
    QTemporaryDir dir;
    const ExportSettings s = loadExportSettings(dir.filePath(QStringLiteral("Setting.ini")));
    EXPECT_EQ(s.firstRow, 1);
    EXPECT_FALSE(s.includeResource);
    EXPECT_EQ(s.dataTypeIndex, 0);
    EXPECT_EQ(s.priceLevelIndex, 0);
    for (int i = 0; i < SpecColumnCount; ++i) {
        EXPECT_EQ(s.columns[i], i + 1);
        EXPECT_TRUE(s.checked[i]);
    }
}

// The comparison is byte for byte, so a change in key order, section order or line endings fails
// here.
TEST(ExportSettings, SavingTheDefaultsWritesEveryKey)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Setting.ini"));
    saveExportSettings(fileName, ExportSettings());
    EXPECT_EQ(readAll(fileName), QByteArray(completeDefaultFile));
}

TEST(ExportSettings, StoredValuesAreReadAsTheControlsShowThem)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Setting.ini"));
    // The file has a UTF-8 byte order mark, a comment line, lower-case section and key names, and
    // spaces around '='. The loader accepts all of these.
    writeAll(fileName, "\xEF\xBB\xBF; written by hand\n"
                       "[firstrow]\nvalue = 0\n"
                       "[IncludeResource]\nValue=5\n"
                       "[DataType]\nDataTypeItemIndex=2\n"
                       "[PriceLevel]\nPriceLevelIndex=7\n"
                       "[CommentText]\n0=0\n1=40\n2=abc\n3=-3\n4=26\n"
                       "[CheckBoxChecked]\n0=0\n1=x\n2=-1\n"
                       "[specexport]\nLastRow=-4\nSkipTotals=2\n");
    // Each value is brought into what its control can show: out-of-range numbers go to the nearest
    // end, unreadable text keeps the default, and any non-zero flag counts as set.
    const ExportSettings s = loadExportSettings(fileName);
    EXPECT_EQ(s.firstRow, 1);            // below the range
    EXPECT_TRUE(s.includeResource);      // any non-zero number
    EXPECT_EQ(s.dataTypeIndex, 2);
    EXPECT_EQ(s.priceLevelIndex, 0);     // no such item
    // Column 0 reads as 1, 40 as 26, "abc" keeps default 3, -3 reads as 1, 26 stays, and the
    // missing key 5 keeps default 6.
    EXPECT_EQ(s.columns[0], 1);          // 0 reads as 1
    EXPECT_EQ(s.columns[1], 26);         // beyond Z
    EXPECT_EQ(s.columns[2], 3);          // not a number: the default
    EXPECT_EQ(s.columns[3], 1);
    EXPECT_EQ(s.columns[4], 26);
    EXPECT_EQ(s.columns[5], 6);          // missing key
    EXPECT_FALSE(s.checked[0]);
    EXPECT_TRUE(s.checked[1]);           // not a number: the default
    EXPECT_TRUE(s.checked[2]);
    EXPECT_TRUE(s.checked[3]);
    EXPECT_EQ(s.lastRow, 0);             // below the range
    EXPECT_TRUE(s.skipTotals);
}

TEST(ExportSettings, RowsBeyondTheRangeComeToItsEnd)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Setting.ini"));
    // The upper limits are 32767 for the first row and 1048576 for the last row.
    writeAll(fileName, "[FirstRow]\r\nValue=99999\r\n[SpecExport]\r\nLastRow=99999999\r\n");
    EXPECT_EQ(loadExportSettings(fileName).firstRow, 32767);
    EXPECT_EQ(loadExportSettings(fileName).lastRow, 1048576);
}

TEST(ExportSettings, SavingKeepsOtherEntriesAndRoundTrips)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Setting.ini"));
    // A foreign section and an unknown key under [FirstRow] come before saving. The save must
    // rewrite only its own values, in place.
    writeAll(fileName, "[Window]\r\nLeft=10\r\n[FirstRow]\r\nValue=3\r\nExtra=yes\r\n");
    ExportSettings s;
    s.firstRow = 12;
    s.includeResource = true;
    s.dataTypeIndex = 1;
    s.priceLevelIndex = 2;
    s.columns[scComment] = 26;
    s.checked[scPZ] = false;
    s.lastRow = 120;
    s.skipTotals = true;
    saveExportSettings(fileName, s);
    const QByteArray text = readAll(fileName);
    // [Window] and the Extra key stay in their places, and only Value changes.
    EXPECT_TRUE(text.startsWith("[Window]\r\nLeft=10\r\n[FirstRow]\r\nValue=12\r\nExtra=yes\r\n"));
    const ExportSettings back = loadExportSettings(fileName);
    EXPECT_EQ(back.firstRow, 12);
    EXPECT_TRUE(back.includeResource);
    EXPECT_EQ(back.dataTypeIndex, 1);
    EXPECT_EQ(back.priceLevelIndex, 2);
    EXPECT_EQ(back.columns, s.columns);
    EXPECT_EQ(back.checked, s.checked);
    EXPECT_EQ(back.lastRow, 120);
    EXPECT_TRUE(back.skipTotals);
}

TEST(ExportSettings, AFailedWriteNamesTheFileAndKeepsTheOldOne)
{
    QTemporaryDir dir;
    // A regular file stands where a folder is needed, so the settings file cannot be created below
    // it.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    writeAll(blocker, "not a folder");
    const QString fileName = blocker + QStringLiteral("/Setting.ini");
    try {
        saveExportSettings(fileName, ExportSettings());
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(blocker)) << e.message().toStdString();
    }
    // The failed save leaves the blocking file's content untouched.
    EXPECT_EQ(readAll(blocker), QByteArray("not a folder"));
}

TEST(ExportSettings, KeptBesideTheProgramOnlyWhereItsFolderTakesFiles)
{
    QTemporaryDir programFolder;
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral(".config/specexport"));
    // A writable program folder is chosen. The probe used to test it is removed again, as the next
    // line checks.
    EXPECT_EQ(settingsFileNameIn(programFolder.path(), config), programFolder.filePath(QStringLiteral("Setting.ini")));
    EXPECT_TRUE(QDir(programFolder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe is gone

    // An installed program's folder takes no file from the user (/proc takes none even from root); the
    // settings then go to the configuration folder, which the first save makes.
    const QString installed = settingsFileNameIn(QStringLiteral("/proc"), config);
    // An unwritable program folder sends the file to the configuration folder. The save on the
    // next line creates that folder.
    EXPECT_EQ(installed, config + QStringLiteral("/Setting.ini"));
    saveExportSettings(installed, ExportSettings());
    EXPECT_EQ(loadExportSettings(installed).firstRow, 1);
    EXPECT_TRUE(QFile::exists(installed));
    // An empty program folder also falls back to the configuration folder.
    EXPECT_EQ(settingsFileNameIn(QString(), config), installed);
}

TEST(ExportSettings, TheUserFolderFollowsXdgConfigHome)
{
    // isNull tells an unset variable from one set to empty, so the original state is restored
    // exactly.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    // The variable is restored before the assertion, so later tests see the original environment
    // whatever the result.
    const QString folder = userSettingsFolder();
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
    EXPECT_EQ(folder, dir.filePath(QStringLiteral("specexport")));
}

TEST(ColumnSets, TextNamesTheKindsUsedAndSkipsWhatItCannotRead)
{
    TColumnNumbers columns{};
    columns[scNumber] = 1;
    columns[scCaption] = 3;
    columns[scComment] = 26;
    // Only kinds with a column appear, in enumeration order, each as "ShortName=Letter" joined by
    // commas.
    EXPECT_EQ(columnSetText(columns), QStringLiteral("Number=A,Caption=C,Comment=Z"));
    EXPECT_EQ(columnsFromText(columnSetText(columns)), columns);
    // Spaces and case are ignored. Unknown names, a number instead of a letter and an empty letter
    // are skipped, so Number gives 1 and Caption gives 3.
    EXPECT_EQ(columnsFromText(QStringLiteral("Number=A, caption = c,Nothing=B,Code=7,Unit=")), (TColumnNumbers{1, 0, 0, 0, 0, 3}));
}

TEST(ColumnSets, ApplyingChecksTheKindsOfTheSetAndUnchecksTheRest)
{
    ExportSettings settings;
    ColumnSet set;
    set.columns[scCode] = 5;
    // Applying checks the kinds with a column and unchecks the rest, keeping their numbers. A
    // first row of 0 leaves the setting as it was.
    applyColumnSet(set, settings);
    EXPECT_EQ(settings.firstRow, 1); // a set without a first row leaves it
    EXPECT_TRUE(settings.checked[scCode]);
    EXPECT_EQ(settings.columns[scCode], 5);
    EXPECT_FALSE(settings.checked[scNumber]);
    EXPECT_EQ(settings.columns[scNumber], 1); // kept for when it is checked again
    EXPECT_EQ(columnSetOf(settings).columns, set.columns);
    EXPECT_FALSE(columnSetChanges(set, settings));
    set.firstRow = 9;
    // A set's first row other than the current one counts as a change.
    EXPECT_TRUE(columnSetChanges(set, settings));
    // A kind the data type does not use changes nothing the run reads.
    ColumnSet withPrice = columnSetOf(settings);
    withPrice.columns[scPrice] = 7;
    // Price is not used by the default data type, so a Price column makes no change the run would
    // read.
    EXPECT_FALSE(columnSetChanges(withPrice, settings));
}

TEST(ColumnSets, SheetsAndTemplatesRoundTripThroughTheirOwnSections)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Setting.ini"));
    ColumnSetMemory memory;
    // The set holds a first row followed by the column numbers.
    ColumnSet a{12, {}};
    a.columns[scNumber] = 2;
    ColumnSet b{0, {}};
    b.columns[scCaption] = 4;
    memory.remember(QStringLiteral("/data/a=b;c.xlsx"), QStringLiteral("Смета"), a);
    memory.remember(QStringLiteral("/data/other.xls"), QStringLiteral("Лист1"), b);
    // Remembering the same file and sheet again replaces its set and moves it to the front.
    memory.remember(QStringLiteral("/data/a=b;c.xlsx"), QStringLiteral("Смета"), b); // used again: first
    // A file name with a line break is not remembered; only two sheets come back.
    memory.remember(QStringLiteral("/data/broken\nname.xls"), QStringLiteral("Лист1"), a);
    EXPECT_TRUE(memory.saveTemplate(QStringLiteral(" ГЭСН "), a));
    EXPECT_TRUE(memory.saveTemplate(QStringLiteral("Короткий"), b));
    // Template names are compared trimmed and without regard to case. The replaced template stays
    // first and is saved under the new spelling "гэсн", as the written file shows.
    EXPECT_TRUE(memory.saveTemplate(QStringLiteral("гэсн"), b)); // replaces, keeps its place and first spelling
    EXPECT_FALSE(memory.saveTemplate(QStringLiteral("  "), a));
    // A blank name or one with a line break is refused.
    EXPECT_FALSE(memory.saveTemplate(QStringLiteral("two\nlines"), a));

    // The stale entry shows that storing replaces the whole [ColumnTemplates] section.
    writeAll(fileName, "[FirstRow]\r\nValue=3\r\n[ColumnTemplates]\r\nName7=stale\r\n");
    IniFile ini;
    ini.load(fileName);
    storeColumnSetMemory(ini, memory);
    ini.save(fileName);
    const QByteArray text = readAll(fileName);
    EXPECT_TRUE(text.startsWith("[FirstRow]\r\nValue=3\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("stale"));
    // Set b has first row 0 and only Caption in column D. The name with '=' and ';' is written as
    // it stands.
    EXPECT_TRUE(text.contains("[SheetMappings]\r\nFile0=/data/a=b;c.xlsx\r\nSheet0=Смета\r\nFirstRow0=0\r\nColumns0=Caption=D\r\n"));
    EXPECT_TRUE(text.contains("[ColumnTemplates]\r\nName0=гэсн\r\nColumns0=Caption=D\r\nName1=Короткий\r\n"));

    ini.load(fileName);
    const ColumnSetMemory back = loadColumnSetMemory(ini);
    ASSERT_EQ(back.sheets.size(), 2u);
    EXPECT_EQ(*back.rememberedFor(QStringLiteral("/data/a=b;c.xlsx"), QStringLiteral("Смета")), b);
    EXPECT_EQ(back.rememberedFor(QStringLiteral("/data/a=b;c.xlsx"), QStringLiteral("Лист1")), nullptr);
    ASSERT_EQ(back.templates.size(), 2u);
    EXPECT_EQ(back.templates[0].set.columns, b.columns);

    ColumnSetMemory removing = back;
    // Removal matches without regard to case and returns false once the template is gone.
    EXPECT_TRUE(removing.removeTemplate(QStringLiteral("ГЭСН")));
    EXPECT_FALSE(removing.removeTemplate(QStringLiteral("ГЭСН")));
    ASSERT_EQ(removing.templates.size(), 1u);
    // The stored spelling is returned even when the search text differs in case and blanks.
    EXPECT_EQ(removing.findTemplate(QStringLiteral(" короткий"))->name, QStringLiteral("Короткий"));
}

TEST(ColumnSets, OnlyTheLatestSheetsAreKept)
{
    ColumnSetMemory memory;
    // One sheet more than maxSheets is remembered, so the oldest one, file 0, is dropped.
    for (int i = 0; i <= ColumnSetMemory::maxSheets; ++i)
        memory.remember(QStringLiteral("/data/%1.xlsx").arg(i), QStringLiteral("Лист1"), ColumnSet());
    EXPECT_EQ(memory.sheets.size(), size_t(ColumnSetMemory::maxSheets));
    EXPECT_EQ(memory.rememberedFor(QStringLiteral("/data/0.xlsx"), QStringLiteral("Лист1")), nullptr);
    EXPECT_NE(memory.rememberedFor(QStringLiteral("/data/50.xlsx"), QStringLiteral("Лист1")), nullptr);
}
