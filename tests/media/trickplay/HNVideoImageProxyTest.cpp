/*
 * Checks how HNVideoImageProxy turns a metadata item's value into an image. The first test hands
 * it an item whose value a loader produces on demand, so the first request gives nothing and the
 * main run loop has to turn until the image shows up in the shared GXImageManager. The second test
 * hands it items whose value is already there, where the answer comes at once. The shared managers
 * outlive a test, so the fixture resets them before and after.
 */
#include "media/trickplay/HNVideoImageProxy.h"

#include "media/images/GXImageManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/services/KRXImage.h"

#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

class HNVideoImageProxyTest : public testing::Test {
protected:
    HNVideoImageProxyTest() { GXImageManager::_resetSharedManagersForTesting(); }
    ~HNVideoImageProxyTest() override { GXImageManager::_resetSharedManagersForTesting(); }

    // A picture read only when asked for, counting the reads.
    pf::Ref<PFMetadataItem> lazyPicture(pf::Bytes bytes) {
        // The loader captures the fixture to raise its counter, so the item must not be read once
        // the fixture is gone.
        return PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(pf::Value("covr"), "itsk", [this, bytes] {
            ++reads;
            return pf::Value(bytes);
        });
    }
    // Gives up after 2000 passes without reporting it, so a caller has to assert the condition
    // again afterwards.
    static void runUntil(const std::function<bool()>& done) {
        for (int pass = 0; pass < 2000 && !done(); ++pass) pf::RunLoop::main()->runOnce(0.005);
    }

    vtest::TestRoot root;
    std::atomic<int> reads{0};
};

}  // namespace

TEST_F(HNVideoImageProxyTest, APictureNotYetReadIsLoadedDecodedAndCachedForTheNextRequest) {
    pf::Ref<PFMetadataItem> item = lazyPicture(vtest::markedPNG(8, 6));
    pf::IRef<GXImageProxy> proxy = HNVideoImageProxy::imageProxyWithIdentifierMetadataItem("movie_cover_art", item);
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeLarge).value_or(""), "movie_cover_art");
    EXPECT_TRUE(proxy->supportsImageForImageSize(GXImageSizeSmall));
    // Nothing yet: the load starts, and its result lands in the general cache.
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeDefault));
    runUntil([] { return GXImageManager::generalPurposeManager()->isImageAvailable("movie_cover_art"); });
    ASSERT_TRUE(GXImageManager::generalPurposeManager()->isImageAvailable("movie_cover_art"));
    EXPECT_EQ(reads.load(), 1);

    // A proxy for a cached picture answers without touching its item.
    pf::Ref<PFMetadataItem> untouched = lazyPicture(vtest::markedPNG(8, 6));
    pf::IRef<GXImageProxy> again = HNVideoImageProxy::imageProxyWithIdentifierMetadataItem("movie_cover_art", untouched);
    EXPECT_TRUE(again->imageForImageSize(GXImageSizeDefault));
    // The status is still unknown, so the cached image was found under the identifier alone; the
    // read count stays at 1 from the first item.
    EXPECT_EQ(untouched->statusOfValueForKeyError("dataValue"), PFKeyValueStatusUnknown);
    EXPECT_EQ(reads.load(), 1);
}

TEST_F(HNVideoImageProxyTest, ALoadedPictureIsDecodedAtOnceAndUndecodableDataGivesNone) {
    auto loaded = pf::make<PFMetadataItem>(pf::Value("covr"), "itsk", pf::Value(vtest::markedPNG(4, 4)));
    EXPECT_TRUE(HNVideoImageProxy::imageProxyWithIdentifierMetadataItem("a", loaded)->imageForImageSize(0));
    auto garbage = pf::make<PFMetadataItem>(pf::Value("covr"), "itsk", pf::Value(pf::Bytes{1, 2, 3}));
    pf::IRef<GXImageProxy> proxy = HNVideoImageProxy::imageProxyWithIdentifierMetadataItem("b", garbage);
    EXPECT_FALSE(proxy->imageForImageSize(0));
}
