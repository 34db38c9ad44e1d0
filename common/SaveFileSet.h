#pragma once

#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

// One file of a set that is written together.
struct FileToSave
{
    QString fileName;
    std::function<void(QIODevice &)> write;
};

// Writes every file of the set or none. Each is first written to a temporary file beside it; only when
// all are written are they put in place, and a failure then puts back the files they replaced. An
// exception from a write function, or a file that cannot be written, leaves every existing file as it
// was and no new one behind. Names are taken as saveFileWhole takes them (SaveFile.h): a symbolic link
// is written through and kept, a device or FIFO is written straight away (nothing there can be put
// back), a read-only file is refused. Throws Exception "Не удалось записать файл «<name>»: <reason>".
void saveFilesWhole(const std::vector<FileToSave> &files);
