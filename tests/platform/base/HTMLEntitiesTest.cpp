#include "platform/base/HTMLEntities.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The answers are those of a reference decoder (Python's html.unescape) for the same texts.
TEST(HTMLEntities, NamedAndNumericReferencesDecodeOnce) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a &lt;i&gt; b", "a <i> b"},
        {"&amp;amp;", "&amp;"},
        {"caf&eacute;", "caf\xc3\xa9"},
        {"&#233;&#xE9;&#XE9;", "\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"&thetasym;", "\xcf\x91"},
        {"&unknown;", "&unknown;"},
        {"AT&T", "AT&T"},
        {"&#128512;", "\xf0\x9f\x98\x80"},
        {"&#0;", "\xef\xbf\xbd"},
        {"&#xD800;", "\xef\xbf\xbd"},
        {"&#x110000;", "\xef\xbf\xbd"},
        {"&#65;&#0000066;", "AB"},
        {"&;", "&;"},
        {"&&amp;", "&&"},
        {"x&nbsp;y", "x\xc2\xa0y"},
        {"&Aring;&aring;", "\xc3\x85\xc3\xa5"},
        {"&#x;", "&#x;"},
        {"&#xZZ;", "&#xZZ;"},
        {"&euro; &trade; &hearts;", "\xe2\x82\xac \xe2\x84\xa2 \xe2\x99\xa5"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(pf::stringByDecodingHTMLEntities(text), expected) << text;
}

// Our own rules beyond that decoder's: a reference needs its semicolon, names are matched
// exactly, and a long run of ampersands or digits is passed through in one linear pass.
TEST(HTMLEntities, ReferencesWithoutTheirSemicolonOrNameStayAsTheyAre) {
    for (std::string text : {"&lt", "&amp x", "&AMP;", "&ltx;", "&", "&#", "&#;", "a&b;c"})
        EXPECT_EQ(pf::stringByDecodingHTMLEntities(text), text);
    std::string ampersands(100000, '&');
    EXPECT_EQ(pf::stringByDecodingHTMLEntities(ampersands), ampersands);
    std::string digits = "&#" + std::string(100000, '9') + ";";
    EXPECT_EQ(pf::stringByDecodingHTMLEntities(digits), "\xef\xbf\xbd");
}
