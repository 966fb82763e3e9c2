/*
 * Checks VQMelviraPlayer from both of its sides: what the sender reports to it, and what the
 * user's actions make it send back. The fixture collects system-wide commands in one list and
 * in-process notifications in another; commands() and posted() hand over a list and empty it, so
 * an expectation covers only what came since the previous call. Setup noise therefore has to be
 * drained before the step under test. The player is made by the first call of player(), which lets
 * a test arrange settings beforehand.
 */
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/KRXPreferences.h"
#include "receiver/VQMelviraAccount.h"
#include "receiver/VQMelviraMediaAsset.h"
#include "receiver/VQMelviraPlayer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A command missing from this list is not observed, so a test could not notice that it was sent.
constexpr const char* kCommands[] = {
    kVQMelviraPlayPauseNotification,   kVQMelviraPlayResumeNotification,    kVQMelviraPauseNotification,
    kVQMelviraBeginFastForwardNotification, kVQMelviraBeginRewindNotification, kVQMelviraRestartItemNotification,
    kVQMelviraPreviousItemNotification, kVQMelviraNextItemNotification,    kVQMelviraPlaybackAllowNotification,
    kVQMelviraPlaybackPreventNotification};
// Kept out of kCommands: its own observer only counts it, so it does not show up among the
// commands heard.
constexpr const char* kSentinel = "com.zelto.vimmera.test.sentinel";

// The player as the receiver service sees it: the commands it posts system-wide, heard by an
// observer of this user, and the notifications it posts in the process.
class VQMelviraPlayerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Has to come before the first player() call, since making the player also sets up an
        // account of this type, as the first-start test expects.
        GXAccountManager::sharedInstance()->registerClassForType(GXAccountClass::of<VQMelviraAccount>(),
                                                                 GXAccountType::melvira().get());
        _observer = pf::SystemNotifications::create();
        ASSERT_TRUE(_observer);
        for (const char* name : kCommands)
            _observer->addObserverForName(name, [this](const std::string& heard) { _heard.push_back(heard); });
        _observer->addObserverForName(kSentinel, [this](const std::string&) { ++_sentinels; });
        // The observers name no object, so a post by the asset or by anything else in the process
        // is recorded along with the player's own.
        for (const char* name : {GXMPStateChanged, GXMPPlaybackProgressChanged, kGXMediaPlayerTimeSkipped,
                                 GXMPCurrentAssetChanged, GXMediaPlayerPeriodicMetadataChanged, GXImageUpdated})
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* note) { _posted.push_back(note->name()); }));
    }
    void TearDown() override {
        // The blocks capture this fixture, so they are removed before it goes away. The player is
        // then released while the harness is still up.
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        _player = nullptr;
        vtest::UIHarnessTest::TearDown();
    }

    // Setting _player to null and calling this again makes a new player, which is how a test plays
    // through another start.
    VQMelviraPlayer& player() {
        if (!_player) _player = pf::make<VQMelviraPlayer>();
        return *_player;
    }
    // The cast is not checked, so the current item must be a VQMelviraMediaAsset. The tests count
    // on that even after stopped(), when the asset is still there with its default texts.
    VQMelviraMediaAsset& asset() { return *pf::dynamicCast<VQMelviraMediaAsset>(player().media().object()); }
    // A stream the sender has started and described: playing.
    void playing() {
        // Both calls are needed: it is the metadata after started() that brings the player to the
        // playing state.
        player().started();
        player().updateMetaData(pf::Value::dictionary({{"uniqueID", "42"}, {"title", "Rain"}}));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(player().playerState(), kGXMediaPlayerStatePlaying);
    }
    // The commands heard since the last call; a sentinel posted after them shows that all came.
    std::vector<std::string> commands() {
        // Worked out before the post: with 2 sentinels counted so far, the wait ends at the third.
        // This relies on notifications arriving in the order they were posted.
        int expected = _sentinels + 1;
        EXPECT_TRUE(pf::SystemNotifications::postNotificationName(kSentinel));
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return _sentinels >= expected; }, 10));
        return std::exchange(_heard, {});
    }
    // Unlike commands(), this does not run the main loop; in-process notifications are recorded by
    // the time the posting call returns.
    std::vector<std::string> posted() { return std::exchange(_posted, {}); }

    pf::Ref<pf::SystemNotifications> _observer;
    pf::Ref<VQMelviraPlayer> _player;
    std::vector<std::string> _heard, _posted;
    int _sentinels = 0;
    std::vector<pf::Ref<pf::Object>> _tokens;
};

