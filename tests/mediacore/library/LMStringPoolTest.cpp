/*
 * Exercises a string pool that hands out integer keys for stored byte texts, in two kinds: a
 * counted pool, where equal texts share one entry with a holder count, and a plain one, where each
 * add of a nonempty text makes a new entry. Key 0 is the empty text and takes no storage.
 * Releasing an entry only books its bytes as waste; a later add may compact the block, and live
 * keys must survive that. Direct byte pointers need a Begin and End pair around them, during which
 * the pool refuses changes.
 */
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "platform/base/Value.h"

#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using mctest::UStr;

namespace {

class LMStringPoolTest : public testing::Test {
protected:
    // GoogleTest runs this even after a fatal failure in SetUp, so a pool may still be in its
    // zeroed state here; the results are dropped.
    void TearDown() override {
        (void)LMStringPoolDispose(&counted);
        (void)LMStringPoolDispose(&plain);
    }
    void SetUp() override {
        ASSERT_EQ(LMStringPoolInitRecord(&counted, kLMStringPoolCounted), 0);
        ASSERT_EQ(LMStringPoolInitRecord(&plain, 0), 0);
    }
    // Uses EXPECT because the fatal ASSERT macros cannot stand in a function that returns a value.
    // After a failed add the caller still gets whatever key was left, at worst 99.
    static uint32_t add(LMStringPool* pool, const std::string& bytes) {
        uint32_t key = 99;
        EXPECT_EQ(LMStringPoolAddBytes(pool, bytes.data(), int32_t(bytes.size()), &key), 0);
        return key;
    }
    // Copies the bytes out at once, so no pointer into the pool outlives the call. A refused key
    // gives "<gone>", which no text stored by these tests equals.
    static std::string read(LMStringPool* pool, uint32_t key) {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        if (LMStringPoolPeekBytes(pool, key, &bytes, &length) != 0) return "<gone>";
        return std::string(reinterpret_cast<const char*>(bytes), size_t(length));
    }

