#include "TCodeList.h"

#include <QHashFunctions>
#include <QVarLengthArray>

namespace {

// The case-folded form of a code unit when it is ASCII or basic Cyrillic (what codes are written
// in), where folding maps one unit to one unit; -1 for any other unit.
int simpleFolded(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? c + 0x20 : c;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    if (c >= 0x0430 && c <= 0x045F)
        return c;
    return -1;
}

std::uint64_t hashOfFolded(QStringView folded)
{
    return std::uint64_t(qHash(folded, size_t(0x9e3779b97f4a7c15ULL)));
}

// The hash of key.toCaseFolded(), made without a new text for the usual keys.
std::uint64_t foldedHash(const QString &key)
{
    QVarLengthArray<char16_t, 64> folded(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const int c = simpleFolded(key.at(i).unicode());
        if (c < 0)
            return hashOfFolded(key.toCaseFolded());
        folded[i] = char16_t(c);
    }
    return hashOfFolded(QStringView(folded.constData(), folded.size()));
}

bool sameFolded(const QString &a, const QString &b)
{
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

} // namespace

std::size_t TCodeList::slotFor(std::uint64_t hash, const QString &key) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (!slot.item || (slot.hash == hash && sameFolded(slot.key, key)))
            return i;
    }
}

TQV_Item *TCodeList::Find(const QString &key) const
{
    if (m_slots.empty())
        return nullptr;
    return m_slots[slotFor(foldedHash(key), key)].item;
}

void TCodeList::Add(const QString &key, TQV_Item *item)
{
    AddOrFind(key, item);
}

TQV_Item *TCodeList::AddOrFind(const QString &key, TQV_Item *item)
{
    // Kept at most half full, so that probe runs stay short.
    if (std::size_t(m_count + 1) * 2 > m_slots.size())
        grow();
    const std::uint64_t hash = foldedHash(key);
    Slot &slot = m_slots[slotFor(hash, key)];
    if (slot.item)
        return slot.item;
    slot.hash = hash;
    slot.key = key;
    slot.item = item;
    ++m_count;
    return nullptr;
}

void TCodeList::Clear()
{
    m_slots = {};
    m_count = 0;
}

void TCodeList::grow()
{
    std::vector<Slot> old(m_slots.empty() ? 1024 : m_slots.size() * 2);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (Slot &slot : old) {
        if (!slot.item)
            continue;
        std::size_t i = std::size_t(slot.hash) & mask;
        while (m_slots[i].item)
            i = (i + 1) & mask;
        m_slots[i] = std::move(slot);
    }
}
