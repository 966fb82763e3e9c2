// What the radio does to the player that plays it when a station's tracks cannot come: a
// station gone from the service stops it, terms to accept pause it until they are answered, a
// station deleted from the model stops it, and a request the service asks to repeat is sent
// again three seconds later.
#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "radio/service/KRXRadioConnectionController.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioStation.h"
#include "tests/radio/RadioSongPlayer.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXDialog.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using V = pf::Value;

using RadioPlayer = radiotest::SongPlayer;

// The shared player manager with a playing RadioPlayer as its song player, for one test.
class PlayerScope {
public:
    // The factory captures the player by value and hands out that same object at each call, so a
    // test can read `player->statesSet` on the very player the manager uses. The manager is a
    // shared instance, hence the reset before anything is registered.
    PlayerScope() {
        manager->_resetForTesting();
        manager->registerPlayerClass<RadioPlayer>([p = player] { return pf::Ref<GXMediaPlayer>(p); });
    }
    // The screens come down first, through the manager that shows them; the reset comes last and
    // takes this test's registration out of the shared instance.
    ~PlayerScope() {
        radiotest::takePlayerScreensDown(*manager);
        manager->_resetForTesting();
    }
    // A copy would reset the shared manager when it is destroyed, in the middle of the test that
    // still uses it.
    PlayerScope(const PlayerScope&) = delete;
    PlayerScope& operator=(const PlayerScope&) = delete;

    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<RadioPlayer> player = pf::make<RadioPlayer>();
};

// Ends a modal loop that would otherwise never end, and fails the test.
class HangGuard {
public:
    // A one-shot timer that can fire as long as some loop is turning, which a modal loop does. It
    // records a failure without throwing, then clears the modal flag and stops the current loop,
    // so that control gets back to the test body.
    HangGuard() {
        _timer = pf::Timer::scheduledTimerWithTimeIntervalRepeatsBlock(20, false, [](pf::Timer*) {
            ADD_FAILURE() << "the terms screen was never answered";
            GXDialog::setIsInModalLoop(false);
            pf::RunLoop::current()->stop();
        });
    }
    // Left scheduled, the timer would fire in a later test, fail it and stop its loop.
    ~HangGuard() { _timer->invalidate(); }

private:
    pf::Ref<pf::Timer> _timer;
};

// Joins a client, a scripted service and a recording player. The destructor's body runs before the
// members go, so playback is shut down and the client's release is checked while the service and
// the player manager still exist.
class KRXRadioPlayerPaths : public testing::Test {
protected:
    ~KRXRadioPlayerPaths() override {
        client->_shutDownPlayback();
        radiotest::expectClientFreed(client);
    }

