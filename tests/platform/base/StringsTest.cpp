/*
 * Checks the UTF-8 string helpers against fixed inputs and answers, from comparison, searching and
 * UTF-16 indexing to encoding, number parsing and repair of invalid bytes. Lookups that find
 * nothing answer kNotFound, while the strict parsers and decoders answer an empty optional for bad
 * input. Tests that depend on the locale change ICU's default, which is shared by the whole
 * process, and put it back when their scope ends. Non-ASCII text is written as byte escapes, and a
 * literal is split where the next letter would be read as one more hex digit.
 */
#include "platform/base/Strings.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <cmath>

namespace {

// Collation follows ICU's default locale; pin it so the results do not depend on the machine.
class LocaleScope {
public:
    // The old default is copied before it is replaced. Scopes may nest, since locals are destroyed
    // in reverse order: an inner sv_SE scope gives back en_US, then the outer one gives back the
    // locale from before the test.
    explicit LocaleScope(const char* name) : _saved(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~LocaleScope() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(_saved, status);
    }

private:
    icu::Locale _saved;
};

const char* const kEAcute = "\xC3\xA9";         // é, 2 bytes, 1 UTF-16 unit
const char* const kEuro = "\xE2\x82\xAC";       // €, 3 bytes, 1 unit
const char* const kGClef = "\xF0\x9D\x84\x9E";  // U+1D11E, 4 bytes, 2 units

}  // namespace

