/*
 * Checks which text lines and which picture the track info control takes from a player's item.
 * shownFor() puts an item into a new playing player, hands that player to a new control and
 * activates it; the lines are then read from the control's layer. Pictures arrive through image
 * notifications matched by id. When the player stops, the control lets go of it but leaves the
 * last lines and picture standing.
 */
#include "media/images/GXImageNotifications.h"
#include "media/playback-ui/GXTrackInfoControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXTrackInfoLayer.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

// An item of the radio service whose data item says whether it is an advertisement.
class RadioItem final : public SongItem, public GXKRXMediaItem {
public:
    // The advertisement flag is kept in the data item, not in the SongItem part, so a reader has
    // to go through mediaItemRef() to learn of it. The data client is made first because the data
    // item is built on it.
    RadioItem(bool ad) : SongItem(GXMediaType::radioStation(), "radio"), library(pf::make<KRXDataClient>("radio", 64)) {
        item = pf::make<KRXDataItem>(library);
        item->setValueWithoutTransactionForProperty(ad, kKRXDataPropertyRadioAssetIsAd);
    }
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }
    pf::Ref<KRXDataClient> library;
    pf::Ref<KRXDataItem> item;
};

class GXTrackInfoControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    // Replaces the fixture's player on every call, so a test that shows several items deactivates
    // the earlier control before asking for the next. The player is set before activation.
    pf::Ref<GXTrackInfoControl> shownFor(const pf::IRef<GXMediaAsset>& item) {
        player = pf::make<ScriptedPlayer>();
        player->item = item;
        player->state = kGXMediaPlayerStatePlaying;
        auto control = pf::make<GXTrackInfoControl>();
        control->setPlayer(player);
        control->controlWasActivated();
        return control;
    }
    // Fills in the same fields whatever the type, so a line absent from the result was left out
    // because of the item's kind and not for want of a value.
    pf::Ref<SongItem> item(pf::Ref<GXMediaType> type, const char* id = "item") {
        auto made = pf::make<SongItem>(std::move(type), id);
        made->name = "Title", made->artistName = "Artist", made->album = "Show or album", made->summary = "Summary";
        made->scene = "Opening";
        return made;
    }
    pf::Ref<ScriptedPlayer> player;
};

}  // namespace

TEST_F(GXTrackInfoControlTest, LinesByKindOfItem) {
    using Lines = std::vector<std::string>;
    struct Case {
        pf::Ref<GXMediaType> type;
        Lines lines;
    } cases[] = {
        {GXMediaType::TVShow(), {"Title", "Artist"}},
        {GXMediaType::movie(), {"Opening", "Title"}},
        {GXMediaType::storeRentalMovie(), {"Title"}},
        {GXMediaType::song(), {"Title", "Artist", "Show or album"}},
        {GXMediaType::syncedInternetRadioStation(), {"Title", "Artist"}},
    };
    for (const Case& c : cases) {
        auto control = shownFor(item(c.type));
        EXPECT_EQ(control->trackInfoLayer()->lines(), c.lines) << c.type->description();
        control->controlWasDeactivated();
    }
    // An empty scene gives no line at all, not a blank one above the title.
    auto empty = item(GXMediaType::movie());
    empty->scene = "";
    EXPECT_EQ(shownFor(empty)->trackInfoLayer()->lines(), Lines({"Title"}));
}

TEST_F(GXTrackInfoControlTest, ARadioAdvertisementEndsWithItsSummary) {
    // The summary is set in both rounds and the flag is stored in both, once as true and once as
    // false. Its value alone decides whether the summary appears, on the layer as well as in the
    // accessibility label.
    for (bool ad : {true, false}) {
        auto radio = pf::make<RadioItem>(ad);
        radio->name = "Station", radio->summary = "Buy now";
        std::vector<std::string> expected = {"Station"};
        if (ad) expected.push_back("Buy now");
        auto control = shownFor(radio);
        EXPECT_EQ(control->trackInfoLayer()->lines(), expected) << ad;
        EXPECT_EQ(control->accessibilityLabel().find("Buy now") != std::string::npos, ad);
        control->controlWasDeactivated();
    }
}

TEST_F(GXTrackInfoControlTest, TheSameItemIsNotReadAgainAndAStopLetsThePlayerGo) {
    auto song = item(GXMediaType::song());
    song->art = pf::IRef<GXImageProxy>(pf::make<ArtProxy>());
    auto control = shownFor(song);
    // The name changes inside the same item object. Taking the player away and giving it back does
    // not read the item again, so the old title stays.
    song->name = "Changed";
    control->setPlayer(nullptr);
    control->setPlayer(player);
    EXPECT_EQ(control->trackInfoLayer()->lines().front(), "Title");

    // The item's own picture id for the small size shows its picture.
    pf::Ref<KRXImage> image = picture();
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art-4"}, {GXImageKey, pf::Value(image)}}));
    // "art-4" belongs to another size of the same artwork, so its notice is ignored although it
    // carries a usable picture.
    EXPECT_EQ(control->trackInfoLayer()->image(), nullptr);
    center->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art-2"}, {GXImageKey, pf::Value(image)}}));
    EXPECT_EQ(control->trackInfoLayer()->image(), image.get());

    EXPECT_TRUE(control->accessibilityOutputsRange());
    // The fixture still holds the player, so the null player afterwards is the control's own
    // doing.
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_EQ(control->player(), nullptr);
    EXPECT_FALSE(control->accessibilityOutputsRange());
    // A different picture under the id that matched before. It must not replace the shown one,
    // since the control no longer follows the item.
    pf::Ref<KRXImage> later = picture();
    center->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art-2"}, {GXImageKey, pf::Value(later)}}));
    EXPECT_EQ(control->trackInfoLayer()->image(), image.get());
    EXPECT_EQ(control->trackInfoLayer()->lines().front(), "Title");
    control->controlWasDeactivated();
}
