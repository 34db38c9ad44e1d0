#include "SaveFile.h"

#include "Exception.h"

#include <fcntl.h>

namespace {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &reason)
{
    throw Exception(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, reason));
}

} // namespace

WholeFileSave::WholeFileSave(const QString &fileName) : m_fileName(fileName), m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly))
        cannotWrite(m_fileName, m_file.errorString());
}

void WholeFileSave::commit()
{
    // A failed write cancels the commit, so this also reports a disk that filled up on the way.
    if (!m_file.commit())
        cannotWrite(m_fileName, m_file.errorString());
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
