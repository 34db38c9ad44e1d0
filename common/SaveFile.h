#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

// Where the bytes written under a name go. A regular file (new or existing) is replaced whole through a
// temporary file beside it; a symbolic link is followed and its target replaced, the link kept. A
// character device or FIFO (/dev/null, a named pipe) and an open descriptor (/dev/stdout, /dev/fd/1)
// hold nothing to replace: they are written straight through.
struct OutputTarget
{
    // The name with its links followed, absolute.
    QString path;
    // Written straight through rather than replaced.
    bool inPlace = false;
    // The descriptor of this process that the name stands for (1 for /dev/stdout); -1 for none.
    int descriptor = -1;
};

// The target of fileName. Throws Exception "Нельзя записать файл «<name>»: <reason>" for a folder, a
// block device, a socket and a read-only file (also for root: such a file is never replaced).
OutputTarget outputTarget(const QString &fileName);

// Writes fileName whole or not at all (see OutputTarget; a target written straight through gets what
// write gives as it comes). write fills the device; an exception from it leaves any existing file
// untouched. Throws Exception "Не удалось записать файл «<name>»: <reason>" when the file cannot be
// written, and the refusals of outputTarget.
void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);

// Asks the system to start putting on disk what has been written to device (a file being saved
// whole) so far, without waiting: the sync that ends a save of a large file then waits for little.
void startWritingBack(QIODevice &device);
