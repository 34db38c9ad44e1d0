#include "SaveFile.h"

#include "Exception.h"
#include "SystemMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <climits>
#include <cstdio>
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

// The process's file mode mask, read without changing it: umask() can only be asked by setting it,
// and another thread creating a file meanwhile would get the wrong mode.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The permissions a file put in place gets: those of the file it replaces, else what a newly created
// file would get.
mode_t permissionsFor(const QString &path)
{
    struct stat existing {};
    if (::stat(QFile::encodeName(path).constData(), &existing) == 0)
        return existing.st_mode & 07777;
    return 0666 & ~currentUmask();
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

WholeFileSave::WholeFileSave(const QString &fileName) : WholeFileSave(fileName, outputTarget(fileName))
{
}

WholeFileSave::WholeFileSave(const QString &fileName, const OutputTarget &target)
    : m_fileName(fileName), m_target(target)
{
    if (!m_target.inPlace) {
        const QFileInfo info(m_target.path);
        m_temporary = std::make_unique<QTemporaryFile>(QStringLiteral("%1/.%2.new.XXXXXX").arg(info.path(), info.fileName()));
        if (!m_temporary->open())
            fail(fileErrorText(*m_temporary));
        return;
    }
    m_direct = std::make_unique<QFile>();
    if (m_target.descriptor >= 0) {
        // What the program printed through the C streams goes first.
        std::fflush(nullptr);
        if (!m_direct->open(m_target.descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            fail(fileErrorText(*m_direct));
        return;
    }
    const int handle = ::open(QFile::encodeName(m_target.path).constData(), O_WRONLY | O_CLOEXEC);
    if (handle < 0)
        fail(systemErrorText(errno));
    if (!m_direct->open(handle, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(handle);
        fail(fileErrorText(*m_direct));
    }
}

WholeFileSave::~WholeFileSave() = default;

QIODevice &WholeFileSave::device()
{
    if (m_temporary)
        return *m_temporary;
    return *m_direct;
}

void WholeFileSave::fail(const QString &reason) const
{
    throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(m_fileName, reason));
}

void WholeFileSave::commit()
{
    finishWriting();
    putInPlace();
}

void WholeFileSave::finishWriting()
{
    QFileDevice &file = m_temporary ? static_cast<QFileDevice &>(*m_temporary) : *m_direct;
    // A failed write leaves its error on the device, so this also reports a disk that filled up on the way.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        fail(fileErrorText(file));
    if (!m_temporary)
        return;
    // On disk before it replaces anything, so that a crash cannot leave an empty file in its place.
    if (::fchmod(m_temporary->handle(), permissionsFor(m_target.path)) != 0 || ::fsync(m_temporary->handle()) != 0)
        fail(systemErrorText(errno));
    m_temporary->close();
}

void WholeFileSave::putInPlace()
{
    if (!m_temporary)
        return;
    if (::rename(QFile::encodeName(m_temporary->fileName()).constData(), QFile::encodeName(m_target.path).constData()) != 0)
        fail(systemErrorText(errno));
    m_temporary->setAutoRemove(false);
}

void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    WholeFileSave file(fileName);
    write(file.device());
    file.commit();
}

void startWritingBack(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (file && file->flush() && file->handle() >= 0)
        sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}
