#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "radio/service/KRXRadioClipItem.h"
#include "radio/service/KRXRadioStreamingItem.h"
#include "tests/radio/RadioPlaybackSupport.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <map>

namespace {

using V = pf::Value;

class KRXRadioPlayEventsTest : public radiotest::PlaybackTest {
protected:
    // The station plays with the player at `elapsed` seconds of a 200 s track.
    void playing(double elapsed) {
        // The player's numbers turn up in the events: closing one at `elapsed` 42 gives an end
        // time of 42 and a track duration of 200.
        playStation(s17, items({a, b, c}));
        player->elapsed = elapsed;
        player->length = 200;
    }
    // Returns the station 17 events of the given request, counted from 0 among the play-event
    // requests alone. A request that hasn't been made gives an empty list and not an error, so
    // callers check the size before indexing.
    std::vector<V> sentEvents(size_t request) const {
        auto requests = radiotest::requestsOf("RadioPlayEventsRequest");
        if (request >= requests.size()) return {};
        return requests[request]["playEvents"]["stations"]["17"].arrayValue();
    }

    pf::Ref<KRXRadioStation> s17 = station(17);
    // The store IDs are what the tests recognise events by once they have been turned into request
    // data.
    pf::Ref<KRXRadioItem> a = track(1001), b = track(1002), c = track(1003);
};

TEST_F(KRXRadioPlayEventsTest, EventsDescribeTheirItemByKind) {
    auto stream = pf::make<KRXRadioStreamingItem>(
        client, s17->radioStation(),
        pf::dynamicCast<RadioStreamTrack>(RadioTrack::trackWithDictionary(V::dictionary({{"kind", "stream"}, {"storeID", 7}}))));
    auto clipTrack = RadioTrack::trackWithDictionary(V::dictionary({{"storeID", 9}, {"trackInfo", V::dictionary({{"t", 9}})}}));
    auto clip = pf::make<KRXRadioClipItem>(
        client, pf::dynamicCast<RadioAudioClip>(RadioTrack::trackWithDictionary(V::dictionary({{"kind", "clip"}, {"storeID", 9}}))),
        clipTrack);
    struct {
        const char* name;
        pf::Ref<KRXDataItem> item;
        V metadata;
        int64_t type;
        const char* described;
    } cases[] = {
        {"song", a, V(), 1, "Song"},
        {"clip", clip, V(), 2, "Audio Clip"},
        {"audio ad", ad("x", KRXRadioAdItem::kAudioAd), V(), 5, "Unknown"},
        {"video ad", ad("y", KRXRadioAdItem::kVideoAd), V(), 6, "Unknown"},
        {"other ad", ad("z", 3), V(), 3, "Ad"},
        {"stream", stream, V(), 4, "Unknown"},
        {"stream ping", stream, V(pf::Bytes{1, 2}), 7, "Timed Metadata Ping"},
    };
    // The item's class and kind decide the event type. The two stream rows use the same item and
    // differ only in the timed metadata, which turns type 4 into type 7. Not every type has a
    // name: 4, 5 and 6 are described as "Unknown".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto event = KRXRadioPlayEvent::initWithDataItemTimedMetadata(c.item, c.metadata);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->radioPlayEvent()->type, c.type);
        EXPECT_EQ(event->_trackTypeStr(), c.described);
        EXPECT_FALSE(event->isClosed());
    }
    EXPECT_EQ(KRXRadioPlayEvent::initWithDataItem(a)->radioPlayEvent()->storeID, 1001u);
    // Ads are identified by their external identifier, songs by their store ID.
    EXPECT_EQ(KRXRadioPlayEvent::initWithDataItem(ad("y", 8))->radioPlayEvent()->externalIdentifier, "u-y");
    // A plain item that is neither track, clip, stream nor ad yields no event at all, so callers
    // have to expect null.
    EXPECT_FALSE(KRXRadioPlayEvent::initWithDataItem(pf::make<KRXDataItem>(client)));
}

TEST_F(KRXRadioPlayEventsTest, DurationsAndEndReasonsReadAsText) {
    auto event = KRXRadioPlayEvent::initWithDataItem(a);
    struct {
        double duration;
        const char* text;
    } durations[] = {{125.5, "02:05 (125.500000)"}, {0, "00:00 (0.000000)"}, {3725, "02:05 (3725.000000)"}};
    // Minutes wrap at the hour and fractions are cut off. 3725 s is 1 h 2 min 5 s and reads
    // "02:05", just as 125.5 s does; the figure in brackets tells the two apart.
    for (const auto& d : durations) {
        event->setTrackDuration(d.duration);
        EXPECT_EQ(event->_formatedDuration(), d.text);
    }
    struct {
        int64_t reason;
        V text;
    } reasons[] = {{1, V("Other")}, {7, V("PlayedToEnd")}, {10, V("Failed To Load")}, {0, V()}, {11, V()}};
    // Reasons 0 and 11 have no text and give a null value, not an empty string.
    for (const auto& r : reasons) {
        event->radioPlayEvent()->endReason = r.reason;
        EXPECT_EQ(event->_endReasonStr(), r.text) << r.reason;
    }
}

