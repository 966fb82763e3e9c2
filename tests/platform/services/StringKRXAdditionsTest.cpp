/*
 * Checks the two string helpers by tables of input and expected UTF-8 bytes: one replaces the
 * characters of a named set, the other decodes HTML character references. The last test chains
 * them in the order used to clean a summary. Expected texts are spelled as byte escapes, so a
 * wrongly split multi-byte sequence shows up as a mismatch.
 */
#include "platform/services/StringKRXAdditions.h"

#include <gtest/gtest.h>

TEST(StringKRXAdditions, ReplacesEveryControlCharacterAndNothingElse) {
    struct Case { std::string in, out; };
    // The explicit length of 3 keeps the embedded null, where a plain literal would end the string
    // after x.
    const Case cases[] = {
        {"a\tb\nc\rd", "a b c d"},
        {std::string("x\0y", 3), "x y"},
        {"del\x7F", "del "},
        {"c1\xC2\x85.\xC2\x9F", "c1 . "},                 // NEL and U+009F
        {"keep \xC2\xA0\xC3\xA9\xE2\x80\xA6", "keep \xC2\xA0\xC3\xA9\xE2\x80\xA6"},  // nbsp, é, …
    };
    for (const auto& c : cases)
        EXPECT_EQ(krx_stringByReplacingCharactersInSet(c.in, KRXCharacterSet::Control, " "), c.out)
            << c.in;
}

TEST(StringKRXAdditions, RemovesTabsAndSpaceSeparatorsButNotLineBreaksOrBrokenBytes) {
    struct Case { std::string in, out; };
    // Literals are split after an escape such as \xA0 because a hex escape would otherwise swallow
    // a following c, d or e as another digit.
    const Case cases[] = {
        {"Hip Hop / Rap", "HipHop/Rap"},
        {"a\tb\xC2\xA0" "c\xE3\x80\x80" "d\xE2\x80\x8A" "e", "abcde"},  // tab, nbsp, ideographic, hair space
        {"line\nbreak\xE2\x80\xA8", "line\nbreak\xE2\x80\xA8"},        // newline, U+2028 kept
        {"bad\xC2 \xE2\x80", "bad\xC2\xE2\x80"},                          // cut sequences kept as bytes
        {"\xC0\xA0z\xE2\x80\x8B", "\xC0\xA0z\xE2\x80\x8B"},                // overlong space, zero-width space
    };
    for (const auto& c : cases)
        EXPECT_EQ(krx_stringByReplacingCharactersInSet(c.in, KRXCharacterSet::Whitespace, ""), c.out) << c.in;
}

TEST(StringKRXAdditions, DecodesFriendlyHTMLCodesInOnePass) {
    struct Case { std::string in, out; };
    // References that name no valid character stay as they were written: zero, the surrogate D800,
    // anything above 10FFFF, and forms with missing or stray digits or no semicolon.
    const Case cases[] = {
        {"Tom &amp; Jerry &#233;t&#xE9;", "Tom & Jerry \xC3\xA9t\xC3\xA9"},
        {"&lt;b&gt; &quot;q&quot; &apos;", "<b> \"q\" '"},
        {"a&nbsp;b", "a\xC2\xA0" "b"},
        {"&amp;lt;", "&lt;"},                           // decoded once, not twice
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&bogus; &#0; &#xD800;", "&bogus; &#0; &#xD800;"},
        {"&#x110000; &#; &#x; &#12a; & alone &amp", "&#x110000; &#; &#x; &#12a; & alone &amp"},
    };
    for (const auto& c : cases) EXPECT_EQ(krx_stringByDecodingFriendlyHTMLCodes(c.in), c.out) << c.in;
}

TEST(StringKRXAdditions, CleaningASummaryReplacesControlsThenDecodes) {
    std::string text = krx_stringByReplacingCharactersInSet("Tom &amp; Jerry\t&#233;t&#xE9;",
                                                            KRXCharacterSet::Control, " ");
    EXPECT_EQ(krx_stringByDecodingFriendlyHTMLCodes(text), "Tom & Jerry \xC3\xA9t\xC3\xA9");
}