TEST(Strings, CaseInsensitiveComparisonFoldsUnicode) {
    EXPECT_EQ(pf::compareCaseInsensitive("Hello", "hELLO"), 0);
    EXPECT_EQ(pf::compareCaseInsensitive("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0);  // ÉTÉ
    // Folding may change the number of letters: ß folds to "ss", so a comparison letter by letter
    // would fail here.
    EXPECT_EQ(pf::compareCaseInsensitive("Stra\xC3\x9F" "e", "STRASSE"), 0);            // ß
    EXPECT_LT(pf::compareCaseInsensitive("apple", "Banana"), 0);
    EXPECT_GT(pf::compareCaseInsensitive("b", "A"), 0);
    EXPECT_TRUE(pf::hasPrefixCaseInsensitive("HTTP://x", "http://"));
    EXPECT_TRUE(pf::hasSuffixCaseInsensitive("photo.JPG", ".jpg"));
    // The suffix is longer than the text, which must answer false and not look before the start of
    // the text.
    EXPECT_FALSE(pf::hasSuffixCaseInsensitive("jpg", "x.jpg"));
    EXPECT_TRUE(pf::containsCaseInsensitive("The Quick Fox", "QUICK"));
    EXPECT_FALSE(pf::hasPrefix("abc", "B"));
}

TEST(Strings, LocalizedComparisonUsesCollation) {
    LocaleScope scope("en_US");
    EXPECT_LT(pf::localizedCompare("apple", "Banana"), 0);  // byte order would say otherwise
    EXPECT_LT(pf::localizedCompare("\xC3\xA9" "clair", "ezra"), 0);
    // Collation still tells case apart when the letters agree; the variant on the next line
    // ignores it.
    EXPECT_NE(pf::localizedCompare("a", "A"), 0);
    EXPECT_EQ(pf::localizedCaseInsensitiveCompare("a", "A"), 0);
    // As characters, "1" sorts before "9". The digit runs have to be compared as the numbers 9 and
    // 10 for this order.
    EXPECT_LT(pf::localizedStandardCompare("Track 9", "track 10"), 0);
    // A change of language takes effect at once: Swedish sorts "ä" after "z".
    EXPECT_LT(pf::localizedCompare("\xC3\xA4", "z"), 0);
    LocaleScope swedish("sv_SE");
    EXPECT_GT(pf::localizedCompare("\xC3\xA4", "z"), 0);
}

TEST(Strings, UTF16CountsAndIndexes) {
    // The characters start at bytes 0, 1, 3, 6 and 10, with the end at 11. In UTF-16 units they
    // start at 0, 1, 2, 3 and 5, with the end at 6, because the clef takes units 3 and 4.
    std::string s = std::string("a") + kEAcute + kEuro + kGClef + "z";
    EXPECT_EQ(pf::utf16Length(s), 6u);
    EXPECT_EQ(pf::utf16Length(""), 0u);
    struct Case {
        size_t index;
        size_t offset;
    };
    // Index 6 is the end and maps to byte 11. Index 4 lies between the two surrogates of the clef
    // and 7 is past the end, so neither has an offset.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 3}, {3, 6}, {5, 10}, {6, 11}, {4, pf::kNotFound},
                          {7, pf::kNotFound}};
    for (const auto& c : cases) EXPECT_EQ(pf::utf8OffsetForUTF16Index(s, c.index), c.offset) << c.index;
    EXPECT_EQ(pf::utf16IndexForUTF8Offset(s, 6), 3u);
    // In this direction an offset past the end is clamped: 99 gives the full length of 6 units.
    EXPECT_EQ(pf::utf16IndexForUTF8Offset(s, 99), 6u);
    EXPECT_EQ(pf::substringWithUTF16Range(s, 1, 2), std::string(kEAcute) + kEuro);
    EXPECT_EQ(pf::substringWithUTF16Range(s, 3, 2), std::string(kGClef));
    EXPECT_FALSE(pf::substringWithUTF16Range(s, 3, 1));  // half a surrogate pair
    EXPECT_FALSE(pf::substringWithUTF16Range(s, 5, 2));
    // Adding start and length would wrap around to 0 and look like a range inside the text, so the
    // bounds check must not rely on that sum.
    EXPECT_FALSE(pf::substringWithUTF16Range(s, 1, SIZE_MAX));
}

TEST(Strings, CaseMapping) {
    // Upper-casing can lengthen the text in letters: the one ß becomes two, "SS".
    EXPECT_EQ(pf::uppercase("stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9"), "STRASSE \xC3\x89T\xC3\x89");
    EXPECT_EQ(pf::lowercase("\xC3\x89T\xC3\x89 ABC"), "\xC3\xA9t\xC3\xA9 abc");
    // An apostrophe does not begin a new word, so "it's" gives "It's" and not "It'S". Letters
    // after the first are lowered, as in "wORLD".
    EXPECT_EQ(pf::capitalized("hello wORLD, it's me"), "Hello World, It's Me");
    // Independent of the user's language: no Turkish dotless i.
    LocaleScope scope("tr_TR");
    EXPECT_EQ(pf::uppercase("i"), "I");
}

TEST(Strings, TrimmingBySet) {
    std::string nbsp = "\xC2\xA0";
    std::string lineSeparator = "\xE2\x80\xA8";
    std::string s = " \t" + nbsp + "\n a b \r\n" + lineSeparator;
    EXPECT_EQ(pf::trim(s), "a b");
    // This set covers the blank, the tab and the no-break space but no line breaks. Trimming stops
    // at the first "\n" on the left and takes nothing on the right, where the line separator comes
    // last.
    EXPECT_EQ(pf::trim(s, pf::CharacterSet::Whitespace), "\n a b \r\n" + lineSeparator);
    EXPECT_EQ(pf::trim("\n\n x \n", pf::CharacterSet::Newline), " x ");
    EXPECT_EQ(pf::trim(" \n "), "");
    EXPECT_EQ(pf::trim("\xFF "), "\xFF");  // invalid bytes are content, not blanks
}

TEST(Strings, SplitJoinFindReplace) {
    using V = std::vector<std::string>;
    EXPECT_EQ(pf::split("a.b..c", "."), (V{"a", "b", "", "c"}));
    // Splitting empty text gives one empty piece, not an empty list.
    EXPECT_EQ(pf::split("", ","), (V{""}));
    EXPECT_EQ(pf::split("a, b", ", "), (V{"a", "b"}));
    // An empty separator splits nowhere and leaves the text as a single piece.
    EXPECT_EQ(pf::split("abc", ""), (V{"abc"}));
    EXPECT_EQ(pf::join({"1", "2", "3"}, ", "), "1, 2, 3");
    EXPECT_EQ(pf::join({}, ","), "");
    EXPECT_EQ(pf::find("abcabc", "c", 3), 5u);
    EXPECT_EQ(pf::find("abc", "x"), pf::kNotFound);
    // A start position past the end counts as not found and is no error.
    EXPECT_EQ(pf::find("abc", "a", 10), pf::kNotFound);
    // Matches are taken from the left without overlap: the "aa" at 0 becomes "b" and the remaining
    // "a" stays.
    EXPECT_EQ(pf::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(pf::replaceAll("x, {y}, {z}", ", {", "\n\t\t{"), "x\n\t\t{y}\n\t\t{z}");
    EXPECT_EQ(pf::replaceAll("abc", "", "z"), "abc");
    EXPECT_TRUE(pf::contains("haystack", "st"));
}

TEST(Strings, PercentEncoding) {
    // The default set escapes separators such as "&", "=" and "/" too, which fits a single name or
    // value. The sets passed below keep those that have a meaning in a whole query or path.
    EXPECT_EQ(pf::percentEncode("a b&c=d/\xC3\xA9~"), "a%20b%26c%3Dd%2F%C3%A9~");
    EXPECT_EQ(pf::percentEncode("a b&c=d/?", pf::kURLQueryAllowed), "a%20b&c=d/?");
    EXPECT_EQ(pf::percentEncode("p/q;r", pf::kURLPathAllowed), "p/q%3Br");
    // A plus sign stays a plus and does not become a blank, and the hex digits may be in either
    // case.
    EXPECT_EQ(pf::percentDecode("a%20b%2fc%C3%A9+"), "a b/c\xC3\xA9+");
    const char* bad[] = {"%", "%2", "%zz", "abc%4", "%C3"};  // the last is not UTF-8
    for (const char* b : bad) EXPECT_FALSE(pf::percentDecode(b)) << b;
    // The byte variant does not ask for valid UTF-8, so it accepts 0xFF and a zero byte, where the
    // text variant refuses a lone %C3.
    auto bytes = pf::percentDecodeBytes("%00%FF");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x00, 0xFF}));
}

