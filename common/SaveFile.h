#pragma once

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

class QFile;
class QTemporaryFile;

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

// A file written whole or not at all (see OutputTarget): into a temporary file beside its target that
// commit() renames over it. Without commit() the temporary file goes and an existing file stays as it
// was. A target written straight through gets the bytes as they come, and nothing can take them back.
class WholeFileSave
{
public:
    // Starts writing fileName; throws Exception "Не удалось записать файл «<name>»: <reason>" when it
    // cannot be opened, and the refusals of outputTarget.
    explicit WholeFileSave(const QString &fileName);
    // The same for a target already looked up by outputTarget(fileName).
    WholeFileSave(const QString &fileName, const OutputTarget &target);
    ~WholeFileSave();
    WholeFileSave(const WholeFileSave &) = delete;
    WholeFileSave &operator=(const WholeFileSave &) = delete;

    QIODevice &device();
    // Puts the file in place: finishWriting(), then putInPlace().
    void commit();

    // The two steps of commit(), apart for a set of files put in place together (SaveFileSet.h).
    // Checks that everything written arrived and puts the temporary file on disk with the permissions
    // of the file it replaces (else those of a new file); throws the Exception above on a failure on
    // the way (a disk that filled up).
    void finishWriting();
    // Renames the temporary file over the target; nothing for a target written straight through.
    void putInPlace();

    const QString &fileName() const { return m_fileName; }
    const OutputTarget &target() const { return m_target; }

private:
    [[noreturn]] void fail(const QString &reason) const;

    QString m_fileName;
    OutputTarget m_target;
    // One of the two: the temporary file, or the target itself when written straight through.
    std::unique_ptr<QTemporaryFile> m_temporary;
    std::unique_ptr<QFile> m_direct;
};

// Writes fileName whole or not at all through WholeFileSave: write fills the device; an exception
// from it leaves any existing file untouched. Throws Exception "Не удалось записать файл «<name>»:
// <reason>" when the file cannot be written, and the refusals of outputTarget.
void saveFileWhole(const QString &fileName, const std::function<void(QIODevice &)> &write);

// Asks the system to start putting on disk what has been written to device (a file being saved
// whole) so far, without waiting: the sync that ends a save of a large file then waits for little.
void startWritingBack(QIODevice &device);
