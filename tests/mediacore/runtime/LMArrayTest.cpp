/*
 * Checks the growable array of fixed-size elements, here with ints: searching, sorted insertion,
 * inserting, deleting and moving ranges, sorting, and the refusal of records that are not
 * initialised. Places count from 1, so the inserting calls can return 0 for a refusal. The helpers
 * build an array from a vector and read it back into one, so an expected state can be written as a
 * plain list. An array has to be disposed of by the test that made it.
 */
#include "mediacore/runtime/LMArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Comparing instead of subtracting keeps the sign right for values far apart, where a difference
// could overflow.
int compareInts(const void* a, const void* b, void*) {
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

std::vector<int> contents(LMArray* array) {
    std::vector<int> out;
    for (uint32_t i = 1; i <= LMArrayGetCount(array); ++i) out.push_back(*static_cast<int*>(LMArrayGetItemPtr(array, i)));
    return out;
}

LMArray arrayOf(std::vector<int> values, bool keepSorted = false) {
    LMArray array;
    EXPECT_EQ(LMArrayInit(sizeof(int), compareInts, keepSorted, &array), 0);
    // The element is copied from the address given, so the address of the loop variable will do. A
    // result of 0 would mean that the append was refused.
    for (int v : values) EXPECT_NE(LMArrayAppend(&array, &v), 0u);
    return array;
}

}  // namespace

