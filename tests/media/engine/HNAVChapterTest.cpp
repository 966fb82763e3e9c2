/*
 * Checks how chapters are built from timed metadata groups, first with a real movie file and then
 * with hand-made groups that isolate one condition at a time. The helpers build metadata items and
 * groups, including a title whose loader blocks until the test sets a flag, which separates
 * creating a chapter from naming it. Names can arrive through the main queue, so tests run the
 * main loop before they read a name or conclude that none will come. The remaining tests cover the
 * closed float range and the chapter dictionary attached to a single asset object.
 */
#include "media/engine/GXFPRange.h"
#include "media/engine/HNAVChapter.h"
#include "media/engine/PFAssetHNAVPlayerAdditions.h"
#include "media/images/GXImageProxy.h"
#include "media/trickplay/HNVideoImageProxy.h"
#include "platform/foundation/Thread.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXImage.h"

#include "tests/support/TestRoot.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// The same string becomes the item's key and its common key, so callers pass one of the
// PFMetadataCommonKey constants.
pf::Ref<PFMetadataItem> commonItem(const char* commonKey, pf::Value value) {
    auto item = pf::make<PFMetadataItem>(pf::Value(commonKey), PFMetadataKeySpaceCommon, std::move(value));
    item->setCommonKey(commonKey);
    return item;
}

// The start is plain seconds, but the duration is a MediaTime so that a test can also pass an
// indefinite one.
pf::Ref<PFTimedMetadataGroup> group(std::vector<pf::Ref<PFMetadataItem>> items, double start, pf::MediaTime duration) {
    return pf::make<PFTimedMetadataGroup>(std::move(items),
                                          pf::MediaTimeRange::make(pf::MediaTime::makeWithSeconds(start), duration));
}

// A title whose text is read only when asked, and only once `release` is set.
pf::Ref<PFMetadataItem> slowTitle(std::shared_ptr<std::atomic<bool>> release, std::string text) {
    // The loader polls in 1 ms sleeps, so it has to run off the main thread or the test could
    // never reach the line that sets the flag. It holds the flag through a shared_ptr copy, which
    // keeps the flag valid even if the test body has already returned.
    auto item = PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(
        pf::Value("title"), PFMetadataKeySpaceCommon, [release, text] {
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return pf::Value(text);
        });
    item->setCommonKey(PFMetadataCommonKeyTitle);
    return item;
}

}  // namespace

TEST(HNAVChapter, AFilesChapterGroupsBecomeNamedTimeChapters) {
    vtest::TestRoot root;
    // The container's chapters as the media layer reads them: two of 1 s each, titled.
    std::string path = vtest::TestMedia::mkvWithChoices(root.path(), "chapters.mkv");
    ASSERT_FALSE(path.empty());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path));
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableChapterLocales"}, [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }));
    // "und" is the standard language tag for an undetermined language.
    auto groups = asset->chapterMetadataGroupsWithTitleLocaleContainingItemsWithCommonKeys(
        "und", {PFMetadataCommonKeyTitle, PFMetadataCommonKeyArtwork});
    ASSERT_EQ(groups.size(), 2u);
    std::vector<pf::Ref<HNAVChapter>> chapters;
    for (const auto& g : groups) chapters.push_back(HNAVChapter::chapterWithTimedMetadataGroupAssetID(g, "asset"));
    // The condition never holds, so this simply runs the main loop for 0.05 s and lets titles
    // delivered on the main queue reach their chapters.
    vtest::runMainLoopUntil([] { return false; }, 0.05);
    const struct {
        double start, end;
        const char* name;
    } expected[] = {{0, 1, "Opening"}, {1, 2, "Second"}};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(chapters[i]);
        EXPECT_NEAR(chapters[i]->startTime(), expected[i].start, 0.01);
        EXPECT_NEAR(chapters[i]->endTime(), expected[i].end, 0.01);
        EXPECT_EQ(chapters[i]->name().value_or(""), expected[i].name);
        EXPECT_FALSE(chapters[i]->identifier().empty());
    }
}

TEST(HNAVChapter, GroupsWithoutAValidRangeOrArgumentsGiveNoChapter) {
    auto title = commonItem(PFMetadataCommonKeyTitle, "T");
    // These four calls each spoil one argument: an indefinite duration, a negative duration, a
    // missing asset ID and a null group.
    EXPECT_FALSE(HNAVChapter::chapterWithTimedMetadataGroupAssetID(group({title}, 0, pf::MediaTime::indefinite()), "a"));
    EXPECT_FALSE(HNAVChapter::chapterWithTimedMetadataGroupAssetID(group({title}, 0, pf::MediaTime::makeWithSeconds(-1)), "a"));
    EXPECT_FALSE(HNAVChapter::chapterWithTimedMetadataGroupAssetID(group({title}, 0, pf::MediaTime::makeWithSeconds(1)), std::nullopt));
    EXPECT_FALSE(HNAVChapter::chapterWithTimedMetadataGroupAssetID(nullptr, "a"));

    // An artist item is not a title. The chapter still exists, spanning 5 to 5 + 2 = 7 seconds,
    // but its name stays unset.
    auto untitled = HNAVChapter::chapterWithTimedMetadataGroupAssetID(
        group({commonItem(PFMetadataCommonKeyArtist, "x")}, 5, pf::MediaTime::makeWithSeconds(2)), "a");
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->startTime(), 5);
    EXPECT_EQ(untitled->endTime(), 7);
    EXPECT_FALSE(untitled->name());
}

