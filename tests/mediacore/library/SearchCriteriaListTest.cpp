/*
 * Checks the search criteria list and the functions that compare one value with one criterion. The
 * list tests cover insertion, the tag check, begin and end of access, references between nested
 * lists, user data and evaluation through a callback. The CriteriaMatch tests call the string,
 * integer and boolean matchers directly with tables of operators and operands. Tests share no
 * state: those that need a list make it with one reference and release it themselves.
 */
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMSharedList.h"
#include "mediacore/runtime/LMString.h"

#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mctest::UStr;

namespace {

// For ASCII only: each byte becomes one unit, so a UTF-8 sequence would not be decoded.
std::u16string u(const char* text) {
    std::u16string units;
    for (const char* p = text; *p; ++p) units.push_back(char16_t(*p));
    return units;
}

// The caller owns the one reference the new list starts with and gives it back with
// SearchCriteriaListRelease. A failed creation is reported but still returns, since ASSERT needs a
// function that returns void.
SearchCriteriaList* makeList(uint32_t flags) {
    SearchCriteriaList* list = nullptr;
    EXPECT_EQ(LMSharedListCreate(flags, &list), 0);
    return list;
}

// Answers each criterion by its property: odd properties match. Counts the calls.
struct Calls {
    // Shows how far an evaluation got before it stopped, because skipped criteria do not reach the
    // callback.
    int count = 0;
    // The status each callback returns; a non-zero one makes the evaluation fail.
    OSStatus answer = 0;
};
// Ignores the object and the criterion's value, so a test picks the outcome by its choice of
// property number alone.
OSStatus oddMatches(const CriterionInfo* info, void*, uint32_t, void* argument, bool* matched) {
    auto* calls = static_cast<Calls*>(argument);
    ++calls->count;
    *matched = info->property % 2 == 1;
    return calls->answer;
}

}  // namespace

// A negative position and one past the end both append, while 0 moves the rest up. The list then
// reads 97, 10 to 16, 99, 98.
TEST(SearchCriteriaList, CreationGrowthAndInsertPositions) {
    SearchCriteriaList* list = makeList(1);
    EXPECT_EQ(list->tag, kLMSearchCriteriaListTag);
    EXPECT_EQ(list->referenceCount.load(), 1);
    uint32_t flags = 0;
    ASSERT_EQ(SearchCriteriaListGetFlags(list, &flags), 0);
    EXPECT_EQ(flags, 1u);
    for (uint32_t p = 10; p < 17; ++p) ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(list, 1, p, p), 0);
    EXPECT_EQ(SearchCriteriaListGetCount(list), 7u);
    // Seven criteria leave two places free, so the three inserts below bring the count to 10 and
    // make the array grow again.
    EXPECT_EQ(list->capacity, 9u);

    SearchCriterion extra{};
    extra.property = 99;
    ASSERT_EQ(SearchCriteriaListInsertCriterion(list, -1, &extra), 0);
    extra.property = 98;
    ASSERT_EQ(SearchCriteriaListInsertCriterion(list, 100, &extra), 0);
    extra.property = 97;
    ASSERT_EQ(SearchCriteriaListInsertCriterion(list, 0, &extra), 0);
    EXPECT_EQ(list->criteria[0].property, 97u);
    EXPECT_EQ(list->criteria[1].property, 10u);
    EXPECT_EQ(list->criteria[8].property, 99u);
    EXPECT_EQ(list->criteria[9].property, 98u);
    int64_t value = 0;
    // Index 3 holds property 12, since the insert at 0 moved the first seven up by one. The value
    // equals the property because the loop passed p for both.
    ASSERT_EQ(SearchCriteriaListGetInteger64AtIndex(list, 3, &value), 0);
    EXPECT_EQ(value, 12);
    // Reading by index needs no open access and leaves none open.
    EXPECT_EQ(list->accessDepth, 0);
    SearchCriteriaListRelease(list);
}

