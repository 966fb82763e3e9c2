/*
 * Checks a value type that can hold null, numbers, text, bytes, dates, arrays, dictionaries or
 * objects. Copies may share content but must behave as separate values, which the tests probe by
 * changing one side, by nesting containers and by reading on another thread. Equality goes by
 * content and has to agree with the hash. Accessors answer a default when the type does not fit,
 * and what they return for a temporary must outlive that temporary.
 */
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <thread>
#include <unordered_set>

namespace {

class Tagged : public pf::Object {
public:
    explicit Tagged(int tag) : tag(tag) {}
    // The cast gives null for an object of another class, which then compares as unequal.
    bool isEqual(const pf::Object& other) const override {
        auto* t = dynamic_cast<const Tagged*>(&other);
        return t && t->tag == tag;
    }
    // Built from the same field as isEqual, so equal objects hash alike.
    size_t hash() const override { return size_t(tag); }
    std::string description() const override { return "<Tagged " + std::to_string(tag) + ">"; }
    int tag;

protected:
    ~Tagged() override = default;
};

// Values nothing else shares, as a function's result often is.
pf::Value freshList() { return pf::Value::array({"one", "two", pf::Value::array({3})}); }
// The long name forces its characters onto the heap. A short string may sit inside the string
// object itself, where a wrong move or a dangling reference could go unnoticed.
pf::Value freshRecord() {
    return pf::Value::dictionary({{"name", "a name longer than any string's inline buffer"},
                                  {"items", pf::Value::array({1, 2, 3})},
                                  {"bytes", pf::Bytes{1, 2, 3}}});
}

}  // namespace

TEST(Value, CopiesAreIsolatedAtEveryLevel) {
    pf::Value original = pf::Value::dictionary(
        {{"list", pf::Value::array({1, 2})}, {"name", "a"}, {"inner", pf::Value::dictionary({{"k", 1}})}});
    pf::Value copy = original;
    copy.setObjectForKey("b", "name");
    copy.removeObjectForKey("inner");
    // This takes a copy of the nested list, so appending to it changes neither container until it
    // is stored back.
    pf::Value list = copy["list"];
    list.append(3);
    copy.setObjectForKey(list, "list");
    EXPECT_EQ(original["name"].stringValue(), "a");
    EXPECT_EQ(original["list"].count(), 2u);
    EXPECT_TRUE(original.containsKey("inner"));
    EXPECT_EQ(copy["list"].count(), 3u);

    // Mutating through the container of a copy leaves nested values of the original alone.
    pf::Value deep = original;
    // The dictionary is changed in place here, so nested content shared with the original has to
    // be separated before the write; otherwise the original's list would also start with
    // "changed".
    deep.mutableDictionary()["list"].setAt(0, "changed");
    deep.mutableDictionary()["inner"].setObjectForKey(2, "k");
    EXPECT_EQ(original["list"][0].intValue(), 1);
    EXPECT_EQ(original["inner"]["k"].intValue(), 1);
    EXPECT_EQ(deep["list"][0].stringValue(), "changed");

    pf::Value array = pf::Value::array({1, 2, 3});
    pf::Value arrayCopy = array;
    arrayCopy.removeAt(0);
    arrayCopy.insert(99, "end");  // clamped to the end
    arrayCopy.removeAt(42);       // out of range: nothing
    EXPECT_EQ(array, pf::Value::array({1, 2, 3}));
    EXPECT_EQ(arrayCopy, pf::Value::array({2, 3, "end"}));
}

