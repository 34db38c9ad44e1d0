#include "TCodeList.h"

TQV_Item *TCodeList::Find(const QString &key) const
{
    return m_entries.value(key.toCaseFolded(), nullptr);
}

void TCodeList::Add(const QString &key, TQV_Item *item)
{
    AddOrFind(key, item);
}

TQV_Item *TCodeList::AddOrFind(const QString &key, TQV_Item *item)
{
    // One look-up: a slot made now holds null until it is given item.
    TQV_Item *&slot = m_entries[key.toCaseFolded()];
    if (slot)
        return slot;
    slot = item;
    return nullptr;
}