// Overwrites the tag of a working list and expects each call to refuse it. The tag is put back at
// the end, because a release with the wrong tag does nothing and the list would never be freed.
TEST(SearchCriteriaList, BadTagFailsEveryOperation) {
    SearchCriteriaList* list = makeList(0);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(list, 1, 11, 3), 0);
    list->tag = 0;
    UStr text(u"x");
    uint32_t flags;
    int64_t value;
    bool result;
    CriterionInfo info;
    // Returns a count and not a status, so a bad list shows as 0 even though it holds one
    // criterion.
    EXPECT_EQ(SearchCriteriaListGetCount(list), 0u);
    // The whole list of calls runs, in order, before the loop body checks the first status. The
    // outputs stay unset because only the statuses are looked at.
    for (OSStatus status : {SearchCriteriaListBeginAccess(list), SearchCriteriaListEndAccess(list),
                            SearchCriteriaListGetFlags(list, &flags), SearchCriteriaListGetCriterion(list, 0, &info),
                            SearchCriteriaListSetUserData(list, 0, 1), SearchCriteriaListClearUserData(list),
                            SearchCriteriaListAddStringCriterion(list, 2, 4, text.units),
                            SearchCriteriaListAddIntegerCriterion(list, 1, 4, 1),
                            SearchCriteriaListGetInteger64AtIndex(list, 0, &value), LMSharedListRetain(list),
                            SearchCriteriaListEvaluate(list, list, 1, oddMatches, nullptr, &result)})
        EXPECT_EQ(status, kLMParamErr);
    SearchCriteriaListRelease(list);  // a bad list is left alone
    EXPECT_EQ(list->referenceCount.load(), 1);
    list->tag = kLMSearchCriteriaListTag;
    SearchCriteriaListRelease(list);
}

// Follows one list through an access: text and integer criteria can be added only while it is
// closed, and SearchCriteriaListGetCriterion works only while it is open. A sub-list can be added
// in either state.
TEST(SearchCriteriaList, AccessRulesForAddingAndReading) {
    SearchCriteriaList* list = makeList(0);
    SearchCriteriaList* sub = makeList(0);
    UStr text(u"abc");
    UStr empty(u"");
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(list, 2, 4, text.units), 0);
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(list, 1, 4, empty.units), 0);
    CriterionInfo info;
    EXPECT_EQ(SearchCriteriaListGetCriterion(list, 0, &info), kLMParamErr);  // outside access

    ASSERT_EQ(SearchCriteriaListBeginAccess(list), 0);
    EXPECT_EQ(SearchCriteriaListAddStringCriterion(list, 2, 4, text.units), kLMParamErr);
    EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(list, 1, 11, 1), kLMParamErr);
    EXPECT_EQ(SearchCriteriaListGetCount(list), 2u);
    // Added while the parent is open. The depth check after the parent's end shows that the
    // sub-list is not left open either.
    ASSERT_EQ(SearchCriteriaListAddSubList(list, 1, sub), 0);
    EXPECT_EQ(SearchCriteriaListGetCount(list), 3u);
    EXPECT_EQ(SearchCriteriaListGetCriterion(list, 3, &info), kLMParamErr);  // index = count

    ASSERT_EQ(SearchCriteriaListGetCriterion(list, 0, &info), 0);
    // The length is in bytes, so three UTF-16 units give 6.
    EXPECT_EQ(info.value.length, 6u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(info.value.pointer), 3), u"abc");
    LMString copied;
    CriterionInfoCopyStringValue(&copied, &info);
    EXPECT_EQ(std::string(copied.getUTF8CString()), "abc");
    ASSERT_EQ(SearchCriteriaListGetCriterion(list, 1, &info), 0);
    EXPECT_EQ(info.value.length, 0u);
    // An empty text does not give a null pointer: it points at the criterion's own value field, so
    // the length has to be checked before the pointer is read.
    EXPECT_EQ(info.value.pointer, static_cast<const void*>(&list->criteria[1].value));
    ASSERT_EQ(SearchCriteriaListGetCriterion(list, 2, &info), 0);
    EXPECT_EQ(info.isSubList, 1);
    EXPECT_EQ(info.subList, sub);
    ASSERT_EQ(SearchCriteriaListEndAccess(list), 0);
    EXPECT_EQ(sub->accessDepth, 0);
    EXPECT_EQ(SearchCriteriaListEndAccess(list), kLMParamErr);  // depth 0

    int64_t value = 0;
    // The access is closed by now, so these two fail because of the kind of criterion and not
    // because of the access rule.
    EXPECT_EQ(SearchCriteriaListGetInteger64AtIndex(list, 2, &value), kLMParamErr);  // a sub-list
    EXPECT_EQ(SearchCriteriaListGetInteger64AtIndex(list, 0, &value), kLMParamErr);  // a text
    // `list` already contains `sub`, so adding it the other way round would make a cycle that
    // evaluation or clearing could follow without end.
    EXPECT_EQ(SearchCriteriaListAddSubList(sub, 1, list), kLMParamErr);  // would nest in itself
    // A sub-list takes operator 1, as above, but not 2.
    EXPECT_EQ(SearchCriteriaListAddSubList(list, 2, sub), kLMParamErr);

    // The parent holds one reference; releasing it drops the sub-list once.
    EXPECT_EQ(sub->referenceCount.load(), 2);
    // The same sub-list may be added twice, and each entry holds its own reference: one from
    // makeList plus two entries makes 3. Releasing the parent drops both and leaves 1.
    ASSERT_EQ(SearchCriteriaListAddSubList(list, 1, sub), 0);
    EXPECT_EQ(sub->referenceCount.load(), 3);
    SearchCriteriaListRelease(list);
    EXPECT_EQ(sub->referenceCount.load(), 1);
    SearchCriteriaListRelease(sub);
}