TEST_F(VQMelviraPlayerTest, TheUsersCommandsGoToTheSenderOnlyWhileSomethingPlays) {
    using Steps = std::function<void(VQMelviraPlayer&)>;
    // Makes a step that asks for state s; s is captured by value because the step runs long after
    // this call.
    auto state = [](int32_t s) { return [s](VQMelviraPlayer& p) { p.setStateWithError(s, nullptr); }; };
    struct Case {
        const char* name;
        bool startPlaying;
        std::vector<Steps> steps;
        std::vector<std::string> commands;
        int32_t endState;
    };
    // The command for play depends on the state being left: from paused it is PlayPause, from
    // fast-forward or rewind it is PlayResume. Asking for the state already held sends nothing,
    // and the two other scan levels tried here leave the player playing. A seek is passed on only
    // as a restart, for time 0; time 12 sends nothing.
    const Case cases[] = {
        {"pause, then play from paused", true, {state(kGXMediaPlayerStatePaused), state(kGXMediaPlayerStatePlaying)},
         {kVQMelviraPauseNotification, kVQMelviraPlayPauseNotification}, kGXMediaPlayerStatePlaying},
        {"fast-forward, then play", true, {state(kGXMediaPlayerStateFastForwardLevel1), state(kGXMediaPlayerStatePlaying)},
         {kVQMelviraBeginFastForwardNotification, kVQMelviraPlayResumeNotification}, kGXMediaPlayerStatePlaying},
        {"rewind, then resume", true, {state(kGXMediaPlayerStateRewindLevel1), [](VQMelviraPlayer& p) { p.resume(); }},
         {kVQMelviraBeginRewindNotification, kVQMelviraPlayResumeNotification}, kGXMediaPlayerStatePlaying},
        {"other levels do nothing", true, {state(kGXMediaPlayerStateFastForwardLevel2), state(kGXMediaPlayerStateSlowRewindLevel1)},
         {}, kGXMediaPlayerStatePlaying},
        {"pause while paused", true, {state(kGXMediaPlayerStatePaused), state(kGXMediaPlayerStatePaused)},
         {kVQMelviraPauseNotification}, kGXMediaPlayerStatePaused},
        {"play while playing", true, {state(kGXMediaPlayerStatePlaying)}, {}, kGXMediaPlayerStatePlaying},
        {"restart and other times", true,
         {[](VQMelviraPlayer& p) { p.setElapsedTime(12); }, [](VQMelviraPlayer& p) { p.setElapsedTime(0); }},
         {kVQMelviraRestartItemNotification}, kGXMediaPlayerStatePlaying},
        {"previous and next", true, {[](VQMelviraPlayer& p) { p.previousMedia(); }, [](VQMelviraPlayer& p) { p.nextMedia(); }},
         {kVQMelviraPreviousItemNotification, kVQMelviraNextItemNotification}, kGXMediaPlayerStatePlaying},
        {"any state change while stopped", false,
         {state(kGXMediaPlayerStatePlaying), state(kGXMediaPlayerStatePaused), state(kGXMediaPlayerStateFastForwardLevel1)},
         {}, kGXMediaPlayerStateStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that ended paused is not stopped at once by this, since a paused player is kept
        // for a grace period; the playing() that follows settles it. The case that does not start
        // playing therefore must not come right after one that ends paused.
        player().stopped();
        if (c.startPlaying) playing();
        // Drops whatever the setup sent, so that only the steps are compared.
        commands();
        for (const Steps& step : c.steps) step(player());
        // Read before the state, because commands() runs the main loop until everything posted has
        // arrived.
        EXPECT_EQ(commands(), c.commands);
        EXPECT_EQ(player().playerState(), c.endState);
    }

    // Switched off, the player stops and passes nothing on; on again it does.
    KRXSettingsFacade::sharedInstance()->setMelviraIsEnabled(false);
    EXPECT_EQ(player().playerState(), kGXMediaPlayerStateStopped);
    EXPECT_FALSE(player().isEnabled());
    // Even a sender's start does not open the way while the player is switched off: the restart
    // that time 0 would send stays unsent.
    player().started();
    player().setElapsedTime(0);
    EXPECT_EQ(commands(), std::vector<std::string>{});
    KRXSettingsFacade::sharedInstance()->setMelviraIsEnabled(true);
    EXPECT_TRUE(player().isEnabled());
    // The same seek as above now goes out, with no further started() after switching back on.
    player().setElapsedTime(0);
    EXPECT_EQ(commands(), std::vector<std::string>{kVQMelviraRestartItemNotification});

    // Software update holds the receiver off and lets it go again.
    for (bool allowed : {false, true})
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXMelviraTemporaryEnableStateChangeNotification, nullptr,
            pf::Value::dictionary({{KRXMelviraTemporaryEnableStateKey, allowed}}));
    // The loop posts false first and then true, which gives Prevent followed by Allow; the order
    // is part of the check.
    EXPECT_EQ(commands(), (std::vector<std::string>{kVQMelviraPlaybackPreventNotification, kVQMelviraPlaybackAllowNotification}));
}

