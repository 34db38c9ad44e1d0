#pragma once

#include <QHash>
#include <QString>

class TQV_Item;

// The code list of one top-level container kind while a file is read: element code keys, compared
// without regard to letter case, with the element that holds each. Look-up and insertion take
// constant time on average; nothing asks for the keys in order. The list refers to elements (never
// null); it owns none.
class TCodeList
{
public:
    // The element stored with key, or null.
    TQV_Item *Find(const QString &key) const;
    // Stores key with item (a key already there keeps its element).
    void Add(const QString &key, TQV_Item *item);
    // The same, answering the element that the key already had, or null when item was stored.
    TQV_Item *AddOrFind(const QString &key, TQV_Item *item);
    int Count() const { return int(m_entries.size()); }
    void Clear() { m_entries = {}; }

private:
    QHash<QString, TQV_Item *> m_entries; // by case-folded key
};