    LMStringPool counted{};
    LMStringPool plain{};
};

TEST_F(LMStringPoolTest, CountedPoolSharesEqualTextsUntilTheLastHolderLetsGo) {
    UStr alpha(u"Alpha");
    uint32_t first = 0, second = 0;
    ASSERT_EQ(LMStringPoolAddUStr(&counted, alpha, &first), 0);
    ASSERT_EQ(LMStringPoolAddUStr(&counted, alpha, &second), 0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(LMStringPoolHolderCount(&counted, first), 2);

    UStr back;
    // Two adds made two holders, so the first release only lowers the count and the text can still
    // be read; the second one ends the entry.
    ASSERT_EQ(LMStringPoolRelease(&counted, first), 0);
    ASSERT_EQ(LMStringPoolGetUStr(&counted, first, back), 0);
    EXPECT_EQ(back.text(), u"Alpha");
    ASSERT_EQ(LMStringPoolRelease(&counted, first), 0);
    EXPECT_EQ(LMStringPoolGetUStr(&counted, first, back), kLMParamErr);
    EXPECT_EQ(back.text(), u"");
    // A released entry cannot be released again (its bytes would count as waste twice).
    EXPECT_EQ(LMStringPoolRelease(&counted, first), kLMParamErr);
    // "Alpha" is five UTF-16 units, hence 10 bytes, counted once although release was called three
    // times.
    EXPECT_EQ(counted.wastedBytes, 10);
}

TEST_F(LMStringPoolTest, UncountedPoolStoresEveryAddAndEmptyTextIsKeyZero) {
    uint32_t a = add(&plain, "same"), b = add(&plain, "same");
    EXPECT_NE(a, b);
    EXPECT_EQ(read(&plain, a), "same");
    EXPECT_EQ(read(&plain, b), "same");

    // This copies only the record, not the storage behind it. The memcmp below shows that adding
    // an empty text changes no field, counters included.
    LMStringPool before = plain;
    uint32_t key = 7;
    ASSERT_EQ(LMStringPoolAddBytes(&plain, "", 0, &key), 0);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(std::memcmp(&before, &plain, sizeof plain), 0);
    UStr empty(u"x");
    EXPECT_EQ(LMStringPoolGetUStr(&plain, 0, empty), 0);
    EXPECT_EQ(empty.text(), u"");
}

TEST_F(LMStringPoolTest, AccessRulesAndKeyRanges) {
    uint32_t key = add(&plain, "abc");
    const uint8_t* bytes = nullptr;
    int32_t length = -1;
    // The pointer call is refused outside an access, whereas the peek used by read() needs none.
    EXPECT_EQ(LMStringPoolGetBytesPtr(&plain, key, &bytes, &length), kLMParamErr);

    ASSERT_EQ(LMStringPoolBeginAccess(&plain), 0);
    ASSERT_EQ(LMStringPoolGetBytesPtr(&plain, key, &bytes, &length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size_t(length)), "abc");
    // Starts at 5 to show that a refused add also resets the key to 0.
    uint32_t refused = 5;
    EXPECT_EQ(LMStringPoolAddBytes(&plain, "def", 3, &refused), kLMParamErr);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(LMStringPoolRelease(&plain, key), kLMParamErr);
    ASSERT_EQ(LMStringPoolEndAccess(&plain), 0);
    // Access calls must pair up: an End without an open Begin is an error.
    EXPECT_EQ(LMStringPoolEndAccess(&plain), kLMParamErr);
    EXPECT_EQ(read(&plain, key), "abc");

    // Releasing the empty text succeeds and does nothing, so callers need not test for key 0; one
    // past entryCount is rejected.
    EXPECT_EQ(LMStringPoolRelease(&plain, 0), 0);
    EXPECT_EQ(LMStringPoolRelease(&plain, uint32_t(plain.entryCount) + 1), kLMParamErr);
    EXPECT_EQ(LMStringPoolRetain(&plain, key), kLMParamErr);  // only counted pools count holders

    // The copy shares its storage with plain, so it must not be disposed as well. Clearing the tag
    // is enough to have it refused.
    LMStringPool wrong = plain;
    wrong.tag = 0;
    EXPECT_EQ(LMStringPoolAddBytes(&wrong, "x", 1, &refused), kLMParamErr);
}

TEST_F(LMStringPoolTest, UStrCopiesStopAt255Characters) {
    std::u16string long300(300, u'q');
    uint32_t key = 0;
    // Lengths are in bytes: 300 UTF-16 units make 600.
    ASSERT_EQ(LMStringPoolAddBytes(&plain, long300.data(), 600, &key), 0);
    UStr out;
    ASSERT_EQ(LMStringPoolGetUStr(&plain, key, out), 0);
    // Unit 0 of a UStr holds its length, so the copy is cut to 255 characters, while the C string
    // below carries all 300 and a terminator and must be freed by the caller.
    EXPECT_EQ(out.units[0], 255);
    EXPECT_EQ(out.text(), std::u16string(255, u'q'));

    UniChar* copy = nullptr;
    ASSERT_EQ(LMStringPoolCopyUniCString(&plain, key, &copy), 0);
    EXPECT_EQ(copy[299], u'q');
    EXPECT_EQ(copy[300], 0);
    LMMemFree(copy);

    UStr tooLong;
    // A length unit above 255 is refused, and the key comes back as 0 rather than as the old key.
    tooLong.units[0] = 300;
    uint32_t replaced = key;
    EXPECT_EQ(LMStringPoolReplaceUStr(&plain, tooLong, &replaced), kLMParamErr);
    EXPECT_EQ(replaced, 0u);
}

// Waste is kept until it is at least a sixth of the used bytes and the block is past its step.
TEST_F(LMStringPoolTest, CompactionWaitsForEnoughWasteAndKeepsLiveKeys) {
    struct Case {
        int count;
        int size;
        uint32_t expectedKey;
        bool compacts;
    };
    // Ten texts of 100 bytes leave 500 of 1000 bytes wasted, well over a sixth, so only the small
    // block holds compaction back and the new text gets key 11. Twenty texts of 500 bytes waste
    // 5000 of 10000 and compact; the new text then takes key 20, the released last one, and not 2,
    // the lowest released one.
    for (Case c : {Case{10, 100, 11, false}, Case{20, 500, 20, true}}) {
        SCOPED_TRACE(c.size);
        LMStringPool pool{};
        ASSERT_EQ(LMStringPoolInitRecord(&pool, 0), 0);
        std::vector<std::string> texts;
        for (int i = 1; i <= c.count; ++i) {
            texts.push_back(std::string(size_t(c.size), char('a' + i)));
            ASSERT_EQ(add(&pool, texts.back()), uint32_t(i));
        }
        for (int i = 2; i <= c.count; i += 2) ASSERT_EQ(LMStringPoolRelease(&pool, uint32_t(i)), 0);
        EXPECT_EQ(pool.wastedBytes, c.count / 2 * c.size);

        uint32_t key = add(&pool, "new");
        EXPECT_EQ(key, c.expectedKey);
        EXPECT_EQ(pool.wastedBytes == 0, c.compacts);
        // Odd keys were never released, so they must still give their own texts after the bytes
        // have moved.
        for (int i = 1; i <= c.count; i += 2) EXPECT_EQ(read(&pool, uint32_t(i)), texts[size_t(i - 1)]);
        EXPECT_EQ(read(&pool, key), "new");
        (void)LMStringPoolDispose(&pool);
    }
}

// Enough texts to grow the table and compact the block: equal live texts are still found, and
// released ones never come back as a match.
TEST_F(LMStringPoolTest, CountedPoolFindsEqualTextsThroughGrowthAndCompaction) {
    // The forty dots bring each text to 48 to 50 bytes, so 300 of them fill nearly 15000 bytes.
    auto name = [](int i) { return "artist " + std::to_string(i) + std::string(40, '.'); };
    std::vector<uint32_t> keys;
    for (int i = 0; i < 300; ++i) keys.push_back(add(&counted, name(i)));
    // Adding again gives every text a second holder, which is why each even text is released twice
    // below.
    for (int i = 0; i < 300; ++i) ASSERT_EQ(add(&counted, name(i)), keys[size_t(i)]);
    for (int i = 0; i < 300; i += 2) {
        ASSERT_EQ(LMStringPoolRelease(&counted, keys[size_t(i)]), 0);
        ASSERT_EQ(LMStringPoolRelease(&counted, keys[size_t(i)]), 0);
    }
    for (int i = 0; i < 300; ++i) {
        uint32_t again = add(&counted, name(i));
        // Odd texts had two holders and now have three under the old key. Even texts were dropped,
        // so a match with a dead entry would show up as a wrong count or text.
        if (i % 2) {
            EXPECT_EQ(again, keys[size_t(i)]);
            EXPECT_EQ(LMStringPoolHolderCount(&counted, again), 3);
        } else {
            EXPECT_EQ(read(&counted, again), name(i));
            EXPECT_EQ(LMStringPoolHolderCount(&counted, again), 1);
        }
    }
    EXPECT_EQ(counted.wastedBytes, 0);  // the waste was compacted away on the way
}

TEST_F(LMStringPoolTest, ReplacingReleasesFirstSoAnEqualTextKeepsItsKey) {
    uint32_t key = add(&counted, "genre");
    ASSERT_EQ(add(&counted, "genre"), key);
    uint32_t same = key;
    // The release takes the count from 2 to 1 and the add finds the surviving entry and brings it
    // back to 2. Replacing with "rock" gives up one holder for good.
    ASSERT_EQ(LMStringPoolReplaceBytes(&counted, "genre", 5, &same), 0);
    EXPECT_EQ(same, key);
    EXPECT_EQ(LMStringPoolHolderCount(&counted, key), 2);
    uint32_t other = key;
    ASSERT_EQ(LMStringPoolReplaceBytes(&counted, "rock", 4, &other), 0);
    EXPECT_NE(other, key);
    EXPECT_EQ(LMStringPoolHolderCount(&counted, key), 1);

    uint32_t copied = 0;
    ASSERT_EQ(LMStringPoolCopyEntry(&counted, key, &plain, &copied), 0);
    EXPECT_EQ(read(&plain, copied), "genre");
    // A text of 2000 bytes must cross between the pools whole, unlike UStr copies, which stop at
    // 255 characters.
    std::string big(2000, 'z');
    uint32_t bigKey = add(&plain, big), bigCopy = 0;
    ASSERT_EQ(LMStringPoolCopyEntry(&plain, bigKey, &counted, &bigCopy), 0);
    EXPECT_EQ(read(&counted, bigCopy), big);
}

TEST_F(LMStringPoolTest, TextsInAnEightBitEncodingKeepEveryCharacterTheyCannotHoldAsAQuestionMark) {
    struct Case {
        LMTextEncoding encoding;
        const char* text;
        std::string stored;
    };
    // One question mark stands for one character, not for one byte or UTF-16 unit: the two
    // Japanese characters give two marks, and the emoji, a surrogate pair in UTF-16, gives one.
    const Case cases[] = {
        {kLMTextEncodingISOLatin1, "caf\u00e9 \u65e5\u672c end", "caf\xe9 ?? end"},
        {kLMTextEncodingASCII, "\u00e9t\u00e9 \U0001F600!", "?t? ?!"},
        {kLMTextEncodingUTF8, "caf\u00e9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t key = 0;
        ASSERT_EQ(LMStringPoolReplacePFString(&plain, pf::Value(std::string(c.text)), c.encoding, &key), 0);
        EXPECT_EQ(read(&plain, key), c.stored);
    }
}

}  // namespace