TEST_F(KRXRadioPlayEventsTest, ClosingTheLastEventTwiceKeepsTheFirstReason) {
    playing(42);
    // Has to exist before the closings below, so that the line logged by the second one is caught.
    LogCapture log({kKRXRadioLogComponent});
    client->_recordJinglePlayEventWithItemEndReason(a, 3);
    // The item's last event is already closed, so this neither changes it nor adds a second one;
    // it only leaves a log line. Reason 3 stays, and the queue still holds one event.
    client->_recordJinglePlayEventWithItemEndReason(a, 7);
    auto queue = client->jinglePlayEventsQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]->radioPlayEvent()->endReason, 3);
    EXPECT_EQ(queue[0]->radioPlayEvent()->endTimeInTrack, 42);
    EXPECT_EQ(queue[0]->trackDuration(), 200);
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent,
                             pf::format("[Reporting] Ignored play event with end reason [%lu] Event [%@]", 7ul, queue[0])));
}

TEST_F(KRXRadioPlayEventsTest, AnItemsOwnStartTimeWinsOverTheOpeners) {
    playing(90);
    auto late = track(1004, V::dictionary({{"startTime", 30}}));  // 30000 ms on the item
    ASSERT_EQ(late->valueForProperty(kKRXDataPropertyStartTime), V(30000.0));
    auto opened = KRXRadioPlayEvent::initWithDataItem(late);
    // Gives the open event a start that differs from the item's own. On closing, the item's 30000
    // ms win and the event starts at 30 s, not 12. The end time is the player's 90 s.
    opened->radioPlayEvent()->startTimeInTrack = 12;
    client->_addPlayEventToQueue(opened);
    client->_recordJinglePlayEventWithItemEndReason(late, 7);
    // Without an open event the closing makes a complete one from 0.
    client->_recordJinglePlayEventWithItemEndReason(b, 2);
    auto queue = client->jinglePlayEventsQueue();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]->radioPlayEvent()->startTimeInTrack, 30);
    EXPECT_EQ(queue[0]->radioPlayEvent()->endTimeInTrack, 90);
    // There is no open event for b, so closing it adds a new one that starts at 0 and is closed
    // from the outset.
    EXPECT_EQ(queue[1]->radioPlayEvent()->startTimeInTrack, 0);
    EXPECT_TRUE(queue[1]->isClosed());
}

TEST_F(KRXRadioPlayEventsTest, PingsGoInFrontOfTheFirstOpenEventWithoutMetadata) {
    auto stream = pf::make<KRXRadioStreamingItem>(
        client, s17->radioStation(),
        pf::dynamicCast<RadioStreamTrack>(RadioTrack::trackWithDictionary(V::dictionary({{"kind", "stream"}, {"storeID", 7}}))));
    auto closed = KRXRadioPlayEvent::initWithDataItem(a);
    // Setting the date by hand is enough to make this event count as closed, so the first ping
    // finds no open event to go in front of.
    closed->radioPlayEvent()->datePlayed = pf::Date::now();
    client->_addPlayEventToQueue(closed);
    client->_insertPlayEventForItemWithTimedMetadata(stream, V(pf::Bytes{1}));  // no open event: at the end
    client->_addPlayEventToQueue(KRXRadioPlayEvent::initWithDataItem(c));
    client->_insertPlayEventForItemWithTimedMetadata(stream, V(pf::Bytes{2}));
    // The queue grows like this: the closed event; then ping 1 behind it; then the open event for
    // c; then ping 2 just before c. Pings therefore keep their own order and stay ahead of the
    // event that is still open.
    auto queue = client->jinglePlayEventsQueue();
    ASSERT_EQ(queue.size(), 4u);
    EXPECT_EQ(queue[0], closed);
    EXPECT_TRUE(queue[1]->radioPlayEvent()->timedMetadata == V(pf::Bytes{1}));
    EXPECT_TRUE(queue[2]->radioPlayEvent()->timedMetadata == V(pf::Bytes{2}));
    EXPECT_EQ(queue[2]->radioPlayEvent()->type, 7);
    EXPECT_EQ(queue[3]->dataItem(), pf::Ref<KRXDataItem>(c));
}

