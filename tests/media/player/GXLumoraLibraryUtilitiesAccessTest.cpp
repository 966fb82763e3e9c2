/*
 * Checks how the shared accessor answers with and without a library installed as its delegate.
 * Without one it gives empty or zero answers. With TitleLibrary installed it passes the calls on,
 * and its fallback variant builds a descriptor from the given comparison when the library returns
 * none. The instance outlives a single test, so the fixture removes the delegate afterwards.
 */
#include "media/player/GXLumoraLibraryUtilitiesAccess.h"

#include "platform/foundation/URL.h"

#include <gtest/gtest.h>

namespace {

// A library that collates only titles, case-blind, and keys sort strings by dropping "The ".
class TitleLibrary final : public pf::Object, public GXLumoraUtilities {
public:
    // Returning null for a key other than "title" is what sends the accessor to its fallback
    // comparison. The comparator captures this without holding a reference, so a descriptor must
    // not be used for sorting once the library is gone.
    pf::Ref<pf::SortDescriptor> lumoraCompareAscendingWithKey(bool ascending, const std::string& key) override {
        if (key != "title") return nullptr;
        return pf::SortDescriptor::sortDescriptorWithKeyAscendingComparator(
            key, ascending, [this](const pf::Value& a, const pf::Value& b) {
                return lumoraCompareStringToString(a.stringValue(), b.stringValue());
            });
    }
    int lumoraCompareStringToString(const std::string& a, const std::string& b) override {
        std::string x = a, y = b;
        // The cast to unsigned char comes first because std::tolower is undefined for negative
        // values other than EOF, and a plain char may be negative.
        for (char& ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // The prefix counts only at position 0 and in this exact case: "The Band" gives "Band", while
    // "the band" comes back unchanged.
    std::optional<std::string> sortStringForString(const std::string& s) override {
        return s.rfind("The ", 0) == 0 ? s.substr(4) : s;
    }
    std::optional<pf::URL> urlSuitableForPlayback(const pf::URL& url) override { return url; }
    // The last index is predictable and differs from the 0 given without a library: 7 gives 6. The
    // count must be at least 1, since the unsigned subtraction wraps at 0.
    uint32_t randomPlaylistIndex(uint32_t count) override { return count - 1; }
};

pf::Value strings(std::initializer_list<const char*> items) {
    pf::Value array = pf::Value::array();
    for (const char* s : items) array.append(s);
    return array;
}

class GXLumoraLibraryUtilitiesAccessTest : public testing::Test {
protected:
    void TearDown() override { access->setLumoraUtilitiesDelegate(nullptr); }
    pf::Ref<GXLumoraLibraryUtilitiesAccess> access = GXLumoraLibraryUtilitiesAccess::sharedInstance();
};

}  // namespace

TEST_F(GXLumoraLibraryUtilitiesAccessTest, WithoutALibraryEverythingAnswersNone) {
    EXPECT_FALSE(access->sortStringForString("The Band"));
    EXPECT_EQ(access->randomPlaylistIndex(7), 0u);
    EXPECT_EQ(access->lumoraCompareStringToString("a", "b"), 0);
    EXPECT_FALSE(access->urlSuitableForPlayback(pf::URL::URLWithString("http://127.0.0.1/a.m4a")));
    EXPECT_FALSE(access->lumoraCompareAscendingWithKey(true, "title"));
    EXPECT_FALSE(access->lumoraCompareAscendingWithKeyFallbackSortSelector(true, "title", {}));
}

TEST_F(GXLumoraLibraryUtilitiesAccessTest, FallbackComparisonWhenTheLibraryHasNoCollation) {
    access->setLumoraUtilitiesDelegate(pf::make<TitleLibrary>());
    struct Case {
        bool ascending;
        pf::Value expected;
    };
    // TitleLibrary has no descriptor for "self", so the order must come from pf::compareValues,
    // and the ascending flag must still be honoured: b, a, c becomes a, b, c or c, b, a.
    for (const Case& c : {Case{true, strings({"a", "b", "c"})}, Case{false, strings({"c", "b", "a"})}}) {
        pf::Ref<pf::SortDescriptor> descriptor =
            access->lumoraCompareAscendingWithKeyFallbackSortSelector(c.ascending, "self", pf::compareValues);
        ASSERT_TRUE(descriptor);
        EXPECT_EQ(descriptor->key(), "self");
        EXPECT_EQ(pf::SortDescriptor::sortedArrayUsingDescriptors(strings({"b", "a", "c"}), {descriptor}), c.expected);
    }
}

TEST_F(GXLumoraLibraryUtilitiesAccessTest, TheLibraryAnswersWhenItKnowsTheKey) {
    access->setLumoraUtilitiesDelegate(pf::make<TitleLibrary>());
    pf::Ref<pf::SortDescriptor> descriptor =
        access->lumoraCompareAscendingWithKeyFallbackSortSelector(true, "title", pf::compareValues);
    ASSERT_TRUE(descriptor);
    pf::Value rows = pf::Value::array({pf::Value::dictionary({{"title", "beta"}}),
                                       pf::Value::dictionary({{"title", "Alpha"}})});
    // The library's case-blind collation, not the plain one, which puts capitals first anyway.
    pf::Value sorted = pf::SortDescriptor::sortedArrayUsingDescriptors(rows, {descriptor});
    EXPECT_EQ(sorted[0]["title"].stringValue(), "Alpha");
    // The same library comparator serves both directions; only the flag turns the order round, so
    // "beta" now leads.
    pf::Value descending = pf::SortDescriptor::sortedArrayUsingDescriptors(
        rows, {access->lumoraCompareAscendingWithKey(false, "title")});
    EXPECT_EQ(descending[0]["title"].stringValue(), "beta");

    EXPECT_EQ(access->sortStringForString("The Band"), "Band");
    EXPECT_EQ(access->randomPlaylistIndex(7), 6u);
    EXPECT_EQ(access->lumoraCompareStringToString("ABC", "abc"), 0);
}
