#pragma once

#include "SharedConsts.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// A look-up of names, which readers and writers meet again and again: open addressing over a table
// at most half full, hashed on the length and three characters. Name is std::string_view (UTF-8, as
// readers give names) or QStringView. QHash would hash each name in full, and for texts Qt's hashing
// leaves the processor's wide vector registers marked in use, which slows the SSE code that follows.
template <class Name>
class NameIndex
{
public:
    // Adds name with value, unless the name is already there (the first value stays). The text of
    // name must outlive the index.
    void add(Name name, int value)
    {
        if (find(name) >= 0)
            return;
        if ((m_count + 1) * 2 > m_slots.size()) {
            std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(16, m_slots.size() * 2)));
            m_count = 0;
            for (const Slot &slot : old)
                if (slot.value >= 0)
                    add(slot.name, slot.value);
        }
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hashOf(name) & mask;
        while (m_slots[at].value >= 0)
            at = (at + 1) & mask;
        m_slots[at] = Slot{name, value};
        ++m_count;
    }
    // The value of name, or -1.
    int find(Name name) const
    {
        if (m_slots.empty())
            return -1;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t at = hashOf(name) & mask;; at = (at + 1) & mask) {
            const Slot &slot = m_slots[at];
            if (slot.value < 0)
                return -1;
            if (slot.name == name)
                return slot.value;
        }
    }

private:
    struct Slot
    {
        Name name;
        int value = -1;
    };
    static std::size_t unit(Name name, std::size_t i)
    {
        if constexpr (std::is_same_v<Name, QStringView>)
            return name[qsizetype(i)].unicode();
        else
            return static_cast<unsigned char>(name[i]);
    }
    static std::size_t hashOf(Name name)
    {
        const auto size = std::size_t(name.size());
        if (size == 0)
            return 0;
        const std::size_t h = ((size * 131 + unit(name, 0)) * 131 + unit(name, size / 2)) * 131 + unit(name, size - 1);
        return (h * 0x9E3779B97F4A7C15ull) >> 40;
    }
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

using Utf8NameIndex = NameIndex<std::string_view>;

// An immutable list of attribute or option names, shared by every item of a kind, with a first-match
// look-up by name. Names are matched exactly, case-sensitively.
class NameTable
{
public:
    explicit NameTable(TStringArray names);

    const TStringArray &names() const { return m_names; }
    int count() const { return int(m_names.size()); }
    // The name at index; index must lie within the table.
    const QString &name(int index) const { return m_names[index]; }
    // The name at index in UTF-8, as written into XML.
    const QByteArray &utf8(int index) const { return m_utf8[std::size_t(index)]; }
    // The index of the first entry equal to name, or -1.
    int indexOf(const QString &name) const;
    // The same for a name in UTF-8, as a reader gives it.
    int indexOf(std::string_view utf8) const;
    // Whether the entry at index is exactly "Options" (composed from the flags when unassigned).
    bool isOptions(int index) const { return m_isOptions[std::size_t(index)]; }
    // The indexes of the entries named exactly "Options", ascending.
    const std::vector<int> &optionsIndexes() const { return m_optionsIndexes; }
    // Whether some name occurs more than once (reading then looks each index up on its own).
    bool hasDuplicates() const { return m_hasDuplicates; }
    // The first entry that is not a valid XML name, or -1 when all are.
    int firstInvalidXmlName() const { return m_firstInvalid; }

private:
    TStringArray m_names;
    std::vector<QByteArray> m_utf8;
    std::vector<bool> m_isOptions;
    std::vector<int> m_optionsIndexes;
    NameIndex<QStringView> m_index; // views into m_names
    Utf8NameIndex m_utf8Index; // views into m_utf8
    bool m_hasDuplicates = false;
    int m_firstInvalid = -1;
};

// Shared handle to a name table; null stands for "no names".
using TNames = std::shared_ptr<const NameTable>;

// A name table from the first highIndex + 1 names of names (all of them for -1); null when empty.
TNames makeNames(const TStringArray &names, int highIndex = -1);
// A name table from literal names.
TNames makeNames(std::initializer_list<const char16_t *> names);
// The same for a table that stays to the end of the program (a fixed layout): its handles share no
// reference count, so that copying one, as every item made with it does, costs no atomic operation.
TNames makeLastingNames(std::initializer_list<const char16_t *> names);

// Whether text is a valid XML 1.0 Name (NameStartChar NameChar*), usable as an element or
// attribute name.
bool isValidXmlName(QStringView text);
