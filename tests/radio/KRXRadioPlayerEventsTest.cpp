/*
 * Checks how the radio client reacts to what the player reports: changes of item, stops, pauses,
 * notifications and stream metadata. Tests play a station, often put a list of their own in the
 * player with hold(), set off the change, and then look at the end reason of the play event, the
 * station's skip count or the calls made to the ad engine. Closed events wait in the client's
 * queue until they are sent to the service, so they are read either from the queue with
 * closedEventOf() or from the recorded requests with reportedEndReasons(). Several tests run a
 * table of cases through one fixture and therefore compare with counts taken before each case.
 */
#include "media/model/GXMediaUtilities.h"
#include "platform/foundation/Notification.h"
#include "platform/media/PFURLAsset.h"
#include "tests/radio/RadioPlaybackSupport.h"
#include "tests/support/JumpingClock.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using V = pf::Value;

class KRXRadioPlayerEventsTest : public radiotest::PlaybackTest {
protected:
    // The list the player holds from now on, playing its first item.
    void hold(KRXRadioDataClient::Items list) {
        // Writes the player's fields directly and posts nothing, so the client is not told of the
        // new list. A test that needs an ad slot for it has to call
        // _updateCurrentAdSlotWithPlayer() itself.
        player->list = GXMediaUtilities::mediaAssetsFromMediaItems(list);
        player->current = 0;
        player->elapsed = 0;
    }
    pf::Ref<KRXRadioPlayEvent> lastEvent() const {
        auto queue = client->jinglePlayEventsQueue();
        // Null when the queue is empty, so callers check it before use.
        return queue.empty() ? nullptr : queue.back();
    }
    // The last closed event of an item.
    pf::Ref<KRXRadioPlayEvent> closedEventOf(const pf::Ref<KRXDataItem>& item) const {
        pf::Ref<KRXRadioPlayEvent> found;
        // Runs through the whole queue without stopping, so the latest match wins when an item was
        // closed more than once. Null means that no closed event is left here, which is also the
        // case once it has been sent.
        for (const auto& event : client->jinglePlayEventsQueue())
            if (event->dataItem() == item && event->isClosed()) found = event;
        return found;
    }
    // The count lives in the shared model and grows from case to case, so tests compare
    // differences.
    uint64_t skipsOf(const pf::Ref<KRXRadioStation>& s) const {
        return RadioModel::sharedModel()->numberOfTracksSkippedForStation(*s->radioStation());
    }
    // The end reasons of an item's events the service was sent, in order; waits for `count` of them.
    std::vector<int64_t> reportedEndReasons(uint64_t storeID, size_t count) const {
        std::vector<int64_t> reasons;
        // Each turn reads all recorded requests again, so the list is cleared first or events
        // would be counted twice. The outcome of the wait is dropped: on a timeout the caller gets
        // a shorter list and has to notice. With a count of 0 the first check succeeds and the
        // call returns what was sent so far.
        spinMainUntil([&] {
            reasons.clear();
            for (const auto& request : radiotest::requestsOf("RadioPlayEventsRequest"))
                for (const auto& station : request["playEvents"]["stations"].dictionaryValue())
                    for (const auto& event : station.second.arrayValue())
                        if (event["storeID"].intValue() == int64_t(storeID)) reasons.push_back(event["endReason"].intValue());
            return reasons.size() >= count;
        });
        return reasons;
    }
    void post(const char* name) { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, player.get()); }

    pf::Ref<KRXRadioStation> s17 = station(17);
    pf::Ref<KRXRadioItem> a = track(1001), b = track(1002), c = track(1003);
};

TEST_F(KRXRadioPlayerEventsTest, OnlyPlayPauseAndRationedSkipsGetThrough) {
    playStation(s17, items({a, b, c}));
    auto* delegate = player->playerDelegate().get();
    ASSERT_TRUE(delegate);
    struct {
        const char* event;
        bool allowed;
    } cases[] = {{"Pause", true}, {"Play", true},     {"SkipNext", true}, {"SkipPrevious", false},
                 {"FFwd", false}, {"Rew", false},     {"SkipBack", false}, {"SkipFwd", false}};
    for (const auto& c : cases) EXPECT_EQ(delegate->playerShouldHandleEvent(player, c.event, 0), c.allowed) << c.event;

    // SkipNext was allowed on the first item. On the last, index 2 in a list of three, there is
    // nothing to skip to, so the same event is refused and logged.
    player->current = int64_t(player->list.size()) - 1;
    LogCapture log({kKRXRadioLogComponent});
    EXPECT_FALSE(delegate->playerShouldHandleEvent(player, "SkipNext", 0));
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Can't skip last song in playlist."));
}

