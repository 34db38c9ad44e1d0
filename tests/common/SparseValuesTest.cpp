/*
 * Checks SparseValues, a container of Variant values keyed by int index, against a std::map driven
 * by random stores. It also checks BlockPool, whose allocate and deallocate take the block size
 * from the caller. contents walks the values in iteration order, requires strictly ascending
 * indexes and builds a map to compare. The pool tests run two threads at once over many block
 * sizes, and check that a large pool hands its memory back once every block is freed.
 */
#include "BlockPool.h"
#include "SparseValues.h"

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

std::map<int, Variant> contents(const SparseValues &values)
{
    std::map<int, Variant> out;
    // Starting at -1 lets index 0 pass the ascending check.
    int previous = -1;
    for (const SparseValues::Slot &slot : values) {
        EXPECT_GT(slot.Index, previous) << "indexes must ascend";
        previous = slot.Index;
        out[slot.Index] = slot.Value();
    }
    return out;
}

} // namespace

TEST(SparseValues, StoresReplacesAndRemovesInAnyOrderLikeAMap)
{
    // A fixed seed makes every run store the same sequence.
    std::mt19937 random(7);
    SparseValues values;
    std::map<int, Variant> expected;
    for (int step = 0; step < 4000; ++step) {
        // With only 14 indexes, most stores hit an index already present, so replacing and
        // removing are tested more than inserting.
        const int index = int(random() % 14);
        // Every fourth store removes; texts check that values are moved, not lost.
        const Variant value = random() % 4 == 0 ? Variant() : Variant(QString::number(step));
        values.store(index, value);
        // Storing an unassigned Variant is expected to remove the index, so the map drops it as
        // well.
        if (value.isUnassigned())
            expected.erase(index);
        else
            expected[index] = value;
        if (step % 500 == 0)
            values.reserve(std::size_t(random() % 16));
        ASSERT_EQ(contents(values), expected) << "step " << step;
        const Variant *found = values.find(index);
        // find gives null for an absent index, which compares as an unassigned Variant.
        EXPECT_EQ(found ? *found : Variant(), value);
    }
    const SparseValues copy = values;
    SparseValues assigned;
    assigned.store(3, Variant(1));
    // Assigning over a non-empty container must drop its own entry at index 3.
    assigned = copy;
    SparseValues moved = std::move(assigned);
    EXPECT_EQ(contents(copy), expected);
    EXPECT_EQ(contents(moved), expected);
    moved.clear();
    EXPECT_TRUE(moved.empty());
    // Clearing the moved-to container leaves the original intact.
    EXPECT_EQ(contents(values), expected);
}

TEST(SparseValues, PoolBlocksAreDistinctAcrossThreadsAndSizes)
{
    // Two threads take and give back blocks of every size at once; each block keeps its own bytes.
    const auto work = [](unsigned char mark) {
        std::vector<std::pair<unsigned char *, std::size_t>> blocks;
        for (int round = 0; round < 2000; ++round) {
            // Sizes run from 1 to kLargest + 64 in steps of 37, wrapping around: round 0 asks for
            // 1 byte, round 1 for 38.
            const std::size_t size = 1 + std::size_t(round * 37) % (BlockPool::kLargest + 64);
            auto *block = static_cast<unsigned char *>(BlockPool::allocate(size));
            std::memset(block, mark, size);
            blocks.emplace_back(block, size);
            // Every third round the oldest block is checked and freed while newer ones stay out,
            // so frees and allocations interleave with the other thread.
            if (round % 3 == 0) {
                auto [first, firstSize] = blocks.front();
                for (std::size_t i = 0; i < firstSize; ++i)
                    ASSERT_EQ(first[i], mark);
                BlockPool::deallocate(first, firstSize);
                blocks.erase(blocks.begin());
            }
        }
        for (auto [block, size] : blocks) {
            for (std::size_t i = 0; i < size; ++i)
                ASSERT_EQ(block[i], mark);
            BlockPool::deallocate(block, size);
        }
    };
    // The two threads use different marks, so a block handed to both would show the other's bytes.
    std::thread other(work, 0xA5);
    work(0x5A);
    other.join();
}

TEST(SparseValues, PoolHandsItsChunksBackOnceNoBlockIsInUse)
{
    // Enough blocks for a large document; a small pool would be kept.
    constexpr std::size_t size = 96;
    // 500000 blocks of 96 bytes come to 48,000,000 bytes.
    std::vector<void *> blocks(500000);
    for (void *&block : blocks)
        block = BlockPool::allocate(size);
    // Read while all blocks are out; after they are freed, the pool is expected to report nothing
    // mapped.
    const std::size_t mapped = BlockPool::mappedBytes();
    for (void *block : blocks)
        BlockPool::deallocate(block, size);
    if (mapped == 0)
        GTEST_SKIP() << "blocks are plain allocations in this build";
    EXPECT_GE(mapped, blocks.size() * size);
    EXPECT_EQ(BlockPool::mappedBytes(), 0u);
    // A block taken after the chunks went back must still be writable.
    void *again = BlockPool::allocate(size);
    std::memset(again, 1, size);
    BlockPool::deallocate(again, size);
}
