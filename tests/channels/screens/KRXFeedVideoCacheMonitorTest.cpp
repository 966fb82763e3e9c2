/*
 * Checks how a monitor replaces the text of a poster or menu row with a loading text while a
 * watched asset is being cached, and withdraws it once the asset can play. A test cache, installed
 * as the shared manager around each test, answers the monitor from plain fields. Changing a field
 * does not alter a control by itself: the text follows when the cache's state notification, or the
 * factory's update notification for that control, is posted.
 */
#include "channels/screens/KRXFeedVideoCacheMonitor.h"

#include "channels/screens/KRXFeedControlFactory.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

// A cache that reports the item the test names as the one it is caching.
class RecordingCache final : public KRXVideoCacheManager {
public:
    pf::Ref<KRXDataItem> currentlyCachingItem() const override { return item; }
    // Items are compared by address, so another item with the same identifier counts as neither
    // loading nor ready.
    bool isItemLoading(const KRXDataItem* asked) const override { return asked == item.get() && loading; }
    bool isItemReadyToPlay(const KRXDataItem* asked) const override { return asked == item.get() && ready; }

    // Makes a fresh item and stores the identifier with the type it was given, number or text. No
    // notification is posted, so a monitor that already exists is not told until stateChanged().
    void cache(const pf::Value& identifier) {
        item = pf::make<KRXDataItem>(client);
        item->setValueWithoutTransactionForProperty(identifier, kKRXDataPropertyID);
    }
    void stateChanged() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXVideoCacheManagerCachedItemsStatedChanged,
                                                                            notificationSender());
    }

    pf::Ref<KRXDataClient> client = pf::make<KRXDataClient>("store", 2);
    pf::Ref<KRXDataItem> item;
    bool loading = true;
    bool ready = false;
};

class KRXFeedVideoCacheMonitorTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The manager receives the address of a fixture member, so TearDown has to clear it before
        // the fixture is destroyed.
        KRXVideoCacheManager::setShared(&cache);
    }
    void TearDown() override {
        KRXVideoCacheManager::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<GXPosterControl> poster() {
        const std::string title = "Night Train";
        return GXPosterControl::posterButtonWithImageProxyTitle(nullptr, &title);
    }
    // A poster without a title reads as an empty string, so a missing title fails a comparison
    // instead of crashing the test.
    static std::string titleOf(const GXPosterControl& poster) { return poster.title() ? poster.title()->string() : ""; }

    RecordingCache cache;
};

TEST_F(KRXFeedVideoCacheMonitorTest, APosterShowsTheLoadingTextUntilItsRentalCanPlay) {
    // The cached identifier is the integer 42 while the monitor is given the text "42"; the two
    // still have to match.
    cache.cache(pf::Value(int64_t(42)));
    auto watched = poster();
    ASSERT_FALSE(watched->alwaysShowTitles());
    auto monitor = KRXFeedVideoCacheMonitor::initWithPosterAssetIDs(watched.get(), {"42"});
    ASSERT_TRUE(monitor);
    EXPECT_EQ(titleOf(*watched), "RentalLoading");
    EXPECT_TRUE(watched->alwaysShowTitles());
    EXPECT_EQ(watched->title()->attributesAtIndex(0), GXThemeInfo::sharedTheme()->loadingVideoMenuItemAttributes());

    // The loading flag stays true here, so it is readiness alone that brings the original title
    // back.
    cache.ready = true;
    cache.stateChanged();
    EXPECT_EQ(titleOf(*watched), "Night Train");
    EXPECT_FALSE(watched->alwaysShowTitles());

    // A refresh of the poster in place applies the state again; a refresh of another does not.
    cache.ready = false;
    // The temporary poster lives until the end of this statement, so the notification carries a
    // valid object. The cache is no longer ready by now, yet the watched title stays because the
    // update names another control.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXFeedControlFactoryItemWasUpdated,
                                                                        poster().get());
    EXPECT_EQ(titleOf(*watched), "Night Train");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXFeedControlFactoryItemWasUpdated,
                                                                        watched.get());
    EXPECT_EQ(titleOf(*watched), "RentalLoading");
}

