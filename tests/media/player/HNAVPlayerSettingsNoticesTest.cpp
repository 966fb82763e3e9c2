// The system player follows the settings' subtitle and video-description notices from the
// queue player's creation until the teardown, and its items' subtitle styles come through the
// replaceable styles loader.
#include "media/player/HNAVPlayer.h"

#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/HNSubtitleStylesLoader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace S = HNAVState;
using namespace enginetest;

namespace {

// The real engine, recording the option updates that the notices run.
class OptionsPlayer final : public HNAVPlayer {
public:
    using HNAVPlayer::_initializePlayer;
    using HNAVPlayer::_playerItemForAssetIsLookaheadItem;
    using HNAVPlayer::_stopAndTearDownEverythingWithReasonNotifyListeners;
    using HNAVPlayer::_playerRef;
    using HNAVPlayer::_setPlayerItem;
    // The three overrides only record and do not call the base class. No option list is really
    // built, and `calls` shows exactly which steps ran and in which order.
    void _updateAudioOptions() override { calls.push_back("audio options"); }
    void _updateSubtitleOptions() override { calls.push_back("subtitle options"); }
    void _selectAVAudioOption(const pf::Ref<PFMediaSelectionOption>& option) override {
        // A null option stands for the automatic choice, so it is recorded under a name of its
        // own.
        calls.push_back(option ? "select audio" : "automatic audio");
    }
    // False as well when there is no current item.
    bool itemIsReady() const { return _currentItemRef && _currentItemRef->status() == PFPlayerItemStatusReadyToPlay; }
    std::vector<std::string> calls;
};

// The facade posts the notices as their sender.
class Facade final : public pf::Object {};

// The fakes and the recorders are declared before the player, so they are in place when it is made
// and outlive it.
class HNAVPlayerSettingsNoticesTest : public testing::Test {
protected:
    // Both notices, subtitles first; what they ran.
    std::vector<std::string> postBoth() {
        // Cleared first, so the result holds only what these two posts ran. It is read straight
        // after posting, so the handlers have to run within the post itself.
        player->calls.clear();
        auto center = pf::NotificationCenter::defaultCenter();
        center->postNotificationNameObject(KRXSettingsFacadeSubtitleSettingsChangedNotification, facade.get());
        center->postNotificationNameObject(KRXSettingsFacadeVideoDescriptionsChangedNotification, facade.get());
        return player->calls;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    pf::Ref<Facade> facade = pf::make<Facade>();
    pf::Ref<OptionsPlayer> player = HNAVPlayer::make<OptionsPlayer>();
};

// What the video-description notice alone leads to: the audio list is renewed first, and then the
// choice goes back to automatic.
const std::vector<std::string> kVideoDescriptionSteps = {"audio options", "automatic audio"};

}  // namespace

TEST_F(HNAVPlayerSettingsNoticesTest, TheNoticesRunTheirHandlersFromTheCueUntilTheTeardown) {
    pf::Ref<pf::Error> error;
    // Setting the media does not make the queue player yet, so the notices posted next reach
    // nobody.
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {song()}, &error));
    EXPECT_TRUE(postBoth().empty()) << "not followed before the queue player exists";

    // From here on the notices are followed, even though the item is not ready.
    ASSERT_TRUE(player->cueMediaWithError(&error));
    // The subtitle list is rebuilt only for a ready item; the audio choice follows at once.
    EXPECT_EQ(postBoth(), kVideoDescriptionSteps);

    // A ready item, as after its keys loaded.
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/a.m4a")));
    // Puts a queue player around a fake item in the place of the cue's own, so the test decides
    // when the item is ready. It has to exist before made().back() is asked for, which then gives
    // this item's pipeline.
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(30));
    player->_setPlayerItem(item);
    ASSERT_TRUE(player->itemIsReady());
    // Forgets the steps recorded so far, so that the next check sees only what the loaded item
    // runs.
    player->calls.clear();
    player->_handleMediaResourceLoaded(false);
    // The loaded item builds both lists.
    EXPECT_EQ(player->calls, (std::vector<std::string>{"audio options", "subtitle options"}));
    // Three steps now instead of two: with a ready item the subtitle notice, posted first, has its
    // handler rebuild the list as well.
    EXPECT_EQ(postBoth(), (std::vector<std::string>{"subtitle options", "audio options", "automatic audio"}));

    player->_stopAndTearDownEverythingWithReasonNotifyListeners(7, true);
    EXPECT_TRUE(postBoth().empty()) << "the teardown stops following them";
}

