/*
 * Checks that property lists survive writing and reading in XML and binary, and that bad input
 * gives an error instead of a value. Round trips start from sampleValue, while hand-made XML text
 * and the documents assembled by binaryDocument reach forms the writer would not produce. Failures
 * are judged by two things together, a null value or absent data and an error that is set, often
 * with its code. Further tests bound the cost of deep nesting and of objects shared many times.
 */
#include "platform/foundation/PropertyList.h"

#include "platform/base/Error.h"
#include "platform/base/OutputBound.h"
#include "platform/foundation/JSON.h"
#include "tests/support/TestRoot.h"
#include "platform/foundation/FileSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pf::PropertyListFormat;
using pf::Value;

// Values are picked at the edges of their kinds: an integer wider than 32 bits, the minimum whose
// positive counterpart does not fit in 64 bits, a real with no exact binary form, and a whole real
// that must not turn into an integer.
Value sampleValue() {
    Value nested = Value::dictionary({{"empty array", Value::array()},
                                      {"empty dict", Value::dictionary()},
                                      {"list", Value::array({1, 2.5, "three", false})}});
    // Holds a zero byte and bytes above 0x7f, so data handled as text or cut at a zero would not
    // compare equal.
    const uint8_t bytes[] = {0x00, 0xff, 0x10, 0x80, 0x7f};
    return Value::dictionary({
        {"integer", 42},
        {"negative", -7},
        {"large", int64_t(1) << 40},
        {"minimum", std::numeric_limits<int64_t>::min()},
        {"real", 0.1},
        {"whole real", 3.0},
        {"true", true},
        {"false", false},
        {"ascii", "plain & <escaped>"},
        {"unicode", "Grüße, 東京 🎬"},
        {"", "empty key"},
        {"data", Value::data(bytes, sizeof bytes)},
        {"empty data", Value::data(nullptr, 0)},
        {"date", pf::Date(700000000)},
        {"old date", pf::Date(-978307200.0)},
        {"nested", nested},
    });
}

TEST(PropertyList, RoundTripsEveryTypeInBothFormats) {
    const Value value = sampleValue();
    for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        pf::Ref<pf::Error> error;
        auto data = pf::dataWithPropertyList(value, format, &error);
        ASSERT_TRUE(data) << (error ? error->description() : "");
        PropertyListFormat detected{};
        Value back = pf::propertyListWithData(*data, &error, &detected);
        EXPECT_EQ(detected, format);
        EXPECT_EQ(back, value) << back.description();
        // The kind is checked apart from the value: 3.0 written as a bare "3" and read by its
        // digits would come back as an integer.
        EXPECT_TRUE(back["whole real"].isReal());
        EXPECT_TRUE(back["integer"].isInteger());
    }
}

TEST(PropertyList, BinaryDatesKeepFractionsXMLDatesWholeSeconds) {
    // A quarter is exact in a double, so the binary comparison needs no tolerance. XML keeps whole
    // seconds and turns 700000000.25 into 700000000.
    const Value value = Value::array({pf::Date(700000000.25)});
    auto binary = pf::propertyListWithData(*pf::dataWithPropertyList(value, PropertyListFormat::Binary));
    EXPECT_EQ(binary, value);
    auto xml = pf::propertyListWithData(*pf::dataWithPropertyList(value, PropertyListFormat::XML));
    EXPECT_EQ(xml, Value::array({pf::Date(700000000)}));
}

TEST(PropertyList, ReadsHandWrittenXML) {
    const char* text = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>n</key><integer> 0x1F </integer>
	<key>r</key><real>1</real>
	<key>d</key><date>2001-01-01T00:01:00Z</date>
	<key>b</key><data>
	AAEC
	Aw==
	</data>
	<key>s</key><string>a &amp; b</string>
	<key>e</key><string/>
	<key>n</key><integer>-3</integer>
</dict>
</plist>
)";
    pf::Ref<pf::Error> error;
    Value value = pf::propertyListWithData(std::string_view(text), &error);
    ASSERT_FALSE(error) << error->description();
    // The first value, 0x1F with spaces around it, is replaced by -3 but still has to parse, or
    // the whole document would fail.
    EXPECT_EQ(value["n"], Value(-3)) << "a repeated key keeps its last value";
    // The element decides the kind, not the digits: "1" inside real stays a real.
    EXPECT_TRUE(value["r"].isReal());
    // One minute into 2001 reads as 60, so dates count seconds from the start of 2001 in UTC.
    EXPECT_EQ(value["d"].dateValue(), pf::Date(60));
    // The base64 text is broken over two indented lines, and the reader has to join both parts
    // into these four bytes.
    const uint8_t bytes[] = {0, 1, 2, 3};
    EXPECT_EQ(value["b"], Value::data(bytes, 4));
    EXPECT_EQ(value["s"].stringValue(), "a & b");
    EXPECT_TRUE(value["e"].isString());
}

