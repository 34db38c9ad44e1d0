#pragma once

#include <cstddef>

// Memory for the small objects that documents hold by the million (items and their value lists):
// blocks of a few sizes carved from large chunks, so that reading a large file does not pay the
// general allocator's bookkeeping in time and memory for every object.
// A freed block waits for the next block of its size, on any thread; once no block is in use, the
// chunks of a large document go back to the system.
// Under AddressSanitizer every block is plain operator new memory, so that each is checked on its own.
namespace BlockPool {

// Larger blocks come from operator new.
inline constexpr std::size_t kLargest = 512;

// A block of at least size bytes, aligned for any object; throws std::bad_alloc.
void *allocate(std::size_t size);
// Gives back a block from allocate with the same size.
void deallocate(void *block, std::size_t size) noexcept;
// Bytes the pool holds from the system now.
std::size_t mappedBytes() noexcept;

} // namespace BlockPool

// The pool as an allocator, for the short lists that such objects hold (an item's internal items).
template <class T>
struct PoolAllocator
{
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U> &) noexcept
    {
    }
    T *allocate(std::size_t count) { return static_cast<T *>(BlockPool::allocate(count * sizeof(T))); }
    void deallocate(T *block, std::size_t count) noexcept { BlockPool::deallocate(block, count * sizeof(T)); }
    friend bool operator==(const PoolAllocator &, const PoolAllocator &) noexcept { return true; }
};
