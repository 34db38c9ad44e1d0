#pragma once

#include "Variant.h"

#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Dynamic arrays shared by every subsystem.
using TVariantArray = std::vector<Variant>;
using TStringArray = QStringList;
using TIntegerArray = std::vector<std::int32_t>;
using PIntegerArray = TIntegerArray *;

// A set of the character codes 0 to 255. A character above 255 is never a member.
class TCharSet
{
public:
    TCharSet() = default;
    TCharSet(std::initializer_list<char16_t> chars) { for (char16_t c : chars) add(c); }

    TCharSet &add(char16_t c) { if (c < 256) m_bits.set(c); return *this; }
    // Adds every code from first to last inclusive.
    TCharSet &addRange(char16_t first, char16_t last) { for (unsigned c = first; c <= last && c < 256; ++c) m_bits.set(c); return *this; }
    bool contains(QChar c) const { return c.unicode() < 256 && m_bits.test(c.unicode()); }
    bool contains(char16_t c) const { return c < 256 && m_bits.test(c); }
    bool isEmpty() const { return m_bits.none(); }
    TCharSet operator+(const TCharSet &other) const { TCharSet r; r.m_bits = m_bits | other.m_bits; return r; }

private:
    std::bitset<256> m_bits;
};
