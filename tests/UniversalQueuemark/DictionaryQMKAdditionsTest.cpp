#include "UniversalQueuemark/DateQueuemarkKit.h"
#include "UniversalQueuemark/DictionaryQMKAdditions.h"
#include "UniversalQueuemark/DictionaryQMKHashingAdditions.h"
#include "UniversalQueuemark/QMKSortedKeyDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const pf::Date kSomeDate = pf::Date::dateWithTimeIntervalSince1970(86400);

pf::Value everyKind() {
    return pf::Value::dictionary({
        {"number", 7},
        {"zero", 0},
        {"string", "text"},
        {"date", kSomeDate},
        {"dictionary", pf::Value::dictionary({{"k", 1}})},
        {"array", pf::Value::array({1, 2})},
        {"data", pf::Value(pf::Bytes{1, 2, 3})},
        {"milliseconds", 1500},
        {"millisecondText", "1500"},
    });
}

}  // namespace

TEST(DictionaryQMKAdditions, EachLookupAnswersOnlyItsOwnKind) {
    using Lookup = pf::Value (*)(const pf::Value&, std::string_view);
    struct Case {
        const char* name;
        Lookup lookup;
        const char* key;
    };
    const Case cases[] = {
        {"number", qmk_numberForKey, "number"},       {"string", qmk_stringForKey, "string"},
        {"date", qmk_dateForKey, "date"},             {"dictionary", qmk_dictionaryForKey, "dictionary"},
        {"array", qmk_arrayForKey, "array"},          {"data", qmk_dataForKey, "data"},
    };
    const pf::Value dictionary = everyKind();
    for (const auto& lookup : cases) {
        for (const auto& value : cases) {
            pf::Value found = lookup.lookup(dictionary, value.key);
            if (lookup.key == value.key) {
                EXPECT_EQ(found, dictionary[value.key]) << lookup.name;
            } else {
                EXPECT_TRUE(found.isNull()) << lookup.name << " of " << value.key;
            }
        }
        EXPECT_TRUE(lookup.lookup(dictionary, "missing").isNull()) << lookup.name;
        EXPECT_TRUE(lookup.lookup(pf::Value("not a dictionary"), lookup.key).isNull()) << lookup.name;
    }

    EXPECT_TRUE(qmk_boolForKeyDefaultValue(dictionary, "missing", true));
    EXPECT_FALSE(qmk_boolForKeyDefaultValue(dictionary, "missing", false));
    EXPECT_FALSE(qmk_boolForKeyDefaultValue(dictionary, "zero", true));
    EXPECT_TRUE(qmk_boolForKeyDefaultValue(dictionary, "number", false));
    EXPECT_TRUE(qmk_boolForKeyDefaultValue(dictionary, "string", true));  // not a number: the default

    pf::Value target = pf::Value::dictionary();
    qmk_setObjectUnlessNilForKey(target, pf::Value(), "none");
    qmk_setObjectUnlessNilForKey(target, pf::Value(3), "three");
    EXPECT_EQ(target, pf::Value::dictionary({{"three", 3}}));
}

TEST(DictionaryQMKAdditions, MillisecondsBecomeDatesOnlyFromWholeNumbers) {
    struct Case {
        pf::Value milliseconds;
        std::optional<double> secondsSince1970;
    };
    const Case cases[] = {
        {1500, 1.5},
        {"1500", 1.5},
        {int64_t(1700000000123), 1700000000.123},
        {-1000, -1.0},
        {pf::Value::dictionary({{"a", 1}}), std::nullopt},
        {"15x", std::nullopt},
        {"", std::nullopt},
        {pf::Value(), std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<pf::Date> date = qmk_dateWithMillisecondsSince1970(c.milliseconds);
        ASSERT_EQ(date.has_value(), c.secondsSince1970.has_value()) << c.milliseconds.description();
        if (date) {
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), *c.secondsSince1970);
        }
    }
    std::optional<pf::Date> fromKey = qmk_dateFromMillisecondsSince1970ForKey(everyKind(), "milliseconds");
    ASSERT_TRUE(fromKey);
    EXPECT_DOUBLE_EQ(fromKey->timeIntervalSince1970(), 1.5);
    EXPECT_FALSE(qmk_dateFromMillisecondsSince1970ForKey(everyKind(), "missing"));
}

TEST(QMKSortedKeyDictionary, EnumeratesKeysInAscendingOrder) {
    const std::string keys[] = {"b", "a", "c"};
    const pf::Value objects[] = {2, 1, 3};
    auto dictionary = pf::make<QMKSortedKeyDictionary>(objects, keys, 3);
    EXPECT_EQ(dictionary->count(), 3u);
    EXPECT_EQ(dictionary->keyEnumerator(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(dictionary->objectForKey("b").intValue(), 2);
    EXPECT_TRUE(dictionary->objectForKey("d").isNull());
}

TEST(DictionaryQMKHashingAdditions, EqualGraphsHashEquallyWhateverTheirInsertionOrder) {
    pf::Value first = pf::Value::dictionary();
    first.setObjectForKey("x", "b");
    first.setObjectForKey(pf::Value::array({1, pf::Value::dictionary({{"z", 1}, {"y", kSomeDate}})}), "a");
    pf::Value second = pf::Value::dictionary();
    second.setObjectForKey(pf::Value::array({1, pf::Value::dictionary({{"y", kSomeDate}, {"z", 1}})}), "a");
    second.setObjectForKey("x", "b");
    EXPECT_EQ(qmk_deepHash(first), qmk_deepHash(second));

    pf::Value changed = second;
    changed.setObjectForKey("y", "b");
    EXPECT_NE(qmk_deepHash(first), qmk_deepHash(changed));
    // Array order counts.
    EXPECT_NE(qmk_deepHash(pf::Value::dictionary({{"a", pf::Value::array({1, 2})}})),
              qmk_deepHash(pf::Value::dictionary({{"a", pf::Value::array({2, 1})}})));
}

TEST(DictionaryQMKHashingAdditionsDeathTest, AGraphThatIsNoPropertyListStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)qmk_deepHash(pf::Value::dictionary({{"a", pf::Value::array({pf::Value()})}})),
                 "qmk_deepHash only supports property list object graphs");
}
