// The system player on a change of its item's tracks: the stream counts as switched when the
// access log has new events, and the bit-rate pop-up shows only when asked for and when the
// log has something to show.
#include "media/player/HNAVPlayer.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/playback-ui/KRXPlayerEventDisplayControl.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace enginetest;

namespace {

class HNAVPlayerStreamSwitchTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        KRXPlayerEventDisplayControl::resetPositionForTesting();
    }
    void TearDown() override {
        KRXPlayerEventDisplayControl::hidePlaybackEventPopup();
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "PrintBitRate");
        player = nullptr;
        UIHarnessTest::TearDown();
    }

    // A ready current item in a queue player; "PrintBitRate" is read as it becomes current.
    pf::Ref<PFPlayerItem> currentItem(bool printBitRate) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value(printBitRate), "PrintBitRate");
        auto item = PFPlayerItem::playerItemWithAsset(
            PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/v.m3u8")));
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
        fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(60));
        player->_setPlayerItem(item);
        return item;
    }
    // One more transfer in the item's loads: one more access-log event for a new variant.
    void loadVariant(int bitrate) {
        auto fake = fakes.made().back();
        pf::MediaLoadContext::Transfer transfer;
        transfer.url = pf::URL::URLWithString("http://127.0.0.1:9/v" + std::to_string(bitrate) + ".ts");
        transfer.bytes = uint64_t(bitrate) * 10;
        transfer.seconds = 1;
        transfer.statusCode = 200;
        fake->loadContext()->noteTransfer(transfer);
        fake->loadsChanged();
    }
    bool popUpShown() const {
        GXPopPanelControl* panel = GXPopUpManager::sharedInstance()->panel();
        if (!panel) return false;
        for (const auto& control : panel->subviews())
            if (control->valueForKey(kGXPopUpIdentifierKey).stringValue() == KRXPlayerEventDisplayControl::kPopUpIdentifier)
                return true;
        return false;
    }
    int switches(const std::function<void()>& action) {
        int count = 0;
        pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXMediaPlayerStreamSwitched, player.get(), nullptr, [&count](pf::Notification*) { ++count; });
        action();
        drain();
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        return count;
    }

    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
};

}  // namespace

TEST_F(HNAVPlayerStreamSwitchTest, ANewAccessLogEventIsASwitchAndTheBitRateShowsOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        bool printBitRate;
        bool loaded;  // the access log has an event
        int switches;
        bool popUp;
    };
    for (const Case& c : {Case{"asked for, nothing loaded", true, false, 0, false},
                          Case{"not asked for", false, true, 1, false}, Case{"asked for", true, true, 1, true}}) {
        SCOPED_TRACE(c.name);
        KRXPlayerEventDisplayControl::hidePlaybackEventPopup();
        drain();
        currentItem(c.printBitRate);
        if (c.loaded) loadVariant(800000);
        EXPECT_EQ(switches([&] { player->_playerItemTracksDidChange(pf::Value::array()); }), c.switches);
        EXPECT_EQ(popUpShown(), c.popUp);
        // The same count again is no switch.
        EXPECT_EQ(switches([&] { player->_playerItemTracksDidChange(pf::Value::array()); }), 0);
    }
}
