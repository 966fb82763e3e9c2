#include "tests/radio/RadioPlaybackSupport.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRadioPlaybackTest : public radiotest::PlaybackTest {
protected:
    std::vector<V> trackRequests() const { return radiotest::requestsOf("RadioGetTracksRequest"); }
    // Scripts one failing answer for each coming request, so the count fixes how many tries in a
    // row fail. With 3, a first try and two retries all fail.
    void failNextTrackRequests(int count) {
        for (int i = 0; i < count; ++i)
            pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest", V::dictionary({{"status", 3}, {"errorCode", 7}}));
    }

    // Googletest builds a new fixture object for each test, so marks that one test leaves on these
    // tracks, such as RemoveFromPlayback, do not reach the next.
    pf::Ref<KRXRadioStation> s17 = station(17);
    pf::Ref<KRXRadioItem> a = track(1001), b = track(1002), c = track(1003);
};

// ---- Start --------------------------------------------------------------------------------------

TEST_F(KRXRadioPlaybackTest, StartingTheStationOfThePlayingTrackKeepsThePlayer) {
    playStation(s17, items({a}));
    ASSERT_EQ(player->currentItem(), pf::Ref<KRXDataItem>(a));
    // Taken after playStation(), so that its own work stays out of the comparison.
    int listsBefore = player->listsSet;
    size_t requestsBefore = trackRequests().size();
    player->statesSet.clear();

    auto other = station(17);  // the station's own copy, as a screen holds it
    auto x = track(2001), y = track(2002);
    Completion completion;
    start(other, items({a, x, y}), completion);
    // Checked before drain(): the new station object must be current as soon as start() returns,
    // ahead of its completion.
    EXPECT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(other));
    // Completed on the next turn, before the station's tracks came.
    drain();
    ASSERT_EQ(completion.calls.size(), 1u);
    // The results seen in these tests are 1 for a start that played, 0 for one that failed with an
    // error, and 2 for one that was superseded or shut down.
    EXPECT_EQ(completion.calls[0].first, 1);
    EXPECT_FALSE(completion.calls[0].second);
    // No new list and no state change means that only the tracks behind the playing one were
    // exchanged and the playing track was not interrupted.
    EXPECT_EQ(player->listsSet, listsBefore);
    EXPECT_TRUE(player->statesSet.empty());
    EXPECT_EQ(player->currentItem(), pf::Ref<KRXDataItem>(a));
    std::vector<V> expected{V(1001), V(2001), V(2002)};
    std::vector<V> ids = listIDs();
    // Fetched tracks may already stand behind the three given ones, so only the first three are
    // compared. Without the size check, resize() could pad a short list with null values.
    ASSERT_GE(ids.size(), 3u);
    ids.resize(3);
    EXPECT_EQ(ids, expected);
    // The playing track's event closed as a change of item and a new one opened where it stands.
    auto queue = client->jinglePlayEventsQueue();
    ASSERT_FALSE(queue.empty());
    EXPECT_FALSE(queue.back()->isClosed());
    EXPECT_EQ(queue.back()->dataItem(), pf::Ref<KRXDataItem>(a));

    ASSERT_TRUE(spinMainUntil([&] { return !client->playbackItemsQuery(); }));
    // The start brought its own tracks and still asks the station once for more.
    EXPECT_EQ(trackRequests().size(), requestsBefore + 1);
    EXPECT_GT(player->list.size(), 3u);
}

// The counterpart of the test above: the given list has nothing to follow the playing track, so
// the player is not kept but stopped and given a new list. Only the first state is compared, as
// the restart may add others.
TEST_F(KRXRadioPlaybackTest, StartingWithOnlyThePlayingTrackRebuildsThePlayer) {
    playStation(s17, items({a}));
    int listsBefore = player->listsSet;
    player->statesSet.clear();
    Completion completion;
    start(s17, items({a}), completion);
    ASSERT_TRUE(spinMainUntil([&] { return !completion.calls.empty(); }));
    EXPECT_EQ(completion.calls[0].first, 1);
    ASSERT_FALSE(player->statesSet.empty());
    EXPECT_EQ(player->statesSet[0], kGXMediaPlayerStateStopped);
    EXPECT_GT(player->listsSet, listsBefore);
}

TEST_F(KRXRadioPlaybackTest, ASecondStartSupersedesTheFirst) {
    Completion first, second;
    start(s17, std::nullopt, first);
    start(s17, std::nullopt, second);
    ASSERT_TRUE(spinMainUntil([&] { return !second.calls.empty(); }));
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].first, 2);
    EXPECT_FALSE(first.calls[0].second);
    EXPECT_EQ(second.calls[0].first, 1);
    // Gives a late answer the chance to complete either start a second time; each must be called
    // exactly once.
    drain();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(second.calls.size(), 1u);
}