// The project's lists name no DTD and the writer puts no DOCTYPE line in; a document that has one
// (a neutral one here) is still read, its DTD never loaded.
TEST(PropertyList, ADoctypeLineIsReadAndNoneIsWritten) {
    const char* document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist SYSTEM \"plist.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>a</key>\n\t<integer>1</integer>\n</dict>\n</plist>\n";
    pf::Ref<pf::Error> error;
    Value value = pf::propertyListWithData(std::string_view(document), &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(value["a"].intValue(), 1);
    auto data = pf::dataWithPropertyList(value, PropertyListFormat::XML);
    ASSERT_TRUE(data);
    const std::string written(data->begin(), data->end());
    EXPECT_EQ(written.find("<!DOCTYPE"), std::string::npos) << written;
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a "starts with" test.
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n", 0), 0u) << written;
}

TEST(PropertyList, MalformedXMLIsAnError) {
    // Most entries break a single rule: a key without a value, a value without a key, mismatched
    // tags, two roots, stray text in a container. An integer too long for 64 bits is refused and
    // not clamped. The last one carries the binary signature, and damage there must report the
    // same code as damaged XML.
    const char* documents[] = {
        "",
        "hello",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><integer>1</integer></dict></plist>",
        "<plist><dict><key>a</key><key>b</key><true/></dict></plist>",
        "<plist><integer>12abc</integer></plist>",
        "<plist><integer>99999999999999999999999</integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><real>+-1</real></plist>",
        "<plist><date>garbage</date></plist>",
        "<plist><data>!!!</data></plist>",
        "<plist><array><string>x</array></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist></plist>",
        "<plist><true>yes</true></plist>",
        "<plist><string><string>x</string></string></plist>",
        "<plist><array>text<true/></array></plist>",
        "<plist><unknown/></plist>",
        "<plist><key>a</key></plist>",
        "<!DOCTYPE p [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>",
        "bplist00garbage",
    };
    for (const char* document : documents) {
        // A fresh error for each document, so one left by an earlier document cannot satisfy the
        // check.
        pf::Ref<pf::Error> error;
        Value value = pf::propertyListWithData(std::string_view(document), &error);
        EXPECT_TRUE(value.isNull()) << document;
        ASSERT_TRUE(error) << document;
        EXPECT_EQ(error->code(), pf::kPFPropertyListReadCorruptError) << document;
    }
}

TEST(PropertyList, TruncatedInputIsAnErrorNeverAPartialValue) {
    const Value value = sampleValue();
    for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        auto data = pf::dataWithPropertyList(value, format);
        ASSERT_TRUE(data);
        std::string whole(data->begin(), data->end());
        // The XML form ends with a newline after </plist>; that alone may go.
        size_t complete = whole.rfind('>') + 1;
        // Cuts fall inside tags, text and numbers. A binary document is described by the 32 bytes
        // at its end, so a shortened one offers other bytes in their place and must be refused
        // however much of the content is whole.
        for (size_t length = 0; length < complete; ++length) {
            pf::Ref<pf::Error> error;
            Value back = pf::propertyListWithData(std::string_view(whole).substr(0, length), &error);
            ASSERT_TRUE(back.isNull()) << "length " << length;
            ASSERT_TRUE(error) << "length " << length;
        }
    }
}

TEST(PropertyList, DeepNestingIsRefused) {
    std::string text = "<plist>";
    // The tags balance, so the text is well formed and depth is the one reason left to refuse it.
    // Following 5000 levels by recursion could use up the stack.
    for (int i = 0; i < 5000; ++i) text += "<array>";
    for (int i = 0; i < 5000; ++i) text += "</array>";
    text += "</plist>";
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(pf::propertyListWithData(std::string_view(text), &error).isNull());
    EXPECT_TRUE(error);
}

TEST(PropertyList, ValuesWithoutAPropertyListFormAreNotWritten) {
    // Null has no form either alone or inside an array, and neither does a wrapped Error object.
    // The string is built with its length because the zero byte in the middle would otherwise end
    // it at "a". The date lies more than 31,000 years after 2001, past any four-digit year.
    const Value values[] = {Value(), Value::array({1, Value()}),
                            Value::dictionary({{"k", Value(pf::make<pf::Error>("d", 1))}}),
                            Value(std::string("a\0b", 3)), Value(pf::Date(1e12))};
    for (const Value& value : values) {
        for (auto format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
            pf::Ref<pf::Error> error;
            EXPECT_FALSE(pf::dataWithPropertyList(value, format, &error)) << value.description();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), pf::kPFPropertyListWriteInvalidError);
        }
    }
}

