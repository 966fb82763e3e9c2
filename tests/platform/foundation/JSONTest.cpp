/*
 * Exercises the JSON reader and writer through literal text, hand-built values and round trips.
 * The reading tests fix which numbers stay integers and which become reals, and which documents
 * are refused. The writing tests fix the exact spelling of keys, escapes and reals, then often
 * read the text back and compare it with the value that produced it. Failures are checked by both
 * an empty result and a filled error reference.
 */
#include "platform/foundation/JSON.h"

#include "platform/base/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using pf::Value;

TEST(JSON, ReadsEveryKindAndKeepsIntegersApartFromReals) {
    auto value = pf::JSONObjectWithData(std::string_view(
        R"({"i": 3, "big": 9007199254740993, "neg": -1, "r": 3.0, "e": 1e2, "t": true,)"
        R"( "n": null, "s": "caf\u00e9 \ud83c\udfac", "a": [1, [2, {}]], "huge": 18446744073709551615})"));
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["i"], Value(3));
    EXPECT_EQ((*value)["big"], Value(int64_t(9007199254740993)));
    EXPECT_EQ((*value)["neg"], Value(-1));
    EXPECT_TRUE((*value)["r"].isReal());
    EXPECT_TRUE((*value)["e"].isReal());
    EXPECT_EQ((*value)["t"], Value(true));
    EXPECT_TRUE((*value)["n"].isNull());
    // The null check above speaks only of the value looked up; this one shows that the key itself
    // was kept.
    EXPECT_TRUE(value->containsKey("n"));
    EXPECT_EQ((*value)["s"].stringValue(), "café 🎬");
    EXPECT_EQ((*value)["a"], Value::array({1, Value::array({2, Value::dictionary()})}));
    EXPECT_TRUE((*value)["huge"].isReal());
    // A bare scalar is a complete document, and a successful result holding null must stay
    // distinct from a failed read.
    EXPECT_TRUE(pf::JSONObjectWithData(std::string_view("null"))->isNull());
}

TEST(JSON, WritesSortedKeysCompactOrPretty) {
    // The keys are given as b, a, c, n, so the a, b, c, n order expected below cannot come from
    // the order of insertion.
    Value value = Value::dictionary(
        {{"b", Value::array({1, 2.5, "x"})}, {"a", true}, {"c", Value::dictionary()}, {"n", Value()}});
    EXPECT_EQ(pf::JSONStringWithObject(value).value(),
              R"({"a":true,"b":[1,2.5,"x"],"c":{},"n":null})");
    // Pretty indents by two spaces a level, but an empty dictionary stays on one line as {}.
    EXPECT_EQ(pf::JSONStringWithObject(value, pf::JSONWriting::Pretty).value(),
              "{\n  \"a\": true,\n  \"b\": [\n    1,\n    2.5,\n    \"x\"\n  ],\n  \"c\": {},\n"
              "  \"n\": null\n}");
    auto back = pf::JSONObjectWithData(*pf::JSONStringWithObject(value));
    EXPECT_EQ(*back, value);
}

TEST(JSON, MalformedInputIsAnError) {
    // A reader that recursed once per bracket without a bound could exhaust the stack here. The
    // text is also unterminated, so the balanced nesting further down is what isolates the depth
    // limit.
    std::string deep(100000, '[');
    // Among these are a lone high surrogate, a byte that is not UTF-8 and a number with a leading
    // zero. The strings holding a NUL are built with explicit lengths, because a plain literal
    // would be cut at the NUL: "123\0" with length 4 is three digits and the NUL itself.
    const std::string documents[] = {"", "{", "{\"a\":}", "[1,]", "tru", "\"unterminated",
                                     "{\"a\":1}}", "\"\\ud800\"", "\xff", "01", deep,
                                     // nothing but white space may follow the value
                                     std::string("123\0", 4), std::string("[1]\0[2]", 7),
                                     std::string("\"a\0b\"", 5)};
    for (const auto& document : documents) {
        // Declared inside the loop so that each document starts with a null error, and an error
        // left by the previous one cannot satisfy the assertion.
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::JSONObjectWithData(document, &error)) << document.substr(0, 20);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), pf::PFFoundationErrorDomain);
    }
    // A thousand brackets opened and closed are well formed, so only the depth limit can refuse
    // them.
    std::string nested;
    for (int i = 0; i < 1000; ++i) nested += "[";
    for (int i = 0; i < 1000; ++i) nested += "]";
    EXPECT_FALSE(pf::JSONObjectWithData(nested)) << "beyond the depth limit";
    EXPECT_TRUE(pf::JSONObjectWithData(std::string_view("123 \r\n\t")));
}

TEST(JSON, TextRoundTripsThroughEscapesRealsAndRepeatedKeys) {
    // The smallest int64_t is included because its magnitude does not fit the type, so reading the
    // digits first and negating afterwards would overflow. The space after \x07 also ends that hex
    // escape in the source.
    Value value = Value::dictionary({{"quote\"back\\slash", "tab\tnl\ncr\rbell\x07 \x7f é"},
                                     {"reals", Value::array({0.1, 3.0, -2.5e-8, 1e300, 123456789.0})},
                                     {"min", std::numeric_limits<int64_t>::min()}});
    auto text = pf::JSONStringWithObject(value);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("tab\tnl\ncr\rbell\u0007 )"), std::string::npos) << *text;
    // Written as plain 3, the number would be read back as an integer.
    EXPECT_NE(text->find("3.0"), std::string::npos) << "a whole real stays a real";
    EXPECT_EQ(*pf::JSONObjectWithData(*text), value);
    // When a key is repeated, the last value wins.
    EXPECT_EQ((*pf::JSONObjectWithData(std::string_view(R"({"k": 1, "k": 2})")))["k"], Value(2));
}