// One clear on the parent resets both levels, 7 in the list and 8 in the sub-list.
TEST(SearchCriteriaList, UserDataIsClearedThroughSubLists) {
    SearchCriteriaList* list = makeList(0);
    SearchCriteriaList* sub = makeList(0);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(sub, 1, 11, 1), 0);
    ASSERT_EQ(SearchCriteriaListAddSubList(list, 1, sub), 0);
    ASSERT_EQ(SearchCriteriaListSetUserData(list, 0, 7), 0);
    ASSERT_EQ(SearchCriteriaListSetUserData(sub, 0, 8), 0);
    // The sub-list has one criterion, so index 1 is already out of range.
    EXPECT_EQ(SearchCriteriaListSetUserData(sub, 1, 8), kLMParamErr);
    ASSERT_EQ(SearchCriteriaListClearUserData(list), 0);
    EXPECT_EQ(list->criteria[0].userData, 0u);
    EXPECT_EQ(sub->criteria[0].userData, 0u);
    // The parent's reference keeps the sub-list alive until the parent itself is released.
    SearchCriteriaListRelease(sub);
    SearchCriteriaListRelease(list);
}

// Bit 1 of the flags matches any criterion instead of all, and bit 2 negates the outcome. With no
// enabled criterion the outcome before negation is false, even for match all, so flags 2 gives
// true on an empty list. Disabled criteria are skipped without a call: with properties 1, 2, 3 and
// the second disabled, 1 and 3 match in two calls.
TEST(SearchCriteriaList, EvaluationCombinesAndStops) {
    struct Case {
        uint32_t flags;
        std::vector<uint32_t> properties;  // odd ones match
        std::vector<bool> enabled;
        bool expected;
        int calls;
    };
    const Case cases[] = {
        {0, {}, {}, false, 0},
        {2, {}, {}, true, 0},
        {0, {1, 3}, {false, false}, false, 0},
        {2, {1, 3}, {false, false}, true, 0},
        {1, {1, 2, 4}, {true, true, true}, true, 1},  // match any stops at the first true
        {0, {1, 2, 3}, {true, true, true}, false, 2},  // match all stops at the first false
        {0, {1, 2, 3}, {true, false, true}, true, 2},
        {3, {2, 4}, {true, true}, true, 2},
    };
    for (const Case& c : cases) {
        SearchCriteriaList* list = makeList(c.flags);
        for (size_t i = 0; i < c.properties.size(); ++i) {
            ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(list, 1, c.properties[i], 0), 0);
            // Written straight into the array, which is possible because the add just before has
            // put criterion i in place.
            list->criteria[i].enabled = c.enabled[i];
        }
        Calls calls;
        // Starts as the opposite of the expected answer, so an evaluation that leaves it unwritten
        // fails the test.
        bool result = !c.expected;
        // The object must not be null and the number after it must not be 0, or the call fails
        // with kLMParamErr. oddMatches reads neither, so the list itself serves as the object.
        ASSERT_EQ(SearchCriteriaListEvaluate(list, list, 5, oddMatches, &calls, &result), 0);
        EXPECT_EQ(result, c.expected) << "flags " << c.flags << " count " << c.properties.size();
        EXPECT_EQ(calls.count, c.calls) << "flags " << c.flags << " count " << c.properties.size();
        SearchCriteriaListRelease(list);
    }
}