namespace {

// A podcast that finds its media address later, and has none yet.
class ResolvingPodcast final : public GXBaseMediaAsset, public GXMediaAssetDerivesMediaURL {
public:
    ResolvingPodcast() : GXBaseMediaAsset(nullptr) {}
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::podcast(); }
    // Drops the completion without calling it, so the address stays unresolved for the whole test.
    void resolveMediaURL(Completion) override {}
};

}  // namespace

TEST_F(HNAVPlayerSettingsNoticesTest, CueingAgainFollowsEachNoticeOnceAndAnUnresolvedURLIsNoContent) {
    auto podcast = pf::make<ResolvingPodcast>();
    // Setting the media waits for the address; cueing without one has nothing to play.
    EXPECT_EQ(player->_setMediaAtIndexInTrackList(0, assetsValue({podcast})), S::InitializedWithMediaWaitingForCue);
    EXPECT_EQ(player->_initializePlayer(), S::NoContentError);
    // A second round must not follow the notices again. If it did, the post below would run its
    // steps twice and record four entries instead of two.
    EXPECT_EQ(player->_initializePlayer(), S::NoContentError);
    // The notices are followed although both rounds ended in an error.
    EXPECT_EQ(postBoth(), kVideoDescriptionSteps);
}

namespace {

// A loader that answers what the test says, recording what it was asked.
class ScriptedStylesLoader final : public HNSubtitleStylesLoader {
public:
    // Takes the place of the shared loader for as long as this object lives, and its destructor
    // gives that place up. One at a time is therefore the rule.
    ScriptedStylesLoader() { setShared(this); }
    ~ScriptedStylesLoader() override { setShared(nullptr); }
    void loadStylesAtURLCompletion(const pf::URL& url, Completion completion) override {
        asked.push_back(url.absoluteString());
        // Kept and not run, so the test picks the moment and the order of the answers by index.
        pending.push_back(std::move(completion));
    }
    std::vector<std::string> asked;
    std::vector<Completion> pending;
};

// Each of these has the same media address and differs only in its styles address, which is how
// the requests can be told apart.
class StyledAsset final : public GXBaseMediaAsset {
public:
    explicit StyledAsset(std::string styles) : GXBaseMediaAsset(nullptr), stylesURL(std::move(styles)) {}
    std::optional<std::string> mediaURL() const override { return std::string("http://127.0.0.1:9/v.m4v"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    std::optional<std::string> subtitleStylesURL() const override { return stylesURL; }
    std::string stylesURL;
};

pf::Value oneRule() { return pf::Value::array({pf::Value::dictionary({{"font", "Sans"}})}); }

}  // namespace

TEST_F(HNAVPlayerSettingsNoticesTest, AnInstalledStylesLoaderFetchesTheItemsStyles) {
    // Has to be installed before the items are made, because making an item already sends the
    // request for its styles.
    ScriptedStylesLoader loader;
    LogCapture logs({kKRXSystemLog});
    auto styled = player->_playerItemForAssetIsLookaheadItem(pf::make<StyledAsset>("http://127.0.0.1:9/s.plist"), false);
    auto failed = player->_playerItemForAssetIsLookaheadItem(pf::make<StyledAsset>("http://127.0.0.1:9/f.plist"), false);
    auto odd = player->_playerItemForAssetIsLookaheadItem(pf::make<StyledAsset>("http://127.0.0.1:9/d.plist"), false);
    // The order matters below: pending[0] belongs to `styled`, pending[1] to `failed` and
    // pending[2] to `odd`.
    ASSERT_EQ(loader.asked, (std::vector<std::string>{"http://127.0.0.1:9/s.plist", "http://127.0.0.1:9/f.plist",
                                                      "http://127.0.0.1:9/d.plist"}));
    // The item is handed back before its styles come.
    EXPECT_TRUE(styled->textStyleRules().isNull());

    loader.pending[0](oneRule(), nullptr);
    EXPECT_EQ(styled->textStyleRules()[0]["font"].stringValue(), "Sans");
    // Checked before the two bad answers come, as they log this same text.
    EXPECT_FALSE(logs.contains(3, kKRXSystemLog, "Unable to fetch styles"));
    loader.pending[1](pf::Value(), pf::Error::withDescription(pf::PFURLErrorDomain, pf::PFURLErrorTimedOut, "late"));
    // Rules are a list: a dictionary is no styles either.
    loader.pending[2](pf::Value::dictionary({{"font", "Sans"}}), nullptr);
    EXPECT_TRUE(failed->textStyleRules().isNull());
    EXPECT_TRUE(odd->textStyleRules().isNull());
    auto lines = logs.linesOf(kKRXSystemLog);
    // One line for the error and one for the dictionary, which came without an error.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Unable to fetch styles"), 2);
    // An item that went before its styles came is left alone.
    auto gone = player->_playerItemForAssetIsLookaheadItem(pf::make<StyledAsset>("http://127.0.0.1:9/g.plist"), false);
    gone = nullptr;
    // There is no item left to look at. The check is that a late answer can be delivered without
    // touching it.
    loader.pending[3](oneRule(), nullptr);
}

TEST(HNSubtitleStylesLoaderTest, ThePlainLoaderAnswersAPropertyListOrAnError) {
    vtest::TestRoot root;
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        // The body is a list with one rule, the same shape that oneRule() builds.
        if (request.target == "/styles.plist")
            reply.body = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><dict><key>font</key><string>Sans</string>"
                         "</dict></array></plist>";
        else if (request.target == "/text")
            reply.body = "no styles here";
        else
            reply.status = 404;
        return reply;
    });
    struct Case {
        const char* path;
        int64_t error;  // 0: the styles
    };
    // The three ways an answer can go: a readable list, a 404 that becomes a bad server response,
    // and a body that is no property list and becomes a decoding error.
    for (const Case& c : {Case{"/styles.plist", 0}, Case{"/missing.plist", pf::PFURLErrorBadServerResponse},
                          Case{"/text", pf::PFURLErrorCannotDecodeContentData}}) {
        bool answered = false, onMain = false;
        pf::Value styles;
        pf::Ref<pf::Error> error;
        HNSubtitleStylesLoader::sharedInstance()->loadStylesAtURLCompletion(
            pf::URL::URLWithString(server.url(c.path)), [&](pf::Value s, pf::Ref<pf::Error> e) {
                answered = true;
                // The answer has to arrive on the main thread, so the current run loop is compared
                // with the main one.
                onMain = pf::RunLoop::current().get() == pf::RunLoop::main().get();
                styles = std::move(s);
                error = std::move(e);
            });
        // The answer comes later, through the main loop. Without one there is nothing to check, so
        // the test stops here.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return answered; }, 20)) << c.path;
        EXPECT_TRUE(onMain) << c.path;
        // No error reads as 0, so one comparison covers success and failure alike.
        EXPECT_EQ(error ? error->code() : 0, c.error) << c.path;
        if (c.error == 0) {
            EXPECT_EQ(styles[0]["font"].stringValue(), "Sans");
        } else {
            // An error comes without styles, so a caller never gets both.
            EXPECT_TRUE(styles.isNull()) << c.path;
        }
    }
}
