#include "TCodeList.h"

TQV_Item *TCodeList::Find(const QString &key) const
{
    const auto it = m_entries.find(key.toCaseFolded());
    return it == m_entries.end() ? nullptr : it->second;
}

void TCodeList::Add(const QString &key, TQV_Item *item)
{
    m_entries.emplace(key.toCaseFolded(), item);
}
