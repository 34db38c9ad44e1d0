#include "SaveFile.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
    write(file);
    // A failed write cancels the commit, so this also reports a disk that filled up on the way.
    if (!file.commit())
        throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
}

namespace {

QString writeError(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, reason);
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool pathExists(const QString &fileName)
{
    struct stat info;
    return ::lstat(QFile::encodeName(fileName).constData(), &info) == 0;
}

// The mode a file written at fileName gets: that of the regular file it replaces, else the default.
mode_t modeFor(const QString &fileName)
{
    struct stat info;
    if (::lstat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A new empty file beside fileName with a name of its own; its name.
QString reserveBeside(const QString &fileName)
{
    const QFileInfo target(fileName);
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw Exception(writeError(fileName, reserved.errorString()));
    return reserved.fileName();
}

} // namespace

void saveFilesWhole(const std::vector<TFileToSave> &files)
{
    struct Pending
    {
        QString target;
        QString temporary;
        QString backup;   // the former file, moved aside while the set is committed
        bool replaced = false;
    };
    std::vector<Pending> pending;
    const auto discard = [&pending] {
        for (Pending &p : pending) {
            if (p.replaced && p.backup.isEmpty())
                QFile::remove(p.target);
            if (!p.backup.isEmpty())
                renameFile(p.backup, p.target);
            if (!p.replaced)
                QFile::remove(p.temporary);
        }
    };
    try {
        for (const TFileToSave &file : files) {
            Pending p{file.fileName, reserveBeside(file.fileName), {}};
            pending.push_back(p);
            QFile out(p.temporary);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(writeError(file.fileName, out.errorString()));
            file.write(out);
            if (!out.flush() || out.error() != QFileDevice::NoError || ::fchmod(out.handle(), modeFor(p.target)) != 0
                || ::fsync(out.handle()) != 0)
                throw Exception(writeError(file.fileName, out.errorString()));
            out.close();
        }
        for (Pending &p : pending) {
            if (pathExists(p.target)) {
                const QString aside = reserveBeside(p.target);
                if (!renameFile(p.target, aside)) {
                    const int error = errno;
                    QFile::remove(aside);
                    throw Exception(writeError(p.target, QString::fromLocal8Bit(std::strerror(error))));
                }
                p.backup = aside;
            }
            if (!renameFile(p.temporary, p.target))
                throw Exception(writeError(p.target, QString::fromLocal8Bit(std::strerror(errno))));
            p.replaced = true;
        }
    } catch (...) {
        discard();
        throw;
    }
    for (const Pending &p : pending)
        if (!p.backup.isEmpty())
            QFile::remove(p.backup);
}
