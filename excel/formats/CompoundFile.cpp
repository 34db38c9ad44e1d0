/*
 * Reads a compound file held in memory and returns its root-level streams. The constructor checks
 * the header, collects the allocation table from the header's entries and the DIFAT chain, reads
 * every directory entry, walks the root's children through their sibling links and loads the mini
 * allocation table. readStream picks the regular or the mini chain by the header's cutoff. chain()
 * bounds every walk, and join() either returns a view into the bytes or keeps a gathered copy in
 * m_copies. The mini stream, which lives in the root entry's chain, is read on first use and kept
 * in mutable members.
 */
#include "CompoundFile.h"

#include "ByteReader.h"
#include "ExcelMessages.h"
#include "Exception.h"

#include <algorithm>

namespace {

constexpr std::uint32_t maxRegularSector = 0xFFFFFFFA;
constexpr std::uint32_t endOfChain = 0xFFFFFFFE;
constexpr std::uint32_t noStream = 0xFFFFFFFF;
constexpr int headerDifatEntries = 109;
constexpr int entrySize = 128;
constexpr int miniSectorSize = 64;

} // namespace

bool CompoundFile::hasSignature(QByteArrayView data)
{
    static const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    return data.size() >= 8 && data.first(8) == QByteArrayView(signature, 8);
}

void CompoundFile::fail(const QString &what) const
{
    throw Exception(ExcelMessages::fileDamaged(m_sourceName, what));
}

qsizetype CompoundFile::sectorOffset(std::uint32_t index) const
{
    if (index >= m_sectorCount)
        fail(ExcelMessages::sectorPastEnd(index));
    // The header fills the first sector-sized block, so sector 0 starts one sector in; with
    // 512-byte sectors, sector 3 starts at 2048.
    return (qsizetype(index) + 1) << m_sectorShift;
}

QByteArrayView CompoundFile::sector(std::uint32_t index) const
{
    const qsizetype size = qsizetype(1) << m_sectorShift;
    const qsizetype offset = sectorOffset(index);
    // The last sector may be cut short by writers that do not pad the file.
    return QByteArrayView(m_content).sliced(offset, std::min(size, m_content.size() - offset));
}

std::vector<std::uint32_t> CompoundFile::chain(const std::vector<std::uint32_t> &table, std::uint32_t start,
                                               std::size_t limit) const
{
    std::vector<std::uint32_t> sectors;
    // seen tracks sectors already taken, so a chain that returns to one fails instead of looping.
    std::vector<bool> seen(table.size());
    for (std::uint32_t s = start; s != endOfChain;) {
        if (s >= table.size())
            fail(ExcelMessages::chainLeavesTable(s));
        if (seen[s])
            fail(ExcelMessages::chainLoops());
        // The limit is checked before marking, so a chain longer than needed is cut off without
        // its tail being checked.
        if (sectors.size() >= limit)
            break; // sectors past the stream's size are never read
        seen[s] = true;
        sectors.push_back(s);
        s = table[s];
    }
    return sectors;
}

