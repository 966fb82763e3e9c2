/*
 * Checks that the radio reports an interstitial only while the player's asset is a streaming asset
 * whose item is an audio ad, and that the views made for it show that same player. The helpers put
 * an asset into a scripted player and wrap the player in the object under test, so nothing is
 * really played. The second test replaces the makers of the ad view and of the interstitials
 * object; they belong to the classes, not to an instance, so it sets both back to null when done.
 */
#include "radio/KRXRadioScreenSaverInterstitials.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "radio/screens/KRXRadioNPAdView.h"
#include "radio/service/KRXRadioAdItem.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRadioInterstitialsTest : public testing::Test {
protected:
    // The type goes in twice, as the creative type in the ad's dictionary and as the item's own
    // type, so the two agree.
    pf::Ref<KRXDataItem> adItem(int type) {
        return pf::make<KRXRadioAdItem>(client, V::dictionary({{kPXAdIdentifierKey, "a1"}, {kPXCreativeTypeKey, type}}), type);
    }
    // The fixture has one player, so each call replaces the asset that objects from earlier calls
    // are looking at.
    pf::IRef<KRXScreenSaverInterstitials> interstitialsPlaying(pf::IRef<GXMediaAsset> asset) {
        player->item = std::move(asset);
        return pf::IRef<KRXScreenSaverInterstitials>(pf::make<KRXRadioScreenSaverInterstitials>(player));
    }
    static pf::IRef<GXMediaAsset> streaming(pf::Ref<KRXDataItem> item) {
        return pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(std::move(item)));
    }

    pf::Ref<KRXDataClient> client = pf::make<KRXDataClient>("radio", kKRXDataClientTypeRadio);
    pf::Ref<ScriptedPlayer> player = pf::make<ScriptedPlayer>();
};

TEST_F(KRXRadioInterstitialsTest, OnlyAPlayingAudioAdIsAnInterstitial) {
    // Each false row breaks one condition: the wrong ad type, an item that is no ad, an audio ad
    // outside a streaming asset, and no asset at all.
    struct {
        const char* name;
        pf::IRef<GXMediaAsset> asset;
        bool interstitial;
    } cases[] = {
        {"audio ad", streaming(adItem(KRXRadioAdItem::kAudioAd)), true},
        {"video ad", streaming(adItem(KRXRadioAdItem::kVideoAd)), false},
        {"radio track", streaming(pf::make<KRXDataItem>(client)), false},
        {"audio ad in another asset kind",
         pf::IRef<GXMediaAsset>(pf::make<DataBackedAsset>(GXMediaType::song(), adItem(KRXRadioAdItem::kAudioAd))), false},
        {"nothing playing", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto interstitials = interstitialsPlaying(c.asset);
        EXPECT_EQ(interstitials->isPlayingInterstitial(), c.interstitial);
        pf::Ref<GXControl> first = interstitials->makeVisuals();
        pf::Ref<GXControl> second = interstitials->makeVisuals();
        // Without an interstitial makeVisuals() gives null, so the view checks below apply to the
        // audio ad alone.
        EXPECT_EQ(bool(first), c.interstitial);
        if (!c.interstitial) continue;
        // A new view for each call, showing this player.
        EXPECT_NE(first.get(), second.get());
        for (const auto& view : {first, second}) {
            auto adView = pf::dynamicCast<KRXRadioNPAdView>(view);
            ASSERT_TRUE(adView);
            EXPECT_EQ(adView->player().get(), player.get());
        }
    }
}

TEST_F(KRXRadioInterstitialsTest, TheAdViewComesFromTheInstalledMakerAndTheScreenSaverFindsTheRadios) {
    // Static, so the maker can count without capturing anything; it is zeroed below because a
    // repeated run in the same process would keep the old count.
    static int made = 0;
    made = 0;
    KRXRadioNPAdView::setMaker([] {
        ++made;
        return pf::make<KRXRadioNPAdView>();
    });
    auto interstitials = interstitialsPlaying(streaming(adItem(KRXRadioAdItem::kAudioAd)));
    EXPECT_TRUE(interstitials->makeVisuals());
    EXPECT_EQ(made, 1);
    KRXRadioNPAdView::setMaker(nullptr);

    // The screen saver reaches the radio's object once the radio installed its maker; a maker
    // installed before stays.
    KRXRadioScreenSaverInterstitials::setMaker(nullptr);
    // With no maker installed the screen saver gets null instead of an object.
    EXPECT_FALSE(KRXRadioScreenSaverInterstitials::initWithPlayer(player));
    KRXRadioScreenSaverInterstitials::installMaker();
    pf::IRef<KRXScreenSaverInterstitials> found = KRXRadioScreenSaverInterstitials::initWithPlayer(player);
    ASSERT_TRUE(found);
    EXPECT_TRUE(pf::dynamicCast<KRXRadioScreenSaverInterstitials>(found.object()));
    KRXRadioScreenSaverInterstitials::setMaker([](const pf::Ref<GXMediaPlayer>&) { return pf::IRef<KRXScreenSaverInterstitials>(); });
    KRXRadioScreenSaverInterstitials::installMaker();
    // The maker in place returns null. Had installMaker() replaced it, a radio object would come
    // back here as it did above.
    EXPECT_FALSE(KRXRadioScreenSaverInterstitials::initWithPlayer(player));
    KRXRadioScreenSaverInterstitials::setMaker(nullptr);
}

}  // namespace
