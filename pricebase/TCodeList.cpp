#include "TCodeList.h"

#include <QHashFunctions>

namespace {

std::uint64_t hashOf(const QString &folded)
{
    return std::uint64_t(qHash(QStringView(folded), size_t(0x9e3779b97f4a7c15ULL)));
}

} // namespace

std::size_t TCodeList::slotFor(std::uint64_t hash, const QString &folded) const
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (!slot.item || (slot.hash == hash && slot.key == folded))
            return i;
    }
}

TQV_Item *TCodeList::Find(const QString &key) const
{
    if (m_slots.empty())
        return nullptr;
    // toCaseFolded answers the text itself, shared, when no letter of it folds.
    const QString folded = key.toCaseFolded();
    return m_slots[slotFor(hashOf(folded), folded)].item;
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
    QString folded = key.toCaseFolded();
    const std::uint64_t hash = hashOf(folded);
    Slot &slot = m_slots[slotFor(hash, folded)];
    if (slot.item)
        return slot.item;
    slot.hash = hash;
    slot.key = std::move(folded);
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