// The outer list needs all of its criteria. Property 1 matches; in the sub-list 2 and 4 do not,
// which gives false and, negated, true. That takes one call plus two.
TEST(SearchCriteriaList, SubListsApplyTheirOwnFlagsAndErrorsCloseAccess) {
    SearchCriteriaList* list = makeList(0);
    SearchCriteriaList* sub = makeList(kSearchCriteriaMatchAny | kSearchCriteriaNegate);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(sub, 1, 2, 0), 0);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(sub, 1, 4, 0), 0);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(list, 1, 1, 0), 0);
    ASSERT_EQ(SearchCriteriaListAddSubList(list, 1, sub), 0);
    Calls calls;
    bool result = false;
    ASSERT_EQ(SearchCriteriaListEvaluate(list, list, 5, oddMatches, &calls, &result), 0);
    EXPECT_TRUE(result);  // neither 2 nor 4 matched, and the sub-list negates that
    EXPECT_EQ(calls.count, 3);

    // Resets the count and makes the callback fail. The first criterion's error ends the
    // evaluation, so the sub-list is never asked, and its status comes back unchanged.
    calls = {0, -36};
    EXPECT_EQ(SearchCriteriaListEvaluate(list, list, 5, oddMatches, &calls, &result), -36);
    EXPECT_EQ(calls.count, 1);
    // The early exit must still close the access on both lists; a depth left above 0 would make
    // later adds fail.
    EXPECT_EQ(list->accessDepth, 0);
    EXPECT_EQ(sub->accessDepth, 0);
    EXPECT_EQ(SearchCriteriaListEvaluate(list, list, 0, oddMatches, &calls, &result), kLMParamErr);
    EXPECT_EQ(SearchCriteriaListEvaluate(list, nullptr, 5, oddMatches, &calls, &result), kLMParamErr);
    SearchCriteriaListRelease(sub);
    SearchCriteriaListRelease(list);
}

// Each add function accepts its own operators: 0x800 belongs to the masked form and 0x400 to the
// bits form, and neither takes the other's.
TEST(SearchCriteriaList, IntegerValuesAndBoundResolution) {
    SearchCriteriaList* list = makeList(0);
    ASSERT_EQ(SearchCriteriaListAddMaskedCriterion(list, 0x800, 60, 6, 2), 0);
    ASSERT_EQ(SearchCriteriaListAddBitsCriterion(list, 0x400, 60, 4), 0);
    EXPECT_EQ(SearchCriteriaListAddBitsCriterion(list, 0x800, 60, 4), kLMParamErr);
    EXPECT_EQ(SearchCriteriaListAddMaskedCriterion(list, 0x400, 60, 6, 2), kLMParamErr);
    EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(list, 0x2, 60, 6), kLMParamErr);
    UStr text(u"x");
    // The matcher below does compare strings with 0x10, but a text criterion with that operator
    // cannot be added.
    EXPECT_EQ(SearchCriteriaListAddStringCriterion(list, 0x10, 2, text.units), kLMParamErr);
    EXPECT_EQ(SearchCriteriaListAddStringCriterion(list, 0x2, 2, nullptr), kLMParamErr);
    ASSERT_EQ(SearchCriteriaListBeginAccess(list), 0);
    CriterionInfo info;
    ASSERT_EQ(SearchCriteriaListGetCriterion(list, 0, &info), 0);
    SearchCriteriaIntegerValue value;
    ASSERT_EQ(CriterionInfoCopyIntegerValue(&info, &value), 0);
    // A bound is base + count * unit. A plain number is stored with count 0 and unit 1, so the low
    // bound is 6 + 0 * 1 = 6. The second number of the masked criterion comes back as the high
    // bound.
    EXPECT_EQ(CriterionInfoResolveLowValue(&value), 6);
    EXPECT_EQ(CriterionInfoResolveHighValue(&value), 2);
    EXPECT_EQ(value.lowCount, 0);
    EXPECT_EQ(value.lowUnit, 1);
    EXPECT_EQ(CriterionInfoGetInteger64Value(&info), 6);
    bool flag = false;
    // The boolean is true because the low value, 6, is not zero.
    ASSERT_EQ(CriterionInfoGetBooleanValue(&info, &flag), 0);
    EXPECT_TRUE(flag);
    ASSERT_EQ(SearchCriteriaListEndAccess(list), 0);
    SearchCriteriaListRelease(list);

    SearchCriteriaIntegerValue relative{};
    relative.lowBase = 10;
    relative.lowCount = 3;
    relative.lowUnit = 60;
    // 10 + 3 * 60 = 190.
    EXPECT_EQ(CriterionInfoResolveLowValue(&relative), 190);
    EXPECT_EQ(CriterionInfoResolveLowValue(nullptr), 0);
    relative.highBase = INT64_MAX;
    relative.highCount = 1;
    relative.highUnit = 1;
    EXPECT_EQ(CriterionInfoResolveHighValue(&relative), INT64_MIN);  // wraps

    // At 256 units, or 512 bytes, the text is neither copied nor shortened; the destination is
    // emptied instead. It starts with other text to show that the old contents do not stay.
    CriterionInfo text255{};
    std::u16string long256(256, u'a');
    text255.value.pointer = long256.data();
    text255.value.length = 512;
    LMString copied("not empty");
    CriterionInfoCopyStringValue(&copied, &text255);
    EXPECT_TRUE(copied.isEmpty());
    EXPECT_EQ(CriterionInfoCopyInteger64Value(&text255, nullptr), kLMParamErr);
}

