#pragma once

#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <functional>

// A file written through a temporary file beside it that is renamed over it by commit(): the file is
// replaced whole or not at all. Without commit() the temporary file goes and any existing file stays
// as it was.
class WholeFileSave
{
public:
    // Starts writing fileName; throws Exception "Не удалось записать файл <name>: <reason>" when the
    // temporary file cannot be made.
    explicit WholeFileSave(const QString &fileName);
    WholeFileSave(const WholeFileSave &) = delete;
    WholeFileSave &operator=(const WholeFileSave &) = delete;

    QIODevice &device() { return m_file; }
    // Puts the file in place; throws the same Exception when anything written failed on the way
    // (a disk that filled up) or the rename fails.
    void commit();

private:
    QString m_fileName;
    QSaveFile m_file;
};

// Writes fileName whole or not at all through WholeFileSave: write fills the device; an exception
// from it leaves any existing file untouched. Throws Exception "Не удалось записать файл <name>:
// <reason>" when the file cannot be written.
void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);

// Asks the system to start putting on disk what has been written to device (a file being saved
// whole) so far, without waiting: the sync that ends a save of a large file then waits for little.
void startWritingBack(QIODevice &device);