TEST_F(VQMelviraPlayerTest, TheSendersRefusalsStopOrPlay) {
    struct Case {
        int64_t error;
        int32_t from, to;
    };
    // 403 and -6753 stop the player, 501 and -6722 set it playing, and 7 stands for a code that
    // changes nothing. The -6753 case goes from paused to stopped at once, without the grace
    // period that stopped() gives a paused player.
    const Case cases[] = {{403, kGXMediaPlayerStatePlaying, kGXMediaPlayerStateStopped},
                          {-6753, kGXMediaPlayerStatePaused, kGXMediaPlayerStateStopped},
                          {501, kGXMediaPlayerStatePaused, kGXMediaPlayerStatePlaying},
                          {-6722, kGXMediaPlayerStatePaused, kGXMediaPlayerStatePlaying},
                          {7, kGXMediaPlayerStatePaused, kGXMediaPlayerStatePaused}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        player().stopped();
        playing();
        // For the case that starts from playing this asks for the state already held and has no
        // effect.
        player().setStateWithError(c.from, nullptr);
        posted();
        // The code travels as the notification's 64-bit state, so it must be set before the post,
        // which itself carries neither object nor user info. The state is unsigned: -6753 is
        // stored as 18446744073709544863 and becomes -6753 again when read as a signed number.
        ASSERT_TRUE(pf::SystemNotifications::setStateForName(kVQMelviraDACPErrorNotification, uint64_t(c.error)));
        // As the translator of system-wide notifications (tested on its own) hands it on.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kVQMelviraDACPErrorNotification, nullptr);
        EXPECT_EQ(player().playerState(), c.to);
    }
}