// The service's stand-in answers a first request with two tracks: the player asks for more once
// the last of them plays.
TEST_F(KRXRadioPlaybackTest, TracksAreFetchedWhenTheLastOneComesOn) {
    Completion completion;
    start(s17, std::nullopt, completion);
    // Waits for the query as well as the completion, so that the request count and the list have
    // settled.
    ASSERT_TRUE(spinMainUntil([&] { return !completion.calls.empty() && !client->playbackItemsQuery(); }));
    auto requests = trackRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(player->list.size(), 2u);
    EXPECT_EQ(player->endAction, 1);
    EXPECT_EQ(player->errorBehaviour, 1u);
    EXPECT_FALSE(player->shuffled);
    EXPECT_EQ(player->repeat, 0);
    EXPECT_EQ(queueIDs(s17), (std::vector<uint64_t>{1001, 1002}));

    // Going from 1001 to 1002 leaves nothing behind the current track, which sets off the second
    // request. The list goes from {1001, 1002} to {1002, 1003}; its size stays 2, so the ID at
    // index 1 is what proves the append.
    player->moveOn(2);
    ASSERT_TRUE(spinMainUntil([&] { return trackRequests().size() == 2 && !client->playbackItemsQuery(); }));
    EXPECT_EQ(trackRequests()[1]["reasonType"], V(3));
    EXPECT_EQ(player->list.size(), 2u);  // the played track was purged, the new one appended
    EXPECT_EQ(listIDs()[1], V(1003));
}

TEST_F(KRXRadioPlaybackTest, NoTracksFailTheStartWithTheQueryError) {
    failNextTrackRequests(1);
    Completion completion;
    start(s17, std::nullopt, completion);
    ASSERT_TRUE(spinMainUntil([&] { return !completion.calls.empty(); }));
    EXPECT_EQ(completion.calls[0].first, 0);
    EXPECT_TRUE(completion.calls[0].second);
    // A failed start must not hand the player a list.
    EXPECT_EQ(player->listsSet, 0);
}

TEST_F(KRXRadioPlaybackTest, TheLateAnswerOfASupersededStartChangesNothing) {
    Completion first, second;
    start(s17, std::nullopt, first);
    auto other = station(18);
    auto x = track(2001), y = track(2002);
    start(other, items({x, y}), second);
    ASSERT_TRUE(spinMainUntil([&] { return !second.calls.empty() && !client->playbackItemsQuery(); }));
    drain();
    EXPECT_EQ(first.calls[0].first, 2);
    EXPECT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.calls[0].first, 1);
    EXPECT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(other));
    for (const auto& id : listIDs()) EXPECT_NE(id, V(1001));
}

// ---- Scheduling -----------------------------------------------------------------------------------

TEST_F(KRXRadioPlaybackTest, AppendingAfterTheLastItemMakesTheSlotToTheNewTracks) {
    playStation(s17, items({a}));
    // Drops whatever follows the playing track, so that the appended tracks come directly behind
    // it and the slot lies between a and b.
    player->list.resize(1);
    player->current = 0;
    client->_appendTracks({}); // nothing to place a slot before
    EXPECT_FALSE(client->currentAdSlot());
    client->_appendTracks(items({b, c}));
    auto slot = client->currentAdSlot();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->preceedingItem(), pf::Ref<KRXDataItem>(a));
    EXPECT_EQ(slot->subsequentItem(), pf::Ref<KRXDataItem>(b));
    EXPECT_EQ(player->list.size(), 3u);
}

TEST_F(KRXRadioPlaybackTest, PurgingAllStationsKeepsOnlyThePlayingTrack) {
    playStation(s17, items({a, b, c}));
    client->_schedulePolicyEngineAds({ad("ad1")});
    ASSERT_EQ(listIDs()[1], V("ad"));
    size_t requestsBefore = trackRequests().size();

    // Null stands for all stations. Tracks 1002 and 1003 leave both the queue and the list. The ad
    // stays in the list, and as it follows the playing track the player still has something to go
    // on to.
    client->purgeCachedTracksForStation(nullptr);
    EXPECT_EQ(queueIDs(s17), (std::vector<uint64_t>{1001}));
    EXPECT_EQ(listIDs(), (std::vector<V>{V(1001), V("ad")}));

    // Without the ad the playing track is the last: new tracks are fetched.
    player->list.resize(1);
    client->purgeCachedTracksForStation(nullptr);
    ASSERT_TRUE(spinMainUntil([&] { return trackRequests().size() > requestsBefore && !client->playbackItemsQuery(); }));
    EXPECT_GT(player->list.size(), 1u);
}

