/*
 * Covers small text helpers: Base64, a JSON array writer, string formatting and casts between text
 * and values. Each test feeds fixed input and compares the full result, including how malformed or
 * odd input is tolerated.
 */
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Base/SimpleJsonArraySerializer.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"

#include <gtest/gtest.h>

using namespace duzuraz::DURAdiroz;

TEST(Base64, EncodesWithPaddingAndDecodesUntilTheFirstBadGroup) {
    EXPECT_EQ(Base64::encode(std::string("f")), "Zg==");
    EXPECT_EQ(Base64::encode(std::string("fo")), "Zm8=");
    EXPECT_EQ(Base64::encode(std::string("foo")), "Zm9v");
    EXPECT_EQ(Base64::encode(std::string()), "");

    struct Case { std::string text; std::string bytes; };
    // Line breaks are skipped, while a character such as ! ends decoding, so the group after it is
    // dropped. A lone Z has index 25, and its six bits moved up by two give 100, the letter d. The
    // URL alphabet reads like the standard one, and the high bit of a character is ignored.
    const Case cases[] = {
        {"Zm9v\n", "foo"},
        {"Zm\r\n9v", "foo"},
        {"Zg==", "f"},
        {"Zm9v!Zg==", "foo"},
        {"Z", "d"},
        {"-_-_", Base64::decode(std::string("+/+/"))},
        {std::string("Zm9") + static_cast<char>('v' | 0x80), "foo"},
    };
    for (const Case& c : cases) EXPECT_EQ(Base64::decode(c.text), c.bytes) << c.text;

    std::vector<uint8_t> bytes;
    // 256 bytes are 85 groups of three and one byte over, so the round trip also passes through a
    // padded group.
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(Base64::decode(Base64::encode(bytes)), bytes);
}

TEST(SimpleJsonArraySerializer, WritesRecordsAndEscapesText) {
    using Obj = SimpleJsonArraySerializer::SimpleObj;
    // No records at all give an empty string, not an empty JSON array.
    EXPECT_EQ(SimpleJsonArraySerializer::toJsonString({}), "");
    // Digits go in without quotes, and the flag on the third object puts its array in as it is.
    EXPECT_EQ(SimpleJsonArraySerializer::toJsonString({{Obj("a", "1"), Obj("b", "x")}, {Obj("c", "[1,2]", true)}}),
              "[{\"a\":1,\"b\":\"x\"},{\"c\":[1,2]}]");
    // Only the serializer's own arrays go in bare: a text that looks like one stays a string.
    EXPECT_EQ(SimpleJsonArraySerializer::toJsonString({{Obj("nm", "[x\"")}}), "[{\"nm\":\"[x\\\"\"}]");
    // A sign, a decimal point or an empty text keeps the value in quotes, and an empty record is
    // written as {}.
    EXPECT_EQ(SimpleJsonArraySerializer::toJsonString({{Obj("n", "-5"), Obj("r", "1.5"), Obj("e", "")}, {}}),
              "[{\"n\":\"-5\",\"r\":\"1.5\",\"e\":\"\"},{}]");
    EXPECT_EQ(SimpleJsonArraySerializer::toJsonString({{Obj("q\"", "a\"b\\c\n\x01")}}),
              "[{\"q\\\"\":\"a\\\"b\\\\c\\n\\u0001\"}]");
    EXPECT_FALSE(SimpleJsonArraySerializer::isInteger("+1"));
    EXPECT_FALSE(SimpleJsonArraySerializer::isInteger(""));
}

TEST(StringFormatter, FormatsLongTextsAndSanitizesLines) {
    // Long enough to show that the output is not cut at a small fixed buffer.
    const std::string longText(300, 'x');
    EXPECT_EQ(StringFormatter::sformat("%s", longText.c_str()), longText);
    EXPECT_EQ(StringFormatter::sformat("%d-%s", 7, "a"), "7-a");
    EXPECT_EQ(StringFormatter::sanitize(""), "\n");
    // Lines after the first are indented by a tab, and the text ends in exactly one newline
    // whether or not it came with one.
    EXPECT_EQ(StringFormatter::sanitize("a\nb\n"), "a\n\tb\n");
    EXPECT_EQ(StringFormatter::sanitize("a\n\nb"), "a\n\t\n\tb\n");
}

TEST(LexicalCast, ReadsTheBaseFromTheTextAndDefaultsToZero) {
    struct Case { const char* text; uint32_t value; };
    // The prefix sets the base: 0x1A is 26 and 012 is octal, 8 + 2 = 10. Reading stops at the
    // first odd character, so 12ab gives 12, and 2^32 does not fit and gives 0.
    for (const Case& c : {Case{"0x1A", 26}, Case{"012", 10}, Case{"12", 12}, Case{"  7", 7},
                          Case{"abc", 0}, Case{"12ab", 12}, Case{"", 0}, Case{"4294967296", 0}})
        EXPECT_EQ(lexicalCast<uint32_t>(std::string(c.text)), c.value) << c.text;
    EXPECT_EQ(lexicalCast<int32_t>(std::string("-42")), -42);
    EXPECT_EQ(lexicalCast<uint64_t>(std::string("18446744073709551615")), 18446744073709551615ull);

    struct BoolCase { const char* text; bool value; };
    // Case matters for the word, and 1x passes on its leading 1, but 2 is not taken as true.
    for (const BoolCase& c : {BoolCase{"true", true}, BoolCase{"1", true}, BoolCase{"1x", true},
                              BoolCase{"2", false}, BoolCase{"True", false}, BoolCase{"yes", false}})
        EXPECT_EQ(lexicalCast<bool>(std::string(c.text)), c.value) << c.text;

    EXPECT_EQ(lexicalCast<std::string>(-5), "-5");
    EXPECT_EQ(lexicalCast<std::string>(uint64_t{18446744073709551615ull}), "18446744073709551615");
    EXPECT_EQ(lexicalCast<std::string>(true), "true");
    EXPECT_EQ((lexicalCast<std::string, 10>(uint32_t{1234567})), "1234567");
}
