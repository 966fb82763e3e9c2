/*
 * Checks how the string class repairs bad text, shares buffers, converts, searches and formats,
 * mostly by running tables of inputs against exact expected text. Sharing is shown by comparing
 * buffer addresses, so a needless copy fails even when the text is equal. The tests on the fixture
 * depend on process-wide state, the ICU default locale and the preference source, which is set
 * before each of them and put back afterwards.
 */
#include "mediacore/runtime/LMString.h"

#include "mediacore/runtime/LMPreferenceSource.h"
#include "mediacore/runtime/LMStrFormat.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "mediacore/runtime/LMUnicodeCompare.h"
#include "platform/base/Value.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <string>
#include <vector>

using mctest::UStr;

namespace {
std::u16string unitsOf(const LMString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getUniChars()), size_t(s.getLength()));
}
}  // namespace

TEST(LMString, RepairsIllFormedInput) {
    // In the fourth row D83F DFFE decodes to 0x10000 + (0x3F << 10) + 0x3FE = 0x1FFFE, a
    // noncharacter, so the pair shrinks to one U+FFFD and the length has to be counted after the
    // repair.
    struct Units { std::vector<UniChar> in; std::u16string out; } units[] = {
        {{0xD800, 0x0041}, u"\uFFFDA"},
        {{0xD83D, 0xDE00}, u"\U0001F600"},
        {{0xFDD0}, u"\uFFFD"},
        {{0xD83F, 0xDFFE}, u"\uFFFD"},  // U+1FFFE: one unit shorter
        {{0xDC00, 0x0062}, u"\uFFFDb"},
    };
    for (const Units& c : units) EXPECT_EQ(unitsOf(LMString(c.in.data(), int64_t(c.in.size()))), c.out);

    // Bad bytes that stand together give one U+FFFD here, not one for each byte: an overlong zero
    // (C0 80), an encoded surrogate (ED A0 80) and three stray continuation bytes.
    struct Bytes { std::string in; std::u16string out; } bytes[] = {
        {"\xC0\x80", u"\uFFFD"},          {"\xED\xA0\x80", u"\uFFFD"}, {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xE2\x82", u"a\uFFFD"},        {"\x80\x80\x80", u"\uFFFD"}, {"caf\xC3\xA9", u"caf\u00e9"},
        {"\xF5\x80x", u"\uFFFDx"},
    };
    for (const Bytes& c : bytes) EXPECT_EQ(unitsOf(LMString(c.in.data(), c.in.size())), c.out);

    // Well-formed text goes back to the same UTF-8.
    LMString emoji("x\xF0\x9F\x98\x80");
    EXPECT_STREQ(emoji.getUTF8CString(), "x\xF0\x9F\x98\x80");
    // The argument is a code point. U+1F600 and U+1F601 share the high surrogate D83D, so both
    // halves must be compared to tell them apart.
    EXPECT_TRUE(emoji.containsCharacter(0x1F600));
    EXPECT_FALSE(emoji.containsCharacter(0x1F601));
    // Undecodable bytes in an encoding give one U+FFFD.
    const uint8_t bad[] = {0xFF, 0xFE, 0x00};
    EXPECT_EQ(unitsOf(LMString(bad, 3, kLMTextEncodingUTF8)), u"\uFFFD");
}

TEST(LMString, CopiesShareBuffersAndChangesDoNotLeak) {
    LMString empty;
    EXPECT_STREQ(empty.getUTF8CString(), "");
    EXPECT_TRUE(empty.isEmpty());

    LMString name("Abbey Road");
    const char* utf8 = name.getUTF8CString();
    LMString appended;
    appended.append(name);
    EXPECT_EQ(appended.getUniChars(), name.getUniChars());
    EXPECT_EQ(appended.getUTF8CString(), utf8);  // the UTF-8 copy is shared too

    LMString copy = name;
    copy.append(LMString(" (Remastered)"));
    EXPECT_STREQ(name.getUTF8CString(), "Abbey Road");
    EXPECT_STREQ(copy.getUTF8CString(), "Abbey Road (Remastered)");
    LMString twice("ab");
    // Source and destination are one object, so the old text must survive until the new text is
    // built.
    twice.append(twice);
    EXPECT_STREQ(twice.getUTF8CString(), "abab");
    EXPECT_EQ(LMString::concatenate(LMString(), name).getUniChars(), name.getUniChars());

    // Element 0 holds the length and elements 1 to 255 the text; a claimed 300 has to be cut to
    // 255 or the read runs past the array.
    UStr lying;
    lying.units[0] = 300;  // more than a UStr255 can hold
    for (int i = 1; i < 256; ++i) lying.units[i] = 'a';
    EXPECT_EQ(LMString(lying.units).getLength(), 255);
}

TEST(LMString, PlatformStringsGoBothWays) {
    // The literal is split because a hex escape takes every hex digit that follows, and the final
    // e would join \x9F.
    const LMString text("Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(text.autoreleasedPFString(), pf::Value("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(text.autoreleasedPFString(), text.copyPFString());
    EXPECT_STREQ(LMString(pf::Value("back")).getUTF8CString(), "back");
}

TEST(LMString, ReadsNumbersAndSearches) {
    struct Case { const char* text; bool ok; int64_t value; } cases[] = {
        {"0x1F", true, 31}, {"-12", true, -12}, {"12abc", true, 12}, {"", false, 0}, {"abc", false, 0},
    };
    for (const Case& c : cases) {
        int64_t value = 0;
        EXPECT_EQ(LMString(c.text).getSInt64(&value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    LMString abc("abc");
    // An anchored match must begin at the start, so bc is refused. The backwards flag still
    // accepts ab, which does not reach the end of abc.
    EXPECT_FALSE(abc.findAnchored(LMString("bc"), 0));
    EXPECT_TRUE(abc.findAnchored(LMString("ab"), kLMCompareBackwards));
    EXPECT_TRUE(abc.contains(LMString("BC"), kLMCompareCaseInsensitive));
    EXPECT_EQ(LMString("b").compare(LMString("a"), 0), 1);
}

TEST(LMString, FillsTemplates) {
    EXPECT_STREQ(LMString::formatParam2(LMString("^1 and ^0"), LMString("x"), LMString("y")).getUTF8CString(), "y and x");
    EXPECT_STREQ(LMString::formatParam1(LMString("^0 of ^0"), LMString("x")).getUTF8CString(), "x of x");
    // Specifiers beyond the arguments are printed as they stand, never read.
    EXPECT_STREQ(LMString::formatParam1(LMString("%@ / %@ / 100%%"), LMString("a")).getUTF8CString(), "a / %@ / 100%");
    EXPECT_STREQ(LMString::formatParam1(LMString("^0 and ^3"), LMString("a")).getUTF8CString(), "a and ^3");
    EXPECT_STREQ(LMString::format("^1 by ^0", "Artist", "Song").getUTF8CString(), "Song by Artist");
    LMString unknown;
    LMStringWithUnknown(unknown);
    EXPECT_STREQ(unknown.getUTF8CString(), "Unknown");
}

// Templates that mix the placeholders with printf directives, through both entry points.
TEST(LMString, FillsTemplatesThatMixPlaceholdersAndDirectives) {
    struct Case {
        LMString result;
        const char* expected;
    };
    // Placeholders claim the leading arguments and plain directives take those after them,
    // wherever they stand in the text: in "%d items in ^0" the x goes to ^0 and 3 to %d.
    // Positional directives count from the first argument, so %1$s and ^0 both print p. A
    // directive with no argument left stays as text.
    const Case cases[] = {
        {LMString::format("^0 has %d items", "x", 3), "x has 3 items"},
        {LMString::format("%d items in ^0", "x", 3), "3 items in x"},
        {LMString::format("^1: %.2f of ^0 (%s)", "a", "b", 1.5, "c"), "b: 1.50 of a (c)"},
        {LMString::format("%5ld|%-4u|^0", "z", 42L, 7u), "   42|7   |z"},
        {LMString::format("%*d ^0", "w", 4, 9), "   9 w"},
        {LMString::format("%2$s %1$s ^0", "p", "q"), "q p p"},
        {LMString::format("100%% ^0", "sure"), "100% sure"},
        {LMString::format("%lld and %c", 1LL << 40, 'k'), "1099511627776 and k"},
        {LMString::format("%q"), "%q"},
        {LMString::formatParam1(LMString("^0 has %d items"), LMString("x")), "x has %d items"},
        {LMString::formatParam2(LMString("^0 has %d items"), LMString("x"), LMString("3")), "x has 3 items"},
        {LMString::formatParam1(LMString("%1$@ and %2$@"), LMString("x")), "x and %2$@"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.result.getUTF8CString(), c.expected);
}

namespace {
class SIPrefixes : public LMPreferenceSource {
public:
    bool boolValue(const char* key, bool defaultValue) override {
        return std::string(key) == "si-prefixes" ? true : defaultValue;
    }
};

class LMFormatTest : public testing::Test {
protected:
    // Each reset comes after the change it belongs to, so that symbols and byte base are worked
    // out again from the new locale and source.
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        previous = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        LMResetLocaleSymbols();
        LMSetPreferenceSource(&si);
        LMResetByteCountBase();
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous, status);
        LMResetLocaleSymbols();
        // The source is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        LMSetPreferenceSource(nullptr);
        LMResetByteCountBase();
    }
    icu::Locale previous;
    SIPrefixes si;
};
}  // namespace

TEST_F(LMFormatTest, ByteCounts) {
    // Kilobytes round up, so 1001 gives 2 KB. Megabytes show one decimal and gigabytes two, but a
    // lone .0 is dropped unless fraction is set: 1999999 prints 2 MB, 3000000 with the flag 3.0
    // MB.
    struct Case { uint64_t count; bool fraction; const char* expected; } cases[] = {
        {999999, false, "1,000 KB"}, {1500000, false, "1.5 MB"}, {1999999, false, "2 MB"},
        {0, false, "Zero KB"},       {~uint64_t(0), false, "Unknown"}, {1, false, "1 KB"},
        {1001, false, "2 KB"},       {2500000000, false, "2.50 GB"},   {3000000, true, "3.0 MB"},
    };
    for (const Case& c : cases) EXPECT_STREQ(LMFormatByteCount(c.count, c.fraction).getUTF8CString(), c.expected) << c.count;

    LMSetPreferenceSource(nullptr);
    LMResetByteCountBase();
    EXPECT_STREQ(LMFormatByteCount(1048576, false).getUTF8CString(), "1 MB");
}

TEST_F(LMFormatTest, DurationsAndMilliseconds) {
    // 90061 is 86400 + 3600 + 60 + 1. Flag 1 splits off the days; without it the hours run on to
    // 25. Flag 2 rounds to minutes, so 7199 seconds become 120 minutes, shown as 2:00.
    struct Case { uint64_t seconds; uint32_t flags; const char* expected; } cases[] = {
        {90061, 1, "1:01:01:01"}, {7199, 2, "2:00"}, {90061, 0, "25:01:01"}, {59, 0, "0:59"}, {29, 2, "0"},
    };
    for (const Case& c : cases) {
        LMString text;
        LMDurationToString(text, c.seconds, c.flags);
        EXPECT_STREQ(text.getUTF8CString(), c.expected) << c.seconds << " flags " << c.flags;
    }
    // The digits are an upper limit, since trailing zeros are dropped. With none the value is
    // rounded, so 1500 becomes 0:02.
    struct Ms { uint64_t ms; int digits; const char* expected; } ms[] = {
        {1234, 2, "0:01.23"}, {1234, 0, "0:01"}, {1500, 0, "0:02"}, {1000, 3, "0:01"}, {61050, 9, "1:01.05"},
    };
    for (const Ms& c : ms) {
        LMString text;
        LMMillisecondsToString(text, c.ms, c.digits);
        EXPECT_STREQ(text.getUTF8CString(), c.expected) << c.ms;
    }
    LMString sign;
    // 2.25 is exact in binary and lies halfway, and the tie goes to the even digit.
    LMSignedFloatToString(sign, 2.25);
    EXPECT_STREQ(sign.getUTF8CString(), "+2.2");
}