// The value is on the left of a comparison and the operand on the right, so 0x10 with operand "b"
// and value "c" asks whether c is greater than b.
TEST(CriteriaMatch, StringOperators) {
    struct Case {
        // The low bits choose one operator: 0x1 equal, 0x2 contains, 0x4 begins with, 0x8 ends
        // with, then 0x10, 0x20, 0x40 and 0x80 for >, >=, < and <=. The high bits change it:
        // 0x1000000 ignores case, 0x2000000 negates, 0x4000000 wants the match at the start of a
        // word, and 0x8000000 passes over punctuation.
        uint32_t op;
        const char* operand;
        const char* value;
        bool expected;
    };
    // In "elbow bowl" the hit inside the first word does not count, but the search goes on and
    // finds "bowl". A value shorter than the operand cannot begin or end with it, and an empty
    // operand is contained in nothing.
    const Case cases[] = {
        {0x4000002, "bo", "bo", true},
        {0x4000002, "bo", "the bo x", true},
        {0x4000002, "bo", "elbow", false},
        {0x4000002, "bo", "elbow bowl", true},
        {0x2, "bo", "elbow", true},
        {0x8, "abc", "bc", false},
        {0x2000008, "abc", "bc", true},
        {0x8, "bc", "abc", true},
        {0x4, "Al", "alpha", false},
        {0x1000004, "Al", "alpha", true},
        {0x4, "alp", "al", false},
        {0x1, "abc", "ABC", false},
        {0x1000001, "abc", "ABC", true},
        {0x2000001, "abc", "abc", false},
        {0x2, "", "x", false},
        {0x8000002, "ab", "a.b", true},
        {0x2, "ab", "a.b", false},
        {0x10, "b", "c", true},
        {0x10, "b", "b", false},
        {0x20, "b", "b", true},
        {0x40, "b", "a", true},
        {0x80, "b", "c", false},
    };
    for (const Case& c : cases) {
        std::u16string operand = u(c.operand), value = u(c.value);
        bool result = !c.expected;
        // Points into `operand`, which must therefore outlive the call. The lengths passed below
        // are in units, unlike CriterionInfo's, which are in bytes.
        const UniChar* op = reinterpret_cast<const UniChar*>(operand.c_str());
        EXPECT_EQ(LMCriteriaMatchString(c.op, reinterpret_cast<const UniChar*>(value.c_str()), int64_t(value.size()), op,
                                        int64_t(operand.size()), nullptr, 0, &result),
                  0);
        EXPECT_EQ(result, c.expected) << std::hex << c.op << " " << c.operand << " in " << c.value;
    }
}