TEST_F(KRXRadioPlaybackTest, FailedFollowUpsAreRetriedThenStopThePlayer) {
    struct {
        int retries;
        // The first try plus the retries: 2 retries make 3 requests.
        size_t requests;
    } cases[] = {{0, 1}, {2, 3}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.retries);
        useBag(V::dictionary({{"max-get-tracks-retry-count", row.retries}}));
        // The wait below ends as soon as a failure dialog is up, so one left from earlier would
        // end it before the retries ran.
        dismissFailureDialogs();
        playStation(s17, items({a, b, c}));
        size_t before = trackRequests().size();
        // Fails exactly the expected requests. One retry too many would show in the request count.
        failNextTrackRequests(int(row.requests));
        player->statesSet.clear();
        client->_fetchAndAppendTracks();
        ASSERT_TRUE(spinMainUntil([&] { return failureDialogUp(); }));
        drain();
        EXPECT_EQ(trackRequests().size() - before, row.requests);
        EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier(KRXRadioUtilites::kGenericDialogIdentifier));
        dismissFailureDialogs();
        // The whole vector is compared: the player is stopped once and gets no other state.
        EXPECT_EQ(player->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped});
        EXPECT_FALSE(client->currentPlayingStation());
    }
}

TEST_F(KRXRadioPlaybackTest, AnItemLeavesTheQueueOnce) {
    playStation(s17, items({a, b, c}));
    auto again = track(1002);  // the same song scheduled twice
    // The queue now holds 1001, 1002, 1002. The first removal takes one entry for 1002; the
    // repeated one for the same item takes nothing, although the other entry has the same store
    // ID.
    RadioModel::sharedModel()->setTrackPlaybackDescriptorQueueForStation(
        KRXRadioDataClient::_trackPlaybackDescriptorsWithItems(items({a, b, again})), *s17->radioStation());
    client->_removeItemFromTracksForPlayback(b);
    client->_removeItemFromTracksForPlayback(b);
    EXPECT_EQ(queueIDs(s17), (std::vector<uint64_t>{1001, 1002}));
    EXPECT_EQ(b->objectForKey("RemoveFromPlayback"), V(true));
}

TEST_F(KRXRadioPlaybackTest, DescriptorsMatchByStoreIDDateAndTrackInfo) {
    // A null value here leaves the track without the expiration date it would otherwise have.
    auto undated = [&](uint64_t id) {
        return track(id, V::dictionary({{"expirationDate", V()}}));
    };
    // Index 0 is the dated track 1001, index 1 the undated 1005; the cases refer to these
    // positions.
    auto descriptors = KRXRadioDataClient::_trackPlaybackDescriptorsWithItems(items({a, undated(1005)}));
    struct {
        const char* name;
        pf::Ref<KRXDataItem> item;
        int match;  // index into descriptors, -1 for none
    } cases[] = {
        {"same track", track(1001), 0},
        {"both without a date", undated(1005), 1},
        {"other date", track(1001, V::dictionary({{"expirationDate", pf::Date(1)}})), -1},
        {"other store ID", track(1009), -1},
        {"no track info", track(1001, V::dictionary({{"trackInfo", V()}})), -1},
        {"other track info", track(1001, V::dictionary({{"trackInfo", V::dictionary({{"t", 2}})}})), -1},
        {"an ad", ad("x"), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Store ID, date and track info must all agree. Two missing dates count as equal, while an
        // item without track info does not match a descriptor that has it.
        auto found = KRXRadioDataClient::_correspondingDescriptorForItemWithDescriptors(c.item, descriptors);
        EXPECT_EQ(found, c.match < 0 ? nullptr : descriptors[size_t(c.match)]);
    }
    // An ad gets no descriptor, so positions in the descriptor queue need not line up with
    // positions in the player's list.
    EXPECT_EQ(KRXRadioDataClient::_trackPlaybackDescriptorsWithItems(items({ad("x"), a})).size(), 1u);
}

TEST_F(KRXRadioPlaybackTest, AnUpcomingTrackWithoutItsDescriptorLeavesThePlayer) {
    playStation(s17, items({a, b, c}));
    client->_schedulePolicyEngineAds({ad("ad1")});
    // The new queue leaves out 1002. The ad has no descriptor either, yet it must stay: only
    // tracks are judged by the queue.
    RadioModel::sharedModel()->setTrackPlaybackDescriptorQueueForStation(
        KRXRadioDataClient::_trackPlaybackDescriptorsWithItems(items({a, c})), *s17->radioStation());
    client->_unscheduleUpcomingItemsWithoutCorrespondingDescriptors();
    EXPECT_EQ(listIDs(), (std::vector<V>{V(1001), V("ad"), V(1003)}));
}

TEST_F(KRXRadioPlaybackTest, ANewCurrentItemIsMarkedAndGetsItsSlotAndEvent) {
    playStation(s17, items({a, b, c}));
    // The queue moves along with the player: the entry for 1001 goes, and 1002 comes to the front
    // as the current one.
    player->moveOn(4);
    auto queue = s17->radioStation()->trackPlaybackDescriptorQueue();
    ASSERT_GE(queue.size(), 2u);
    EXPECT_EQ(queue[0]->storeID(), 1002u);
    EXPECT_TRUE(queue[0]->isCurrent());
    EXPECT_FALSE(queue[1]->isCurrent());
    auto slot = client->currentAdSlot();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->preceedingItem(), pf::Ref<KRXDataItem>(b));
    auto events = client->jinglePlayEventsQueue();
    ASSERT_FALSE(events.empty());
    // The newest event is at the back; it belongs to the new item and stays open while that item
    // plays.
    EXPECT_EQ(events.back()->dataItem(), pf::Ref<KRXDataItem>(b));
    EXPECT_FALSE(events.back()->isClosed());
}