TEST_F(KRXFeedVideoCacheMonitorTest, ARowShowsTheLoadingTextAsItsSecondLine) {
    cache.cache(pf::Value("7"));
    auto row = GXMenuItem::control();
    row->setDetailedText("Second line");
    // One matching identifier is enough: the cached "7" is second in the list.
    auto monitor = KRXFeedVideoCacheMonitor::initWithMenuItemAssetIDs(row.get(), {"3", "7"});
    ASSERT_TRUE(monitor);
    EXPECT_EQ(row->detailedText(), "RentalLoading");
    cache.ready = true;
    cache.stateChanged();
    // A row differs from a poster here: its earlier "Second line" does not come back, and the
    // detail text is left empty.
    EXPECT_EQ(row->detailedText(), "");
    cache.ready = false;
    cache.stateChanged();
    EXPECT_EQ(row->detailedText(), "RentalLoading");

    // Nothing to watch, no monitor; the row never changes.
    auto other = GXMenuItem::control();
    other->setDetailedText("Mine");
    EXPECT_FALSE(KRXFeedVideoCacheMonitor::initWithMenuItemAssetIDs(other.get(), {}));
    EXPECT_FALSE(KRXFeedVideoCacheMonitor::initWithMenuItemAssetIDs(nullptr, {"7"}));
    cache.stateChanged();
    EXPECT_EQ(other->detailedText(), "Mine");
}

// The identifier is compared as text: 42 and 42.0 both read as "42" and match, while 42.5, "042",
// a boolean and a null value do not. The last two cases have the right identifier but fail on
// state, one because it is not loading, the other because it is already playable.
TEST_F(KRXFeedVideoCacheMonitorTest, TheCachedItemsIdentifierMatchesAsItsDecimalText) {
    struct Case {
        pf::Value identifier;
        bool loading, ready;
        bool matches;
    } cases[] = {
        {pf::Value(int64_t(42)), true, false, true},
        {pf::Value(42.0), true, false, true},
        {pf::Value("42"), true, false, true},
        {pf::Value(42.5), true, false, false},
        {pf::Value("042"), true, false, false},
        {pf::Value(true), true, false, false},
        {pf::Value(), true, false, false},
        {pf::Value(int64_t(41)), true, false, false},
        {pf::Value(int64_t(42)), false, false, false},
        {pf::Value(int64_t(42)), true, true, false},
    };
    auto row = GXMenuItem::control();
    auto monitor = KRXFeedVideoCacheMonitor::initWithMenuItemAssetIDs(row.get(), {"42"});
    ASSERT_TRUE(monitor);
    for (const Case& c : cases) {
        cache.cache(c.identifier);
        cache.loading = c.loading;
        cache.ready = c.ready;
        // No notification is posted in this loop, so the answer has to come from the cache's
        // current state at the time of the call and not from a remembered one.
        EXPECT_EQ(monitor->_assetWithAssetIDIsLoading(), c.matches) << c.identifier.description();
    }
    cache.item = nullptr;
    EXPECT_FALSE(monitor->_assetWithAssetIDIsLoading());
}

TEST_F(KRXFeedVideoCacheMonitorTest, TheMonitorHoldsItsItemWeakly) {
    cache.cache(pf::Value(int64_t(42)));
    auto watched = poster();
    auto monitor = KRXFeedVideoCacheMonitor::initWithPosterAssetIDs(watched.get(), {"42"});
    ASSERT_TRUE(monitor);
    // Attaching makes the poster own the monitor, while the monitor refers back weakly. Ownership
    // runs one way, so releasing the poster frees both; a strong reference back would keep the
    // pair alive forever.
    monitor->attachToControl();
    pf::Weak<KRXFeedVideoCacheMonitor> weak(monitor);
    monitor = nullptr;
    ASSERT_TRUE(weak.strongRef()) << "the poster keeps it";
    EXPECT_EQ(weak.strongRef()->poster(), watched);
    watched = nullptr;
    EXPECT_FALSE(weak.strongRef());
    cache.stateChanged();  // nobody is left to be told
}

}  // namespace