TEST(HNAVChapter, ATitleThatLoadsLaterNamesTheChapterOnTheMainQueueUnlessInvalidated) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Both chapters wait on the same flag, so a single store releases both titles and the
    // invalidation is what tells them apart.
    auto named = HNAVChapter::chapterWithTimedMetadataGroupAssetID(
        group({slowTitle(release, "Later")}, 0, pf::MediaTime::makeWithSeconds(1)), "a");
    auto dropped = HNAVChapter::chapterWithTimedMetadataGroupAssetID(
        group({slowTitle(release, "Never")}, 1, pf::MediaTime::makeWithSeconds(1)), "a");
    ASSERT_TRUE(named && dropped);
    EXPECT_FALSE(named->name());
    // Invalidating has to come before the release; otherwise the title could already be on its
    // way. The title item is dropped at once, without a turn of the main loop.
    dropped->invalidate();
    EXPECT_FALSE(dropped->titleMetadataItem());
    release->store(true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return named->name().has_value(); }));
    EXPECT_EQ(*named->name(), "Later");
    // The other chapter's name has arrived by now. The extra 0.05 s gives an unwanted one time to
    // show up, so that the absence checked next means something.
    vtest::runMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(dropped->name());
}

TEST(HNAVChapter, ArtworkIsAnEmbeddedPictureProxyOfTheIdentifierAndItem) {
    auto artwork = commonItem(PFMetadataCommonKeyArtwork, pf::Value(pf::Bytes{1, 2, 3}));
    auto chapter = HNAVChapter::chapterWithTimedMetadataGroupAssetID(
        group({commonItem(PFMetadataCommonKeyTitle, "T"), artwork}, 0, pf::MediaTime::makeWithSeconds(1)), "a");
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->name().value_or(""), "T");
    pf::IRef<GXImageProxy> proxy = chapter->imageProxy();
    auto* embedded = dynamic_cast<HNVideoImageProxy*>(proxy.get());
    ASSERT_TRUE(embedded);
    EXPECT_EQ(embedded->identifier(), chapter->identifier());
    // Compares addresses: the proxy must refer to the very item in the group, not to an equal
    // copy.
    EXPECT_EQ(embedded->metadataItem(), artwork.get());
    chapter->setIdentifier("");
    EXPECT_FALSE(chapter->imageProxy());
}

TEST(GXFPRange, IncludesBothEndsAndNoNaN) {
    // The arguments are a start and a length, so this covers 10 to 10 + 5 = 15 with both ends
    // included.
    auto range = pf::make<GXFPRange>(10, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, bool> cases[] = {{10, true}, {15, true}, {15.01f, false}, {9.99f, false}, {nan, false}};
    for (const auto& [x, inside] : cases) EXPECT_EQ(range->rangeIncludesLocation(x), inside) << x;
    // Comparisons with NaN are false, so a range with NaN as its start or its length must not even
    // contain 10.
    EXPECT_FALSE(pf::make<GXFPRange>(nan, 5)->rangeIncludesLocation(10));
    EXPECT_FALSE(pf::make<GXFPRange>(10, nan)->rangeIncludesLocation(10));
}

TEST(HNAVPlayerAssetAdditions, AnAssetKeepsItsOwnHLSChapterDictionary) {
    // Both assets have the same URL, which shows that the dictionary belongs to the asset object
    // and is not looked up by address.
    auto first = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m3u8"));
    auto second = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m3u8"));
    EXPECT_TRUE(krx_ExternalHLSChapterDict(*first).isNull());
    setKrx_ExternalHLSChapterDict(*first, pf::Value::dictionary({{"chapters", 1}}));
    // A second set replaces the first dictionary; the value read back is 2.
    setKrx_ExternalHLSChapterDict(*first, pf::Value::dictionary({{"chapters", 2}}));
    EXPECT_EQ(krx_ExternalHLSChapterDict(*first).objectForKey("chapters").intValue(), 2);
    EXPECT_TRUE(krx_ExternalHLSChapterDict(*second).isNull());
    // Drops the test's reference so that the asset's memory may be reused. A table keyed by object
    // address alone could then hand the old dictionary to a new asset.
    first = nullptr;
    // A later asset, wherever it lands in memory, starts without one.
    auto third = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/b.m3u8"));
    EXPECT_TRUE(krx_ExternalHLSChapterDict(*third).isNull());
}
