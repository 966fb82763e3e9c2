#include "sharing/library/VQLumoraUtilities.h"

#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "mediacore/library/LMRandomIndex.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "sharing/library/StringLumoraAdditions.h"
#include "sharing/library/VQLumoraContext.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class VQLumoraUtilitiesTest : public testing::Test {
protected:
    vtest::TestRoot root;
    pf::Ref<VQLumoraUtilities> utilities = pf::make<VQLumoraUtilities>();
};

uint32_t fixedRandom() { return 7; }

}  // namespace

TEST(StringLumoraAdditions, TheLibraryCollationIgnoresCaseAndLeadingPunctuation) {
    struct Case {
        std::string a, b;
        int order;
    };
    const std::string common(255, 'a');
    const Case cases[] = {
        {"apple", "'Apple", 0},
        {"apple", "banana", -1},
        {"banana", "Apple", 1},
        {common + "x", common + "y", 0},  // past the 255th unit nothing counts
        {common, common + "y", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.substr(0, 10) + " / " + c.b.substr(0, 10));
        EXPECT_EQ(lumoraCompare(c.a, c.b), c.order);
    }
    EXPECT_EQ(lumoraUnits(std::string(300, 'z')).size(), 255u);
    UniChar ustr[] = {2, 'h', 'i'};
    EXPECT_EQ(stringWithUStr255(ustr), pf::Value("hi"));
    EXPECT_TRUE(stringWithUStr255(nullptr).isNull());
}

TEST_F(VQLumoraUtilitiesTest, SortStringsPlaybackURLsAndDescriptors) {
    EXPECT_EQ(utilities->sortStringForString("...Hello"), std::optional<std::string>("Hello"));
    EXPECT_EQ(utilities->sortStringForString("  Hello"), std::optional<std::string>("Hello"));
    EXPECT_EQ(utilities->sortStringForString(std::string(300, 'q'))->size(), 255u);
    pf::URL url = pf::URL::URLWithString("http://127.0.0.1:3689/item.mp3");
    EXPECT_EQ(utilities->urlSuitableForPlayback(url)->absoluteString(), url.absoluteString());
    EXPECT_EQ(utilities->lumoraCompareStringToString("'Apple", "apple"), 0);

    pf::Value rows = pf::Value::array({pf::Value::dictionary({{"name", "banana"}}), pf::Value::dictionary({{"name", "'Apple"}}),
                                       pf::Value::dictionary({{"name", "cherry"}})});
    auto descending = utilities->lumoraCompareAscendingWithKey(false, "name");
    pf::Value sorted = pf::SortDescriptor::sortedArrayUsingDescriptors(rows, {descending});
    EXPECT_EQ(sorted[0]["name"], pf::Value("cherry"));
    EXPECT_EQ(sorted[2]["name"], pf::Value("'Apple"));
}

TEST_F(VQLumoraUtilitiesTest, RandomIndicesStayBelowTheCount) {
    EXPECT_EQ(utilities->randomPlaylistIndex(0), 0u);
    EXPECT_EQ(utilities->randomPlaylistIndex(1), 0u);
    LMSetRandomIndexSource(fixedRandom);
    auto clock = pf::ManualClock::install();
    uint32_t first = LMRandomIndex(1000);
    clock->advance(0.000003);  // three microseconds later, with the same random number
    EXPECT_EQ(LMRandomIndex(1000), (first + 3) % 1000);
    for (uint32_t count : {2u, 7u, 100u}) EXPECT_LT(utilities->randomPlaylistIndex(count), count);
    pf::Clock::setCurrent(nullptr);
    LMSetRandomIndexSource(nullptr);
}

TEST_F(VQLumoraUtilitiesTest, LanshareServerIDsArchiveAsTwoNumbers) {
    auto id = pf::make<KRXLNSDataServerID>(0xfedcba9876543210ull, 42, "Mac");
    pf::Value archived = utilities->archivedServerIDForLanshareDataServerID(pf::Value(id));
    EXPECT_EQ(archived, pf::Value::dictionary({{"KRXLNSServerMachineID", uint64_t(0xfedcba9876543210ull)},
                                               {"KRXLNSServerDatabaseID", 42}}));
    auto back = utilities->lanshareDataServerIDForArchivedServerID(archived).objectValueAs<KRXLNSDataServerID>();
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(*id));
    EXPECT_EQ(back->serviceName(), "");
    auto half = utilities->lanshareDataServerIDForArchivedServerID(pf::Value::dictionary({{"KRXLNSServerDatabaseID", 9}}))
                    .objectValueAs<KRXLNSDataServerID>();
    ASSERT_TRUE(half);
    EXPECT_EQ(half->machineID(), 0u);
    EXPECT_EQ(half->databaseID(), 9u);
    EXPECT_TRUE(utilities->lanshareDataServerIDForArchivedServerID(pf::Value("mac")).isNull());
    EXPECT_TRUE(utilities->archivedServerIDForLanshareDataServerID(pf::Value("mac")).isNull());
}

TEST_F(VQLumoraUtilitiesTest, InstallingReachesTheFrameworkAndTheSettings) {
    VQLumoraUtilities::install();
    EXPECT_EQ(GXLumoraLibraryUtilitiesAccess::sharedInstance()->sortStringForString("..Hi"), std::optional<std::string>("Hi"));
    ASSERT_NE(VQLumoraServerIDConversion::shared(), nullptr);
    EXPECT_TRUE(VQLumoraServerIDConversion::shared()->archivedServerIDForLanshareDataServerID(pf::Value(1)).isNull());
    GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(nullptr);
    VQLumoraServerIDConversion::setShared(nullptr);
}

TEST_F(VQLumoraUtilitiesTest, TheSortPrefixesAreTheMediaCores) {
    if (!shtest::inFreshProcess()) return;
    std::string bundle = root.pathFor("bundle");
    ASSERT_TRUE(pf::createDirectory(bundle, true));
    std::ofstream(bundle + "/Info.plist")
        << "<plist version=\"1.0\"><dict><key>PFBundleVersion</key><string>7.1.0</string></dict></plist>";
    std::ofstream(bundle + "/SortPrefixes.plist")
        << "<plist version=\"1.0\"><dict><key>SortPrefixes</key><array><string>The</string></array></dict></plist>";
    pf::Bundle::setMainBundlePath(bundle);
    EXPECT_EQ(utilities->sortStringForString("The Band"), std::optional<std::string>("The Band"));  // no media core yet
    ASSERT_NE(VQLumoraContext::lumoraContext(), nullptr);
    EXPECT_EQ(utilities->sortStringForString("The Band"), std::optional<std::string>("Band"));
    EXPECT_EQ(utilities->sortStringForString("Theremin"), std::optional<std::string>("Theremin"));
    pf::Bundle::setMainBundlePath("");
}
