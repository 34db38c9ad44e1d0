#include "SaveFile.h"

#include "Exception.h"

#include <QSaveFile>

#include <fcntl.h>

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

void startWritingBack(QIODevice &device)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (file && file->flush() && file->handle() >= 0)
        sync_file_range(file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
}
