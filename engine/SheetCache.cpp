/*
 * Holds the one SheetSnapshot read last, keyed by absolute path, sheet name and a stamp of size
 * and modification time. sheet compares the key under the mutex, reads outside it, and stores the
 * result under the lock again.
 */
#include "SheetCache.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

SheetCache::SheetCache() : SheetCache(&SheetSnapshot::read)
{
}

SheetCache::SheetCache(Reader reader) : m_reader(std::move(reader))
{
}

bool SheetCache::stampOf(const QString &fileName, FileStamp &stamp)
{
    struct stat info {};
    // When stat fails, the result is never held, so every ask reads the file.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return false;
    stamp.size = info.st_size;
    // Seconds and nanoseconds are joined into one count: 1 s and 5 ns give 1000000005.
    stamp.modified = (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

std::shared_ptr<const SheetSnapshot> SheetCache::sheet(const QString &workbookFileName, const QString &sheetName,
                                                       const std::atomic<bool> *cancel)
{
    const QString fullName = QFileInfo(workbookFileName).absoluteFilePath();
    // Taken before the read: a change made while it runs makes the next ask read again.
    FileStamp stamp;
    const bool stamped = stampOf(fullName, stamp);
    {
        std::lock_guard lock(m_mutex);
        if (stamped && m_sheet && m_fileName == fullName && m_sheetName == sheetName && m_stamp == stamp)
            return m_sheet;
        // The held sheet is dropped before reading, so a read that throws leaves nothing held.
        m_sheet.reset();
    }
    std::shared_ptr<const SheetSnapshot> read = m_reader(workbookFileName, sheetName, cancel);
    // A null result (a cancelled read) or a file without a stamp is returned but not held.
    if (read && stamped) {
        std::lock_guard lock(m_mutex);
        m_fileName = fullName;
        m_sheetName = sheetName;
        m_stamp = stamp;
        m_sheet = read;
    }
    return read;
}

void SheetCache::clear()
{
    std::lock_guard lock(m_mutex);
    m_sheet.reset();
}
