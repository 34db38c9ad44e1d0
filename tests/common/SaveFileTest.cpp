/*
 * Checks saveFileWhole on targets other than plain files, and how it refuses names it cannot
 * replace. saveError runs a save that writes fixed bytes and turns the thrown Exception into its
 * message, which is empty on success; statusOf reads stat or lstat data for the checks. Links are
 * written through and kept, and devices, FIFOs and /dev/fd or /proc/self/fd names are written in
 * place. outputTarget reports whether a name maps onto an open descriptor. Read-only files,
 * folders and missing parents give an error and leave the file untouched.
 */
#include "Exception.h"
#include "SaveFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct stat statusOf(const QString &fileName, bool followLinks = true)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(fileName);
    // lstat is used when links are not to be followed, so the link itself is described; a failed
    // call is recorded as a test failure and the zero-initialised structure is returned.
    EXPECT_EQ(followLinks ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status), 0) << name.constData();
    return status;
}

// The message of the exception that save throws; empty when it throws none.
std::string saveError(const QString &fileName, const QByteArray &bytes = "new")
{
    try {
        saveFileWhole(fileName, [&bytes](QIODevice &device) { device.write(bytes); });
    } catch (const Exception &e) {
        return e.message().toStdString();
    }
    // An empty string marks success, so callers compare against "".
    return {};
}

} // namespace

TEST(SaveFile, ALinkIsWrittenThroughAndKept)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.xml"));
    const QString link = dir.filePath(QStringLiteral("link.xml"));
    const QString dangling = dir.filePath(QStringLiteral("dangling.xml"));
    ASSERT_TRUE(QFile(target).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(QStringLiteral("target.xml"), link)); // relative, as ln -s makes it
    // The dangling link points at new.xml, which does not exist yet, so the save has to create the
    // file the link names.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("new.xml")), dangling));

    EXPECT_EQ(saveError(link), "");
    // The link itself is still a symbolic link, not a regular file put in its place.
    EXPECT_TRUE(S_ISLNK(statusOf(link, false).st_mode));
    EXPECT_EQ(readAll(target), "new");
    EXPECT_EQ(saveError(dangling), "");
    EXPECT_TRUE(S_ISLNK(statusOf(dangling, false).st_mode));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("new.xml"))), "new");
    // System is included so broken links and other special entries are listed too; the list shows
    // that no temporary was left and that new.xml came from the dangling link.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("dangling.xml"), QStringLiteral("link.xml"), QStringLiteral("new.xml"),
                           QStringLiteral("target.xml")}));
}

TEST(SaveFile, ADeviceIsWrittenAndStaysADevice)
{
    const struct stat before = statusOf(QStringLiteral("/dev/null"));
    ASSERT_TRUE(S_ISCHR(before.st_mode));
    EXPECT_EQ(saveError(QStringLiteral("/dev/null")), "");
    const struct stat after = statusOf(QStringLiteral("/dev/null"));
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same inode number means the device node was written to, not replaced by a new file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // /dev/null is not a descriptor name, so no descriptor is reported.
    EXPECT_EQ(outputTarget(QStringLiteral("/dev/null")).descriptor, -1);
}

TEST(SaveFile, AFifoGetsTheBytesAndStaysAFifo)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    // Opening a FIFO blocks until both a reader and a writer have it open, so the reader runs on
    // its own thread before the save starts; readAll returns once the save closes its end.
    std::thread reader([&] {
        QFile end(fifo);
        if (end.open(QIODevice::ReadOnly))
            received = end.readAll();
    });
    EXPECT_EQ(saveError(fifo, "through the pipe"), "");
    reader.join();
    EXPECT_EQ(received, "through the pipe");
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
}

// A descriptor name writes at the descriptor's own position: an appending descriptor keeps appending.
TEST(SaveFile, ADescriptorNameWritesToTheOpenDescriptor)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(QFile(log).open(QIODevice::WriteOnly));
    // Opened with O_APPEND, so every write through this descriptor lands at the end whatever the
    // file position.
    const int handle = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(::write(handle, "old ", 4), 4);
    const ino_t inode = statusOf(log).st_ino;
    // Both spellings of a descriptor name are tried on the same descriptor; each save appends "new
    // ", giving "old new new " below.
    for (const QString &name : {QStringLiteral("/dev/fd/%1").arg(handle), QStringLiteral("/proc/self/fd/%1").arg(handle)}) {
        SCOPED_TRACE(name.toStdString());
        const OutputTarget target = outputTarget(name);
        EXPECT_TRUE(target.inPlace);
        // inPlace is set and descriptor is the very handle opened above, so the save writes
        // through it instead of opening the file anew.
        EXPECT_EQ(target.descriptor, handle);
        EXPECT_EQ(saveError(name, "new "), "");
    }
    ::close(handle);
    EXPECT_EQ(readAll(log), "old new new ");
    // The unchanged inode shows the log was appended to, not replaced.
    EXPECT_EQ(statusOf(log).st_ino, inode);
    // /dev/stdout maps onto descriptor 1.
    EXPECT_EQ(outputTarget(QStringLiteral("/dev/stdout")).descriptor, 1);
}

TEST(SaveFile, WhatCannotBeReplacedIsRefusedAndKept)
{
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("read-only.xml"));
    ASSERT_TRUE(writeFile(readOnly, "kept"));
    // Only read bits remain, so even the owner cannot write the file.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QString linkToReadOnly = dir.filePath(QStringLiteral("link.xml"));
    // The message for the link names the link, while the read-only state belongs to its target.
    ASSERT_TRUE(QFile::link(readOnly, linkToReadOnly));
    struct Case { QString name; QString message; };
    const Case cases[] = {
        {readOnly, QStringLiteral("Нельзя записать файл «%1»: файл только для чтения").arg(readOnly)},
        {linkToReadOnly, QStringLiteral("Нельзя записать файл «%1»: файл только для чтения").arg(linkToReadOnly)},
        {dir.path(), QStringLiteral("Нельзя записать файл «%1»: это папка").arg(dir.path())},
        {dir.path() + QLatin1Char('/'), QStringLiteral("Нельзя записать файл «%1/»: это папка").arg(dir.path())},
        {dir.filePath(QStringLiteral("none/x.xml")),
         QStringLiteral("Не удалось записать файл «%1»: нет такого файла или папки").arg(dir.filePath(QStringLiteral("none/x.xml")))},
    };
    // The trailing-slash case keeps the slash in the message, so the name is quoted exactly as
    // given.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(saveError(c.name), c.message.toStdString());
    }
    // After all the refusals the file still holds "kept" and the link is still a link.
    EXPECT_EQ(readAll(readOnly), "kept");
    EXPECT_TRUE(S_ISLNK(statusOf(linkToReadOnly, false).st_mode));
}
