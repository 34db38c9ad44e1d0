#include "BlockPool.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <iterator>
#include <new>
#include <optional>
#include <system_error>
#include <sys/mman.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define SPECEXPORT_PLAIN_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPECEXPORT_PLAIN_BLOCKS 1
#endif
#endif

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kSizes = BlockPool::kLargest / kGranule;
constexpr std::size_t kFirstChunk = std::size_t(1) << 20;
constexpr std::size_t kLargestChunk = std::size_t(8) << 20;
constexpr std::size_t kReleaseFrom = std::size_t(32) << 20;

std::size_t sizeIndex(std::size_t size)
{
    return size == 0 ? 0 : (size - 1) / kGranule;
}

class Pool
{
public:
    void *allocate(std::size_t size)
    {
        const std::size_t index = sizeIndex(size);
        const Guard guard(m_busy);
        ++m_live;
        if (FreeBlock *block = m_free[index]) {
            m_free[index] = block->next;
            return block;
        }
        const std::size_t bytes = (index + 1) * kGranule;
        if (std::size_t(m_end - m_next) < bytes)
            newChunk();
        void *block = m_next;
        m_next += bytes;
        return block;
    }

    void deallocate(void *block, std::size_t size) noexcept
    {
        const std::size_t index = sizeIndex(size);
        const Guard guard(m_busy);
        m_free[index] = new (block) FreeBlock{m_free[index]};
        if (--m_live == 0 && m_mapped >= kReleaseFrom)
            releaseChunks();
    }

    std::size_t mapped() noexcept
    {
        const Guard guard(m_busy);
        return m_mapped;
    }

private:
    struct FreeBlock
    {
        FreeBlock *next;
    };
    // Kept at the start of each chunk, so that the chunks can be handed back.
    struct alignas(kGranule) Chunk
    {
        Chunk *next;
        std::size_t size;
    };
    // Blocks are taken and given back in a few instructions: waiting threads yield rather than sleep.
    class Guard
    {
    public:
        explicit Guard(std::atomic<bool> &busy) : m_busy(busy)
        {
            while (m_busy.exchange(true, std::memory_order_acquire))
                std::this_thread::yield();
        }
        ~Guard() { m_busy.store(false, std::memory_order_release); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        std::atomic<bool> &m_busy;
    };

    // The rest of the last chunk, less than one block, is left unused. A chunk is filled in at once:
    // one call in place of a page fault for every 4 KiB, which costs more (without the call, where the
    // system lacks it, the pages come one by one). Chunks start small, so that a process with a few
    // items stays small. They are not asked to be huge pages: on the virtual machines we run on, a
    // huge page freshly taken costs more to clear than the small page faults it saves.
    void newChunk()
    {
        const std::size_t size = m_chunkSize;
        void *chunk = nullptr;
        if (m_spare) {
            chunk = m_spare->get();
            m_spare.reset();
        }
        if (!chunk)
            chunk = mapChunk(size);
        if (!chunk)
            throw std::bad_alloc();
        m_chunks = new (chunk) Chunk{m_chunks, size};
        m_mapped += size;
        m_next = static_cast<char *>(chunk) + sizeof(Chunk);
        m_end = static_cast<char *>(chunk) + size;
        if (m_chunkSize < kLargestChunk) {
            m_chunkSize *= 2;
            return;
        }
        // A document this large goes on growing: the next chunk is filled in on another core meanwhile.
        try {
            m_spare = std::async(std::launch::async, [] { return mapChunk(kLargestChunk); });
        } catch (const std::system_error &) {
        }
    }

    static void *mapChunk(std::size_t size) noexcept
    {
        void *chunk = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (chunk == MAP_FAILED)
            return nullptr;
        madvise(chunk, size, MADV_POPULATE_WRITE);
        return chunk;
    }

    // Once no block is in use, the chunks of a large document go back to the system, so that a
    // process that closed one does not keep its memory. Small pools stay: items made and freed one at
    // a time would otherwise map a chunk again and again.
    void releaseChunks() noexcept
    {
        while (Chunk *chunk = m_chunks) {
            m_chunks = chunk->next;
            munmap(chunk, chunk->size);
        }
        if (m_spare) {
            if (void *spare = m_spare->get())
                munmap(spare, kLargestChunk);
            m_spare.reset();
        }
        std::fill(std::begin(m_free), std::end(m_free), nullptr);
        m_next = m_end = nullptr;
        m_mapped = 0;
        m_chunkSize = kFirstChunk;
    }

    std::atomic<bool> m_busy{false};
    std::size_t m_live = 0;
    std::size_t m_mapped = 0;
    Chunk *m_chunks = nullptr;
    std::optional<std::future<void *>> m_spare; // the next chunk, being filled in
    FreeBlock *m_free[kSizes] = {};
    char *m_next = nullptr;
    char *m_end = nullptr;
    std::size_t m_chunkSize = kFirstChunk;
};

// Constant-initialised: ready before any static object that makes items.
constinit Pool pool;

} // namespace

void *BlockPool::allocate(std::size_t size)
{
#ifndef SPECEXPORT_PLAIN_BLOCKS
    if (size <= kLargest)
        return pool.allocate(size);
#endif
    return ::operator new(size);
}

void BlockPool::deallocate(void *block, std::size_t size) noexcept
{
    if (!block)
        return;
#ifndef SPECEXPORT_PLAIN_BLOCKS
    if (size <= kLargest) {
        pool.deallocate(block, size);
        return;
    }
#endif
    ::operator delete(block);
}

std::size_t BlockPool::mappedBytes() noexcept
{
    return pool.mapped();
}
