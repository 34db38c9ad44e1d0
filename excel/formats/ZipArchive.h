#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

struct zip;
struct zip_file;

// A read-only zip package (the container of .xlsx files), opened from a file or from memory.
class ZipArchive
{
public:
    // What one entry may inflate to unless the caller sets another bound: 1 GiB.
    static constexpr qint64 defaultEntrySizeLimit = qint64(1) << 30;

    // Opens the package in fileName; throws Exception naming the file when it is not a readable zip.
    explicit ZipArchive(const QString &fileName);
    // Opens the package in a file already open for reading; sourceName names it in messages. The
    // archive reads through a handle of its own, so file may be closed after.
    ZipArchive(QFile &file, const QString &sourceName);
    // Opens a package held in memory; sourceName names it in messages.
    ZipArchive(QByteArray content, const QString &sourceName);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // The name that messages give the package.
    const QString &sourceName() const { return m_sourceName; }
    // The bound on the inflated size of one entry; checked while inflating, not only from the header.
    void setEntrySizeLimit(qint64 limit) { m_entrySizeLimit = limit; }
    qint64 entrySizeLimit() const { return m_entrySizeLimit; }

    // The stored name of an entry matching name exactly or, failing that, without regard to case;
    // an empty text when there is none.
    QString findEntry(const QString &name) const;
    bool contains(const QString &name) const { return !findEntry(name).isEmpty(); }
    // The inflated content of the entry (found as findEntry does). Throws Exception naming the package
    // and the entry when it is missing, corrupt or inflates beyond the bound.
    QByteArray read(const QString &name) const;
    // The same with a lower bound for this entry (the lower of limit and the archive's bound).
    QByteArray read(const QString &name, qint64 limit) const;

    // Reads one entry piece by piece, so that a large part need not be held whole.
    class Stream
    {
    public:
        // Opens the entry (found as findEntry does); throws Exception as read() does.
        Stream(const ZipArchive &archive, const QString &name, qint64 limit = -1);
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;
        // Inflates up to size bytes into buffer; 0 at the end. Throws Exception naming the package and the
        // entry when it is corrupt or inflates beyond the bound or beyond the size its header declares.
        qint64 read(char *buffer, qint64 size);
        // The size the entry's header declares (bounded by the limit); a hint only.
        qint64 declaredSize() const { return m_declared; }
        // The most the entry may inflate to: its declared size when the header gives one, else the limit.
        qint64 sizeBound() const { return m_sizeKnown ? m_declared : m_limit; }

    private:
        QString beyondBound() const;

        const ZipArchive &m_archive;
        QString m_name;
        struct zip_file *m_file = nullptr;
        qint64 m_declared = 0;
        bool m_sizeKnown = false;
        qint64 m_total = 0;
        qint64 m_limit = 0;
    };

private:
    void openSource(struct zip_source *source);
    QString tooLarge(const QString &name, qint64 limit) const;

    QString m_sourceName;
    QByteArray m_content;
    qint64 m_entrySizeLimit = defaultEntrySizeLimit;
    struct zip *m_zip = nullptr;
};
