#include "platform/foundation/SortDescriptor.h"

#include <gtest/gtest.h>

namespace {

pf::Value row(const char* name, int64_t rank) { return pf::Value::dictionary({{"name", name}, {"rank", rank}}); }

std::vector<std::string> names(const pf::Value& rows) {
    std::vector<std::string> out;
    for (const pf::Value& r : rows.arrayValue()) out.push_back(r["name"].stringValue());
    return out;
}

}  // namespace

TEST(SortDescriptor, OrdersByKeyDirectionAndKeepsTiesInPlace) {
    pf::Value rows = pf::Value::array({row("c", 2), row("a", 1), row("d", 2), row("b", 1), row("e", 2)});
    using D = pf::SortDescriptor;
    struct Case {
        std::vector<pf::Ref<D>> descriptors;
        std::vector<std::string> expected;
    };
    for (const Case& c : {
             Case{{D::sortDescriptorWithKeyAscendingComparator("rank", true)}, {"a", "b", "c", "d", "e"}},
             // Stable: equal ranks keep their order whichever way the ranks go.
             Case{{D::sortDescriptorWithKeyAscendingComparator("rank", false)}, {"c", "d", "e", "a", "b"}},
             Case{{D::sortDescriptorWithKeyAscendingComparator("rank", false),
                   D::sortDescriptorWithKeyAscendingComparator("name", false)},
                  {"e", "d", "c", "b", "a"}},
             Case{{D::sortDescriptorWithKeyAscendingComparator("missing", true)}, {"c", "a", "d", "b", "e"}},
         })
        EXPECT_EQ(names(D::sortedArrayUsingDescriptors(rows, c.descriptors)), c.expected);
}

TEST(SortDescriptor, PlainComparisonOfValues) {
    struct Case {
        pf::Value a, b;
        int expected;
    };
    for (const Case& c : {Case{1, 2, -1}, Case{2.5, 2, 1}, Case{true, 1, 0}, Case{"B", "a", -1}, Case{"b", "b", 0},
                          Case{pf::Date(10), pf::Date(5), 1}, Case{"1", 1, 0}, Case{pf::Value(), 1, 0}})
        EXPECT_EQ(pf::compareValues(c.a, c.b), c.expected) << c.a.description() << " vs " << c.b.description();

    // A comparator of its own decides, and the direction flips it.
    auto byLength = pf::SortDescriptor::sortDescriptorWithKeyAscendingComparator(
        "", false, [](const pf::Value& a, const pf::Value& b) {
            return pf::compareValues(pf::Value(a.stringValue().size()), pf::Value(b.stringValue().size()));
        });
    pf::Value words = pf::Value::array({"aa", "a", "aaa"});
    EXPECT_EQ(pf::SortDescriptor::sortedArrayUsingDescriptors(words, {byLength}), pf::Value::array({"aaa", "aa", "a"}));
}
