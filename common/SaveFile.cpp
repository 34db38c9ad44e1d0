#include "SaveFile.h"

#include "Exception.h"
#include "SaveFileSet.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void refuse(const QString &fileName, const QString &reason)
{
    throw Exception(QStringLiteral("Нельзя записать файл «%1»: %2").arg(fileName, reason));
}

QString realFolder(const QString &folder)
{
    char resolved[PATH_MAX];
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        return QString();
    return QFile::decodeName(resolved);
}

} // namespace

OutputTarget outputTarget(const QString &fileName)
{
    OutputTarget target;
    QString path = QFileInfo(fileName).absoluteFilePath();
    if (fileName.endsWith(QLatin1Char('/')))
        refuse(fileName, QStringLiteral("это папка"));
    // Followed one link at a time: a name inside /proc/<pid>/fd is an open descriptor, whatever it
    // leads to, and must not be replaced by a file of the same name.
    static const QRegularExpression descriptorFolder(QStringLiteral("^/proc/(\\d+)/fd$"));
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(path);
        const QString folder = realFolder(info.path());
        if (folder.isEmpty()) {
            target.path = path; // the folder is missing: writing says so
            return target;
        }
        path = folder + QLatin1Char('/') + info.fileName();
        const auto match = descriptorFolder.match(folder);
        if (match.hasMatch()) {
            target.path = path;
            target.inPlace = true;
            bool isNumber = false;
            const int descriptor = info.fileName().toInt(&isNumber);
            if (isNumber && match.captured(1).toLongLong() == ::getpid())
                target.descriptor = descriptor;
            return target;
        }
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
            target.path = path;
            return target;
        }
        if (S_ISLNK(status.st_mode)) {
            char buffer[PATH_MAX];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
            if (length <= 0) {
                target.path = path;
                return target;
            }
            const QString next = QFile::decodeName(QByteArray(buffer, length));
            path = next.startsWith(QLatin1Char('/')) ? next : folder + QLatin1Char('/') + next;
            continue;
        }
        target.path = path;
        if (S_ISDIR(status.st_mode))
            refuse(fileName, QStringLiteral("это папка"));
        if (S_ISBLK(status.st_mode))
            refuse(fileName, QStringLiteral("это блочное устройство, запись на него не выполняется"));
        if (S_ISSOCK(status.st_mode))
            refuse(fileName, QStringLiteral("это сокет"));
        if (S_ISREG(status.st_mode)) {
            // Root may write any file; a file nobody may write is still kept as it is.
            if ((status.st_mode & 0222) == 0 || ::access(QFile::encodeName(path).constData(), W_OK) != 0)
                refuse(fileName, QStringLiteral("файл только для чтения"));
        } else {
            target.inPlace = true;
        }
        return target;
    }
    refuse(fileName, QStringLiteral("слишком много уровней символьных ссылок"));
}

void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    saveFilesWhole({{fileName, write}});
}

void startWritingBack(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (file && file->flush() && file->handle() >= 0)
        sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}