// 0x100 includes both ends of the range and 0x200 leaves both out, so "b" and "d" pass the first
// and fail the second.
TEST(CriteriaMatch, StringRangesAndUnknownOperators) {
    std::u16string low = u"b", high = u"d";
    const auto* l = reinterpret_cast<const UniChar*>(low.c_str());
    const auto* h = reinterpret_cast<const UniChar*>(high.c_str());
    struct Case {
        uint32_t op;
        const char* value;
        bool expected;
    };
    const Case cases[] = {{0x100, "b", true}, {0x100, "d", true}, {0x100, "e", false},
                          {0x200, "b", false}, {0x200, "c", true}, {0x200, "d", false}};
    for (const Case& c : cases) {
        std::u16string value = u(c.value);
        bool result = !c.expected;
        ASSERT_EQ(LMCriteriaMatchString(c.op, reinterpret_cast<const UniChar*>(value.c_str()), 1, l, 1, h, 1, &result), 0);
        EXPECT_EQ(result, c.expected) << std::hex << c.op << " " << c.value;
    }
    // An unused operator bit, the same with negation, and two operators at once are all refused.
    // The result starts true and must end false, so negation does not turn a refused operator into
    // a match.
    for (uint32_t op : {0x400u, 0x2000400u, 0x3u}) {
        bool result = true;
        EXPECT_EQ(LMCriteriaMatchString(op, l, 1, l, 1, nullptr, 0, &result), kLMParamErr);
        EXPECT_FALSE(result) << std::hex << op;
    }
    EXPECT_EQ(LMCriteriaMatchString(0x1, l, 1, l, 1, nullptr, 0, nullptr), kLMParamErr);
}

// Operators with one bound compare with `low`, and their rows leave `high` at 0.
TEST(CriteriaMatch, IntegerAndBooleanOperators) {
    struct Case {
        uint32_t op;
        int64_t value, low, high;
        bool expected;
    };
    // 0x800 tests (value & low) == high: 10 & 6 is 2, which matches, while 6 & 6 is 6 and does
    // not. 0x400 tests the bits shared with `low`: 5 & 4 is 4, 3 & 4 is 0. The comparisons are
    // signed, or 0 would not be greater than -1.
    const Case cases[] = {
        {0x800, 2, 6, 2, true},   {0x800, 3, 6, 2, true},   {0x800, 10, 6, 2, true}, {0x800, 6, 6, 2, false},
        {0x400, 5, 4, 0, true},   {0x400, 3, 4, 0, false},  {0x100, 3, 3, 5, true},  {0x100, 4, 3, 5, true},
        {0x100, 5, 3, 5, true},   {0x100, 6, 3, 5, false},  {0x200, 3, 3, 5, false}, {0x200, 4, 3, 5, true},
        {0x200, 5, 3, 5, false},  {0x1, 7, 7, 0, true},     {0x2000001, 7, 7, 0, false},
        {0x10, 0, -1, 0, true},   {0x20, -1, -1, 0, true},  {0x40, -2, -1, 0, true}, {0x80, 0, -1, 0, false},
    };
    for (const Case& c : cases) {
        bool result = !c.expected;
        ASSERT_EQ(LMCriteriaMatchInteger64(c.op, c.value, c.low, c.high, &result), 0);
        EXPECT_EQ(result, c.expected) << std::hex << c.op << std::dec << " value " << c.value;
    }
    bool result = true;
    // "Contains" has no meaning for integers. It fails with a false result, and the negated form
    // below does too.
    EXPECT_EQ(LMCriteriaMatchInteger64(0x2, 1, 1, 1, &result), kLMParamErr);
    EXPECT_FALSE(result);
    EXPECT_EQ(LMCriteriaMatchInteger64(0x2000002, 1, 1, 1, &result), kLMParamErr);
    EXPECT_FALSE(result);

    // Both sides are reduced to zero or non-zero before they are compared, so 2 equals 7.
    const struct {
        uint32_t op;
        int64_t value, operand;
        bool expected;
    } flags[] = {{1, 0, 0, true}, {1, 2, 7, true}, {1, 0, 1, false}, {0x2000001, 0, 1, true}};
    for (const auto& c : flags) {
        ASSERT_EQ(LMCriteriaMatchBoolean(c.op, c.value, c.operand, &result), 0);
        EXPECT_EQ(result, c.expected) << c.value << " " << c.operand;
    }
    // The last row left the result true, so the check below shows that a refused operator writes
    // false.
    EXPECT_EQ(LMCriteriaMatchBoolean(2, 0, 0, &result), kLMParamErr);
    EXPECT_FALSE(result);
    EXPECT_EQ(LMCriteriaMatchBoolean(1, 0, 0, nullptr), kLMParamErr);
}
