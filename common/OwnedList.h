#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// An ordered list that owns its entries: freeing the list frees them, take() hands one back.
template <class T, class Allocator = std::allocator<std::unique_ptr<T>>>
class OwnedList : public std::vector<std::unique_ptr<T>, Allocator>
{
public:
    using Base = std::vector<std::unique_ptr<T>, Allocator>;

    int count() const { return int(Base::size()); }
    T *at(int index) const { return (*this)[std::size_t(index)].get(); }
    // The position of item, or -1; searched from the end, where the item last added stands.
    int indexOf(const T *item) const
    {
        if (!item)
            return -1;
        for (int i = count() - 1; i >= 0; --i)
            if (at(i) == item)
                return i;
        return -1;
    }
    // Appends item.
    void append(std::unique_ptr<T> item)
    {
        reserveFirst();
        Base::push_back(std::move(item));
    }
    // Inserts at index, clamped to 0..count(); returns the position taken.
    int insertAt(int index, std::unique_ptr<T> item)
    {
        reserveFirst();
        index = std::clamp(index, 0, count());
        Base::insert(Base::begin() + index, std::move(item));
        return index;
    }
    // Removes the entry at index (which must exist) and hands it back.
    std::unique_ptr<T> take(int index)
    {
        std::unique_ptr<T> taken = std::move((*this)[std::size_t(index)]);
        Base::erase(Base::begin() + index);
        return taken;
    }
    // Removes every entry and hands them back; the list is empty before any is freed.
    Base takeAll()
    {
        Base all = std::move(static_cast<Base &>(*this));
        Base::clear();
        return all;
    }

private:
    // A list's first block has room for two entries: it takes as much memory as room for one (the
    // allocators hand out at least 16 bytes), and lists of items mostly hold more than one.
    void reserveFirst()
    {
        if (Base::capacity() == 0)
            Base::reserve(2);
    }
};