TEST_F(KRXRadioPlayEventsTest, ABatchTakesTheClosedEventsAndLeavesTheOpenOnes) {
    playing(10);
    client->_recordJinglePlayEventWithItemEndReason(a, 7);
    auto open = KRXRadioPlayEvent::initWithDataItem(b);
    client->_addPlayEventToQueue(open);
    // Taking a batch removes the closed events from the queue and returns them in two forms: the
    // event objects, needed to put them back after a failure, and the collection grouped by
    // station that goes into a request.
    auto pending = client->_pendingPlayEventsByClearingQueue();
    ASSERT_EQ(pending.events.size(), 1u);
    const auto& batch = pending.collection;
    EXPECT_EQ(batch->count(), 1u);
    ASSERT_EQ(batch->eventsByStation().size(), 1u);
    EXPECT_EQ(batch->eventsByStation()[0].first, "17");
    EXPECT_EQ(batch->eventsByStation()[0].second[0]["storeID"], V(1001));
    EXPECT_EQ(client->jinglePlayEventsQueue(), std::vector<pf::Ref<KRXRadioPlayEvent>>{open});
    // A second call finds only the open event for b and gives an empty collection, not a null one.
    EXPECT_EQ(client->_pendingPlayEventsByClearingQueue().collection->count(), 0u);
}

TEST_F(KRXRadioPlayEventsTest, AFailedRequestsEventsGoWithTheNextBatch) {
    playing(10);
    // The failure is scripted before the report is made, so the first play-event request is the
    // one that meets it.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioPlayEventsRequest", V::dictionary({{"status", 3}, {"errorCode", 7}}));
    client->_recordJinglePlayEventWithItemEndReason(a, 7);
    client->_reportJinglePlayEventsWithReason("Timer");
    ASSERT_TRUE(spinMainUntil([&] { return client->jinglePlayEventsQueue().size() == 1; }));
    EXPECT_TRUE(client->jinglePlayEventsQueue()[0]->isClosed());

    // At this point the queue holds a, returned by the failure. Closing b adds it behind a, so the
    // second request carries 1001 and then 1002.
    client->_recordJinglePlayEventWithItemEndReason(b, 2);
    client->_reportJinglePlayEventsWithReason("Timer");
    ASSERT_TRUE(spinMainUntil([&] { return radiotest::requestsOf("RadioPlayEventsRequest").size() == 2; }));
    std::vector<V> second = sentEvents(1);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0]["storeID"], V(1001));
    EXPECT_EQ(second[1]["storeID"], V(1002));
    // The date is fixed when the event closes and not when it is sent, so a repeated report names
    // the same time as the first.
    EXPECT_EQ(second[0]["datePlayed"], sentEvents(0)[0]["datePlayed"]);
    // Lets the answer to the second request arrive. Only then does an empty queue mean that the
    // events were accepted, and not merely that they are on their way.
    drain();
    EXPECT_TRUE(client->jinglePlayEventsQueue().empty());
}

