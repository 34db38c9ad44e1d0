#include "SaveFileSet.h"

#include "Exception.h"
#include "SaveFile.h"
#include "SystemMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &reason)
{
    throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, reason));
}

QByteArray nativeName(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

// A temporary file in the folder of path, hidden, named after it.
std::unique_ptr<QTemporaryFile> temporaryBeside(const QString &path, const char *purpose)
{
    const QFileInfo info(path);
    return std::make_unique<QTemporaryFile>(
        QStringLiteral("%1/.%2.%3.XXXXXX").arg(info.path(), info.fileName(), QLatin1String(purpose)));
}

// The permissions a file put in place gets: those of the file it replaces, else what a newly created
// file would get.
mode_t permissionsFor(const QString &path)
{
    struct stat existing {};
    if (::stat(nativeName(path).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Writes a target that is not replaced (a device, a FIFO, a descriptor) as write gives the bytes.
void writeInPlace(const FileToSave &file, const OutputTarget &target)
{
    QFile device;
    if (target.descriptor >= 0) {
        // What the program printed through the C streams goes first.
        std::fflush(nullptr);
        if (!device.open(target.descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            cannotWrite(file.fileName, fileErrorText(device));
    } else {
        const int handle = ::open(nativeName(target.path).constData(), O_WRONLY | O_CLOEXEC);
        if (handle < 0)
            cannotWrite(file.fileName, systemErrorText(errno));
        if (!device.open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(handle);
            cannotWrite(file.fileName, fileErrorText(device));
        }
    }
    file.write(device);
    if (!device.flush() || device.error() != QFileDevice::NoError)
        cannotWrite(file.fileName, fileErrorText(device));
}

struct Pending
{
    QString fileName;
    QString target;
    std::unique_ptr<QTemporaryFile> written;
    QString backup;
    bool placed = false;
};

// Keeps the present content of p.target under a hidden name beside it.
void keepBackup(Pending &p)
{
    const QFileInfo present(p.target);
    if (!present.exists())
        return;
    // Put there since the names were looked at.
    if (present.isDir())
        cannotWrite(p.fileName, systemErrorText(EISDIR));
    auto reserved = temporaryBeside(p.target, "old");
    if (!reserved->open())
        cannotWrite(p.fileName, fileErrorText(*reserved));
    const QString backup = reserved->fileName();
    reserved->close();
    reserved->remove();
    if (::link(nativeName(p.target).constData(), nativeName(backup).constData()) != 0) {
        // A file system without hard links: a copy does as well.
        QFile source(p.target);
        if (!source.copy(backup))
            cannotWrite(p.fileName, fileErrorText(source));
    }
    p.backup = backup;
}

void rollBack(std::vector<Pending> &pending)
{
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->placed && it->backup.isEmpty())
            ::unlink(nativeName(it->target).constData());
        else if (it->placed)
            ::rename(nativeName(it->backup).constData(), nativeName(it->target).constData());
        else if (!it->backup.isEmpty())
            ::unlink(nativeName(it->backup).constData());
    }
}

} // namespace

void saveFilesWhole(const std::vector<FileToSave> &files)
{
    std::vector<OutputTarget> targets;
    for (const FileToSave &file : files)
        targets.push_back(outputTarget(file.fileName));

    std::vector<Pending> pending;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileToSave &file = files[i];
        if (targets[i].inPlace) {
            writeInPlace(file, targets[i]);
            continue;
        }
        auto written = temporaryBeside(targets[i].path, "new");
        if (!written->open())
            cannotWrite(file.fileName, fileErrorText(*written));
        file.write(*written);
        if (!written->flush() || written->error() != QFileDevice::NoError)
            cannotWrite(file.fileName, fileErrorText(*written));
        // On disk before it replaces anything, so that a crash cannot leave an empty file in its place.
        if (::fchmod(written->handle(), permissionsFor(targets[i].path)) != 0 || ::fsync(written->handle()) != 0)
            cannotWrite(file.fileName, systemErrorText(errno));
        written->close();
        pending.push_back({file.fileName, targets[i].path, std::move(written), QString(), false});
    }
    // One file needs no backup: its rename either happens or leaves the old file.
    const bool several = pending.size() > 1;
    for (Pending &p : pending) {
        try {
            if (several)
                keepBackup(p);
            if (::rename(nativeName(p.written->fileName()).constData(), nativeName(p.target).constData()) != 0)
                cannotWrite(p.fileName, systemErrorText(errno));
            p.written->setAutoRemove(false);
            p.placed = true;
        } catch (...) {
            rollBack(pending);
            throw;
        }
    }
    for (const Pending &p : pending)
        if (!p.backup.isEmpty())
            ::unlink(nativeName(p.backup).constData());
}
