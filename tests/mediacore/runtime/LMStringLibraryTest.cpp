#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMTextSystem.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <string>

using mctest::u;
using mctest::UStr;

namespace {
const uint8_t* b(const char* s) { return reinterpret_cast<const uint8_t*>(s); }
int64_t len(const char16_t* s) { return int64_t(std::char_traits<char16_t>::length(s)); }
}  // namespace

TEST(LMStringCompare, EightBitTexts) {
    struct Case { const char* a; const char* b; uint32_t flags; int expected; } cases[] = {
        {"abc", "ABD", 0x01, -1}, {"", "a", 0, -1}, {"  b", "b", 0x02, 0}, {"abc", "abc", 0, 0},
        {"abcd", "abc", 0, 1},    {"B", "a", 0, -1}, {"\x8E", "e", 0x08, 0},  // é against e, diacritics ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMTextCompare(b(c.a), int64_t(strlen(c.a)), b(c.b), int64_t(strlen(c.b)), c.flags), c.expected)
            << c.a << " / " << c.b << " flags " << c.flags;
    EXPECT_TRUE(LMStrHasPrefix("Content-Type: x", "content-type", 0x01));
    EXPECT_FALSE(LMStrHasPrefix("ab", "abc", 0));
    EXPECT_EQ(LMTextFind(b("Hello World"), 11, b("WORLD"), 5, true), 7);
    EXPECT_EQ(LMTextFind(b("abc"), 3, b("cd"), 2, false), 0);  // the key would pass the end
}

TEST(LMStringCompare, UnicodeRuns) {
    struct Case { const char16_t* a; const char16_t* b; uint32_t flags; int expected; } cases[] = {
        {u"B", u"a", 0, -1},              // fast path: code order, capitals first
        {u"file10", u"file9", 0x90, 1},   // numeric ordering
        {u"file10", u"file9", 0, -1},
        {u"abc", u"ABC", 0x01, 0},
        {u"", u"a", 0, -1},
        {u"\u00e9t\u00e9", u"ete", 0x88, 0},  // diacritic-insensitive through the collator
        {u"  x", u"x", 0x02, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMUniCompare(u(c.a), len(c.a), u(c.b), len(c.b), c.flags), c.expected)
            << std::string(c.a, c.a + len(c.a)) << " flags " << c.flags;

    // e followed by a combining accent is not decided by the ASCII fast path.
    EXPECT_FALSE(LMUniEqual(u(u"e\u0301"), 2, u(u"e"), 1, 0));
    EXPECT_TRUE(LMUniEqual(u(u"e\u0301"), 2, u(u"e"), 1, 0x88));
    EXPECT_TRUE(LMUniEqual(u(u"Name"), 4, u(u"NAME"), 4, 0x01));
    EXPECT_TRUE(LMUniHasPrefix(u(u"Album"), 5, u(u"al"), 2, 0x01));
    EXPECT_EQ(LMUniFind(u(u"The Beatles"), 11, u(u"beat"), 4, 0x01), 5);
    EXPECT_EQ(LMUniFind(u(u"Caf\u00e9 Noir"), 9, u(u"noir"), 4, 0x01), 6);
    EXPECT_EQ(LMUniFind(u(u"abc"), 3, u(u"x"), 1, 0), 0);
    EXPECT_FALSE(LMUniIsASCIIComparable(u(u"1abc"), 4, 0));
    EXPECT_FALSE(LMUniIsASCIIComparable(u(u"ab1"), 3, 0x10));
    EXPECT_TRUE(LMUniIsASCIIComparable(u(u"ab1"), 3, 0));
}

TEST(LMStringLibrary, CodesHexAndExtensions) {
    EXPECT_EQ(LMFourCharCodeFromStr("mp3", 3), LMFourCC("MP3 "));
    EXPECT_EQ(LMFourCharCodeFromStr("x", 0), 0u);
    UStr code;
    LMFourCharCodeToUStr(LMFourCC("MP3 "), code);
    EXPECT_EQ(code.text(), u"mp3");
    EXPECT_EQ(LMFourCharCodeFromUStr(UStr(u"\u0100ab")), 0u);

    uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    LMHexStrToBytes("ABC", 3, bytes, 4);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xBC);
    EXPECT_EQ(bytes[2], 0x00);
    const uint8_t deadPStr[] = {5, 'D', 'E', ':', 'A', 'D'};
    EXPECT_EQ(LMHexPStrToUInt64(deadPStr), 0xDEADu);
    uint8_t hex[256];
    LMUInt64ToHexPStr(0x1F, hex);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hex + 1), hex[0]), "000000000000001F");

    struct Ext { const char* name; int64_t offset; } exts[] = {{"a.jpeg", 2}, {".mp3", -1}, {"a.b c", -1}, {"song.aiff", 5}, {"x", -1}};
    for (const Ext& e : exts) EXPECT_EQ(LMStrGetExtensionOffset(e.name, int64_t(strlen(e.name))), e.offset) << e.name;
    UStr extension;
    LMUStrGetExtension(UStr(u".mp3"), extension);
    EXPECT_EQ(extension.text(), u"mp3");
    UStr name, ext;
    LMUStrSplitExtension(UStr(u"Song.M4A"), name, ext);
    EXPECT_EQ(name.text(), u"Song");
    EXPECT_EQ(ext.text(), u"M4A");
    UStr file(u"Track.MP3");
    EXPECT_FALSE(LMUStrStripExtension(file, UStr(u"aac")));
    EXPECT_TRUE(LMUStrStripExtension(file, UStr(u"mp3")));
    EXPECT_EQ(file.text(), u"Track");
}

