/*
 * Checks a resizable handle, an allocator that deals equal-sized elements out of blocks, and a
 * chunked byte buffer. The handle and allocator tests create and dispose their own objects, while
 * the buffer tests share a fixture that sets up one buffer before each body and disposes it
 * afterwards. Small appends to the buffer first collect as pending bytes and reach the chunks on a
 * flush, which a read also brings about. The tests therefore look at fields such as pending,
 * capacity and chunks between calls, and the order of those calls matters.
 */
#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMHandle.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

TEST(LMHandle, CapacityFollowsTheGrowthStep) {
    // With a growth step of 1024, a handle that is too small doubles but adds at most 1024, and
    // takes the new size if that is still larger. So 100 asked for 150 gives 200, 2000 for 2100
    // gives 3024, 10 for 5000 gives 5000, and 0, which doubles to 0, takes 10. The two cases
    // starting at 3024 show that a smaller size leaves the capacity alone.
    struct Case { int32_t capacity; int32_t newSize; int32_t expected; } cases[] = {
        {100, 150, 200}, {2000, 2100, 3024}, {3024, 2500, 3024}, {3024, 100, 100}, {0, 10, 10}, {10, 5000, 5000},
    };
    for (const Case& c : cases) {
        LMHandle handle = LMHandleCreateWithGrowth(c.capacity, 1024);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(LMHandleSetSize(handle, c.newSize), 0);
        EXPECT_EQ(handle->capacity, c.expected) << c.capacity << " -> " << c.newSize;
        EXPECT_EQ(LMHandleGetSize(handle), c.newSize);
        LMHandleDispose(handle);
    }
    // Without a growth step the capacity follows the size exactly in both directions, so going
    // from 700 to 3 lowers it to 3.
    LMHandle exact = LMHandleCreate(0);
    EXPECT_EQ(LMHandleGetPtr(exact), nullptr);
    for (int32_t size : {10, 700, 3}) {
        ASSERT_EQ(LMHandleSetSize(exact, size), 0);
        EXPECT_EQ(exact->capacity, size);
    }
    LMHandleDispose(exact);
}

TEST(LMHandle, GrowAndAppendZerosMakeOrResizeHandles) {
    LMHandle handle = nullptr;
    EXPECT_EQ(LMHandleAppendZeros(&handle, -1), kLMMemFullErr);
    ASSERT_EQ(LMHandleAppendZeros(&handle, 4), 0);
    ASSERT_NE(handle, nullptr);
    // A non-zero byte marks the old contents. The second append must keep it and zero what it
    // adds, so of the 4 + 4 bytes only byte 0 is set.
    static_cast<uint8_t*>(LMHandleGetPtr(handle))[0] = 7;
    ASSERT_EQ(LMHandleAppendZeros(&handle, 4), 0);
    const uint8_t* bytes = static_cast<uint8_t*>(LMHandleGetPtr(handle));
    EXPECT_EQ(bytes[0], 7);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << i;
    // Taking 20 from 8 bytes would make the size negative, so it is refused and the size stays 8,
    // as the next call shows: 8 - 3 leaves 5.
    EXPECT_EQ(LMHandleGrow(&handle, -20), kLMParamErr);
    EXPECT_EQ(LMHandleGrow(&handle, -3), 0);
    EXPECT_EQ(LMHandleGetSize(handle), 5);
    EXPECT_EQ(LMHandleGrow(nullptr, 1), kLMParamErr);
    LMHandleDispose(handle);
    EXPECT_EQ(LMHandleGetSize(nullptr), 0);
}

TEST(LMFixedAllocator, BlocksComeAndGoWithTheirElements) {
    LMFixedAllocator* allocator = nullptr;
    // An element size of 1 is rounded up to 8, and 9 to 16 further down. Four elements fill a
    // block, so the fifth allocation needs a second one.
    ASSERT_EQ(LMFixedAllocatorCreate(1, 4, &allocator), 0);
    EXPECT_EQ(allocator->elementSize, 8u);
    std::vector<uint8_t*> first;
    for (int i = 0; i < 4; ++i) first.push_back(static_cast<uint8_t*>(LMFixedAllocatorAlloc(allocator)));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(first[i] - first[i - 1], 8);
    // Dirties the element before it is freed, so that the zero found when it is handed out again
    // must come from the allocator.
    first[0][0] = 0xFF;
    uint8_t* second = static_cast<uint8_t*>(LMFixedAllocatorAlloc(allocator));
    EXPECT_EQ(LMFixedAllocatorBlockCount(allocator), 2u);

    LMFixedAllocatorFree(allocator, second);  // its block is now empty and not the only one
    EXPECT_EQ(LMFixedAllocatorBlockCount(allocator), 1u);
    LMFixedAllocatorFree(allocator, first[0]);
    uint8_t* again = static_cast<uint8_t*>(LMFixedAllocatorAlloc(allocator));
    EXPECT_EQ(again, first[0]);
    EXPECT_EQ(again[0], 0);  // zero-filled
    // The reused element has the address of first[0], so this loop frees each live element exactly
    // once.
    for (uint8_t* e : first) LMFixedAllocatorFree(allocator, e);
    EXPECT_EQ(LMFixedAllocatorBlockCount(allocator), 1u);  // the only block stays
    EXPECT_EQ(LMFixedAllocatorSetBlockCount(allocator, 0), kLMParamErr);

    LMFixedAllocator* sixteen = nullptr;
    ASSERT_EQ(LMFixedAllocatorCreate(9, 2, &sixteen), 0);
    EXPECT_EQ(sixteen->elementSize, 16u);
    LMFixedAllocatorDispose(sixteen);
    LMFixedAllocatorDispose(allocator);
}

class LMChunkBufferTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LMChunkBufferInit(&buffer), 0); }
    void TearDown() override { EXPECT_EQ(LMChunkBufferDispose(&buffer), 0); }

    // Bytes count up from start and wrap from 255 to 0. pattern(100, 100) carries on where
    // pattern(100) stops, so the two written in a row equal pattern(200).
    std::vector<uint8_t> pattern(size_t n, uint8_t start = 0) {
        std::vector<uint8_t> bytes(n);
        std::iota(bytes.begin(), bytes.end(), start);
        return bytes;
    }

    LMChunkBuffer buffer;
};

TEST_F(LMChunkBufferTest, AppendsAreCombinedAndFlushedBeforeReads) {
    auto a = pattern(100), b = pattern(100, 100);
    uint64_t count = 0;
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 0, a.data(), a.size(), &count), 0);
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 100, b.data(), b.size(), &count), 0);
    EXPECT_EQ(buffer.pending, 200u);
    EXPECT_EQ(buffer.chunks.first, nullptr);
    EXPECT_EQ(LMChunkBufferGetLength(&buffer), 200u);

    std::vector<uint8_t> out(200);
    ASSERT_EQ(LMChunkBufferRead(&buffer, 0, out.data(), out.size(), &count), 0);
    EXPECT_EQ(count, 200u);
    EXPECT_EQ(out, pattern(200));
    EXPECT_EQ(buffer.pending, 0u);

    uint8_t tail[10];
    // Asking for 10 bytes at 196 of 200 delivers the 4 that exist along with the end-of-file
    // error, so count matters even when the call does not return 0.
    EXPECT_EQ(LMChunkBufferRead(&buffer, 196, tail, 10, &count), kLMEOFErr);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(tail[0], 196);
    EXPECT_EQ(LMChunkBufferWrite(&buffer, 201, a.data(), 1, &count), kLMParamErr);  // no holes
    EXPECT_EQ(LMChunkBufferRead(&buffer, 201, tail, 1, &count), kLMParamErr);
}

TEST_F(LMChunkBufferTest, LargeWritesSpanGeometricChunks) {
    auto big = pattern(300000);
    uint64_t count = 0;
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 0, big.data(), 5000, &count), 0);   // combined
    // Starts where the combined 5000 bytes end. count covers this call's 295000 bytes only, while
    // the length covers both writes.
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 5000, big.data() + 5000, big.size() - 5000, &count), 0);
    EXPECT_EQ(count, big.size() - 5000);
    EXPECT_EQ(LMChunkBufferGetLength(&buffer), big.size());
    // Overwrite across the chunk edge, then read everything back.
    std::vector<uint8_t> patch(5000, 0xEE);
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 3000, patch.data(), patch.size(), &count), 0);
    std::fill(big.begin() + 3000, big.begin() + 8000, 0xEE);
    std::vector<uint8_t> out(big.size());
    ASSERT_EQ(LMChunkBufferRead(&buffer, 0, out.data(), out.size(), &count), 0);
    EXPECT_EQ(out, big);

    ASSERT_EQ(LMChunkBufferSetLength(&buffer, 0), 0);
    EXPECT_EQ(buffer.capacity, 0u);
    EXPECT_EQ(buffer.chunks.first, nullptr);
}

TEST_F(LMChunkBufferTest, AChunkThatCannotBeAllocatedIsOutOfMemoryAndChangesNothing) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer stops the process on an allocation this large";
#endif
    auto bytes = pattern(10);
    uint64_t count = 0;
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 0, bytes.data(), bytes.size(), &count), 0);
    // Moves the 10 bytes out of pending first, so that the capacity noted next is the one the
    // failing calls must leave alone.
    ASSERT_EQ(LMChunkBufferFlush(&buffer), 0);
    const uint64_t capacity = buffer.capacity;
    // No address space holds 2^62 bytes, so the chunk's allocation fails.
    const uint64_t huge = uint64_t(1) << 62;
    EXPECT_EQ(LMChunkBufferSetLength(&buffer, huge), kLMMemFullErr);
    // Only 10 bytes stand behind the source pointer, so the call has to fail on the allocation
    // before it copies anything.
    EXPECT_EQ(LMChunkBufferWrite(&buffer, 10, bytes.data(), huge, &count), kLMMemFullErr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer.capacity, capacity);
    EXPECT_EQ(LMChunkBufferGetLength(&buffer), 10u);
    std::vector<uint8_t> out(10);
    ASSERT_EQ(LMChunkBufferRead(&buffer, 0, out.data(), out.size(), &count), 0);
    EXPECT_EQ(out, bytes);
}

TEST_F(LMChunkBufferTest, AddedBlocksAreUsedInPlace) {
    uint8_t block[64] = {1, 2, 3};
    // Three of the 64 bytes count as content, so the write at 3 appends and the length ends at 4.
    // The block is a local that is gone when TearDown disposes the buffer, so the buffer must not
    // free it, and the flush below leaves nothing pending for it.
    ASSERT_EQ(LMChunkBufferAddBlock(&buffer, block, sizeof block, 3, true), 0);
    EXPECT_EQ(LMChunkBufferAddBlock(&buffer, block, sizeof block, 3, true), kLMParamErr);
    uint64_t count = 0;
    uint8_t four = 4;
    ASSERT_EQ(LMChunkBufferWrite(&buffer, 3, &four, 1, &count), 0);
    ASSERT_EQ(LMChunkBufferFlush(&buffer), 0);
    EXPECT_EQ(block[3], 4);  // written into the caller's block
    EXPECT_EQ(LMChunkBufferGetLength(&buffer), 4u);
}