// Every request that carries the closed events hands them back when it fails: the next batch
// sends them with the dates they were played on.
TEST_F(KRXRadioPlayEventsTest, EveryRequestThatCarriedEventsPutsThemBackWhenItFails) {
    // The song belongs to a client of its own, separate from the radio client that is asked to
    // make a station from it.
    auto librarySong = [] {
        auto song = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Library", 32));
        song->setObjectForKey("Hello", kKRXDataPropertyName);
        song->setObjectForKey("Adele", kKRXDataPropertyArtistName);
        return song;
    };
    struct Case {
        const char* name;
        const char* failing;  // the request class that carries the events and fails
        // A function and not a finished query, so each round makes a new one when its turn comes.
        std::function<pf::Ref<KRXDataQuery>()> query;
    };
    const Case cases[] = {
        {"a station's next tracks", "RadioGetTracksRequest",
         [&] { return radiotest::makeQuery(kKRXDataQueryTypeItems, {{kKRXDataPropertyStation, V(s17)}}); }},
        {"the history", "RadioGetHistoryRequest",
         [] { return radiotest::makeQuery(kKRXDataQueryTypeItems, {{kKRXDataPropertyHistory, V(true)}}); }},
        {"the first track of a station from a library song", "RadioGetTracksRequest",
         [&] { return radiotest::makeQuery(kKRXRadioQueryTypeAddStation, {{kKRXDataPropertyQueryFilterData, V(librarySong())}}); }},
    };
    playing(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up in the journal over the rounds, so each round notes the counts first
        // and compares against them later.
        const size_t carriedBefore = radiotest::requestsOf(c.failing).size();
        const size_t sentBefore = radiotest::requestsOf("RadioPlayEventsRequest").size();
        // The queue is empty when a round begins, so this makes a new closed event for a each
        // time, played at the moment of this call.
        client->_recordJinglePlayEventWithItemEndReason(a, 7);
        ASSERT_EQ(client->jinglePlayEventsQueue().size(), 1u);
        pf::Ref<KRXRadioPlayEvent> played = client->jinglePlayEventsQueue()[0];
        const std::optional<pf::Date> datePlayed = played->radioPlayEvent()->datePlayed;
        pf::RadioServiceStandIn::shared().scriptOutcome(c.failing, V::dictionary({{"status", 3}, {"errorCode", 7}}));

        pf::Ref<KRXDataQuery> query = c.query();
        bool done = false;
        // The handler is queued on the main queue, which the wait below keeps running. It sets a
        // local by reference, so the round must not move on before it has run.
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 0, pf::DispatchQueue::main(), [&] { done = true; });
        ASSERT_TRUE(spinMainUntil([&] { return done; }));
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFailed);
        EXPECT_TRUE(query->error()) << "a refused request is told as a failure";
        std::vector<V> carriers = radiotest::requestsOf(c.failing);
        ASSERT_EQ(carriers.size(), carriedBefore + 1);
        std::vector<V> carried = carriers.back()["playEvents"]["stations"]["17"].arrayValue();
        ASSERT_EQ(carried.size(), 1u) << "the failed request carried the event";
        // Compares references: the very same event object has to come back, and not a copy made
        // from the request data.
        ASSERT_EQ(client->jinglePlayEventsQueue(), std::vector<pf::Ref<KRXRadioPlayEvent>>{played});

        client->_reportJinglePlayEventsWithReason("Timer");
        // No failure is scripted for this request, so it goes through and the queue is empty after
        // the drain.
        ASSERT_TRUE(spinMainUntil([&] { return radiotest::requestsOf("RadioPlayEventsRequest").size() == sentBefore + 1; }));
        std::vector<V> sent = sentEvents(sentBefore);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["storeID"], V(1001));
        EXPECT_EQ(sent[0]["datePlayed"], carried[0]["datePlayed"]);
        EXPECT_EQ(played->radioPlayEvent()->datePlayed, datePlayed);
        drain();
        EXPECT_TRUE(client->jinglePlayEventsQueue().empty());
    }
}

// Two requests that carry events are out at once and both fail, the earlier first (as a lost
// connection fails them): the events come back in the order they were played, and the bound
// drops the oldest of them, not the newest.
TEST_F(KRXRadioPlayEventsTest, OverlappingFailedRequestsGiveTheirEventsBackOldestFirst) {
    playing(10);
    client->_recordJinglePlayEventWithItemEndReason(a, 7);
    // Taken out but not settled, this batch stands for a request still on its way. The next
    // closing then goes into a batch of its own, and two are out at once.
    auto earlier = client->_pendingPlayEventsByClearingQueue();
    client->_recordJinglePlayEventWithItemEndReason(b, 7);
    auto later = client->_pendingPlayEventsByClearingQueue();
    // The earlier batch returns first and the later one second. If each were simply put at the
    // front, the queue would read b, a; it has to read a, b.
    client->_settlePendingPlayEvents(earlier, false);
    client->_settlePendingPlayEvents(later, false);
    std::vector<pf::Ref<KRXRadioPlayEvent>> played{earlier.events[0], later.events[0]};
    EXPECT_EQ(client->jinglePlayEventsQueue(), played);

    // The queue at its bound of 500 with the newest in front of a still older request's events.
    auto queued = client->_pendingPlayEventsByClearingQueue();
    // Three batches are now out in the order played: `queued` with a and b, `newest` with c, and
    // `newer` with the 497 from the loop. Together they make 2 + 1 + 497 = 500, exactly the bound.
    client->_recordJinglePlayEventWithItemEndReason(c, 7);
    auto newest = client->_pendingPlayEventsByClearingQueue();
    std::vector<pf::Ref<KRXRadioItem>> heard;
    for (uint64_t i = 0; i < 497; ++i) {
        heard.push_back(track(2000 + i));
        client->_recordJinglePlayEventWithItemEndReason(heard.back(), 7);
    }
    auto newer = client->_pendingPlayEventsByClearingQueue();
    ASSERT_EQ(newer.events.size(), 497u);
    // Settled out of order on purpose: c first, then the older a and b, then the 497. The queue
    // has to sort them by when they were played, so c ends at index 2, behind a and b.
    client->_settlePendingPlayEvents(newest, false);
    client->_settlePendingPlayEvents(queued, false);
    client->_settlePendingPlayEvents(newer, false);
    std::vector<pf::Ref<KRXRadioPlayEvent>> kept = client->jinglePlayEventsQueue();
    ASSERT_EQ(kept.size(), 500u);
    EXPECT_EQ(kept.front(), played[0]) << "nothing dropped yet";
    EXPECT_EQ(kept[2], newest.events[0]);
    EXPECT_EQ(kept.back(), newer.events.back());
    // One more pushes the oldest out.
    client->_recordJinglePlayEventWithItemEndReason(a, 2);
    auto one = client->_pendingPlayEventsByClearingQueue();
    // This is the 501st event. The bound is applied after it has been put in order at the end, so
    // the one dropped is the first a at the front, and b moves up to take its place.
    client->_settlePendingPlayEvents(one, false);
    kept = client->jinglePlayEventsQueue();
    ASSERT_EQ(kept.size(), 500u);
    EXPECT_EQ(kept.front(), played[1]) << "the oldest, a's first, is the one dropped";
    EXPECT_EQ(kept.back(), one.events.back());
}