CompoundFile::CompoundFile(QByteArray content, const QString &sourceName)
    : m_content(std::move(content)), m_sourceName(sourceName)
{
    if (!hasSignature(m_content))
        throw Exception(ExcelMessages::notACompoundFile(sourceName));
    try {
        ByteReader header(m_content);
        // The fixed 512-byte header must be present even with 4096-byte sectors.
        header.require(512);
        header.seek(30);
        m_sectorShift = header.u16();
        const int miniShift = header.u16();
        // Only shifts 9 and 12 pass, so sectors are 512 or 4096 bytes and mini sectors 64 bytes.
        if ((m_sectorShift != 9 && m_sectorShift != 12) || miniShift != 6)
            fail(ExcelMessages::badSectorSize());
        header.seek(44);
        const std::uint32_t fatSectors = header.u32();
        const std::uint32_t firstDirectorySector = header.u32();
        header.u32(); // transaction signature
        m_miniCutoff = header.u32();
        const std::uint32_t firstMiniFatSector = header.u32();
        const std::uint32_t miniFatSectors = header.u32();
        std::uint32_t difatSector = header.u32();
        const std::uint32_t difatSectors = header.u32();

        const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
        if (m_content.size() < sectorSize)
            fail(ExcelMessages::compoundHeaderTruncated());
        // This counts the sectors after the header, rounding a short last one up: 1512 bytes with
        // 512-byte sectors give 2.
        m_sectorCount = std::uint32_t((m_content.size() - sectorSize + sectorSize - 1) / sectorSize);

        // The allocation table's sectors: 109 in the header, the rest in a chain of DIFAT sectors.
        std::vector<std::uint32_t> fatSectorList;
        // Counts above the number of sectors in the file are refused before any list is built from
        // them.
        if (fatSectors > m_sectorCount || difatSectors > m_sectorCount)
            fail(ExcelMessages::allocationTableTooLarge());
        // The reads from offset 44 end at 76, which is where the header's 109 table entries begin.
        for (int i = 0; i < headerDifatEntries && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(header.u32());
        // The last four bytes of each DIFAT sector hold the next DIFAT sector, so 512-byte sectors
        // carry 127 entries each.
        const int perDifatSector = int(sectorSize / 4) - 1;
        for (std::uint32_t d = 0; d < difatSectors && fatSectorList.size() < fatSectors; ++d) {
            // A sector number above maxRegularSector ends the DIFAT chain early.
            if (difatSector > maxRegularSector)
                break;
            ByteReader difat(sector(difatSector));
            for (int i = 0; i < perDifatSector && fatSectorList.size() < fatSectors; ++i)
                fatSectorList.push_back(difat.u32());
            difat.seek(difat.size() - 4);
            difatSector = difat.u32();
        }
        m_fat.reserve(fatSectorList.size() * std::size_t(sectorSize / 4));
        for (std::uint32_t fatSector : fatSectorList) {
            ByteReader fat(sector(fatSector));
            while (fat.remaining() >= 4)
                m_fat.push_back(fat.u32());
        }

        // The directory: 128-byte entries in a chain of sectors.
        for (std::uint32_t s : chain(m_fat, firstDirectorySector, m_sectorCount)) {
            ByteReader dir(sector(s));
            while (dir.remaining() >= entrySize) {
                const qsizetype at = dir.position();
                Entry entry;
                QByteArrayView nameBytes = dir.bytes(64);
                // The name length counts bytes including the terminating character and is capped
                // at the 64-byte field; a length of 10 yields four characters.
                const int nameLength = std::min<int>(dir.u16(), 64);
                for (int i = 0; i + 1 < nameLength - 1; i += 2)
                    entry.name += QChar(std::uint16_t(std::uint8_t(nameBytes[i]) | std::uint8_t(nameBytes[i + 1]) << 8));
                entry.type = dir.u8();
                dir.u8(); // colour
                entry.left = dir.u32();
                entry.right = dir.u32();
                entry.child = dir.u32();
                // Jumps to offset 116 of the entry, past fields this reader ignores, to the
                // starting sector and the size.
                dir.seek(at + 116);
                entry.start = dir.u32();
                const std::uint32_t sizeLow = dir.u32();
                const std::uint32_t sizeHigh = dir.u32();
                // Version 3 files may leave garbage in the high half.
                entry.size = m_sectorShift == 9 ? sizeLow : (std::uint64_t(sizeHigh) << 32 | sizeLow);
                m_entries.push_back(std::move(entry));
            }
        }
        // Entry 0 must be the root, which has type 5.
        if (m_entries.empty() || m_entries[0].type != 5)
            fail(ExcelMessages::noRootEntry());

        // The root's children form a tree through their left and right siblings.
        std::vector<bool> visited(m_entries.size());
        // The walk uses a stack. An index out of range or met twice fails, so sibling links that
        // loop cannot hang the constructor.
        std::vector<std::uint32_t> pending{m_entries[0].child};
        while (!pending.empty()) {
            const std::uint32_t i = pending.back();
            pending.pop_back();
            if (i == noStream)
                continue;
            if (i >= m_entries.size() || visited[i])
                fail(ExcelMessages::badDirectoryEntry());
            visited[i] = true;
            m_rootChildren.push_back(i);
            pending.push_back(m_entries[i].left);
            pending.push_back(m_entries[i].right);
        }
        // The children are sorted, so rootNames lists entries in directory order.
        std::sort(m_rootChildren.begin(), m_rootChildren.end());

        // The mini table is read only when the header gives a nonzero count and a regular starting
        // sector.
        if (miniFatSectors > 0 && firstMiniFatSector <= maxRegularSector) {
            for (std::uint32_t s : chain(m_fat, firstMiniFatSector, m_sectorCount)) {
                ByteReader miniFat(sector(s));
                while (miniFat.remaining() >= 4)
                    m_miniFat.push_back(miniFat.u32());
            }
        }
    } catch (const Exception &e) {
        // A read past the end in the header or directory carries ByteReader's generic message.
        // That one is replaced by a compound-file message naming the source, and other exceptions
        // propagate unchanged.
        if (e.message() == ByteReader::truncatedMessage())
            fail(ExcelMessages::compoundDirectoryTruncated());
        throw;
    }
}

QByteArrayView CompoundFile::join(QByteArrayView area, const std::vector<qsizetype> &offsets, qsizetype sectorSize,
                                  qsizetype size) const
{
    if (offsets.empty())
        return {};
    // Sectors count as adjacent when each one starts exactly sectorSize after the previous one.
    bool adjacent = true;
    for (std::size_t i = 1; i < offsets.size() && adjacent; ++i)
        adjacent = offsets[i] == offsets[i - 1] + sectorSize;
    // Sectors that follow one another are read where they lie: no copy of a stream the size of the file.
    if (adjacent) {
        // available may fall short of size when the file ends early; readChain then sees the
        // shorter view and returns an empty one.
        const qsizetype available = std::min(qsizetype(offsets.size()) * sectorSize, area.size() - offsets.front());
        return area.sliced(offsets.front(), std::min(size, available));
    }
    QByteArray data;
    data.reserve(size);
    for (qsizetype offset : offsets)
        data.append(area.sliced(offset, std::min(sectorSize, area.size() - offset)));
    if (data.size() > size)
        data.truncate(size);
    // The copy is kept for the container's lifetime so that the returned view stays valid.
    m_copies.push_back(std::move(data));
    return m_copies.back();
}

QByteArrayView CompoundFile::readChain(std::uint32_t start, std::uint64_t size) const
{
    const qsizetype sectorSize = qsizetype(1) << m_sectorShift;
    // The sector count is rounded up, so 5000 bytes in 512-byte sectors need 10.
    const std::size_t needed = std::size_t((size + sectorSize - 1) / sectorSize);
    // An empty stream returns at once, without walking any chain.
    if (size == 0)
        return {};
    std::vector<qsizetype> offsets;
    for (std::uint32_t s : chain(m_fat, start, needed))
        offsets.push_back(sectorOffset(s));
    const QByteArrayView data = join(m_content, offsets, sectorSize, qsizetype(size));
    return std::uint64_t(data.size()) < size ? QByteArrayView() : data; // the caller reports the stream as cut off
}

QByteArrayView CompoundFile::readMiniChain(std::uint32_t start, std::uint64_t size) const
{
    // The mini stream is the root entry's data, capped at the file's size and read only on first
    // use.
    if (!m_miniStreamRead) {
        m_miniStream = readChain(m_entries[0].start, std::min<std::uint64_t>(m_entries[0].size, m_content.size()));
        m_miniStreamRead = true;
    }
    const std::size_t needed = std::size_t((size + miniSectorSize - 1) / miniSectorSize);
    std::vector<qsizetype> offsets;
    for (std::uint32_t s : chain(m_miniFat, start, needed)) {
        // Mini sectors are 64-byte slots in the mini stream, so mini sector 3 starts at 192; each
        // one must start inside the stream.
        const qsizetype offset = qsizetype(s) * miniSectorSize;
        if (offset >= m_miniStream.size())
            fail(ExcelMessages::miniSectorPastEnd(s));
        offsets.push_back(offset);
    }
    const QByteArrayView data = join(m_miniStream, offsets, miniSectorSize, qsizetype(size));
    return std::uint64_t(data.size()) < size ? QByteArrayView() : data;
}

const CompoundFile::Entry *CompoundFile::rootEntry(const QString &name) const
{
    // A linear search over the root's children, matching names without regard to case.
    for (std::uint32_t i : m_rootChildren)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return &m_entries[i];
    return nullptr;
}

QStringList CompoundFile::rootNames() const
{
    QStringList names;
    for (std::uint32_t i : m_rootChildren)
        names << m_entries[i].name;
    return names;
}

bool CompoundFile::contains(const QString &name) const
{
    return rootEntry(name) != nullptr;
}

QByteArrayView CompoundFile::readStream(const QString &name) const
{
    const Entry *entry = rootEntry(name);
    // Only type 2 entries are streams, so a storage of that name counts as missing.
    if (!entry || entry->type != 2)
        throw Exception(ExcelMessages::streamMissing(m_sourceName, name));
    // A stream's sectors all lie in the file, so a larger claim is a corrupt directory; checking it
    // first keeps a hostile size from turning into an allocation.
    if (entry->size > std::uint64_t(m_content.size()))
        fail(ExcelMessages::streamLongerThanFile(name));
    // The cutoff decides where the stream lives: with a cutoff of 4096, a 4095-byte stream comes
    // from the mini stream and a 4096-byte one from regular sectors.
    const QByteArrayView data = entry->size < m_miniCutoff ? readMiniChain(entry->start, entry->size)
                                                           : readChain(entry->start, entry->size);
    // An empty view from a short chain fails here, except when the stream's size is zero.
    if (std::uint64_t(data.size()) != entry->size)
        fail(ExcelMessages::streamTruncated(name));
    return data;
}
