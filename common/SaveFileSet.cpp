/*
 * Writes a set of files so that all of them replace their targets or none does. Every name is
 * resolved by outputTarget first. Each file is then written and finished through its WholeFileSave
 * before any target changes. Files written straight through get their bytes as they are written
 * and take no further part. The others are renamed over their targets in order. With more than
 * one, each old content is first kept under a hidden name, and a failure makes rollBack undo the
 * placed ones in reverse order.
 */
#include "SaveFileSet.h"

#include "Exception.h"
#include "SaveFile.h"
#include "SystemMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace {

[[noreturn]] void cannotWrite(const QString &fileName, const QString &reason)
{
    throw Exception(QStringLiteral("Не удалось записать файл «%1»: %2").arg(fileName, reason));
}

QByteArray nativeName(const QString &fileName)
{
    return QFile::encodeName(fileName);
}

// One file waiting to be put in place. An empty backup means its target had no content to keep (a
// new file), and placed turns true once the rename over the target succeeded; rollBack chooses
// what to undo by these two.
struct Pending
{
    std::unique_ptr<WholeFileSave> file;
    QString backup;
    bool placed = false;

    const QString &target() const { return file->target().path; }
};

// Keeps the present content of p's target under a hidden name beside it.
void keepBackup(Pending &p)
{
    const QFileInfo present(p.target());
    if (!present.exists())
        return;
    // Put there since the names were looked at.
    if (present.isDir())
        cannotWrite(p.file->fileName(), systemErrorText(EISDIR));
    QTemporaryFile reserved(QStringLiteral("%1/.%2.old.XXXXXX").arg(present.path(), present.fileName()));
    if (!reserved.open())
        cannotWrite(p.file->fileName(), fileErrorText(reserved));
    const QString backup = reserved.fileName();
    reserved.close();
    // The name is only reserved here: the file is removed so that link() can create it, since
    // link() fails on a name that exists.
    reserved.remove();
    if (::link(nativeName(p.target()).constData(), nativeName(backup).constData()) != 0) {
        // A file system without hard links: a copy does as well.
        QFile source(p.target());
        if (!source.copy(backup))
            cannotWrite(p.file->fileName(), fileErrorText(source));
    }
    p.backup = backup;
}

void rollBack(std::vector<Pending> &pending)
{
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->placed && it->backup.isEmpty())
            ::unlink(nativeName(it->target()).constData());
        else if (it->placed)
            ::rename(nativeName(it->backup).constData(), nativeName(it->target()).constData());
        else if (!it->backup.isEmpty())
            ::unlink(nativeName(it->backup).constData());
    }
}

} // namespace

void saveFilesWhole(const std::vector<FileToSave> &files)
{
    // Every name is looked at before anything is written.
    std::vector<OutputTarget> targets;
    for (const FileToSave &file : files)
        targets.push_back(outputTarget(file.fileName));

    std::vector<Pending> pending;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // If a write function throws here, the WholeFileSave objects already made are destroyed as
        // the exception leaves, and their temporary files go with them; no target has changed yet.
        auto file = std::make_unique<WholeFileSave>(files[i].fileName, targets[i]);
        files[i].write(file->device());
        file->finishWriting();
        if (!targets[i].inPlace)
            pending.push_back({std::move(file), QString(), false});
    }
    // One file needs no backup: its rename either happens or leaves the old file.
    const bool several = pending.size() > 1;
    for (Pending &p : pending) {
        try {
            if (several)
                keepBackup(p);
            p.file->putInPlace();
            p.placed = true;
        } catch (...) {
            rollBack(pending);
            throw;
        }
    }
    // Every file is placed, so the kept old contents are no longer needed.
    for (const Pending &p : pending)
        if (!p.backup.isEmpty())
            ::unlink(nativeName(p.backup).constData());
}