TEST_F(KRXRadioPlayerEventsTest, ARefusedSkipTellsWhy) {
    auto closed = station(19, V::dictionary({{"skipEnabled", false}}));
    playStation(closed, items({a, b, c}));
    std::vector<V> results;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXRadioSkipNotification, client.get(), nullptr,
        [&](pf::Notification* n) { results.push_back(n->userInfo()[KRXRadioSkipResultKey]); });
    // The refused skip posts one result; the allowed pause posts none, so exactly one entry is
    // expected.
    EXPECT_FALSE(player->playerDelegate()->playerShouldHandleEvent(player, "SkipNext", 0));
    EXPECT_TRUE(player->playerDelegate()->playerShouldHandleEvent(player, "Pause", 0));
    // The block writes to a local vector by reference, so it must be unregistered before the test
    // returns.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(results, std::vector<V>{V(3)});
}

TEST_F(KRXRadioPlayerEventsTest, AChangeOfItemClosesItsEventByTheReason) {
    playStation(s17, items({a, b, c}));
    // The index is the player's reason for the change, the value the end reason of the event.
    // Reasons 2 and 3 both give 7, for example, and 4, 5, 8 and 9 all give 2.
    const int64_t expected[] = {1, 10, 7, 7, 2, 2, 5, 5, 2, 2};
    for (uint32_t reason = 0; reason < 10; ++reason) {
        SCOPED_TRACE(reason);
        // New objects each round, because a track that was left is marked RemoveFromPlayback and
        // its closed event may still be in the queue.
        auto leaving = track(3000 + reason), next = track(4000 + reason);
        hold(items({leaving, next}));
        uint64_t skipsBefore = skipsOf(s17);
        player->moveOn(reason);
        auto event = closedEventOf(leaving);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->radioPlayEvent()->endReason, expected[reason]);
        // Only end reason 2 uses up one of the station's skips in this table.
        EXPECT_EQ(skipsOf(s17) - skipsBefore, expected[reason] == 2 ? 1u : 0u);
        EXPECT_EQ(leaving->objectForKey("RemoveFromPlayback"), V(true));
    }
}

