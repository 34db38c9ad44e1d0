/*
 * Tests for turning a typed file field into a path, proposing an output name beside the workbook,
 * checking that an output folder can take a file, storing window settings in an IniFile, and
 * giving each spec column kind a description. Each test is self-contained. Files are made only
 * inside a QTemporaryDir, and the only system paths read are /proc and /dev. The window settings
 * test first puts a [FirstRow] entry into the same IniFile, so it also checks that storing window
 * settings leaves other sections alone.
 */
#include "FileNames.h"
#include "IniFile.h"
#include "SpecColumn.h"
#include "TestSupport.h"
#include "WindowSettings.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(FileNames, TheFileFieldTakesQuotesSpacesAndFileUrls)
{
    struct Case
    {
        QString typed;
        QString expected;
    };
    // Surrounding blanks are trimmed, a matching pair of double or single quotes is removed, and a
    // file URL is percent-decoded to a local path, also after unquoting. A lone quote is kept as
    // typed, and a field of blanks gives a null QString.
    const Case cases[] = {
        {QStringLiteral("/home/u/book.xlsx"), QStringLiteral("/home/u/book.xlsx")},
        {QStringLiteral("  /home/u/book.xlsx \t"), QStringLiteral("/home/u/book.xlsx")},
        {QStringLiteral("\"/home/u/my book.xlsx\""), QStringLiteral("/home/u/my book.xlsx")},
        {QStringLiteral(" '/home/u/my book.xlsx' "), QStringLiteral("/home/u/my book.xlsx")},
        {QStringLiteral("file:///home/u/my%20book.xlsx"), QStringLiteral("/home/u/my book.xlsx")},
        {QStringLiteral("file:///home/u/%D0%A1%D0%BC%D0%B5%D1%82%D0%B0.xls"), QStringLiteral("/home/u/Смета.xls")},
        {QStringLiteral("\"file:///tmp/a.xls\""), QStringLiteral("/tmp/a.xls")},
        // Only a matching pair is a quotation.
        {QStringLiteral("\"/tmp/a.xls"), QStringLiteral("\"/tmp/a.xls")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("   "), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileNameFromField(c.typed), c.expected) << c.typed.toStdString();
}

TEST(FileNames, TheProposedOutputLiesBesideTheWorkbook)
{
    // The name is the workbook's folder and base name, an underscore, the sheet name, then ".xml".
    EXPECT_EQ(proposedOutputFileName(QStringLiteral("/data/bills/Объект 5.xlsx"), QStringLiteral("Смета")),
              QStringLiteral("/data/bills/Объект 5_Смета.xml"));
    // Only the last extension is dropped, so "book.v2" stays. Slash, colon and double quote in the
    // sheet name become underscores while the space is kept: "a/b: \"c\"" gives "a_b_ _c_".
    EXPECT_EQ(proposedOutputFileName(QStringLiteral("/data/book.v2.xls"), QStringLiteral("a/b: \"c\"")),
              QStringLiteral("/data/book.v2_a_b_ _c_.xml"));
    // With an empty sheet name no underscore is added.
    EXPECT_EQ(proposedOutputFileName(QStringLiteral("/data/book.xls"), QString()), QStringLiteral("/data/book.xml"));
}

TEST(FileNames, AnOutputFolderThatTakesNoFileIsNamed)
{
    QTemporaryDir dir;
    // errorOf gives an empty string when the call throws nothing. The check writes a probe file,
    // which the next line confirms is removed, hidden files included.
    EXPECT_EQ(errorOf([&] { checkOutputFolderWritable(dir.filePath(QStringLiteral("out.xml"))); }), QString());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe is gone

    const QString missing = dir.filePath(QStringLiteral("missing/out.xml"));
    EXPECT_EQ(errorOf([&] { checkOutputFolderWritable(missing); }),
              QStringLiteral("Нельзя записать файл «%1»: папки «%2» нет").arg(missing, dir.filePath(QStringLiteral("missing"))));
    // Passing the folder itself as the output name is reported as a folder, not as a missing one.
    EXPECT_EQ(errorOf([&] { checkOutputFolderWritable(dir.path()); }),
              QStringLiteral("Нельзя записать файл «%1»: это папка").arg(dir.path()));
    // Even root cannot create files there.
    EXPECT_EQ(errorOf([] { checkOutputFolderWritable(QStringLiteral("/proc/out.xml")); }),
              QStringLiteral("Нельзя записать файл «/proc/out.xml»: папка «/proc» закрыта для записи"));
    // A relative name is named as given, and its folder too.
    EXPECT_EQ(errorOf([] { checkOutputFolderWritable(QStringLiteral("no-such-folder/out.xml")); }),
              QStringLiteral("Нельзя записать файл «no-such-folder/out.xml»: папки «no-such-folder» нет"));
    // A device is written straight through: its folder does not matter.
    EXPECT_EQ(errorOf([] { checkOutputFolderWritable(QStringLiteral("/dev/null")); }), QString());
}

TEST(WindowSettings, KeptInSectionsOfTheirOwnAndReadBack)
{
    WindowSettings s;
    // The explicit length makes all eleven bytes part of the value, so the round trip is checked
    // on binary content.
    s.geometry = QByteArray("\x01\x02geometry\xff", 11);
    s.lastWorkbook = QStringLiteral("/data/Смета.xlsx");
    for (int i = 0; i < 12; ++i)
        s.addRecentFile(QStringLiteral("/data/%1.xls").arg(i));
    // Re-adding an existing name moves it to the front instead of adding a copy. The oldest names
    // fall off, leaving 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
    s.addRecentFile(QStringLiteral("/data/5.xls")); // moves to the front
    // A name with line breaks is not taken: the first entry stays "/data/5.xls", so no
    // "[FirstRow]" line reaches the saved file.
    s.addRecentFile(QStringLiteral("/data/bad\n[FirstRow]\nValue=9.xls"));
    ASSERT_EQ(s.recentFiles.size(), WindowSettings::maxRecentFiles);
    EXPECT_EQ(s.recentFiles.first(), QStringLiteral("/data/5.xls"));
    EXPECT_EQ(s.recentFiles.at(1), QStringLiteral("/data/11.xls"));
    EXPECT_EQ(s.recentFiles.last(), QStringLiteral("/data/2.xls"));

    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("Setting.ini"));
    IniFile ini;
    // This value is set before the window settings are stored, so the check after reloading shows
    // that storing keeps other sections.
    ini.setValue(QStringLiteral("FirstRow"), QStringLiteral("Value"), QStringLiteral("7"));
    storeWindowSettings(ini, s);
    ini.save(fileName);
    IniFile back;
    back.load(fileName);
    EXPECT_EQ(back.value(QStringLiteral("FirstRow"), QStringLiteral("Value")), QStringLiteral("7"));
    const WindowSettings read = loadWindowSettings(back);
    EXPECT_EQ(read.geometry, s.geometry);
    EXPECT_EQ(read.lastWorkbook, s.lastWorkbook);
    EXPECT_EQ(read.recentFiles, s.recentFiles);
    // An empty IniFile yields no recent files rather than failing.
    EXPECT_TRUE(loadWindowSettings(IniFile()).recentFiles.isEmpty());
}

TEST(SpecColumn, EveryKindHasADescriptionOfItsOwn)
{
    QSet<QString> seen;
    // The cast relies on the kinds being numbered from zero up to SpecColumnCount minus one. The
    // set catches two kinds sharing a description.
    for (int i = 0; i < SpecColumnCount; ++i) {
        const QString description = specColumnDescription(TSpecColumn(i));
        EXPECT_FALSE(description.isEmpty());
        EXPECT_FALSE(seen.contains(description)) << description.toStdString();
        seen.insert(description);
    }
}
