/*
 * Checks saveFilesWhole, which takes a list of FileToSave entries (a file name and a writer that
 * fills a QIODevice) and either replaces every file or leaves all of them as they were. Folder
 * sets up a temporary folder holding old.xml, with the content "old" and with owner read/write
 * plus group read permissions. Each test then compares file contents, the folder listing and
 * permissions after a save. The failure test runs a throwing writer, a missing parent folder and a
 * folder standing where a file should go, then a folder that appears only while the writers run.
 */
#include "Exception.h"
#include "SaveFileSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

QByteArray contentOf(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened reads as "<missing>", so a file that should exist but doesn't
    // fails the comparison instead of matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

FileToSave fileWith(const QString &fileName, const QByteArray &bytes)
{
    // The bytes are captured by value, so the writer stays usable after the caller's QByteArray is
    // gone.
    return {fileName, [bytes](QIODevice &device) { device.write(bytes); }};
}

// Every entry of the folder, hidden ones included.
QStringList entries(const QTemporaryDir &dir)
{
    // Hidden entries are listed too, so a hidden leftover file would also show up in the
    // comparisons.
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

struct Folder
{
    Folder()
    {
        QFile old(path("old.xml"));
        if (old.open(QIODevice::WriteOnly))
            old.write("old");
        old.close();
        // Set after closing, these bits give no write to group or others, so the test can tell
        // whether the replacement copied them.
        old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST(SaveFileSet, AllFilesAreWrittenWithThePermissionsOfThoseTheyReplace)
{
    Folder folder;
    saveFilesWhole({fileWith(folder.path("old.xml"), "one"), fileWith(folder.path("new.xml"), "two")});
    EXPECT_EQ(contentOf(folder.path("old.xml")), "one");
    EXPECT_EQ(contentOf(folder.path("new.xml")), "two");
    EXPECT_EQ(entries(folder.dir), (QStringList{QStringLiteral("new.xml"), QStringLiteral("old.xml")}));
    // The user bits appear beside the owner bits because Qt reports the current user's access, and
    // the test process owns the file.
    EXPECT_EQ(QFile::permissions(folder.path("old.xml")),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser
                  | QFileDevice::ReadGroup);
    // new.xml had no earlier file to take bits from and is expected to be readable by others,
    // unlike old.xml.
    EXPECT_TRUE(QFile::permissions(folder.path("new.xml")) & QFileDevice::ReadOther);
}

TEST(SaveFileSet, AFailureLeavesEveryFileAsItWas)
{
    struct Case { const char *what; std::vector<FileToSave> files; QString message; };
    Folder folder;
    // The folder "taken" is made before the cases and stays, so it appears in every listing
    // checked below.
    QDir(folder.dir.path()).mkdir(QStringLiteral("taken"));
    const FileToSave throwing{folder.path("new.xml"), [](QIODevice &) { throw Exception(QStringLiteral("сбой")); }};
    const Case cases[] = {
        {"a write that throws", {fileWith(folder.path("old.xml"), "one"), throwing}, QStringLiteral("сбой")},
        {"a missing folder", {fileWith(folder.path("old.xml"), "one"), fileWith(folder.path("none/x.xml"), "x")},
         QStringLiteral("Не удалось записать файл «%1»: нет такого файла или папки").arg(folder.path("none/x.xml"))},
        {"a folder in the way",
         {fileWith(folder.path("old.xml"), "one"), fileWith(folder.path("new.xml"), "two"), fileWith(folder.path("taken"), "x")},
         QStringLiteral("Нельзя записать файл «%1»: это папка").arg(folder.path("taken"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            saveFilesWhole(c.files);
            ADD_FAILURE() << "no exception";
        } catch (const Exception &e) {
            // Only the start is compared, so text that follows the expected part does not fail the
            // case.
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
        }
        EXPECT_EQ(contentOf(folder.path("old.xml")), "old");
        // Only old.xml and taken may remain: new.xml is not left behind and no temporary is left
        // either.
        EXPECT_EQ(entries(folder.dir), (QStringList{QStringLiteral("old.xml"), QStringLiteral("taken")}));
    }

    // A folder that appears after the names were looked at is met only when the files are put in place:
    // those already placed are put back.
    const FileToSave makingFolder{folder.path("new.xml"), [&folder](QIODevice &device) {
                                      QDir(folder.dir.path()).mkdir(QStringLiteral("late"));
                                      device.write("two");
                                  }};
    try {
        saveFilesWhole({fileWith(folder.path("old.xml"), "one"), makingFolder, fileWith(folder.path("late"), "x")});
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message().toStdString(), QStringLiteral("Не удалось записать файл «%1»: это папка").arg(folder.path("late")).toStdString());
    }
    EXPECT_EQ(contentOf(folder.path("old.xml")), "old");
    // "late" stays because the save did not create it, old.xml is back to "old", and new.xml,
    // already placed, is gone again.
    EXPECT_EQ(entries(folder.dir), (QStringList{QStringLiteral("late"), QStringLiteral("old.xml"), QStringLiteral("taken")}));
}