TEST_F(KRXRadioPlayEventsTest, ClosedEventsGoWithTheStationTheyWereHeardOn) {
    // Station 17 plays until it stops; the stop's request fails, so its events wait.
    playing(50);
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioPlayEventsRequest", V::dictionary({{"status", 3}, {"errorCode", 7}}));
    // Stopping closes the event for a on station 17 and reports it. That request fails, so the
    // wait below ends once the closed event is back in the queue.
    player->stop(0);
    ASSERT_TRUE(spinMainUntil([&] {
        auto queue = client->jinglePlayEventsQueue();
        return !queue.empty() && queue.front()->isClosed();
    }));
    // Marks the end of the journal so far. The failed request also lists the event for station 17
    // and must not be counted among those sent later.
    const size_t before = pf::RadioServiceStandIn::shared().journal().size();
    // Then station 18 plays a track to its end, and the events are sent, with whatever request
    // carries them.
    auto d = track(1004);
    // The active station is now 18 while an event from 17 still waits. It has to be sent under 17,
    // which means the station is kept with the event and isn't looked up at sending time.
    playStation(station(18), items({d}));
    client->_recordJinglePlayEventWithItemEndReason(d, 7);
    client->_reportJinglePlayEventsWithReason("Timer");
    std::map<std::string, std::vector<V>> sent;  // station: store IDs
    ASSERT_TRUE(spinMainUntil([&] {
        // Each poll reads the journal again from the mark, so the map is emptied first; otherwise
        // an event would be counted once per poll.
        sent.clear();
        auto journal = pf::RadioServiceStandIn::shared().journal();
        // Looks through requests of every kind and not just play-event requests, since others,
        // such as the one for a station's next tracks, can carry the events too.
        for (size_t i = before; i < journal.size(); ++i)
            for (const auto& [key, events] : journal[i]["playEvents"]["stations"].dictionaryValue())
                for (const V& event : events.arrayValue()) sent[key].push_back(event["storeID"]);
        return sent.size() == 2;
    }));
    EXPECT_EQ(sent["17"], std::vector<V>{V(1001)});
    EXPECT_EQ(sent["18"], std::vector<V>{V(1004)});
}

TEST_F(KRXRadioPlayEventsTest, RequeuedEventsAreCapped) {
    playing(10);
    for (int round = 0; round < 3; ++round) {
        // Each round scripts a failure of its own, so all three requests fail and nothing leaves
        // the queue by being sent.
        pf::RadioServiceStandIn::shared().scriptOutcome("RadioPlayEventsRequest", V::dictionary({{"status", 3}, {"errorCode", 7}}));
        for (int i = 0; i < 200; ++i) client->_recordJinglePlayEventWithItemEndReason(track(uint64_t(5000 + round * 200 + i)), 7);
        client->_reportJinglePlayEventsWithReason("Timer");
        // The queue holds 200 events after the first round, 400 after the second, and 500 instead
        // of 600 after the third.
        size_t expected = std::min<size_t>(500, size_t(200 * (round + 1)));
        ASSERT_TRUE(spinMainUntil([&] { return client->jinglePlayEventsQueue().size() == expected; }));
    }
    // The oldest went first.
    EXPECT_EQ(client->jinglePlayEventsQueue().front()->radioPlayEvent()->storeID, 5100u);
}

}  // namespace