TEST(LMStringLibrary, ParametersEscapesAndLines) {
    struct Case { const char16_t* templ; const char16_t* expected; } cases[] = {
        {u"^2 of ^1", u"^2 of x"}, {u"%s and %1", u"x and %1"}, {u"none", u"none"}, {u"%3-%2", u"%3-x"},
    };
    for (const Case& c : cases) {
        UStr out;
        LMUStrReplaceFirstParam(out, 255, UStr(c.templ), UStr(u"x"));
        EXPECT_EQ(out.text(), c.expected);
    }

    uint8_t escaped[] = {9, 'a', '%', '2', '0', 'b', '%', 'Z', '%', '4'};
    LMPStrRemovePercentEscapes(escaped);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(escaped + 1), escaped[0]), "a b%Z%4");
    UStr decoded;
    EXPECT_EQ(LMUStrRemovePercentEscapes(UStr(u"caf%C3%A9"), decoded), 0);
    EXPECT_EQ(decoded.text(), u"caf\u00e9");
    EXPECT_EQ(LMUStrRemovePercentEscapes(UStr(u"bad%G1"), decoded), kLMParamErr);

    const char* header = "HTTP/1.1 200 OK\r\nContent-Length: 42\r\nServer: x\r\n";
    uint8_t value[256];
    const char* next = nullptr;
    ASSERT_TRUE(LMStrFindAndCopyLine(header, "content-length: ", value, 255, true, &next));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(value + 1), value[0]), "42");
    EXPECT_EQ(std::string(next), "Server: x\r\n");
    EXPECT_FALSE(LMStrFindAndCopyLine(header, "Date: ", value, 255, true, &next));

    UStr token;
    const UniChar* after = LMUniGetToken(u(u"alpha,beta"), u',', token);
    EXPECT_EQ(token.text(), u"alpha");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(LMUniGetToken(after, u',', token), nullptr);
    EXPECT_EQ(token.text(), u"beta");
}

TEST(LMStringLibrary, CopiesCutAtTheirLimits) {
    uint8_t pstr[256] = {3, 'a', 'b', 'c'};
    const uint8_t insert[] = {2, 'X', 'Y'};
    LMPStrInsert(insert, 2, pstr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pstr + 1), pstr[0]), "aXYbc");
    LMPStrInsert(insert, 9, pstr);  // past length + 1: nothing
    LMPStrDelete(pstr, 2, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pstr + 1), pstr[0]), "abc");
    LMPStrDelete(pstr, 3, 5);  // passes the end: nothing
    EXPECT_EQ(pstr[0], 3);

    UStr full(std::u16string(250, u'a'));
    LMUStrAppend(UStr(u"0123456789"), full);
    EXPECT_EQ(full.units[0], 255);

    char buffer[8] = "abc";
    EXPECT_EQ(LMStrAppendBytesMax("defghij", 7, buffer, 8), 7);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(LMStrCopyMax("hello", buffer, 3), 2);
    EXPECT_STREQ(buffer, "he");

    UStr text;
    ASSERT_EQ(LMStrToUStr("caf\x8E", text), 0);  // the system 8-bit encoding
    EXPECT_EQ(text.text(), u"caf\u00e9");
    char utf8[16];
    ASSERT_EQ(LMUStrToUTF8Str(text, utf8, sizeof utf8), 0);
    EXPECT_STREQ(utf8, "caf\xC3\xA9");
    EXPECT_EQ(LMUStrToUTF8Str(text, utf8, 4), kLMParamErr);

    UStr spaced(u"name \u00a0 ");
    LMUStrTrimTrailingWhitespace(spaced);
    EXPECT_EQ(spaced.text(), u"name");
    UStr digits(u"1234567");
    LMResetLocaleSymbols();
    LMUStrInsertGroupingSeparators(digits);
    EXPECT_EQ(digits.units[0], 9);
    EXPECT_EQ(digits.units[2], LMGroupingSeparator());
}
