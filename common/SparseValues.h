#pragma once

#include "BlockPool.h"
#include "Variant.h"

#include <cstdint>
#include <new>
#include <utility>

// Values by index, kept sparse: only the assigned ones, by ascending index. Documents hold many items
// that have a few of their attributes set: the slots are one block from the block pool, and the
// whole list takes two words in its item.
class SparseValues
{
public:
    // A value with its index. The index takes the bytes that Variant leaves free at its end (the
    // compiler lays a derived class's members there), so that a slot is no larger than a value: the
    // one value of a cost or count takes one 32-byte block.
    struct Slot : Variant
    {
        Slot(int index, Variant &&value) noexcept : Variant(std::move(value)), Index(index) {}
        const Variant &Value() const { return *this; }
        Variant &Value() { return *this; }
        int Index;
    };

    SparseValues() = default;
    SparseValues(const SparseValues &other) { *this = other; }
    SparseValues(SparseValues &&other) noexcept { swap(other); }
    SparseValues &operator=(const SparseValues &other)
    {
        if (this != &other) {
            clear();
            reserve(other.m_count);
            for (const Slot &slot : other)
                new (m_slots + m_count++) Slot(slot);
        }
        return *this;
    }
    SparseValues &operator=(SparseValues &&other) noexcept
    {
        SparseValues taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~SparseValues()
    {
        clear();
        BlockPool::deallocate(m_slots, std::size_t(m_capacity) * sizeof(Slot));
    }

    // The value at index, or null when unassigned.
    const Variant *find(int index) const
    {
        for (const Slot &slot : *this) {
            if (slot.Index == index)
                return &slot.Value();
            if (slot.Index > index)
                break;
        }
        return nullptr;
    }
    // Stores value at index; Unassigned removes it.
    void store(int index, Variant value)
    {
        std::uint32_t at = m_count;
        if (m_count > 0 && m_slots[m_count - 1].Index >= index) {
            at = 0;
            while (m_slots[at].Index < index)
                ++at;
        }
        const bool present = at < m_count && m_slots[at].Index == index;
        if (value.isUnassigned()) {
            if (present)
                erase(at);
        } else if (present) {
            m_slots[at].Value() = std::move(value);
        } else {
            insert(at, Slot(index, std::move(value)));
        }
    }
    void clear()
    {
        for (std::uint32_t i = 0; i < m_count; ++i)
            m_slots[i].~Slot();
        m_count = 0;
    }
    // Makes room for count values at once, where the count is known before they are stored.
    void reserve(std::size_t count)
    {
        if (count <= m_capacity)
            return;
        Slot *grown = static_cast<Slot *>(BlockPool::allocate(count * sizeof(Slot)));
        for (std::uint32_t i = 0; i < m_count; ++i) {
            new (grown + i) Slot(std::move(m_slots[i]));
            m_slots[i].~Slot();
        }
        BlockPool::deallocate(m_slots, std::size_t(m_capacity) * sizeof(Slot));
        m_slots = grown;
        m_capacity = std::uint32_t(count);
    }
    bool empty() const { return m_count == 0; }
    const Slot *begin() const { return m_slots; }
    const Slot *end() const { return m_slots + m_count; }

private:
    void swap(SparseValues &other) noexcept
    {
        std::swap(m_slots, other.m_slots);
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
    }
    void insert(std::uint32_t at, Slot slot)
    {
        if (m_count == m_capacity)
            reserve(m_capacity == 0 ? 1 : 2 * std::size_t(m_capacity));
        if (at == m_count) {
            new (m_slots + m_count) Slot(std::move(slot));
        } else {
            new (m_slots + m_count) Slot(std::move(m_slots[m_count - 1]));
            for (std::uint32_t i = m_count - 1; i > at; --i)
                m_slots[i] = std::move(m_slots[i - 1]);
            m_slots[at] = std::move(slot);
        }
        ++m_count;
    }
    void erase(std::uint32_t at)
    {
        for (std::uint32_t i = at; i + 1 < m_count; ++i)
            m_slots[i] = std::move(m_slots[i + 1]);
        m_slots[--m_count].~Slot();
    }

    static_assert(sizeof(Slot) == sizeof(Variant));
    Slot *m_slots = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
};
