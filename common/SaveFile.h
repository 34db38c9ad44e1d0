#pragma once

#include <QIODevice>
#include <QString>
#include <functional>

// Writes fileName through a temporary file beside it that is renamed over it at the end: the file is
// replaced whole or not at all. write fills the device; an exception from it leaves any existing file
// untouched. Throws Exception "Не удалось записать файл <name>: <reason>" when the file cannot be written.
void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);


// Asks the system to start putting on disk what has been written to device (a file being saved
// whole) so far, without waiting: the sync that ends a save of a large file then waits for little.
void startWritingBack(QIODevice &device);