    // Each call makes a new record, so the client has to recognise station 17 by its values and
    // not by the object's address.
    pf::Ref<RadioStation> radioStation17() const {
        return pf::make<RadioStation>(V::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"name", "Seventeen"}}));
    }
    // Builds a query for one item of station 17 and marks it with "RadioNextItem"; nothing is sent
    // until the caller submits it.
    pf::Ref<KRXDataQuery> nextTrackQuery() {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            kKRXDataPropertyStation, 0, V(pf::make<KRXRadioStation>(client, radioStation17()))));
        query->setRange(KRXDataQueryMakeRange(0, 1));
        query->setObjectForKey(true, "RadioNextItem");
        return query;
    }
    // Turns the main loop, with real time passing for the stand-in's answers, until `done`.
    static bool pumpUntil(const std::function<bool()>& done, int turns = 3000) {
        // `done` is tested before each turn and once more after the last. A turn sleeps for a
        // millisecond, so the default of 3000 turns allows at least three real seconds. With a
        // condition that stays false the call serves as a plain delay.
        for (int i = 0; i < turns && !done(); ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Submits the query and waits for its handler.
    void run(const pf::Ref<KRXDataQuery>& query) {
        bool done = false;
        // The handler is delivered on the main queue, so it runs inside the turns pumpUntil makes,
        // on the same thread, and `done` needs no lock.
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::main(),
                                                                           [&] { done = true; });
        ASSERT_TRUE(pumpUntil([&] { return done; }));
    }
    // Station 17 starts from its first track, as the screens start a station, and plays.
    void playStation17() {
        auto first = pf::make<KRXRadioItem>(
            client, RadioTrack::trackWithDictionary(V::dictionary(
                        {{"storeID", 1701}, {"title", "First"}, {"duration", 200}, {"trackInfo", V::dictionary({{"t", 1701}})}})));
        // Shared with the completion: a start that never reports keeps it past this call.
        auto started = std::make_shared<std::optional<int64_t>>();
        client->startPlaybackWithStationStartupTracksCompletionHandler(
            pf::make<KRXRadioStation>(client, radioStation17()), KRXRadioDataClient::Items{first},
            [started](int64_t status, const pf::Ref<pf::Error>&) { *started = status; });
        // Waits for the start's report and also for the client to have no playback query left, so
        // that no request of the start is still under way when a test begins to watch the player.
        ASSERT_TRUE(pumpUntil([&] { return started->has_value() && !client->playbackItemsQuery(); }));
        ASSERT_EQ(*started, std::optional<int64_t>(1));
        ASSERT_TRUE(client->currentPlayingStation());
    }
    static size_t trackRequests() { return radiotest::requestsOf("RadioGetTracksRequest").size(); }

    // Members are built in this order and destroyed in reverse: the client comes last because it
    // needs the service and the player manager in place.
    vtest::TestRoot root;
    radiotest::RadioServiceScope service;
    PlayerScope players;
    pf::Ref<KRXRadioDataClient> client = pf::make<KRXRadioDataClient>();
};

}  // namespace

// Sends one query per case and compares the player's states, the query's outcome and the number of
// requests. With accepted terms the first request gets 134 and the player pauses; the answer sets
// it playing, and the second request finds no scripted outcome left and is served from the
// fixture, which makes two requests and a finished query.
TEST_F(KRXRadioPlayerPaths, ATracksRequestThatCannotBeAnsweredStopsOrPausesThePlayer) {
    WindowScope windows;
    // One guard covers the whole loop, so its 20 seconds are shared by the four cases.
    HangGuard guard;
    // `states` is the complete list of states set on the player, in order, so an extra or repeated
    // change fails a case as a missing one does.
    struct Case {
        const char* name;
        int64_t errorCode;
        std::optional<bool> termsAnswer;  // none: the terms are not asked about
        std::vector<int32_t> states;
        int32_t status;
        std::optional<int64_t> error;     // of a failed query
        size_t requests;
        bool updateRequested;
    };
    const Case cases[] = {
        {"station gone", 130, std::nullopt, {kGXMediaPlayerStateStopped}, kKRXDataQueryStatusFailed, 602, 1, true},
        {"station unknown", 132, std::nullopt, {kGXMediaPlayerStateStopped}, kKRXDataQueryStatusFailed, 602, 1, true},
        // Accepted terms play on and ask for the tracks again, which come this time.
        {"terms accepted", 134, true, {kGXMediaPlayerStatePaused, kGXMediaPlayerStatePlaying},
         kKRXDataQueryStatusFinished, std::nullopt, 2, false},
        // The terms screen's own check fails: the terms stay refused.
        {"terms refused", 134, false, {kGXMediaPlayerStatePaused, kGXMediaPlayerStateStopped},
         kKRXDataQueryStatusFailed, 601, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::RadioServiceStandIn::shared().reset();
        ASSERT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIO_FIXTURES "/radio.json"));
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest",
                                                        V::dictionary({{"status", 3}, {"errorCode", c.errorCode}}));
        // The state is written straight to the field and the record is cleared, so `statesSet`
        // holds just what happens from here on.
        players.player->state = kGXMediaPlayerStatePlaying;
        players.player->statesSet.clear();
        // An empty optional does not compare equal to false, so the station cases script nothing
        // here; the refused terms alone do.
        if (c.termsAnswer == false)
            pf::RadioServiceStandIn::shared().scriptOutcome("RadioTermsCheckRequest", V::dictionary({{"status", 3}, {"errorCode", 5}}));
        int updates = 0;
        // The block is limited to notifications posted by this client and counts into a local of
        // this iteration.
        auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientUpdateRequestNotification, client.get(), nullptr, [&](pf::Notification*) { ++updates; });

        auto query = nextTrackQuery();
        run(query);
        // Removed before the checks, because an ASSERT can leave the function while the block
        // still refers to `updates`.
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        EXPECT_EQ(players.player->statesSet, c.states);
        EXPECT_EQ(query->status(), c.status);
        if (c.error) {
            ASSERT_TRUE(query->error());
            EXPECT_EQ(query->error()->code(), *c.error);
        } else {
            EXPECT_GT(query->results().count(), 0u);
            EXPECT_FALSE(query->error()) << "a query that found its tracks reports no failure";
        }
        EXPECT_EQ(trackRequests(), c.requests);
        // Compares whether an update was requested at all, not how often.
        EXPECT_EQ(updates > 0, c.updateRequested);
        // The terms screen checked the terms once and took its dialog with it.
        EXPECT_EQ(radiotest::requestsOf("RadioTermsCheckRequest").size(), c.termsAnswer ? 1u : 0u);
        EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("RadioTermsController"));
        EXPECT_FALSE(KRXRadioConnectionController::runningInstance());
    }
}