TEST(JSON, LongEscapedTextAndRepeatedSharedStorageSpellTheSameAsShortOnes) {
    // Texts that grow the output many times over while being written, and storage shared by two
    // places whose second spelling is copied from text written before the buffer moved.
    const std::string controls(5000, '\x01');
    // Each control byte becomes six characters, so 5000 bytes of input turn into 30000 of output.
    std::string expectedControls;
    for (size_t i = 0; i < controls.size(); ++i) expectedControls += "\\u0001";
    // Long runs that need no escape surround the quote, and the text ends in a newline escape
    // followed by a two-byte character that must pass through unchanged.
    const std::string mixed = std::string(9000, 'a') + "\"" + std::string(9000, 'b') + "\n\xc3\xa9";
    Value shared = Value::array({"s", 1, Value::dictionary({{"k", "v"}})});
    Value value = Value::array({controls, shared, mixed, shared});
    auto text = pf::JSONStringWithObject(value);
    ASSERT_TRUE(text);
    const std::string sharedText = R"(["s",1,{"k":"v"}])";
    EXPECT_EQ(*text, "[\"" + expectedControls + "\"," + sharedText + ",\"" + std::string(9000, 'a') + "\\\"" +
                         std::string(9000, 'b') + "\\n\xc3\xa9\"," + sharedText + "]");
    EXPECT_EQ(*pf::JSONObjectWithData(*text), value);
}

// Escapes found eight bytes at a time: every escaped byte at every place in strings of every
// length around a word, beside bytes from 0x80 up that need none; and a long array of records,
// whose items the writer asks for ahead, spells each record as it is spelled alone.
TEST(JSON, EscapesAtEveryPlaceAndLongArraysSpellAsTheirItems) {
    // An independent byte-by-byte spelling to compare the writer with. It knows just the bytes
    // listed in escapes below; a control byte added there needs its own case here, or the default
    // branch would copy it raw.
    auto reference = [](const std::string& text) {
        std::string out = "\"";
        for (unsigned char c : text) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case 0x01: out += "\\u0001"; break;
            case 0x1f: out += "\\u001f"; break;
            default: out += char(c);
            }
        }
        return out + "\"";
    };
    const char escapes[] = {'"', '\\', '\n', '\t', '\x01', '\x1f'};
    // Lengths up to 20 cover two full eight-byte words and a tail of four, with the escape placed
    // at each index in turn.
    for (size_t length = 1; length <= 20; ++length)
        for (size_t at = 0; at < length; ++at)
            for (char escape : escapes) {
                std::string text(length, 'a');
                text[at] = escape;
                // Both bytes of é must fit, since half of it would be invalid UTF-8, which the
                // writer refuses. With length 5, an escape at 0 puts é at 1 and 2, while one at 3
                // leaves the text alone because 3 + 2 is not below 5.
                if (at + 2 < length && at % 3 == 0) {
                    text[at + 1] = '\xc3';  // é, whose bytes need no escape
                    text[at + 2] = '\xa9';
                }
                EXPECT_EQ(pf::JSONStringWithObject(Value(text)).value(), reference(text))
                    << "length " << length << ", escape at " << at;
            }

    Value::Array records;
    std::string expected = "[";
    for (int i = 0; i < 300; ++i) {
        // The padding grows from 0 to 39 characters and then starts again, so neighbouring records
        // differ in length. i * 0.5 is a real even when whole, as for i = 2.
        Value record = Value::dictionary({{"id", i},
                                          {"name", "record " + std::to_string(i) + std::string(size_t(i % 40), 'x')},
                                          {"flags", Value::array({i % 2 == 0, Value()})},
                                          {"nested", Value::dictionary({{"a", i * 0.5}, {"b", Value::array({1, 2})}})}});
        // The expected array is joined from records written one at a time, with a comma before
        // each except the first.
        expected += (i ? "," : "") + pf::JSONStringWithObject(record).value();
        records.push_back(record);
    }
    EXPECT_EQ(pf::JSONStringWithObject(Value(records)).value(), expected + "]");
    auto pretty = pf::JSONStringWithObject(Value(records), pf::JSONWriting::Pretty);
    ASSERT_TRUE(pretty);
    EXPECT_EQ(*pf::JSONObjectWithData(*pretty), Value(records));
}

TEST(JSON, ValuesWithoutAJSONFormAreRefused) {
    // In "\xc3\x28" the first byte opens a two-byte sequence that the second does not continue.
    // The longer string hides the same fault behind valid escapes, and the infinity lies two
    // containers down, so one bad leaf must fail the whole document.
    const Value values[] = {Value::data("a", 1), Value(pf::Date(0)), Value(NAN),
                            Value(std::string("\xc3\x28")), Value(std::string("ok\n\"\xc3\x28 after escapes")),
                            Value::dictionary({{"deep", Value::array({Value(INFINITY)})}})};
    for (const Value& value : values) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::JSONStringWithObject(value, pf::JSONWriting::Compact, &error))
            << value.description();
        EXPECT_TRUE(error);
    }
}

}  // namespace