// Reason 4 alone would close as 2 and count a skip; after the end was reported it closes as 7 and
// counts none. A ban half a second old turns reason 0 into 9 and does count a skip, while one two
// seconds old leaves it at 1.
TEST_F(KRXRadioPlayerEventsTest, EndsAndBansOverrideTheReason) {
    std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
    SystemClockBack back;
    playStation(s17, items({a, b, c}));
    struct {
        const char* name;
        bool playedToEnd;
        V banned;  // seconds before now, or null
        double wallStep;  // the wall date set forward or back after the ban
        uint32_t reason;
        int64_t endReason;
        uint64_t skips;
    } cases[] = {
        {"played to its end, then next", true, V(), 0, 4, 7, 0},
        {"banned just now", false, V(0.5), 0, 0, 9, 1},
        {"banned a while ago", false, V(2.0), 0, 0, 1, 0},
        {"banned just now, the date then set forward an hour", false, V(0.5), 3600, 0, 9, 1},
        {"banned a while ago, the date then set back an hour", false, V(2.0), -3600, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto leaving = track(5000, V::dictionary({{"likeStatus", c.banned.isNull() ? 0 : -1}})), next = track(5001);
        if (!c.banned.isNull()) {
            // Both stamps, as a ban made here leaves them.
            leaving->setObjectForKey(clock->date().dateByAddingTimeInterval(-c.banned.doubleValue()),
                                     kKRXDataPropertyStationItemBanDate);
            leaving->setObjectForKey(clock->uptime() - c.banned.doubleValue(), KRXRadioUtilites::kBanUptimeKey);
        }
        // Moves the date after both stamps were made, so the two disagree. For the ban half a
        // second old, the date would now give an age of 3600.5 seconds while the uptime still
        // gives 0.5. The expected 9 therefore needs the age to come from uptime. Setting the date
        // back likewise must not make an old ban look new.
        clock->jumpWallDate(c.wallStep);
        hold(items({leaving, next}));
        // Has to come before the move, since the end reason is settled when the item changes.
        if (c.playedToEnd) post(GXMediaPlayerPlaylistAssetPlayedToEndTime);
        uint64_t skipsBefore = skipsOf(s17);
        player->moveOn(c.reason);
        ASSERT_TRUE(closedEventOf(leaving));
        EXPECT_EQ(closedEventOf(leaving)->radioPlayEvent()->endReason, c.endReason);
        EXPECT_EQ(skipsOf(s17) - skipsBefore, c.skips);
    }
}

TEST_F(KRXRadioPlayerEventsTest, TheSameChangeReportedTwiceActsOnce) {
    playStation(s17, items({a, b, c}));
    hold(items({a, b}));
    auto* delegate = player->avDelegate();
    size_t events = client->jinglePlayEventsQueue().size();
    uint64_t skips = skipsOf(s17);
    // Calls the delegate directly, leaving the player on its first item. The second call finds the
    // same item already closed and must not count another skip or close it again.
    delegate->playerCurrentAssetWillChangeWithAVAssetReason(player, nullptr, 4);
    delegate->playerCurrentAssetWillChangeWithAVAssetReason(player, nullptr, 4);
    EXPECT_EQ(skipsOf(s17), skips + 1);
    EXPECT_LE(client->jinglePlayEventsQueue().size(), events + 1);
    EXPECT_EQ(closedEventOf(a)->radioPlayEvent()->endReason, 2);
}

TEST_F(KRXRadioPlayerEventsTest, AnAdCountsAsFinishedWithItsAssetOnlyFromThreeQuarters) {
    playStation(s17, items({a, b, c}));
    // The slot reports a finished ad with its asset's digest, so the asset must be one that loads.
    std::string adPath = root.path() + "/ad.m4a";
    {
        std::ofstream file(adPath, std::ios::binary);
        file << "an ad's bytes";
    }
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(adPath));
    struct {
        double elapsed;
        size_t finished;
    } cases[] = {{100, 0}, {150, 1}};
    // With a length of 200, 100 is half and counts as failed, while 150 is exactly three quarters
    // and counts as finished, so the limit itself is included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // Clears the engine calls of the previous case, which would otherwise end the wait below
        // at once.
        pf::AdmoraStandIn::shared().reset();
        auto spot = ad("spot" + std::to_string(int(c.elapsed)));
        hold(items({a, b}));
        // hold() told the client nothing, so the slot between a and b is made here; the ad is then
        // scheduled into it.
        client->_updateCurrentAdSlotWithPlayer(player);
        ASSERT_TRUE(client->currentAdSlot());
        client->_schedulePolicyEngineAds({spot});
        player->moveOn(2);
        ASSERT_EQ(player->currentItem(), pf::Ref<KRXDataItem>(spot));
        // Set only now that the ad is the current item, so that the figures belong to it and not
        // to the track before.
        player->length = 200;
        player->elapsed = c.elapsed;
        player->moveOn(4, asset);
        // Closed at the move; a tracks request sent meanwhile may carry it off to the service.
        EXPECT_TRUE(closedEventOf(spot));
        // Finished or failed, the engine hears of the ad once its asset's digest is in (or not wanted).
        ASSERT_TRUE(spinMainUntil([&] {
            return !engineCalls("PXAdPolicyEngine_AdFinished").empty() || !engineCalls("PXAdPolicyEngine_AdFailed").empty();
        }));
        EXPECT_EQ(engineCalls("PXAdPolicyEngine_AdFinished").size(), c.finished);
        // Exactly one of the two reports is made for each ad.
        EXPECT_EQ(engineCalls("PXAdPolicyEngine_AdFailed").size(), 1 - c.finished);
    }
}