// The steps share one player and build on each other: an update without a uniqueID counts as news
// about the current item, so moving or removing a step changes what later ones should post.
TEST_F(VQMelviraPlayerTest, TheSendersMetadataAndProgressDescribeTheOneItem) {
    player().started();
    // Drops what started() posted, leaving only the effect of the metadata.
    posted();
    player().updateMetaData(pf::Value::dictionary({{"uniqueID", "42"}, {"title", "Rain"}, {"duration", 187.6}}));
    EXPECT_EQ(asset().assetID(), "42");
    EXPECT_EQ(asset().title(), "Rain");
    // 187.6 is rounded to the nearest second; cutting it off would give 187. The player reports
    // the same figure as its asset.
    EXPECT_EQ(asset().duration(), 188);
    EXPECT_EQ(player().duration(), 188);
    EXPECT_EQ(player().playerState(), kGXMediaPlayerStatePlaying);
    // The asset change is announced before the state change, so an observer of the new state can
    // already look at the new item.
    EXPECT_EQ(posted(), (std::vector<std::string>{GXMPCurrentAssetChanged, GXMPStateChanged}));

    // A stream has no length.
    player().updateMetaData(pf::Value::dictionary({{"isStream", true}}));
    // -1 stands for no length and replaces the 188 of the previous update.
    EXPECT_EQ(asset().duration(), -1);
    EXPECT_EQ(posted(), (std::vector<std::string>{GXMediaPlayerPeriodicMetadataChanged, GXMPCurrentAssetChanged}));
    // New artwork of the same item is an image update; the rate changes nothing.
    player().updateMetaData(pf::Value::dictionary({{"artworkData", pf::Bytes{1, 2, 3}}, {"rate", 1.0}}));
    EXPECT_EQ(posted(), (std::vector<std::string>{GXImageUpdated, GXMPCurrentAssetChanged}));
    player().updateMetaData(pf::Value::dictionary({{"rate", 0.0}, {"title", "Rain"}}));
    // The title is the one already held and a change of rate alone does not count, so nothing is
    // posted; a rate of 0 does not pause the player either.
    EXPECT_EQ(posted(), std::vector<std::string>{});
    // A new item with new artwork is only a new item.
    player().updateMetaData(pf::Value::dictionary({{"uniqueID", int64_t(43)}, {"artworkData", pf::Bytes{4}}}));
    EXPECT_EQ(asset().assetID(), "43");  // the receiver service's number, as text
    // GXImageUpdated is left out although artwork came with the update, because the changed
    // uniqueID already announces a new item.
    EXPECT_EQ(posted(), std::vector<std::string>{GXMPCurrentAssetChanged});

    // The summary counts the tracks only when both numbers are there (the harness's strings are
    // their keys).
    player().updateMetaData(pf::Value::dictionary({{"trackNumber", 3}, {"totalTracks", 0}}));
    // A total of 0 counts as no number, so there is no summary at all instead of "3 of 0".
    EXPECT_EQ(asset().mediaSummary(), std::nullopt);
    player().updateMetaData(pf::Value::dictionary({{"trackNumber", 3}, {"totalTracks", 12}, {"artist", pf::Value()}}));
    EXPECT_EQ(asset().mediaSummary(), "MusicTrackIndexOfCount");
    // An artist that is present but null gives the same default text as a missing one.
    EXPECT_EQ(asset().artist(), "MetadataArtistUnknown");
    // The asset is its own image source: its artwork goes by the asset's ID, and the proxy points
    // back at the asset.
    EXPECT_EQ(asset().coverArtID(), asset().assetID());
    EXPECT_EQ(asset().imageProxy()->object().get(), &asset());

    // Progress: within the second nothing, a new second progress, a jump a skip.
    player().updateProgressDuration(10.2, 187);
    // Sets the starting point for the steps below at 10.2 and drops what that posted.
    posted();
    struct Step {
        double elapsed;
        std::vector<std::string> posted;
    };
    // From 10.2 to 10.9 the whole second stays 10, so nothing is posted. 11.0 starts a new second
    // after only 0.1 and is plain progress. 15.0 is 4 seconds ahead and 11.5 is 3.5 seconds back,
    // so both are skips, with the skip posted before the progress.
    for (const Step& step : {Step{10.9, {}}, Step{11.0, {GXMPPlaybackProgressChanged}},
                             Step{15.0, {kGXMediaPlayerTimeSkipped, GXMPPlaybackProgressChanged}},
                             Step{11.5, {kGXMediaPlayerTimeSkipped, GXMPPlaybackProgressChanged}}}) {
        player().updateProgressDuration(step.elapsed, 187);
        EXPECT_EQ(posted(), step.posted) << step.elapsed;
        // The exact time is kept even when nothing is posted: after the first step it reads 10.9.
        EXPECT_EQ(player().elapsedTime(), step.elapsed);
    }
    // While playing, a tick every few seconds.
    ui().advance(kVQMelviraProgressInterval);
    // One interval on the harness's clock gives exactly one tick, without any report from the
    // sender.
    EXPECT_EQ(posted(), std::vector<std::string>{GXMPPlaybackProgressChanged});

    // Only the player's own kind of item is taken.
    pf::Ref<pf::Error> error;
    // The track list has a single item at index 0, so index 1 is refused and the error is filled
    // in. The same list with index -1 is accepted below, where a null error pointer is fine.
    EXPECT_FALSE(player().setMediaAtIndexInTrackList(1, {player().media()}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), GexloErrorDomain);
    EXPECT_EQ(error->code(), 312);
    EXPECT_TRUE(player().setMediaAtIndexInTrackList(-1, {player().media()}, nullptr));

    // Stopping forgets the item: the texts fall back to their defaults.
    player().stopped();
    EXPECT_EQ(asset().title(), "MediaTitleDefault");
    EXPECT_EQ(asset().artist(), "MetadataArtistUnknown");
    EXPECT_FALSE(asset().hasCoverArt());
    ui().advance(kVQMelviraProgressInterval);
    EXPECT_EQ(posted(), std::vector<std::string>{GXMPStateChanged});  // and the tick stopped
}