TEST(PropertyList, TextIsWrittenOnlyWhenItCanBeReadBack) {
    // The two flags say whether each format must accept the text.
    struct Case { std::string text; bool xml; bool binary; };
    // XML readers turn a plain CR LF into LF, so the carriage return must be written escaped to
    // come back unchanged. XML 1.0 has no way to hold 0x07 or U+FFFE, while the binary form can.
    // Bytes that are not valid UTF-8 are refused by both.
    const Case cases[] = {
        {"line\r\nends\ttab", true, true},
        {"]]> &amp; <!-- -->", true, true},
        {"bell\x07", false, true},
        {"\xef\xbf\xbe", false, true},     // U+FFFE
        {"bad\xff", false, false},           // not UTF-8
        {"\xc0\xaf", false, false},         // overlong '/'
        {"\xed\xa0\x80", false, false},    // a surrogate
    };
    for (const auto& c : cases) {
        for (auto [format, writable] : {std::pair{PropertyListFormat::XML, c.xml},
                                        {PropertyListFormat::Binary, c.binary}}) {
            // The text serves as key and as value, so both ways of writing it are tried.
            const Value value = Value::dictionary({{c.text, c.text}});
            auto data = pf::dataWithPropertyList(value, format);
            EXPECT_EQ(data.has_value(), writable) << c.text;
            if (data) {
                EXPECT_EQ(pf::propertyListWithData(*data), value) << c.text;
            }
        }
    }
}

TEST(PropertyList, FilesAreWrittenAtomicallyAndErrorsNameThePath) {
    vtest::TestRoot root;
    const std::string path = pf::boxPath("/settings.plist");
    ASSERT_TRUE(pf::writePropertyListToFile(sampleValue(), path, PropertyListFormat::Binary));
    EXPECT_EQ(pf::propertyListWithContentsOfFile(path), sampleValue());

    // The file exists and can be read, so the failure comes from parsing. The parser is given
    // bytes without a path, yet the error that reaches the caller must name the file.
    ASSERT_TRUE(pf::writeFileAtomically(path, std::string("<plist><dict>")));
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(pf::propertyListWithContentsOfFile(path, &error).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->userInfo()[pf::PFFilePathErrorKey].stringValue(), path);
}

}  // namespace

namespace {

// Damaged binary files must give an error or some value, never a crash or a hang.
TEST(PropertyList, DamagedBinaryInputNeverCrashes) {
    auto data = pf::dataWithPropertyList(
        Value::dictionary({{"a", Value::array({1, "two", 3.5, Value::data("xyz", 3)})},
                           {"b", Value::dictionary({{"c", pf::Date(5)}, {"d", "Grüße"}})}}),
        PropertyListFormat::Binary);
    ASSERT_TRUE(data);
    for (size_t at = 0; at < data->size(); ++at) {
        // The patterns flip the lowest bit, the highest bit and the whole byte: 0x08 becomes 0x09,
        // 0x88 and 0xf7. That moves offsets and counts a little, or far out of range.
        for (uint8_t pattern : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)}) {
            // Copied anew each time, so one byte is wrong at a time and damage does not pile up.
            pf::Bytes damaged = *data;
            damaged[at] ^= pattern;
            pf::Ref<pf::Error> error;
            Value value = pf::propertyListWithData(damaged, &error);
            // Either outcome is accepted, since a changed digit can still be a valid document, but
            // a null value and an error must come together.
            EXPECT_TRUE(value.isNull() == bool(error)) << "byte " << at;
        }
    }
}

}  // namespace

