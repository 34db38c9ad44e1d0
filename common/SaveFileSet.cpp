#include "SaveFileSet.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &reason)
{
    throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, reason));
}

std::filesystem::path pathOf(const QString &fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// A temporary file in the folder of fileName, hidden, named after it.
std::unique_ptr<QTemporaryFile> temporaryBeside(const QString &fileName, const char *purpose)
{
    const QFileInfo info(fileName);
    return std::make_unique<QTemporaryFile>(
        QStringLiteral("%1/.%2.%3.XXXXXX").arg(info.absolutePath(), info.fileName(), QLatin1String(purpose)));
}

// The permissions a file put in place gets: those of the file it replaces, else what a newly created
// file would get.
mode_t permissionsFor(const QString &fileName)
{
    struct stat existing {};
    if (::stat(QFile::encodeName(fileName).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

struct Pending
{
    QString target;
    std::unique_ptr<QTemporaryFile> written;
    QString backup;
    bool placed = false;
};

// Keeps the present content of p.target under a hidden name beside it.
void keepBackup(Pending &p)
{
    if (!QFileInfo::exists(p.target))
        return;
    auto reserved = temporaryBeside(p.target, "old");
    if (!reserved->open())
        cannotWrite(p.target, reserved->errorString());
    const QString backup = reserved->fileName();
    reserved->close();
    reserved->remove();
    std::error_code error;
    std::filesystem::create_hard_link(pathOf(p.target), pathOf(backup), error);
    if (error) {
        error.clear();
        std::filesystem::copy_file(pathOf(p.target), pathOf(backup), error);
    }
    if (error)
        cannotWrite(p.target, QString::fromStdString(error.message()));
    p.backup = backup;
}

void rollBack(std::vector<Pending> &pending)
{
    std::error_code ignored;
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->placed && it->backup.isEmpty())
            std::filesystem::remove(pathOf(it->target), ignored);
        else if (it->placed)
            std::filesystem::rename(pathOf(it->backup), pathOf(it->target), ignored);
        else if (!it->backup.isEmpty())
            std::filesystem::remove(pathOf(it->backup), ignored);
    }
}

} // namespace

void saveFilesWhole(const std::vector<FileToSave> &files)
{
    std::vector<Pending> pending;
    for (const FileToSave &file : files) {
        auto written = temporaryBeside(file.fileName, "new");
        if (!written->open())
            cannotWrite(file.fileName, written->errorString());
        file.write(*written);
        if (!written->flush() || written->error() != QFileDevice::NoError)
            cannotWrite(file.fileName, written->errorString());
        // On disk before it replaces anything, so that a crash cannot leave an empty file in its place.
        if (::fchmod(written->handle(), permissionsFor(file.fileName)) != 0 || ::fsync(written->handle()) != 0)
            cannotWrite(file.fileName, QString::fromLocal8Bit(std::strerror(errno)));
        written->close();
        pending.push_back({file.fileName, std::move(written), QString(), false});
    }
    for (Pending &p : pending) {
        try {
            keepBackup(p);
            std::error_code error;
            std::filesystem::rename(pathOf(p.written->fileName()), pathOf(p.target), error);
            if (error)
                cannotWrite(p.target, QString::fromStdString(error.message()));
            p.written->setAutoRemove(false);
            p.placed = true;
        } catch (...) {
            rollBack(pending);
            throw;
        }
    }
    std::error_code ignored;
    for (const Pending &p : pending)
        if (!p.backup.isEmpty())
            std::filesystem::remove(pathOf(p.backup), ignored);
}