TEST_F(KRXRadioPlaybackTest, ShuttingDownStopsOnlyRadioPlayback) {
    playStation(s17, items({a, b}));
    player->statesSet.clear();
    client->_shutDownPlayback();
    EXPECT_EQ(player->statesSet, std::vector<int32_t>{kGXMediaPlayerStateStopped});
    EXPECT_FALSE(client->currentPlayingStation());
    EXPECT_FALSE(client->playbackItemsQuery());
    // Nothing of the station player reaches the client any more.
    size_t requests = trackRequests().size();
    // With one item left, a client still listening would see its last track playing and could
    // fetch more or start the flush timer. The checks below rule out both.
    player->list.resize(1);
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    drain();
    EXPECT_EQ(trackRequests().size(), requests);
    EXPECT_FALSE(client->jinglePlayEventsFlushTimer());
    EXPECT_FALSE(client->currentPlayingStation());
}

TEST_F(KRXRadioPlaybackTest, AnEditedStationReplacesOnlyAPlayingOne) {
    auto edited = station(17);
    // With nothing playing there is no station to replace, so the call must not make one current.
    // Null is ignored as well, as the last check shows.
    client->_setActivePlaybackStation(edited);
    EXPECT_FALSE(client->currentPlayingStation());
    playStation(s17, items({a, b}));
    client->_setActivePlaybackStation(edited);
    EXPECT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(edited));
    client->_setActivePlaybackStation(nullptr);
    EXPECT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(edited));
}

// ---- The end of playback -------------------------------------------------------------------------

TEST_F(KRXRadioPlaybackTest, TheEndOfPlaybackHandsThePlayerBack) {
    playStation(s17, items({a, b, c}));
    ASSERT_TRUE(player->playerDelegate());
    // The refusal shows that the radio's own delegate is answering, which must be gone after the
    // stop.
    EXPECT_FALSE(player->playerDelegate()->playerShouldHandleEvent(player, "FFwd", 0));
    player->stop(0);
    EXPECT_FALSE(player->playerDelegate());
    EXPECT_FALSE(client->currentAdSlot());
}

TEST_F(KRXRadioPlaybackTest, AnswersAfterTheEndOfPlaybackChangeNothing) {
    Completion pending;
    start(s17, std::nullopt, pending);
    client->_shutDownPlayback();
    ASSERT_TRUE(spinMainUntil([&] { return !pending.calls.empty(); }));
    // Shutting down completes a waiting start with the same result as being superseded.
    EXPECT_EQ(pending.calls[0].first, 2);

    // Ads and tracks asked for before the stop arrive after it.
    V spot = V::dictionary({{"PXAdIdentifier", "late"}, {"PXCreativeType", 5}});
    pf::AdmoraStandIn::shared().scriptSlotAnswer(V::array({spot}), V::array(), 0);
    playStation(s17, items({a, b, c}));
    client->_fetchAndAppendTracks();
    // Stops in the same turn as the fetch, while its answer is still outstanding.
    player->stop(0);
    int listsSet = player->listsSet;
    size_t listSize = player->list.size();
    int turns = 0;
    // There is no event to wait for when nothing should happen, so the condition just counts: it
    // becomes true on the 21st check, leaving time for late answers.
    spinMainUntil([&] { return ++turns > 20; });
    EXPECT_EQ(player->listsSet, listsSet);
    EXPECT_EQ(player->list.size(), listSize);
    EXPECT_FALSE(client->currentPlayingStation());
    EXPECT_TRUE(pf::AdmoraStandIn::shared().claimedAds().empty());
    EXPECT_EQ(pending.calls.size(), 1u);
}

}  // namespace