namespace {

// A binary property list made of hand-written objects (one-byte offsets and references).
std::string binaryDocument(const std::vector<std::string>& objects) {
    std::string data = "bplist00";
    std::vector<size_t> offsets;
    for (const auto& object : objects) {
        offsets.push_back(data.size());
        data += object;
    }
    const size_t table = data.size();
    for (size_t offset : offsets) data += char(offset);
    data += std::string(6, '\0');
    data += '\x01';  // offset size
    data += '\x01';  // reference size
    auto be64 = [&](uint64_t v) {
        // Most significant byte first: a count of 41 becomes seven zero bytes and 0x29.
        for (int shift = 56; shift >= 0; shift -= 8) data += char((v >> shift) & 0xff);
    };
    be64(objects.size());
    be64(0);  // top object
    be64(table);
    return data;
}

TEST(PropertyList, HandWrittenBinaryDocuments) {
    struct Case { const char* name; std::vector<std::string> objects; bool valid; };
    std::vector<std::string> sharedChain;  // each array holds the next one twice
    // A2 marks an array of two references. Array i - 1 names object i twice, and the last array
    // names the number at index 40. A reader that followed each reference afresh would visit that
    // number 2^40 times.
    for (int i = 1; i <= 40; ++i) sharedChain.push_back(std::string("\xA2") + char(i) + char(i));
    sharedChain.push_back("\x10\x07");
    // The low half of a marker gives a count or a size. 0x13 announces 2^3 = 8 bytes where one is
    // present, and 0x5F takes its length from the integer behind it, 127, where three bytes
    // follow. The literal is split before "abc" because the hex escape would otherwise swallow
    // those letters.
    const Case cases[] = {
        {"array that contains itself", {"\xA1\x00"}, false},
        {"reference past the last object", {"\xA1\x05"}, false},
        {"dictionary key that is a number", {"\xD1\x01\x02", "\x10\x05", "\x10\x06"}, false},
        {"unsupported object type", {std::string("\x80\x01", 2)}, false},
        {"unpaired surrogate", {std::string("\x61\xD8\x3C", 3)}, false},
        {"integer running into the offset table", {"\x13\x01"}, false},
        {"count running into the offset table", {"\x5F\x10\x7F" "abc"}, false},
        {"an object shared 2^40 times is read once", sharedChain, true},
    };
    for (const auto& c : cases) {
        pf::Ref<pf::Error> error;
        Value value = pf::propertyListWithData(binaryDocument(c.objects), &error);
        EXPECT_EQ(!error, c.valid) << c.name;
        EXPECT_EQ(!value.isNull(), c.valid) << c.name;
    }
    // A key given twice keeps its last value, also over a container read first; one number
    // object referenced from two places reads the same in both.
    Value repeated = pf::propertyListWithData(binaryDocument({"\xD3\x01\x01\x04\x02\x03\x03", "\x51k", "\xA0",
                                                              "\x10\x07", "\x51m"}));
    EXPECT_EQ(repeated, Value::dictionary({{"k", 7}, {"m", 7}}));
    // 0x62 counts two UTF-16 units, not characters; the pair D83C DFAC joins into one character.
    Value film = pf::propertyListWithData(binaryDocument({std::string("\x62\xD8\x3C\xDF\xAC", 5)}));
    EXPECT_EQ(film, Value("🎬"));
    // 0x54 marks a one-byte string of four characters. E9 lies outside ASCII and is read as
    // Latin-1 instead of being refused.
    Value latin = pf::propertyListWithData(binaryDocument({"\x54" "caf\xE9"}));
    EXPECT_EQ(latin, Value("café"));
}

// A few hundred bytes whose thirty levels each hold the level below twice: read, it is a handful of
// shared objects; spelled out, it would be a thousand million. Every writer refuses it with an
// error instead of exhausting the machine, and a description stops at the bound.
TEST(PropertyList, SharedLaddersAreRefusedByEveryWriter) {
    std::vector<std::string> ladder;
    for (int i = 1; i <= 30; ++i) ladder.push_back(std::string("\xA2") + char(i) + char(i));
    ladder.push_back("\x10\x07");
    Value value = pf::propertyListWithData(binaryDocument(ladder));
    // Reading must succeed, because shared objects cost little until something spells them out.
    ASSERT_TRUE(value.isArray());
    for (PropertyListFormat format : {PropertyListFormat::XML, PropertyListFormat::Binary}) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::dataWithPropertyList(value, format, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), pf::kPFPropertyListWriteInvalidError);
    }
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(pf::JSONStringWithObject(value, pf::JSONWriting::Compact, &error));
    EXPECT_TRUE(error);
    // A description has no error to return, so it is cut short; it may pass the bound by 64 bytes
    // at most.
    EXPECT_LE(value.description().size(), pf::kMaximumWrittenBytes + 64);

    // A shorter ladder is ordinary data and writes as before.
    std::vector<std::string> shortLadder;
    // Five levels spell out to 2^5 = 32 numbers, far from the bound, so sharing by itself is no
    // reason to refuse.
    for (int i = 1; i <= 5; ++i) shortLadder.push_back(std::string("\xA2") + char(i) + char(i));
    shortLadder.push_back("\x10\x07");
    Value small = pf::propertyListWithData(binaryDocument(shortLadder));
    ASSERT_TRUE(small.isArray());
    auto written = pf::dataWithPropertyList(small, PropertyListFormat::Binary);
    ASSERT_TRUE(written);
    EXPECT_EQ(pf::propertyListWithData(*written), small);
}

}  // namespace