TEST(Value, NumbersCompareByValueAcrossKindsAndHashAlike) {
    struct Case {
        pf::Value a, b;
        bool equal;
    };
    // Mixed kinds need an exact comparison. Converting the integer to a double would round 2^53 +
    // 1 down to 2^53, and INT64_MAX up to 2^63, and both pairs would wrongly come out equal.
    const Case cases[] = {
        {1, 1.0, true},
        {true, 1, true},
        {false, 0.0, true},
        {2, 2.5, false},
        {int64_t(9007199254740993), 9007199254740992.0, false},  // 2^53 + 1 is not 2^53
        {int64_t(9007199254740992), 9007199254740992.0, true},
        {INT64_MAX, 9223372036854775807.0, false},  // the double is 2^63, out of range
        {-0.0, 0, true},
        {1, "1", false},
        {pf::Value(), pf::Value(nullptr), true},
        {pf::Value::array({1, 2.0}), pf::Value::array({1.0, 2}), true},
        {pf::Value::dictionary({{"a", 1}}), pf::Value::dictionary({{"a", true}}), true},
        {pf::Value::data("ab", 2), pf::Value::data("ab", 2), true},
        {pf::make<Tagged>(3), pf::make<Tagged>(3), true},
        {pf::make<Tagged>(3), pf::make<Tagged>(4), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.description() << " vs " << c.b.description();
        // Asked in both directions, because a pair of different kinds could be handled differently
        // depending on which side comes first.
        EXPECT_EQ(c.b == c.a, c.equal) << c.a.description() << " vs " << c.b.description();
        // Only equal pairs must hash alike; unequal values are free to collide.
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.a.description();
        }
    }
    std::unordered_set<size_t> hashes = {pf::Value(1).hash(), pf::Value(1.0).hash(), pf::Value(true).hash()};
    EXPECT_EQ(hashes.size(), 1u);
}

TEST(Value, TypedAccessorsAnswerDefaultsOnMismatch) {
    pf::Value text = "12";
    pf::Value number = 3.9;
    pf::Value nothing;
    // Text is not parsed as a number: "12" is of the wrong type, so the default is the answer.
    EXPECT_EQ(text.intValue(), 0);
    EXPECT_EQ(text.intValue(7), 7);
    // A number of another kind is converted and not treated as a mismatch: 3.9 is cut to 3 and the
    // default 7 goes unused.
    EXPECT_EQ(number.intValue(7), 3);
    EXPECT_TRUE(number.boolValue());
    EXPECT_EQ(nothing.doubleValue(1.5), 1.5);
    EXPECT_EQ(number.stringValue(), "");
    EXPECT_EQ(number.stringValue("fallback"), "fallback");
    EXPECT_TRUE(text.dataValue().empty());
    EXPECT_EQ(text.dateValue(pf::Date(5)), pf::Date(5));
    EXPECT_TRUE(text.arrayValue().empty());
    EXPECT_EQ(text.count(), 0u);
    EXPECT_TRUE(text["key"].isNull());
    EXPECT_TRUE(pf::Value::array({1})[5].isNull());
    EXPECT_FALSE(text.objectValue());
    // Values out of range clamp to the nearest end. A plain cast of such a double to an integer is
    // undefined in C++.
    EXPECT_EQ(pf::Value(1e30).intValue(), INT64_MAX);
    EXPECT_EQ(pf::Value(-1e30).intValue(), INT64_MIN);
    pf::Value tagged(pf::make<Tagged>(8));
    ASSERT_TRUE(tagged.objectValueAs<Tagged>());
    EXPECT_EQ(tagged.objectValueAs<Tagged>()->tag, 8);
    // An empty reference makes a null value, not an object value that holds nothing.
    EXPECT_TRUE(pf::Value(pf::Ref<Tagged>()).isNull());
    // Writing a container operation to another type turns the value into that container.
    pf::Value turned = 5;
    turned.append("x");
    EXPECT_EQ(turned, pf::Value::array({"x"}));
}