TEST(LMArray, BinarySearchGivesTheEqualElementOrTheInsertionPlace) {
    LMArray array = arrayOf({1, 3, 5, 7});
    // In {1, 3, 5, 7} the key 5 is found at 3, and 4 also gives 3 because it belongs before the 5.
    // A key above all others gives the count plus one. The result does not say whether the key was
    // found, so a caller has to compare the element there.
    struct Case { int key; uint32_t expected; } cases[] = {{5, 3}, {4, 3}, {8, 5}, {0, 1}, {1, 1}, {7, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(LMArrayBinarySearch(&array, 1, kLMArrayWholeRange, &c.key, compareInts, nullptr), c.expected) << c.key;
    // A null key has no place, and the whole-range constant comes back as the failure value.
    EXPECT_EQ(LMArrayBinarySearch(&array, 1, kLMArrayWholeRange, nullptr, compareInts, nullptr), kLMArrayWholeRange);
    LMArray empty = arrayOf({});
    int key = 5;
    EXPECT_EQ(LMArrayBinarySearch(&empty, 1, kLMArrayWholeRange, &key, compareInts, nullptr), 1u);
    LMArrayDispose(&array);
    LMArrayDispose(&empty);
}

TEST(LMArray, KeepSortedInsertsAtTheSearchedPlace) {
    LMArray array = arrayOf({}, true);
    for (int v : {4, 2}) LMArrayAppend(&array, &v);
    EXPECT_EQ(contents(&array), (std::vector<int>{2, 4}));
    int three = 3;
    // In a sorted array the requested place 99 is ignored: 3 goes between 2 and 4, at place 2.
    EXPECT_EQ(LMArrayInsertItems(&array, 1, 99, &three), 2u);
    EXPECT_EQ(contents(&array), (std::vector<int>{2, 3, 4}));
    int four = 4;
    // An equal element goes in front of the one already there, so the new 4 gets place 3 and not
    // 4.
    EXPECT_EQ(LMArrayAppend(&array, &four), 3u);
    EXPECT_EQ(contents(&array), (std::vector<int>{2, 3, 4, 4}));
    EXPECT_EQ(LMArrayInsertItems(&array, 1, 1, nullptr), 0u);
    LMArrayDispose(&array);
}

TEST(LMArray, InsertDeleteAndMoveReshapeTheElements) {
    LMArray array = arrayOf({1, 2, 3, 4, 5});
    int nine = 9;
    // The count comes before the place. One source element is repeated for the whole count, so a
    // single 9 is inserted twice; place 0 is taken as the front and place 100 as the end.
    EXPECT_EQ(LMArrayInsertItems(&array, 2, 0, &nine), 1u);
    EXPECT_EQ(LMArrayInsertItems(&array, 1, 100, &nine), 8u);
    EXPECT_EQ(contents(&array), (std::vector<int>{9, 9, 1, 2, 3, 4, 5, 9}));
    LMArrayDeleteItems(&array, 2, 1);
    // The first deletion removed the two leading nines and left six elements, so the trailing 9 is
    // now at place 6.
    LMArrayDeleteItems(&array, 1, 6);
    EXPECT_EQ(contents(&array), (std::vector<int>{1, 2, 3, 4, 5}));
    // With five elements left, place 6 is past the end and nothing is deleted. The next call asks
    // for ten from place 3 and is cut to the three that exist.
    LMArrayDeleteItems(&array, 1, 6);
    LMArrayDeleteItems(&array, 10, 3);
    EXPECT_EQ(contents(&array), (std::vector<int>{1, 2}));
    LMArrayDispose(&array);

    // The second number is the place the element has after the move: moving 1 to 3 in {1, 2, 3, 4}
    // gives {2, 3, 1, 4}. A start outside the array changes nothing.
    struct Move { uint32_t from, to; std::vector<int> expected; } moves[] = {
        {1, 3, {2, 3, 1, 4}}, {4, 2, {1, 4, 2, 3}}, {2, 2, {1, 2, 3, 4}}, {5, 1, {1, 2, 3, 4}},
    };
    for (const Move& m : moves) {
        LMArray abcd = arrayOf({1, 2, 3, 4});
        LMArrayMoveItem(&abcd, m.from, m.to);
        EXPECT_EQ(contents(&abcd), m.expected) << m.from << " -> " << m.to;
        LMArrayDispose(&abcd);
    }
}

TEST(LMArray, ShellSortOrdersAndCompareCannotReshapeDuringIt) {
    std::vector<int> values;
    // 101 is prime, so the hundred products leave a hundred different remainders in mixed order.
    for (int i = 0; i < 100; ++i) values.push_back((i * 37) % 101);
    LMArray array = arrayOf(values);
    LMArraySort(&array);
    std::vector<int> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(contents(&array), sorted);

    // A compare function that tries to append is refused while the sort holds the array.
    static LMArray* target;
    static int refusals;
    target = &array;
    refusals = 0;
    auto meddling = [](const void* a, const void* b, void* user) {
        int v = 0;
        if (LMArrayAppend(target, &v) == 0) ++refusals;
        return compareInts(a, b, user);
    };
    array.compare = meddling;
    int last = 1000;
    LMArrayAppend(&array, &last);  // clears the sorted mark
    LMArraySort(&array);
    EXPECT_GT(refusals, 0);
    // The count is the first 100 elements and the one appended before the sort, so no refused
    // append left anything behind.
    EXPECT_EQ(LMArrayGetCount(&array), 101u);
    LMArrayDispose(&array);
}

TEST(LMArray, RecordsWithoutTheTagAreRefused) {
    LMArray array = arrayOf({1, 2});
    // Removing the elements keeps the element size, so the array can be filled again at once.
    // Disposing ends the record's validity, and the calls after it are refused, a second disposal
    // included.
    EXPECT_EQ(LMArrayRemoveAll(&array), 0);
    EXPECT_EQ(LMArrayGetCount(&array), 0u);
    EXPECT_EQ(array.elementSize, sizeof(int));
    int v = 7;
    EXPECT_EQ(LMArrayAppend(&array, &v), 1u);
    EXPECT_EQ(LMArrayDispose(&array), 0);
    EXPECT_EQ(LMArrayDispose(&array), kLMParamErr);
    EXPECT_EQ(LMArrayRemoveAll(&array), kLMParamErr);
    EXPECT_EQ(LMArrayAppend(&array, &v), 0u);
    EXPECT_EQ(LMArrayGetItemPtr(&array, 1), nullptr);
    EXPECT_EQ(LMArrayInit(4, nullptr, true, nullptr), kLMParamErr);
}
