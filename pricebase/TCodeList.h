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
// A file of rates holds hundreds of thousands of keys, so the table is open-addressed: a slot holds
// the hash of the case-folded key beside the key as given (shared, not copied) and its element, a
// look-up usually touches one slot and folds and compares texts only when the hashes agree, and
// growing moves slots by their stored hashes.
class TCodeList
{
public:
    // The element stored with key, or null.
    TQV_Item *Find(const QString &key) const;
    // Stores key with item (a key already there keeps its element).
    void Add(const QString &key, TQV_Item *item);
    // The same, answering the element that the key already had, or null when item was stored.
    TQV_Item *AddOrFind(const QString &key, TQV_Item *item);
    int Count() const { return m_count; }
    void Clear();

private:
    struct Slot
    {
        std::uint64_t hash = 0;
        QString key; // as given
        TQV_Item *item = nullptr; // null: the slot is free
    };

    // The slot whose key folds as key (hashed to hash) does, or the free slot where key belongs.
    std::size_t slotFor(std::uint64_t hash, const QString &key) const;
    void grow();

    std::vector<Slot> m_slots; // size a power of two, or empty
    int m_count = 0;
};
