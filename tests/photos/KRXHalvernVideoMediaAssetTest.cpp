#include "photos/KRXHalvernSharedFotorill.h"
#include "photos/KRXHalvernVideoMediaAsset.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Error.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "tests/photos/HalvernDataClientFixture.h"

#include <gtest/gtest.h>

namespace {

class KRXHalvernVideoMediaAssetTest : public vtest::HalvernDataClientTest {
protected:
    void SetUp() override {
        HalvernDataClientTest::SetUp();
        cloud.setFixture(pf::Value::dictionary(
            {{"sharedstreams",
              pf::Value::dictionary({{"changes", vtest::halvernAlbumChanges()},
                                     {"videourl", pf::Value::dictionary({{"urls", pf::Value::array({"https://v.example/a4"})},
                                                                         {"expiry", "2030-01-01T00:00:00Z"}})}})}}));
    }
    // Resolves and answers the error; the completion must run once.
    pf::Ref<pf::Error> resolve(const pf::Ref<KRXHalvernVideoMediaAsset>& asset) {
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto error = std::make_shared<pf::Ref<pf::Error>>();
        asset->resolveMediaURL([calls, error](pf::Ref<pf::Error> e) {
            *error = e;
            ++*calls;
        });
        EXPECT_TRUE(vtest::spinUntil([&] { return calls->load() > 0; }));
        EXPECT_EQ(calls->load(), 1);
        return *error;
    }
};

TEST_F(KRXHalvernVideoMediaAssetTest, AVideoResolvesItsPlaybackURLThroughTheClient) {
    connect(false, true);
    auto video = pf::dynamicCast<KRXHalvernSharedFotorillItem>(item("A", "a4"));
    ASSERT_TRUE(video);
    pf::Ref<KRXHalvernVideoMediaAsset> asset = KRXHalvernVideoMediaAsset::mediaAssetWithHalvernVideo(video);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->mediaItemRef(), pf::Ref<KRXDataItem>(video));
    EXPECT_FALSE(KRXHalvernVideoMediaAsset::streamingMediaAssetWithMediaItem(video));

    EXPECT_FALSE(resolve(asset));
    EXPECT_EQ(video->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), pf::Value("https://v.example/a4"));
    EXPECT_EQ(asset->mediaURL(), std::optional<std::string>("https://v.example/a4"));

    client->disconnect();
    pf::Ref<pf::Error> error = resolve(asset);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 300);
    EXPECT_TRUE(video->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());
}

TEST_F(KRXHalvernVideoMediaAssetTest, AnItemOfAnotherClientResolvesNothing) {
    auto collection = pf::make<pf::CloudAlbumAssetCollection>();
    collection->GUID = "v";
    auto other = pf::make<KRXDataClient>("other", 1);
    auto video = pf::make<KRXHalvernSharedFotorillItem>(other, collection, nullptr);
    pf::Ref<KRXHalvernVideoMediaAsset> asset = KRXHalvernVideoMediaAsset::mediaAssetWithHalvernVideo(video);
    EXPECT_FALSE(resolve(asset));
    EXPECT_TRUE(video->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());
}

}  // namespace
