#include "ui/core/foundation/GXResolution.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class TestFlavour final : public GXTypeClass<TestFlavour> {
public:
    TestFlavour(ConstructionKey key, std::string s) : GXTypeClass(key, std::move(s)) {}

private:
    ~TestFlavour() override = default;
};

class EmptyFlavour final : public GXTypeClass<EmptyFlavour> {
public:
    EmptyFlavour(ConstructionKey key, std::string s) : GXTypeClass(key, std::move(s)) {}

private:
    ~EmptyFlavour() override = default;
};

}  // namespace

TEST(GXType, SameStringGivesTheRegisteredConstant) {
    auto first = GXResolution::initWithString("720p");
    auto second = GXResolution::initWithString("720p");
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(first.get(), GXResolution::HD720p().get());
    EXPECT_EQ(GXResolution::typeForString("1080i").get(), GXResolution::HD1080i().get());
}

TEST(GXType, LookupIsCaseSensitiveAndFallsBackToUnknown) {
    auto upper = GXResolution::typeForString("720P");
    EXPECT_EQ(upper.get(), GXResolution::unknown().get());
    EXPECT_EQ(upper->typeString(), "unknown");
    EXPECT_EQ(GXResolution::typeForString("unknown").get(), upper.get());
}

TEST(GXType, ClassesKeepSeparateInstancesForOneString) {
    auto flavour = TestFlavour::initWithString("720p");
    EXPECT_NE(static_cast<GXType*>(flavour.get()), static_cast<GXType*>(GXResolution::HD720p().get()));
    EXPECT_EQ(TestFlavour::typeForString("720p").get(), flavour.get());
    EXPECT_EQ(GXResolution::typeForString("720p").get(), GXResolution::HD720p().get());
    EXPECT_NE(static_cast<GXType*>(TestFlavour::unknown().get()),
              static_cast<GXType*>(GXResolution::unknown().get()));
}

TEST(GXType, EnumeratorListsConstantsInCreationOrderThenUnknown) {
    EXPECT_TRUE(EmptyFlavour::typeEnumerator().empty());
    (void)EmptyFlavour::typeForString("anything");
    auto after = EmptyFlavour::typeEnumerator();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]->typeString(), "unknown");

    std::vector<std::string> names;
    for (const auto& r : GXResolution::typeEnumerator()) names.push_back(r->typeString());
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
              (std::vector<std::string>{"480i", "576i", "480p", "576p", "720p", "1080i"}));
}

TEST(GXResolution, RanksByPictureQualityNotByTheNumberInItsName) {
    using R = GXResolution;
    const std::vector<pf::Ref<R>> ascending = {R::unknown(), R::SD480i(), R::SD576i(), R::ED480p(),
                                               R::ED576p(),  R::HD720p(), R::HD1080i(), R::initWithString("1080p")};
    for (size_t i = 0; i < ascending.size(); ++i) {
        for (size_t j = 0; j < ascending.size(); ++j) {
            const auto expected = i <=> j;
            EXPECT_EQ(R::compareResolutionToResolution(*ascending[i], *ascending[j]), expected)
                << ascending[i]->typeString() << " against " << ascending[j]->typeString();
        }
    }
    // A resolution the box does not know ranks with "unknown", below every known one.
    auto unlisted = R::initWithString("2160p");
    EXPECT_EQ(R::compareResolutionToResolution(*unlisted, *R::SD480i()), std::strong_ordering::less);
    EXPECT_EQ(R::compareResolutionToResolution(*R::HD1080i(), *unlisted), std::strong_ordering::greater);
}

TEST(GXType, ConcurrentCreationYieldsOneInstance) {
    std::vector<pf::Ref<TestFlavour>> results(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&results, i] { results[i] = TestFlavour::initWithString("racing"); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r.get(), results[0].get());
}