TEST(Strings, Base64RoundTripsAndRejectsBadInput) {
    // RFC 4648 test vectors.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(pf::base64Encode(std::string_view(plain)), encoded);
        auto decoded = pf::base64Decode(encoded);
        // An assertion that ends the test is needed here, because the next line dereferences the
        // optional.
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    const std::vector<uint8_t> binary = {0xFB, 0xFF, 0x00, 0x3E};
    // These bytes reach the last two letters of the alphabet: FB FF 00 splits into the six-bit
    // values 62, 63, 60 and 0, giving "+/8A". The single byte 3E left over gives "Pg" and two
    // padding signs.
    EXPECT_EQ(pf::base64Encode(binary), "+/8APg==");
    // Padding must be complete and may stand only at the very end, and by default even a blank is
    // refused.
    const char* bad[] = {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zg==Zg==", "=Zg=", "Zm 9v"};
    for (const char* b : bad) EXPECT_FALSE(pf::base64Decode(b)) << b;
    // With true as the second argument, blanks and line breaks are skipped.
    auto spaced = pf::base64Decode("Zm9v\r\nYmFy ", true);
    ASSERT_TRUE(spaced);
    EXPECT_EQ(std::string(spaced->begin(), spaced->end()), "foobar");
}

TEST(Strings, StrictNumberParsing) {
    EXPECT_EQ(pf::parseInt("-42"), -42);
    EXPECT_EQ(pf::parseInt("+7"), 7);
    EXPECT_EQ(pf::parseInt("ff", 16), 255);
    EXPECT_EQ(pf::parseInt("9223372036854775807"), INT64_MAX);
    // The whole text must be the number, with one sign at most. The value one above INT64_MAX has
    // to fail and not wrap or clamp.
    const char* badInts[] = {"", " 1", "1 ", "1x", "+-1", "9223372036854775808", "--1"};
    for (const char* b : badInts) EXPECT_FALSE(pf::parseInt(b)) << b;
    EXPECT_EQ(pf::parseUnsigned("18446744073709551615"), UINT64_MAX);
    EXPECT_FALSE(pf::parseUnsigned("-1"));
    EXPECT_EQ(pf::parseDouble("2.5e3"), 2500.0);
    EXPECT_EQ(pf::parseDouble("-0.125"), -0.125);
    // Only finite results count: "inf" and "nan" are refused by name, and "1e999" because it
    // overflows a double.
    const char* badDoubles[] = {"", "1.0.0", "abc", "inf", "nan", "1e999", " 1"};
    for (const char* b : badDoubles) EXPECT_FALSE(pf::parseDouble(b)) << b;
}

TEST(Strings, LenientNumberReading) {
    struct Case {
        const char* text;
        int64_t integer;
        double real;
        bool flag;
    };
    // Reading skips leading blanks and stops at the first character that does not fit. So "1e3" is
    // 1 as an integer, which ends at the "e", but 1000 as a real. Integers beyond the range clamp
    // to its nearest end. A flag is true for a nonzero number and for words such as "YES", which
    // read as 0 otherwise.
    const Case cases[] = {
        {"  42abc", 42, 42, true},   {"-17.9", -17, -17.9, true}, {"abc", 0, 0, false},
        {"", 0, 0, false},           {"+3", 3, 3, true},          {"YES", 0, 0, true},
        {"true", 0, 0, true},        {"no", 0, 0, false},         {"007", 7, 7, true},
        {"0", 0, 0, false},          {"1e3", 1, 1000, true},
        {"99999999999999999999", INT64_MAX, 1e20, true},
        {"-99999999999999999999", INT64_MIN, -1e20, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::intValue(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(pf::doubleValue(c.text), c.real) << c.text;
        EXPECT_EQ(pf::boolValue(c.text), c.flag) << c.text;
    }
    EXPECT_EQ(pf::toString(0.1), "0.1");
    EXPECT_EQ(pf::toString(size_t(12)), "12");
    EXPECT_EQ(pf::toString(-5), "-5");
    // The printed text must carry enough digits to read back as exactly the same double.
    EXPECT_EQ(pf::parseDouble(pf::toString(M_PI)), M_PI);
}

TEST(Strings, RepairsInvalidUTF8) {
    struct Case {
        std::string in;
        std::string out;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    // A cut-off but well-begun sequence is replaced as one unit: E2 82 starts a three-byte
    // character, so both bytes give one U+FFFD. In ED A0 80 the second byte may not follow ED, so
    // the three bytes are replaced one by one.
    const Case cases[] = {
        {"plain", "plain"},
        {std::string("ok ") + kGClef, std::string("ok ") + kGClef},
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd},                   // overlong form
        {"\xED\xA0\x80", fffd + fffd + fffd},        // an encoded surrogate
        {"\xE2\x82", fffd},                          // cut short at the end
        {"\xE2\x82" "x", fffd + "x"},
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::repairUTF8(c.in), c.out);
        // The two functions must agree: text is valid exactly when repairing it changes nothing.
        EXPECT_EQ(pf::isValidUTF8(c.in), c.in == c.out);
        EXPECT_TRUE(pf::isValidUTF8(pf::repairUTF8(c.in)));
    }
}

TEST(Strings, CompareWithOptions) {
    const std::string precomposed = "\xC3\xA9";    // é
    const std::string decomposed = "e\xCC\x81";    // e + combining acute
    struct Case {
        std::string a, b;
        unsigned options;
        int expected;
    };
    // Results are matched exactly, so the answer must be -1, 0 or 1 and not just some signed
    // number. Without options the two spellings of é are equal and only a literal comparison
    // separates them. "file10" comes after "file9" when 10 is compared with 9 as numbers, but
    // before it when "1" meets "9" as characters. Leading zeros do not count in numeric order, so
    // "a007b" equals "a7b".
    const Case cases[] = {
        {precomposed, decomposed, 0, 0},
        {precomposed, decomposed, pf::kCompareLiteral, 1},
        {"R\xC3\xA9sum\xC3\xA9", "resume", pf::kCompareCaseInsensitive | pf::kCompareDiacriticInsensitive, 0},
        {"R\xC3\xA9sum\xC3\xA9", "resume", pf::kCompareCaseInsensitive, 1},
        {"file10", "file9", pf::kCompareNumeric, 1},
        {"file10", "file9", 0, -1},
        {"a007b", "a7b", pf::kCompareNumeric, 0},
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "AB", pf::kCompareWidthInsensitive, 0},  // full-width AB
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "AB", 0, 1},
        {"abc", "abcd", 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::compareWithOptions(c.a, c.b, c.options), c.expected) << c.a;
    LocaleScope scope("en_US");
    EXPECT_LT(pf::compareWithOptions("a", "B", pf::kCompareLocalized), 0);
    EXPECT_EQ(pf::compareWithOptions("a", "A", pf::kCompareLocalized | pf::kCompareCaseInsensitive), 0);
    EXPECT_NE(pf::compareWithOptions("a", "A", pf::kCompareLocalized), 0);
    EXPECT_EQ(pf::compareWithOptions("\xC3\xA9", "E", pf::kCompareLocalized | pf::kCompareCaseInsensitive |
                                                          pf::kCompareDiacriticInsensitive),
              0);
    EXPECT_LT(pf::compareWithOptions("x9", "x10", pf::kCompareLocalized | pf::kCompareNumeric), 0);
}

TEST(Strings, FindWithOptionsAnswersRangesOfTheOriginal) {
    size_t length = 0;
    const unsigned loose = pf::kCompareCaseInsensitive | pf::kCompareDiacriticInsensitive;
    // The offset is in bytes: è takes two, so "B" starts at byte 7 although it is the seventh
    // character, at index 6.
    EXPECT_EQ(pf::findWithOptions("Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9" "e", "brulee", loose, &length), 7u);
    EXPECT_EQ(length, 8u);  // "Brûlée" in its UTF-8 bytes
    EXPECT_EQ(pf::findWithOptions("Cr\xC3\xA8me", "brulee", loose, &length), pf::kNotFound);
    // A failed search sets the length back to 0 and does not leave the 8 of the match before.
    EXPECT_EQ(length, 0u);
    struct Case {
        const char* text;
        const char* needle;
        unsigned options;
        size_t offset;
    };
    // Searching backwards picks the last match, at 3 and not 0. Anchored allows a match at the
    // start only, or at the end when combined with backwards, so "xabc" then matches at 1. An
    // empty needle is not found anywhere.
    const Case cases[] = {
        {"abcabc", "abc", 0, 0},
        {"abcabc", "abc", pf::kCompareBackwards, 3},
        {"xabc", "abc", pf::kCompareAnchored, pf::kNotFound},
        {"abcx", "ABC", pf::kCompareAnchored | pf::kCompareCaseInsensitive, 0},
        {"xabc", "abc", pf::kCompareAnchored | pf::kCompareBackwards, 1},
        {"abc", "", 0, pf::kNotFound},
        // A match may not cut a character whose expansion it only partly covers.
        {"\xEF\xAC\x81x", "f", pf::kCompareWidthInsensitive, pf::kNotFound},  // the "fi" ligature
        {"\xEF\xAC\x81x", "fix", pf::kCompareWidthInsensitive, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::findWithOptions(c.text, c.needle, c.options), c.offset) << c.text << " / " << c.needle;
    }
}

TEST(Strings, ComposedCharacterSequencesKeepMarksAndPairsWhole) {
    struct Case {
        std::string text;
        std::vector<std::string> sequences;
        // The count is in UTF-16 units after decomposition: é gives "e" and its accent, so 2,
        // while the emoji keeps its surrogate pair and makes 3 with the "x".
        size_t decomposed;
    } cases[] = {
        {"", {}, 0},
        {"ab", {"a", "b"}, 2},
        {"e\xCC\x81" "b", {"e\xCC\x81", "b"}, 3},                  // e + combining acute, then b
        {"\xC3\xA9", {"\xC3\xA9"}, 2},                             // precomposed é decomposes
        {"\xF0\x9F\x98\x80x", {"\xF0\x9F\x98\x80", "x"}, 3},       // a surrogate pair is one
        {"\xE3\x80\x80\xE3\x81\x82", {"\xE3\x80\x80", "\xE3\x81\x82"}, 2},  // ideographic space, kana
        {"\r\n", {"\r\n"}, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::composedCharacterSequences(c.text), c.sequences) << c.text;
        EXPECT_EQ(pf::decomposedLength(c.text), c.decomposed) << c.text;
    }
}
