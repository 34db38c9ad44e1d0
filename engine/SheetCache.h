#pragma once

#include "SheetSnapshot.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The sheet last read for a host such as the window: the preview, the run and any later caller take
// it from here, and it is read again only when another sheet is asked for or its file has changed
// (size or modification time) since. The sheet is shared: a caller may keep it while the cache moves
// on to another. Callers on several threads may ask at once; a read runs outside the lock, so two
// first asks for one sheet may both read it.
class SheetCache
{
public:
    // How a sheet is read; SheetSnapshot::read unless a test counts the reads.
    using Reader = std::function<std::unique_ptr<SheetSnapshot>(
        const QString &workbookFileName, const QString &sheetName, const std::atomic<bool> *cancel)>;

    SheetCache();
    explicit SheetCache(Reader reader);
    SheetCache(const SheetCache &) = delete;
    SheetCache &operator=(const SheetCache &) = delete;

    // The sheet sheetName of workbookFileName: the one held when it is that sheet of that file (by its
    // full path) and the file is unchanged, else read now and held. Null when cancel (null for none)
    // stopped the read. Throws what SheetSnapshot::read throws; a failed read leaves nothing held.
    std::shared_ptr<const SheetSnapshot> sheet(const QString &workbookFileName, const QString &sheetName,
                                               const std::atomic<bool> *cancel = nullptr);
    // Lets the sheet held go; its memory is freed once no caller holds it either.
    void clear();

private:
    // What tells that a file changed: its size and its modification time in nanoseconds.
    struct FileStamp
    {
        long long size = -1;
        long long modified = 0;
        bool operator==(const FileStamp &) const = default;
    };
    static bool stampOf(const QString &fileName, FileStamp &stamp);

    Reader m_reader;
    std::mutex m_mutex;
    QString m_fileName; // full path
    QString m_sheetName;
    FileStamp m_stamp;
    std::shared_ptr<const SheetSnapshot> m_sheet;
};