TEST_F(VQMelviraPlayerTest, APausedStreamTheSenderStopsIsKeptForAWhile) {
    playing();
    player().setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    player().stopped();
    // Just short of the grace period the player is still paused; the further 0.1 reaches its end
    // exactly, and that is enough to stop it.
    ui().advance(kVQMelviraPausedStopGrace - 0.1);
    EXPECT_EQ(player().playerState(), kGXMediaPlayerStatePaused);
    ui().advance(0.1);
    EXPECT_EQ(player().playerState(), kGXMediaPlayerStateStopped);

    // The sender taking it up again in time keeps it.
    playing();
    player().setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    player().stopped();
    // The metadata comes 1.0 into the grace period and cancels the pending stop. The wait after it
    // ends 1.0 past the first deadline, so a stop still pending would have shown. The player stays
    // paused: new metadata does not resume it.
    ui().advance(1.0);
    player().updateMetaData(pf::Value::dictionary({{"title", "Snow"}}));
    ui().advance(kVQMelviraPausedStopGrace);
    EXPECT_EQ(player().playerState(), kGXMediaPlayerStatePaused);
    EXPECT_EQ(asset().title(), "Snow");
}

TEST_F(VQMelviraPlayerTest, TheFirstStartSetsUpOnlyWhatIsNotThere) {
    auto olvent = KRXPreferences::preferencesForDomain(kKRXOlventPreferencesDomain);
    auto settings = KRXSettingsFacade::sharedInstance();
    // Nothing stored: switched on, with the on-screen code.
    player();
    EXPECT_TRUE(settings->melviraIsEnabled());
    EXPECT_TRUE(settings->melviraPinModeIsEnabled());
    auto account = GXAccountManager::sharedInstance()->accountWithNameOfType("Melvira", GXAccountType::melvira().get());
    ASSERT_TRUE(account);
    // The account made on the first start also becomes the preferred one of its type.
    EXPECT_EQ(GXAccountManager::sharedInstance()->preferredAccountForType(GXAccountType::melvira().get()), account);
    _player = nullptr;

    // The user's choices and password stay, on a first start and on the next.
    GXAccountManager::sharedInstance()->removeAccount(account.get());
    // Both switches are set against the defaults seen above, so a start that wrote its defaults
    // again would be caught. With the account removed, the next player() has to go through a first
    // start once more.
    settings->setMelviraIsEnabled(false);
    settings->setMelviraPinModeIsEnabled(false);
    settings->setMelviraPassword("sesame");
    // The first round starts without an account, the second with the one the first round left
    // behind.
    for (int start = 0; start < 2; ++start) {
        player();
        EXPECT_FALSE(settings->melviraIsEnabled()) << start;
        EXPECT_FALSE(player().isEnabled()) << start;
        EXPECT_FALSE(settings->melviraPinModeIsEnabled()) << start;
        EXPECT_EQ(settings->melviraPassword(), "sesame") << start;
        // Released so that the next player() call runs the constructor again instead of returning
        // the same object.
        _player = nullptr;
    }
}

}  // namespace