TEST_F(KRXRadioPlayerEventsTest, AStopClosesByItsReasonAndTheStationsSkips) {
    struct {
        const char* name;
        bool skippable;
        bool playedToEnd;
        uint32_t reason;
        int64_t endReason;
        bool removed;
        // In these cases a track is either removed or kept at the front of the queue with its
        // pause time, never both. The end reason alone does not decide it: the cases for reset
        // mid-track with skips and for previous without skips both close as 2, but only the first
        // removes the track.
        bool pausedInQueue;
    } cases[] = {
        {"none", true, false, 0, 1, true, false},
        {"failed", true, false, 1, 10, true, false},
        {"played to its end", true, false, 2, 7, true, false},
        {"reset after its end", true, true, 7, 7, true, false},
        {"reset mid-track, a skip", true, false, 7, 2, true, false},
        {"reset mid-track, no skips", false, false, 7, 5, false, true},
        {"previous, no skips", false, false, 5, 2, false, true},
        {"other media, no skips", false, false, 6, 5, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = station(c.skippable ? 17 : 19, V::dictionary({{"skipEnabled", c.skippable}}));
        auto first = track(6001), second = track(6002), third = track(6003);
        playStation(s, items({first, second, third}));
        player->elapsed = 33;
        if (c.playedToEnd) post(GXMediaPlayerPlaylistAssetPlayedToEndTime);
        // Store ID 6001 is used in each case and requests pile up, so the number already sent is
        // taken first. The wait after the stop is then for one more.
        size_t sent = reportedEndReasons(6001, 0).size();
        player->stop(c.reason);
        auto reasons = reportedEndReasons(6001, sent + 1);
        ASSERT_EQ(reasons.size(), sent + 1);
        EXPECT_EQ(reasons.back(), c.endReason);
        EXPECT_EQ(first->objectForKey("RemoveFromPlayback").boolValue(), c.removed);
        auto queue = s->radioStation()->trackPlaybackDescriptorQueue();
        // 33 is the elapsed time set above, kept so that the track can be taken up where it
        // stopped.
        bool paused = !queue.empty() && queue[0]->storeID() == 6001 && queue[0]->pauseTime() == 33;
        EXPECT_EQ(paused, c.pausedInQueue);
        EXPECT_FALSE(client->currentAdSlot());
        EXPECT_FALSE(client->currentPlayingStation());
    }
}

TEST_F(KRXRadioPlayerEventsTest, TheMonitorsStopAndPauseCloseAsInactivity) {
    playStation(s17, items({a, b, c}));
    player->elapsed = 33;
    // The notice comes before the pause and changes how that pause closes the event: 6 in place of
    // 3. A new event is opened at once from second 33, where the track stands.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXRadioPlaybackWillPauseDueToInactivityNotification, nullptr);
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    ASSERT_TRUE(lastEvent());
    EXPECT_FALSE(lastEvent()->isClosed());
    EXPECT_EQ(lastEvent()->dataItem(), pf::Ref<KRXDataItem>(a));
    EXPECT_EQ(lastEvent()->radioPlayEvent()->startTimeInTrack, 33);
    // An ordinary pause after that one is a pause again.
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    // The notice holds for one pause only, so this one closes with 3.
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);

    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXRadioPlaybackWillStopDueToInactivityNotification, nullptr);
    // Reason 2 closes with 7 when no notice came before it; after the inactivity notice it gives
    // 8.
    player->stop(2);
    EXPECT_EQ(reportedEndReasons(1001, 3), (std::vector<int64_t>{6, 3, 8}));
}