TEST_F(KRXRadioPlayerPaths, DeletingThePlayingStationFromTheModelStopsThePlayer) {
    // A fatal failure in a helper returns from the helper alone; the wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(playStation17());
    // For 17 this gives the hash "h17", the same as the playing station's, in a separate object
    // without a name.
    auto stationWithID = [](int id) {
        return V(pf::make<RadioStation>(V::dictionary({{"stationID", id}, {"stationHash", "h" + std::to_string(id)}})));
    };
    struct Case {
        const char* name;
        V change;
        std::vector<int32_t> states;
    };
    // The deletion of the playing station comes last, as it ends playback. It lists 18 before 17,
    // so looking at the first deleted station is not enough.
    const Case cases[] = {
        {"another station deleted", V::dictionary({{"deleted", V::array({stationWithID(18)})}}), {}},
        {"the playing station updated", V::dictionary({{"updated", V::array({stationWithID(17)})}}), {}},
        {"the playing station deleted", V::dictionary({{"deleted", V::array({stationWithID(18), stationWithID(17)})}}),
         {kGXMediaPlayerStateStopped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.player->state = kGXMediaPlayerStatePlaying;
        players.player->statesSet.clear();
        pf::NotificationCenter::defaultCenter()->postNotification(
            pf::Notification::notificationWithNameObjectUserInfo(RadioModelDidChangeNotification, nullptr, c.change));
        // Gives work queued by the notification time to run; in the cases that expect no change, a
        // wrong stop would show up here.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(players.player->statesSet, c.states);
    }
}

TEST_F(KRXRadioPlayerPaths, ARequestTheServiceAsksToRepeatIsSentAgainThreeSecondsLater) {
    ManualClockScope clock;
    // Two outcomes, one for the first request and one for its repeat, so the query ends in failure
    // and is not served from the fixture.
    for (int i = 0; i < 2; ++i)
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest",
                                                        V::dictionary({{"status", 3}, {"errorCode", 135}}));
    bool done = false;
    auto query = nextTrackQuery();
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::main(),
                                                                       [&] { done = true; });
    // The first answer has come when the query carries its error.
    ASSERT_TRUE(pumpUntil([&] { return bool(query->error()); }));
    // Just short of the delay: 2.9 seconds here and 0.1 below add up to the full 3.
    clock.advance(2.9);
    // A condition that is never met: 50 turns in which a repeat sent too early would reach the
    // service and be counted.
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(trackRequests(), 1u);
    EXPECT_FALSE(done);
    clock.advance(0.1);
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    // The repeat was refused with the same code and no third request followed: the query fails
    // with 601.
    EXPECT_EQ(trackRequests(), 2u);
    EXPECT_EQ(query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(query->error()->code(), 601);
    EXPECT_EQ(players.player->statesSet, std::vector<int32_t>{}) << "a repeat leaves the player alone";
}
