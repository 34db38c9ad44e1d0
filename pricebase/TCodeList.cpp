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

TQV_Item *TCodeList::AddOrFind(const QString &key, TQV_Item *item)
{
    const auto [at, added] = m_entries.try_emplace(key.toCaseFolded(), item);
    return added ? nullptr : at->second;
}
