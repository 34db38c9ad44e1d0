#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class TQV_Item;

// The code list of one top-level container kind while a file is read: element code keys, compared
// without regard to letter case, with the element that holds each. Look-up and insertion take
// constant time on average; nothing asks for the keys in order. The list refers to elements (never
// null); it owns none.
//
// A file of rates holds hundreds of thousands of keys. The entries (hash of the case-folded key,
// where the key as given lies in one shared text store, element) are kept in the order added; an
// open-addressed table of 8-byte slots leads to them by part of the hash, so that a look-up usually
// touches one slot of a table small enough to stay near the processor, and folds and compares texts
// only when the hashes agree. Keys are copied into the store, so a caller may make each key in one
// reused text, and clearing frees three blocks however many keys there were.
class TCodeList
{
public:
    // The element stored with key, or null.
    TQV_Item *Find(QStringView key) const;
    // Stores key with item (a key already there keeps its element).
    void Add(QStringView key, TQV_Item *item);
    // The same, answering the element that the key already had, or null when item was stored.
    TQV_Item *AddOrFind(QStringView key, TQV_Item *item);
    int Count() const { return int(m_entries.size()); }
    void Clear();

private:
    struct Entry
    {
        std::uint64_t hash = 0;
        std::uint32_t keyAt = 0; // in m_keys
        std::uint32_t keySize = 0;
        TQV_Item *item = nullptr;
    };
    struct Slot
    {
        std::uint32_t hashTag = 0; // the high half of the entry's hash
        std::uint32_t entry = 0; // its index + 1; 0: the slot is free
    };

    QStringView keyOf(const Entry &entry) const { return QStringView(m_keys.data() + entry.keyAt, entry.keySize); }
    // The slot that leads to the entry whose key folds as key (hashed to hash) does, or the free slot
    // where such an entry belongs.
    std::size_t slotFor(std::uint64_t hash, QStringView key) const;
    void grow();

    std::vector<Slot> m_slots; // size a power of two, or empty
    std::vector<Entry> m_entries;
    std::vector<char16_t> m_keys; // every stored key, one after another
};
