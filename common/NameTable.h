#pragma once

#include "SharedConsts.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <memory>
#include <string_view>
#include <vector>

// A look-up of UTF-8 names for readers, which meet the same few names again and again: open
// addressing over a table at most half full, hashed on the length and three bytes.
class Utf8NameIndex
{
public:
    // Adds name with value, unless the name is already there (the first value stays). The text of
    // name must outlive the index.
    void add(std::string_view name, int value);
    // The value of name, or -1.
    int find(std::string_view name) const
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
        std::string_view name;
        int value = -1;
    };
    static std::size_t hashOf(std::string_view name)
    {
        if (name.empty())
            return 0;
        const auto byte = [&name](std::size_t i) { return std::size_t(static_cast<unsigned char>(name[i])); };
        const std::size_t h = ((name.size() * 131 + byte(0)) * 131 + byte(name.size() / 2)) * 131 + byte(name.size() - 1);
        return (h * 0x9E3779B97F4A7C15ull) >> 40;
    }
    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};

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
    QHash<QString, int> m_index;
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