TEST_F(KRXRadioPlayerEventsTest, MovingOnFromABannedTrackDropsTheSlot) {
    struct {
        const char* name;
        int like;
        size_t ads;
    } cases[] = {{"liked", 0, 1}, {"banned", -1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spot = V::dictionary({{"PXAdIdentifier", std::string("m-") + c.name}, {"PXCreativeType", 5}});
        // Scripted before playback starts, since the request for the slot's ads follows from
        // playing the station.
        pf::AdmoraStandIn::shared().scriptSlotAnswer(V::array({spot}), V::array({spot}));
        // The slot before the second track has an identifier, so the engine is asked for its ads.
        auto first = track(7001, V::dictionary({{"likeStatus", c.like}}));
        auto second = track(7002, V::dictionary({{"adInfo", V::dictionary({{"slotIdentifier", "s7002"}})}}));
        playStation(s17, items({first, second}));
        ASSERT_TRUE(client->currentAdSlot());
        ASSERT_TRUE(spinMainUntil([&] { return !engineCalls("PXAdPolicyEngine_RequestAdsForSlot").empty(); }));
        // The engine answers from its own queue.
        int turns = 0;
        // Lets ten turns pass so that the answer can reach the client before the list is measured.
        // Without this the banned case could pass merely because no ad had arrived yet.
        spinMainUntil([&] { return ++turns > 10; });
        size_t before = player->list.size();
        // Announces the move to the next item. The waiting ad is then put into the list, growing
        // it by one, unless the track being left is banned.
        post(kGXMediaPlayerNextMediaAction);
        EXPECT_EQ(player->list.size() - before, c.ads);
        player->stop(0);
        pf::AdmoraStandIn::shared().reset();
    }
}

TEST_F(KRXRadioPlayerEventsTest, TheFlushIntervalFallsBackTo180Seconds) {
    struct {
        const char* name;
        V configured;
        double interval;
        bool logged;
    } cases[] = {{"zero", V(0), 180, false}, {"missing", V(), 180, true}, {"set", V(60), 60, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        V radio = V::dictionary();
        // The key is left out altogether for the missing case. A configured zero falls back to 180
        // as well, but without a log line.
        if (!row.configured.isNull()) radio.setObjectForKey(row.configured, "play-events-flush-interval-in-seconds");
        useBag(radio);
        LogCapture log({kKRXSystemLog});
        playStation(s17, items({a, b, c}));
        auto timer = client->jinglePlayEventsFlushTimer();
        ASSERT_TRUE(timer);
        EXPECT_EQ(timer->timeInterval(), row.interval);
        EXPECT_TRUE(timer->repeats());
        EXPECT_EQ(log.contains(3, kKRXSystemLog,
                               "Radio failed to get value for play-events-flush-interval-in-seconds, defaulting to "
                               "180.000000 secs."),
                  row.logged);
        player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
        EXPECT_FALSE(client->jinglePlayEventsFlushTimer());
        // The run loop may hold a repeating timer too, so letting go of it is not enough; it has
        // to be invalidated. The test's own reference makes this visible.
        EXPECT_FALSE(timer->isValid());
        player->stop(0);
    }
}

TEST_F(KRXRadioPlayerEventsTest, TheFlushTimerSendsTheClosedEventsWhilePlaying) {
    // Must be in place before playStation(), so that the flush timer is made on the manual clock.
    ManualClockScope clock;
    playStation(s17, items({a, b, c}));
    // Closes an event without changing the item, so there is something to send while playback goes
    // on.
    client->_recordJinglePlayEventWithItemEndReason(a, 7);
    clock.advance(179);
    drain();
    EXPECT_TRUE(radiotest::requestsOf("RadioPlayEventsRequest").empty());
    // 179 and 2 make 181 seconds, just past the interval of 180.
    clock.advance(2);
    // The request starts on the framework's own queue.
    for (int i = 0; i < 2000 && radiotest::requestsOf("RadioPlayEventsRequest").empty(); ++i) {
        pf::RunLoop::main()->runOnce(0);
        // Advancing the manual clock gives another thread no time to run, so this waits in real
        // time, with at most 2000 rounds of a millisecond or more.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(reportedEndReasons(1001, 1), std::vector<int64_t>{7});
}

TEST_F(KRXRadioPlayerEventsTest, AStreamsPingsGoToTheQueueAndTheEngineWithTheirArrivalTime) {
    ManualClockScope clock;
    playStation(s17, items({a, b, c}));
    player->metadata[GXPeriodicMetadataTypeJinglePing] = pf::Bytes{1, 2, 3};
    player->metadata[GXPeriodicMetadataTypeAdPing] = pf::Bytes{9};
    // Holds the loaded metadata back until deliver(), so that arrival and handling lie five
    // seconds apart. The engine's report must carry the earlier time.
    player->deferLoads = true;
    size_t queued = client->jinglePlayEventsQueue().size();
    double arrived = pf::Date::now().timeIntervalSinceReferenceDate();
    post(GXMediaPlayerPeriodicMetadataChanged);
    clock.advance(5);
    player->deliver();
    auto reports = engineCalls("PXAdPolicyEngine_ReportClientEvent");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(pf::format(" 0 %.3f", arrived)), std::string::npos) << reports[0];
    // The jingle ping adds one event to the queue; the ad ping goes to the engine instead.
    EXPECT_EQ(client->jinglePlayEventsQueue().size(), queued + 1);

    // An empty ping is no ping.
    player->metadata[GXPeriodicMetadataTypeAdPing] = pf::Bytes{};
    post(GXMediaPlayerPeriodicMetadataChanged);
    player->deliver();
    EXPECT_EQ(engineCalls("PXAdPolicyEngine_ReportClientEvent").size(), 1u);
}

TEST_F(KRXRadioPlayerEventsTest, SongsAndAdsAreReportedAsTheyPlayAndPause) {
    playStation(s17, items({a, b, c}));
    EXPECT_EQ(engineCalls("PXAdPolicyEngine_DidBeginPlayback").size(), 1u);
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    EXPECT_EQ(engineCalls("PXAdPolicyEngine_DidStopPlayback").size(), 1u);

    auto spot = ad("spot");
    client->_schedulePolicyEngineAds({spot});
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    player->moveOn(2);
    // The ad is already playing when the loop sets Playing again, and that must not count as
    // another start. Loading between the pause and the last Playing must not hide that the ad was
    // paused, so one resume is still reported.
    for (int32_t state : {kGXMediaPlayerStatePlaying, kGXMediaPlayerStatePaused, kGXMediaPlayerStateLoading,
                          kGXMediaPlayerStatePlaying})
        player->setStateWithError(state, nullptr);
    EXPECT_EQ(engineCalls("PXAdPolicyEngine_AdStarted").size(), 1u);
    EXPECT_EQ(engineCalls("PXAdPolicyEngine_AdPaused").size(), 1u);
    EXPECT_EQ(engineCalls("PXAdPolicyEngine_AdResumed").size(), 1u);
    EXPECT_EQ(spot->lastStateRecorded(), kGXMediaPlayerStatePlaying);
}

}  // namespace
