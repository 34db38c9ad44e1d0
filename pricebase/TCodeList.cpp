#include "TCodeList.h"

#include <limits>
#include <new>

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

// Hashes folded units one at a time, so that a key folded on the way and a key folded whole beforehand
// hash alike.
class FoldedHash
{
public:
    void add(char16_t folded) { m_hash = (m_hash ^ folded) * 0x100000001b3ULL; }
    std::uint64_t result() const
    {
        // The probe position is taken from the low bits: mix the high ones in.
        std::uint64_t h = m_hash;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return h;
    }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

// The hash of key's case-folded text, folded on the way for the usual keys.
std::uint64_t foldedHash(QStringView key)
{
    FoldedHash hash;
    for (const QChar c : key) {
        const int folded = simpleFolded(c.unicode());
        if (folded < 0) {
            FoldedHash whole;
            for (const QChar f : key.toString().toCaseFolded())
                whole.add(f.unicode());
            return whole.result();
        }
        hash.add(char16_t(folded));
    }
    return hash.result();
}

bool sameFolded(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    if (a.size() == b.size()) {
        qsizetype i = 0;
        for (; i < a.size(); ++i) {
            const int fa = simpleFolded(a[i].unicode());
            const int fb = simpleFolded(b[i].unicode());
            if (fa < 0 || fb < 0)
                break;
            if (fa != fb)
                return false;
        }
        if (i == a.size())
            return true;
    }
    return a.toString().toCaseFolded() == b.toString().toCaseFolded();
}

} // namespace

std::size_t TCodeList::slotFor(std::uint64_t hash, QStringView key) const
{
    const std::size_t mask = m_slots.size() - 1;
    const auto tag = std::uint32_t(hash >> 32);
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (!slot.entry)
            return i;
        if (slot.hashTag == tag) {
            const Entry &entry = m_entries[slot.entry - 1];
            if (entry.hash == hash && sameFolded(keyOf(entry), key))
                return i;
        }
    }
}

TQV_Item *TCodeList::Find(QStringView key) const
{
    if (m_slots.empty())
        return nullptr;
    const Slot &slot = m_slots[slotFor(foldedHash(key), key)];
    return slot.entry ? m_entries[slot.entry - 1].item : nullptr;
}

void TCodeList::Add(QStringView key, TQV_Item *item)
{
    AddOrFind(key, item);
}

TQV_Item *TCodeList::AddOrFind(QStringView key, TQV_Item *item)
{
    // Kept at most half full, so that probe runs stay short.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    const std::uint64_t hash = foldedHash(key);
    Slot &slot = m_slots[slotFor(hash, key)];
    if (slot.entry)
        return m_entries[slot.entry - 1].item;
    constexpr std::size_t kLimit = std::numeric_limits<std::uint32_t>::max();
    if (m_entries.size() >= kLimit - 1 || std::size_t(key.size()) > kLimit - m_keys.size())
        throw std::bad_alloc();
    m_entries.push_back({hash, std::uint32_t(m_keys.size()), std::uint32_t(key.size()), item});
    m_keys.insert(m_keys.end(), key.utf16(), key.utf16() + key.size());
    slot = {std::uint32_t(hash >> 32), std::uint32_t(m_entries.size())};
    return nullptr;
}

void TCodeList::Clear()
{
    m_slots = {};
    m_entries = {};
    m_keys = {};
}

void TCodeList::grow()
{
    m_slots.assign(m_slots.empty() ? 1024 : m_slots.size() * 2, Slot{});
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const std::uint64_t hash = m_entries[e].hash;
        std::size_t i = std::size_t(hash) & mask;
        while (m_slots[i].entry)
            i = (i + 1) & mask;
        m_slots[i] = {std::uint32_t(hash >> 32), std::uint32_t(e + 1)};
    }
}
