#include "ExportRun.h"
#include "ExportSettings.h"
#include "RegionalSettings.h"
#include "SheetCache.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString dataDir = QStringLiteral(SPECEXPORT_TEST_DATA "/engine");

// A cache whose reads are counted.
struct CountedCache
{
    int reads = 0;
    SheetCache cache{[this](const QString &file, const QString &sheet, const std::atomic<bool> *cancel) {
        ++reads;
        return SheetSnapshot::read(file, sheet, cancel);
    }};
};

// Exports request taking the sheet from sheets (none: read by the run); the cells it told of.
QStringList exportWith(const ExportRequest &request, SheetCache *sheets)
{
    QStringList messages;
    ExportHooks hooks;
    hooks.cellMessage = [&messages](const QString &message, const QString &cell) { messages << cell + QStringLiteral(": ") + message; };
    bool processFlag = false;
    ExportRun(request, hooks, sheets).execute(processFlag);
    return messages;
}

void touch(const QString &fileName, int seconds)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(seconds), QFileDevice::FileModificationTime));
}

} // namespace

// The window's preview and its runs take their sheet from one cache: a sheet is read once for each
// change of its file, whoever asks first.
TEST(SheetCache, ThePreviewAndTheRunReadASheetOncePerFileChange)
{
    ScopedRegionalSettings regional(RegionalSettings::russian());
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/unreadable-cell.xlsx"), workbook));
    ExportRequest request = makeExportRequest(ExportSettings(), workbook, QStringLiteral("Лист1"), dir.filePath(QStringLiteral("out.xml")));
    request.firstRow = 1;
    const QStringList told{QStringLiteral("D1: Ошибка чтения данных: колонка i 4 строка j 1")};
    exportWith(request, nullptr);
    const QByteArray readByTheRun = readAll(request.outputFileName);
    ASSERT_FALSE(readByTheRun.isEmpty());

    CountedCache counted;
    const std::shared_ptr<const SheetSnapshot> shown = counted.cache.sheet(workbook, request.sheetName); // the preview
    EXPECT_EQ(counted.reads, 1);
    // The run takes the sheet over, tells its unreadable cells all the same and writes the same file.
    QFile::remove(request.outputFileName);
    EXPECT_EQ(exportWith(request, &counted.cache), told);
    EXPECT_EQ(readAll(request.outputFileName), readByTheRun);
    EXPECT_EQ(exportWith(request, &counted.cache), told);
    EXPECT_EQ(counted.cache.sheet(workbook, request.sheetName), shown);
    EXPECT_EQ(counted.reads, 1);

    // A file saved since is read again, once, by whoever asks first.
    touch(workbook, 10);
    EXPECT_EQ(exportWith(request, &counted.cache), told);
    EXPECT_EQ(counted.reads, 2);
    EXPECT_NE(counted.cache.sheet(workbook, request.sheetName), shown);
    EXPECT_EQ(counted.reads, 2);

    // The same file named another way is the same sheet; another file is another.
    counted.cache.sheet(dir.path() + QStringLiteral("/./book.xlsx"), request.sheetName);
    EXPECT_EQ(counted.reads, 2);
    counted.cache.sheet(dataDir + QStringLiteral("/export-rules.xlsx"), QStringLiteral("Смета"));
    EXPECT_EQ(counted.reads, 3);
    counted.cache.sheet(workbook, request.sheetName);
    EXPECT_EQ(counted.reads, 4);
}

TEST(SheetCache, AFailedOrCancelledReadLeavesNothingHeld)
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(QFile::copy(dataDir + QStringLiteral("/export-rules.xlsx"), workbook));
    CountedCache counted;
    ASSERT_NE(counted.cache.sheet(workbook, QStringLiteral("Смета")), nullptr);
    EXPECT_EQ(errorOf([&] { counted.cache.sheet(workbook, QStringLiteral("Нет")); }),
              QStringLiteral("Лист «Нет» не найден в книге «%1»").arg(workbook));
    counted.cache.sheet(workbook, QStringLiteral("Смета"));
    EXPECT_EQ(counted.reads, 3);

    const std::atomic<bool> cancel{true};
    EXPECT_EQ(counted.cache.sheet(workbook, QStringLiteral("Ресурсы"), &cancel), nullptr);
    EXPECT_NE(counted.cache.sheet(workbook, QStringLiteral("Ресурсы")), nullptr);
    EXPECT_EQ(counted.reads, 5);

    // A vanished file is not taken from the cache: the run says what is wrong.
    QFile::remove(workbook);
    EXPECT_EQ(errorOf([&] { counted.cache.sheet(workbook, QStringLiteral("Ресурсы")); }),
              QStringLiteral("Файл %1 не найден").arg(workbook));
}
