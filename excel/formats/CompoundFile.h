#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// A compound file (the OLE2 container of .xls files, versions 3 and 4), read from memory. Every
// sector number, chain and size from the file is checked against the file before it is used.
class CompoundFile
{
public:
    // Parses the header, the allocation table and the directory. Throws Exception naming sourceName
    // when content is not a readable compound file.
    CompoundFile(QByteArray content, const QString &sourceName);

    // Names of the streams and storages in the root storage.
    QStringList rootNames() const;
    // True when the root storage holds an entry of that name (compared without regard to case).
    bool contains(const QString &name) const;
    // The whole content of the root-level stream of that name (compared without regard to case), valid
    // while the container lives: a view into the file's bytes when the stream's sectors follow one
    // another (as writers lay them out), else a copy the container keeps. Throws Exception naming the
    // source and the stream when it is missing or cannot be read; a stream never exceeds the
    // container's own size.
    QByteArrayView readStream(const QString &name) const;

    // True when data begins with the compound-file signature.
    static bool hasSignature(QByteArrayView data);

private:
    struct Entry
    {
        QString name;
        std::uint8_t type = 0; // 1 storage, 2 stream, 5 root
        std::uint32_t left = 0, right = 0, child = 0, start = 0;
        std::uint64_t size = 0;
    };
    [[noreturn]] void fail(const QString &what) const;
    // Where a sector begins in the file; throws when it lies past the file's end.
    qsizetype sectorOffset(std::uint32_t index) const;
    QByteArrayView sector(std::uint32_t index) const;
    // The first limit sectors of a chain in order; throws on a loop or a sector outside the table.
    std::vector<std::uint32_t> chain(const std::vector<std::uint32_t> &table, std::uint32_t start, std::size_t limit) const;
    // The first size bytes of a chain; empty when the chain or the file ends before them.
    QByteArrayView readChain(std::uint32_t start, std::uint64_t size) const;
    QByteArrayView readMiniChain(std::uint32_t start, std::uint64_t size) const;
    // The first size bytes of a chain's sectors, whose places in area are given (each begins inside
    // area, the last one in area may be cut short by its end).
    QByteArrayView join(QByteArrayView area, const std::vector<qsizetype> &offsets, qsizetype sectorSize,
                        qsizetype size) const;
    const Entry *rootEntry(const QString &name) const;

    QByteArray m_content;
    QString m_sourceName;
    int m_sectorShift = 9;
    std::uint32_t m_miniCutoff = 4096;
    std::uint32_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    std::vector<Entry> m_entries;
    std::vector<std::uint32_t> m_rootChildren; // indexes into m_entries
    mutable QByteArrayView m_miniStream;
    mutable bool m_miniStreamRead = false;
    mutable std::vector<QByteArray> m_copies; // streams whose sectors lie scattered in the file
};
