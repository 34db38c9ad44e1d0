#pragma once

#include "Variant.h"

#include <vector>

// Values by index, kept sparse: only the assigned ones, by ascending index. Documents hold many items
// that have a few of their attributes set.
class SparseValues
{
public:
    struct Slot
    {
        int Index;
        Variant Value;
    };

    // The value at index, or null when unassigned.
    const Variant *find(int index) const
    {
        for (const Slot &slot : m_slots) {
            if (slot.Index == index)
                return &slot.Value;
            if (slot.Index > index)
                break;
        }
        return nullptr;
    }
    // Stores value at index; Unassigned removes it.
    void store(int index, Variant value)
    {
        auto at = m_slots.begin();
        if (!m_slots.empty() && m_slots.back().Index < index)
            at = m_slots.end();
        else
            while (at != m_slots.end() && at->Index < index)
                ++at;
        const bool present = at != m_slots.end() && at->Index == index;
        if (value.isUnassigned()) {
            if (present)
                m_slots.erase(at);
        } else if (present) {
            at->Value = std::move(value);
        } else {
            m_slots.insert(at, Slot{index, std::move(value)});
        }
    }
    void clear() { m_slots.clear(); }
    // Makes room for count values at once, where the count is known before they are stored.
    void reserve(std::size_t count) { m_slots.reserve(count); }
    bool empty() const { return m_slots.empty(); }
    std::vector<Slot>::const_iterator begin() const { return m_slots.begin(); }
    std::vector<Slot>::const_iterator end() const { return m_slots.end(); }

private:
    std::vector<Slot> m_slots;
};