TEST(Value, DescriptionIsPropertyListText) {
    pf::Value v = pf::Value::dictionary({
        {"name", "Two words"},
        {"plain", "simple"},
        {"count", 3},
        {"ratio", 0.1},
        {"flag", true},
        {"bytes", pf::Value::data("\x01\x02\x03\x04\x05", 5)},
        {"list", pf::Value::array({1, "a\"b"})},
        {"empty", pf::Value::array()},
        {"object", pf::make<Tagged>(1)},
    });
    // Entries come out in key order, not in the order they were given, so the text is predictable.
    // Strings are quoted only where needed, bytes are grouped by four, and true prints as 1.
    EXPECT_EQ(v.description(),
              "{\n"
              "    bytes = <01020304 05>;\n"
              "    count = 3;\n"
              "    empty = (\n"
              "    );\n"
              "    flag = 1;\n"
              "    list = (\n"
              "        1,\n"
              "        \"a\\\"b\"\n"
              "    );\n"
              "    name = \"Two words\";\n"
              "    object = <Tagged 1>;\n"
              "    plain = simple;\n"
              "    ratio = 0.1;\n"
              "}");
    EXPECT_EQ(pf::Value().description(), "<null>");
    // The quotes keep an empty string visible.
    EXPECT_EQ(pf::Value("").description(), "\"\"");
}

TEST(Value, CopiesOnOtherThreadsKeepTheirSnapshot) {
    pf::Value original = pf::Value::array();
    for (int i = 0; i < 64; ++i) original.append(0);
    for (int round = 1; round <= 200; ++round) {
        pf::Value copy = original;
        // The copy is moved into the lambda, so the thread owns its value, while the loop below
        // writes to the original at the same time.
        std::thread reader([snapshot = std::move(copy)] {
            // Before each copy all 64 elements hold the same number. A snapshot with two different
            // numbers would mean that a write to the original had reached it.
            int64_t first = snapshot[0].intValue();
            for (const pf::Value& v : snapshot.arrayValue()) EXPECT_EQ(v.intValue(), first);
        });
        for (size_t i = 0; i < 64; ++i) original.setAt(i, round);
        reader.join();
    }
    EXPECT_EQ(original[63].intValue(), 200);
}

// A loop or a reference over the content of a temporary is written often (over a function's
// result); the content must live as long as the loop or the reference, not as the temporary.
TEST(Value, ContentReadFromATemporaryOutlivesIt) {
    std::vector<std::string> texts;
    // Before C++23 the temporary list is destroyed before the first pass of the loop, so a
    // reference into it would dangle. The third item is an array and reads as an empty string.
    for (const pf::Value& item : freshList().arrayValue()) texts.push_back(item.stringValue());
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", ""}));

    int64_t sum = 0;
    for (const pf::Value& n : freshRecord()["items"].arrayValue()) sum += n.intValue();
    EXPECT_EQ(sum, 6);

    std::vector<std::string> keys;
    for (const auto& [key, value] : freshRecord().dictionaryValue()) keys.push_back(key + "=" + value.typeName());
    EXPECT_EQ(keys, (std::vector<std::string>{"bytes=data", "items=array", "name=string"}));

    // A const reference prolongs the life of an object returned by value, but not of a temporary
    // that a returned reference points into. Here both the record and the value looked up in it
    // are gone after this line.
    const std::string& name = freshRecord()["name"].stringValue();
    EXPECT_EQ(name, "a name longer than any string's inline buffer");
    const pf::Bytes& bytes = freshRecord().objectForKey("bytes").dataValue();
    EXPECT_EQ(bytes, (pf::Bytes{1, 2, 3}));
    const pf::Value& inner = freshList()[2];
    ASSERT_EQ(inner.count(), 1u);
    EXPECT_EQ(inner[0].intValue(), 3);
}

// Content is moved out of a temporary only when no other value shares it.
TEST(Value, ReadingATemporaryCopyLeavesItsSharersWhole) {
    const pf::Value kept = freshRecord();
    // The temporary shares its content with kept, so the array has to be copied out; moving it
    // would empty kept as well.
    pf::Value::Array items = pf::Value(kept)["items"].arrayValue();
    pf::Value::Dictionary all = pf::Value(kept).dictionaryValue();
    pf::Bytes bytes = pf::Value(kept["bytes"]).dataValue();
    std::string name = pf::Value(kept["name"]).stringValue();
    EXPECT_EQ(items.size(), 3u);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(bytes.size(), 3u);
    EXPECT_EQ(name, kept["name"].stringValue());
    // Comparing with a newly built record shows whether any of the reads above took content away
    // from kept.
    EXPECT_EQ(kept, freshRecord());
}
