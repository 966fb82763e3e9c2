/*
 * Covers two small containers: a reference-counted list of command entries and a byte buffer of
 * fixed size. The list tests follow creation, copying and release, and show that a list with no
 * kind or no references left is refused. The buffer test fills eight bytes to the brim and checks
 * that an append either fits whole or changes nothing.
 */
#include "mediacore/library/LMBuffer.h"
#include "mediacore/library/LMCommandList.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(LMCommandList, CopiesKeepKindAndEntriesInOrder) {
    LMCommandList* list = nullptr;
    ASSERT_EQ(LMCommandListCreate(LMFourCC("buy "), &list), 0);
    LMCommandList* copy = nullptr;
    ASSERT_EQ(LMCommandListCopy(list, &copy), 0);
    // Even an empty list copies in full: same kind, no entries, and a count of 1 that does not
    // depend on the source.
    EXPECT_EQ(copy->kind, LMFourCC("buy "));
    EXPECT_EQ(copy->referenceCount, 1u);
    EXPECT_EQ(LMArrayGetCount(&copy->entries), 0u);
    LMCommandListRelease(copy);

    for (uint8_t i = 1; i <= 3; ++i) {
        LMCommandEntry entry;
        // Fills the entries with 0x11, 0x22 and 0x33, so that a swapped or partly copied entry
        // would show in the comparison below.
        std::memset(&entry, i * 0x11, sizeof entry);
        entry.words[1] = i;
        ASSERT_NE(LMArrayAppend(&list->entries, &entry), 0u);
    }
    ASSERT_EQ(LMCommandListCopy(list, &copy), 0);
    ASSERT_EQ(LMArrayGetCount(&copy->entries), 3u);
    // Array items are counted from 1, so the loop runs from 1 to 3.
    for (uint32_t i = 1; i <= 3; ++i)
        EXPECT_EQ(std::memcmp(LMArrayGetItemPtr(&copy->entries, i), LMArrayGetItemPtr(&list->entries, i),
                              sizeof(LMCommandEntry)),
                  0)
            << i;
    // The contents match but the storage differs, so either list can be released without touching
    // the other.
    EXPECT_NE(LMArrayGetItemPtr(&copy->entries, 1), LMArrayGetItemPtr(&list->entries, 1));
    LMCommandListRelease(copy);
    LMCommandListRelease(list);
}

TEST(LMCommandList, DeadOrKindlessListsAreRefused) {
    LMCommandList* list = nullptr;
    EXPECT_EQ(LMCommandListCreate(0, &list), kLMParamErr);
    ASSERT_EQ(LMCommandListCreate(7, &list), 0);
    ASSERT_EQ(LMCommandListRetain(list), 0);
    EXPECT_EQ(list->referenceCount, 2u);
    LMCommandListRelease(list);

    // A list someone left at count 0 stays dead: neither retained nor copied.
    LMCommandList dead = *list;
    dead.referenceCount = 0;
    EXPECT_EQ(LMCommandListRetain(&dead), kLMParamErr);
    EXPECT_EQ(dead.referenceCount, 0u);
    // Starts out non-null to prove that a refused copy clears the output.
    LMCommandList* copy = list;
    EXPECT_EQ(LMCommandListCopy(&dead, &copy), kLMParamErr);
    EXPECT_EQ(copy, nullptr);
    LMCommandListRelease(&dead);  // nothing happens

    LMCommandList kindless = *list;
    kindless.kind = 0;
    EXPECT_EQ(LMCommandListCopy(&kindless, &copy), kLMParamErr);
    EXPECT_EQ(LMCommandListCopy(list, nullptr), kLMParamErr);
    EXPECT_EQ(LMCommandListRetain(nullptr), kLMParamErr);
    LMCommandListRelease(list);
}

TEST(LMBuffer, AppendsThatDoNotFitAreRefusedWhole) {
    LMBuffer buffer;
    ASSERT_EQ(LMBufferAlloc(8, &buffer), 0);
    ASSERT_EQ(LMBufferAppendCStr("abcde", &buffer), 0);
    // The first byte gives the length, so three adds 3 bytes and four adds 4.
    const uint8_t three[] = {3, 'f', 'g', 'h'};
    const uint8_t four[] = {4, 'w', 'x', 'y', 'z'};
    const uint8_t empty[] = {0};
    // 5 + 4 = 9 exceeds the 8 bytes, so nothing is written and the length stays 5. The three bytes
    // further down fit exactly.
    EXPECT_EQ(LMBufferAppendPStr(four, &buffer), kLMMemFullErr);
    EXPECT_EQ(buffer.length, 5u);
    EXPECT_EQ(LMBufferAppendPStr(empty, &buffer), 0);
    EXPECT_EQ(LMBufferAppendPStr(three, &buffer), 0);
    EXPECT_EQ(std::memcmp(buffer.data, "abcdefgh", 8), 0);
    // An empty string still fits into a full buffer, while one more byte does not.
    EXPECT_EQ(LMBufferAppendCStr("", &buffer), 0);
    EXPECT_EQ(LMBufferAppendCStr("i", &buffer), kLMMemFullErr);
    LMBufferReset(&buffer);
    EXPECT_EQ(buffer.length, 0u);
    // After a reset the whole size is available again, and all eight bytes go in without a
    // terminator.
    EXPECT_EQ(LMBufferAppendCStr("12345678", &buffer), 0);
    LMBufferFree(&buffer);
    EXPECT_EQ(buffer.data, nullptr);
    // A second free finds the data pointer already null and does nothing; later appends are
    // refused as bad parameters.
    LMBufferFree(&buffer);
    EXPECT_EQ(LMBufferAppendCStr("x", &buffer), kLMParamErr);
    // The check looks at the pointer handed in and not at the data, so a freed buffer still
    // passes.
    EXPECT_TRUE(LMIsNotNull(&buffer));
    EXPECT_FALSE(LMIsNotNull(nullptr));
}

}  // namespace
