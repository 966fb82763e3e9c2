#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioRecords.h"
#include "platform/radio/RadioRequests.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/store/QVLookupItem.h"
#include "tests/support/CallbackInbox.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

using Inbox = vtest::CallbackInbox;

// Joins titles with no separator, so "ab" means track a followed by track b.
std::string titles(const RadioTracks& tracks) {
    std::string out;
    for (const auto& track : tracks) out += track->title();
    return out;
}

// Every name is followed by a space, which is why the expected notes below end in one and why an
// empty list adds nothing.
std::string stationNames(const pf::Value& stations) {
    std::string out;
    for (const auto& station : stations.arrayValue()) out += station.objectValueAs<RadioStation>()->name() + " ";
    return out;
}

// Loads the fixture afresh for each test, so edits, scripted outcomes and track positions do not
// carry over. The root and the clock are members and so are in place before SetUp runs and until
// after TearDown.
class RadioFramework : public ::testing::Test {
protected:
    void SetUp() override {
        pf::RadioServiceStandIn::shared().reset();
        ASSERT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(std::string(VIMMERA_RADIO_FIXTURES) + "/radio.json"));
    }
    void TearDown() override { pf::RadioServiceStandIn::shared().reset(); }

    // Synchronises and answers "version changed".
    std::string sync() {
        Inbox inbox;
        auto request = pf::make<RadioSyncRequest>();
        request->startWithCompletionHandler([&](uint64_t version, bool changed, const pf::Ref<pf::Error>& error) {
            inbox.add(std::to_string(version) + " " + (changed ? "YES" : "NO") + (error ? " error" : ""));
        });
        // The handler writes to a local inbox, so the function must not return before the callback
        // has arrived.
        EXPECT_TRUE(inbox.waitFor(1));
        EXPECT_TRUE(inbox.offMainThread);
        return inbox.at(0);
    }

    // Returns status, error code and titles. "1 0 ab" is an answer with tracks a and b; "3 130 "
    // is a refusal, ending in a space because no titles follow.
    std::string tracks(const pf::Ref<RadioStation>& station, int64_t count) {
        Inbox inbox;
        auto request = pf::make<RadioGetTracksRequest>(station, RadioModel::sharedModel()->globalVersion());
        request->setNumberOfTracks(count);
        // The handler is given the response only, so it holds the request as well to read the
        // status and error code from it.
        request->startWithCompletionHandler([&, request](const pf::Ref<RadioGetTracksResponse>& response) {
            inbox.add(std::to_string(request->status()) + " " + std::to_string(request->errorCode()) + " " +
                      titles(response->tracksForStation(*station)));
        });
        EXPECT_TRUE(inbox.waitFor(1));
        return inbox.at(0);
    }

    vtest::TestRoot root;
    ManualClockScope clock;
};

}  // namespace

TEST_F(RadioFramework, SynchronisationKeepsOneObjectPerStationAndAnnouncesOnlyChanges) {
    // The observer's block may run on a different thread from the test body, so both take the
    // mutex before touching the list.
    std::vector<std::string> notes;
    std::mutex notesMutex;
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        RadioModelDidChangeNotification, nullptr, nullptr, [&](pf::Notification* note) {
            std::lock_guard lock(notesMutex);
            notes.push_back("inserted " + stationNames(note->userInfo()["inserted"]) + "updated " +
                            stationNames(note->userInfo()["updated"]) + "deleted " + stationNames(note->userInfo()["deleted"]));
        });
    EXPECT_EQ(sync(), "1 YES");
    // The version rises even when nothing changed; the flag tells the two cases apart. This sync
    // posts no note, so only two are expected at the end.
    EXPECT_EQ(sync(), "2 NO");
    auto model = RadioModel::sharedModel();
    auto held = model->stationWithID(18);
    ASSERT_TRUE(held);

    // Drops station 19 and renames 18, leaving 17 alone. The next note must name one deleted and
    // one updated station and say nothing of 17.
    pf::RadioServiceStandIn::shared().editFixture([](pf::Value& fixture) {
        pf::Value stations = pf::Value::array();
        for (pf::Value station : fixture["stations"].arrayValue()) {
            if (station["stationID"].intValue() == 19) continue;
            if (station["stationID"].intValue() == 18) station.setObjectForKey("Renamed", "name");
            stations.append(station);
        }
        fixture.setObjectForKey(stations, "stations");
    });
    EXPECT_EQ(sync(), "3 YES");
    // Compares the references, not the contents: code that holds a station across a sync sees the
    // new name in the same object.
    EXPECT_EQ(model->stationWithID(18), held) << "updated in place";
    EXPECT_EQ(held->name(), "Renamed");
    // The block refers to locals of this test, so it must be removed before they go out of scope.
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    {
        std::lock_guard lock(notesMutex);
        EXPECT_EQ(notes, (std::vector<std::string>{"inserted Seventeen Eighteen Nineteen updated deleted ",
                                                   "inserted updated Renamed deleted Nineteen "}));
    }

    // Builds a second model from the file, which shows that sync saved the version and stations
    // and did not just change the shared model in memory.
    auto reread = RadioModel::modelReadFromFile();
    EXPECT_EQ(reread->globalVersion(), 3u);
    ASSERT_EQ(reread->stations().size(), 2u);
    EXPECT_EQ(reread->stations()[0]->stationID(), 17u);
    EXPECT_EQ(reread->stations()[1]->name(), "Renamed");
    // Deleting clears the stations in memory and removes the saved file too.
    model->deleteAllData();
    EXPECT_TRUE(model->stations().empty());
    EXPECT_FALSE(std::filesystem::exists(root.pathFor("var/mobile/Library/Radio/RadioModel.plist")));
}

// A featured station plays its own tracks, as the user's stations do; a station the service
// does not list is gone.
TEST_F(RadioFramework, AFeaturedStationPlaysItsOwnTracksAndAnUnlistedOneIsGone) {
    // Gives the featured station two tracks, f and g, that differ from those of the user's
    // stations, so the titles show whose tracks were played.
    pf::RadioServiceStandIn::shared().editFixture([](pf::Value& fixture) {
        pf::Value featured = fixture["featuredStations"];
        pf::Value station = featured[0];
        station.setObjectForKey(pf::Value::array({pf::Value::dictionary({{"storeID", 5001}, {"title", "f"}}),
                                                  pf::Value::dictionary({{"storeID", 5002}, {"title", "g"}})}),
                                "tracks");
        featured.setAt(0, station);
        fixture.setObjectForKey(featured, "featuredStations");
    });
    Inbox inbox;
    RadioStations featured;
    auto request = pf::make<RadioGetFeaturedStationsRequest>();
    request->startWithCompletionHandler([&](const RadioStations& stations, const pf::Ref<pf::Error>&) {
        // The list is stored before the inbox line is added, because that line is what lets the
        // waiting test go on and read it.
        featured = stations;
        inbox.add("listed");
    });
    ASSERT_TRUE(inbox.waitFor(1));
    ASSERT_EQ(featured.size(), 1u);
    // Three tracks from a list of two: f, g, then f again.
    EXPECT_EQ(tracks(featured[0], 3), "1 0 fgf");
    // This station exists only here and the service does not know ID 777, so the request is
    // refused with code 130.
    auto unlisted = pf::make<RadioStation>(pf::Value::dictionary({{"stationID", 777}, {"name", "Gone"}}));
    EXPECT_EQ(tracks(unlisted, 1), "3 130 ");
}

TEST_F(RadioFramework, TracksComeInTurnWrapAroundAndFollowTheScript) {
    sync();
    auto station = RadioModel::sharedModel()->stationWithID(17);
    ASSERT_TRUE(station);
    // The service remembers its place between requests. Station 17 has a, b and c: the first two
    // requested give "ab", the next two give c and wrap round to a.
    EXPECT_EQ(tracks(station, 2), "1 0 ab");
    EXPECT_EQ(tracks(station, 2), "1 0 ca");

    // A scripted outcome is used up by one request, so the first run fails with 135 and the retry
    // is answered normally.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetTracksRequest", pf::Value::dictionary({{"status", 3}, {"errorCode", 135}}));
    Inbox inbox;
    // The second argument is the model version, as in the helper above, and not a number of
    // tracks.
    auto request = pf::make<RadioGetTracksRequest>(station, 2);
    auto events = RadioMutablePlayEventCollection::initWithDeviceName("Box");
    auto event = pf::make<RadioMutablePlayEvent>();
    event->storeID = 1001;
    event->endReason = 7;
    events->addPlayEventsForStation({event}, *station);
    request->setPlayEventCollection(events->copy());
    request->setReasonType(2);
    request->setHeartbeatTokenData(pf::Bytes{0xAB, 0xCD});
    int runs = 0;
    // The line goes to the inbox last: once the second is there the test goes on and ends, and
    // its counter and request with it.
    std::function<void(const pf::Ref<RadioGetTracksResponse>&)> handler = [&](const pf::Ref<RadioGetTracksResponse>&) {
        // The status is read before the retry, since starting the request again changes its state.
        std::string line = std::to_string(request->status()) + " " + std::to_string(request->errorCode());
        // A request may be started again from its own handler, its earlier run being finished. The
        // counter limits this to a single retry.
        if (++runs == 1) request->startWithCompletionHandler(handler);  // a retry from inside
        inbox.add(line);
    };
    request->startWithCompletionHandler(handler);
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.at(0), "3 135");
    EXPECT_EQ(inbox.at(1), "1 0");

    auto unknown = pf::make<RadioStation>(pf::Value::dictionary({{"stationID", 99}}));
    EXPECT_EQ(tracks(unknown, 1), "3 130 ");

    // The journal is kept in a local because the pointer below refers to an entry inside it.
    const auto journal = pf::RadioServiceStandIn::shared().journal();
    const pf::Value* scripted = nullptr;
    // The reason type 2 singles out this test's request from those made by the helper. There is no
    // break, so the last matching entry is the one kept.
    for (const auto& entry : journal)
        if (entry["class"].stringValue() == "RadioGetTracksRequest" && entry["reasonType"].intValue() == 2) scripted = &entry;
    ASSERT_TRUE(scripted);
    // The token bytes AB CD are recorded as lower-case hexadecimal text.
    EXPECT_EQ((*scripted)["heartbeatToken"].stringValue(), "abcd");
    // No number of tracks was set on this request, so this is the default of one.
    EXPECT_EQ((*scripted)["numberOfTracks"].intValue(), 1);
    // Play events are grouped under the station's ID written as a string, in the order they were
    // added.
    EXPECT_EQ((*scripted)["playEvents"]["stations"]["17"][0]["endReason"].intValue(), 7);
}

TEST_F(RadioFramework, ARequestCompletesOnceAndACancelledOneNeverCallsBack) {
    Inbox inbox;
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetWishListRequest", pf::Value::dictionary({{"delay", 5}}));
    auto wishList = pf::make<RadioGetWishListRequest>();
    auto handler = [&](const RadioTracks& tracks, const pf::Ref<pf::Error>&) { inbox.add("wish " + titles(tracks)); };
    wishList->startWithCompletionHandler(handler);
    wishList->startWithCompletionHandler(handler);  // running: ignored
    // A real pause, which lets the request reach its delay on the manual clock before that clock
    // is advanced. Moving on by 6 then passes the delay of 5.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.advance(6);
    ASSERT_TRUE(inbox.waitFor(1));
    // A second callback would come from another thread, so the test allows it some real time to
    // show up before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox.at(0), "wish b");

    pf::RadioServiceStandIn::shared().scriptOutcome("RadioSearchRequest", pf::Value::dictionary({{"delay", 5}}));
    auto cancelled = pf::make<RadioSearchRequest>("jazz");
    cancelled->startWithSearchCompletionHandler([&](const pf::Value&, const pf::Ref<pf::Error>&) { inbox.add("cancelled search"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Cancelled while the delay is still running. The clock is then moved past the delay anyway,
    // so a callback that had survived would be delivered.
    cancelled->cancel();
    clock.advance(6);

    // The scripted delay went to the cancelled search, so this one completes without the clock
    // moving.
    auto search = pf::make<RadioSearchRequest>("jazz");
    search->setNumberOfSearchResults(2);
    // Offset 2 with a limit of 2 skips two results and returns J3 and J4; "more" shows that
    // further results follow.
    search->setSearchResultsOffset(2);
    search->setSearchCategory(1);
    search->startWithSearchCompletionHandler([&](const pf::Value& sections, const pf::Ref<pf::Error>&) {
        std::string line;
        for (const auto& section : sections.arrayValue()) {
            line += section["name"].stringValue() + ":";
            for (const auto& entry : section["station-results-list"].arrayValue()) line += entry["station"]["name"].stringValue();
            line += section["has-more-results"].boolValue() ? " more" : " end";
        }
        inbox.add(line);
    });
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.at(1), "Artists:J3J4 more");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(inbox.size(), 2u) << "the cancelled search stayed silent";
}

TEST_F(RadioFramework, UnacceptedTermsHoldTracksBackUntilTheirVersionIsAccepted) {
    pf::RadioServiceStandIn::shared().editFixture([](pf::Value& fixture) {
        fixture.setObjectForKey(pf::Value::dictionary({{"version", 4}, {"accepted", false}, {"text", "Terms v4"}}), "terms");
    });
    // Synchronising works without accepted terms; it is the request for tracks that is held back,
    // with code 134.
    sync();
    auto station = RadioModel::sharedModel()->stationWithID(17);
    EXPECT_EQ(tracks(station, 1), "3 134 ");
    Inbox inbox;
    // Without a version the request only asks for the current terms; with one it also accepts that
    // version.
    auto check = [&](std::optional<uint64_t> accept) {
        auto request = pf::make<RadioTermsCheckRequest>();
        if (accept) request->setAcceptedTermsVersion(*accept);
        request->startWithCompletionHandler([&](uint64_t version, bool accepted, const std::string& text) {
            inbox.add(std::to_string(version) + " " + (accepted ? "YES" : "NO") + " " + text);
        });
    };
    check(std::nullopt);
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.at(0), "4 NO Terms v4");
    check(3);
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.at(1), "4 NO Terms v4") << "another version accepts nothing";
    check(4);
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.at(2), "4 YES Terms v4");
    // The answer starts at track a, so the request refused earlier did not use up a track.
    EXPECT_EQ(tracks(station, 1), "1 0 a");
}

TEST_F(RadioFramework, SkipsCountOverTheStationsInterval) {
    sync();
    auto model = RadioModel::sharedModel();
    auto station = model->stationWithID(17);
    // Six skips at the same moment reach the point where the model allows no more for this
    // station.
    for (int i = 0; i < 6; ++i) model->noteTrackWasSkippedForStation(*station);
    EXPECT_EQ(model->numberOfTracksSkippedForStation(*station), 6u);
    EXPECT_FALSE(model->canSkipTracksForStation(*station));
    // 3601 seconds later all six are too old to count, and skipping is allowed again.
    clock.advance(3601);
    EXPECT_EQ(model->numberOfTracksSkippedForStation(*station), 0u);
    EXPECT_TRUE(model->canSkipTracksForStation(*station));
    pf::Date now = pf::Clock::currentDate();
    // A skip 3000 seconds old is inside the interval and one 4000 seconds old is outside, so the
    // count is 1.
    model->noteTrackWasSkippedForStationOnDate(*station, now.dateByAddingTimeInterval(-3000));
    model->noteTrackWasSkippedForStationOnDate(*station, now.dateByAddingTimeInterval(-4000));
    EXPECT_EQ(model->numberOfTracksSkippedForStation(*station), 1u);
    // A skip the clock has since been set back behind, dated over an interval ahead of it, counts
    // no more than an old one; one a little ahead (the service's clock) still counts.
    model->noteTrackWasSkippedForStationOnDate(*station, now.dateByAddingTimeInterval(4000));
    model->noteTrackWasSkippedForStationOnDate(*station, now.dateByAddingTimeInterval(30));
    // Of the four dated skips, those at -3000 and +30 count, and those at -4000 and +4000 do not.
    EXPECT_EQ(model->numberOfTracksSkippedForStation(*station), 2u);
}

TEST_F(RadioFramework, DescriptorQueuesReachTheNextRequestAndStationsAreKeyedByIDElseHash) {
    sync();
    auto model = RadioModel::sharedModel();
    auto station = model->stationWithID(17);
    // Only the first track has an expiration date, so the check further down shows that the
    // descriptor takes it over from its track.
    auto a = RadioTrack::trackWithDictionary(pf::Value::dictionary({{"storeID", 1001}, {"expirationDate", 5.0}}));
    auto b = RadioTrack::trackWithDictionary(pf::Value::dictionary({{"storeID", 1002}}));
    auto first = RadioTrackPlaybackDescriptor::initWithTrack(*a);
    std::vector<pf::Ref<RadioTrackPlaybackDescriptor>> queue{first, RadioTrackPlaybackDescriptor::initWithTrack(*b)};
    model->setTrackPlaybackDescriptorQueueForStation(queue, *station);
    // The queue must be set before the request is made: the request is never started here, yet its
    // playback context already holds both descriptors.
    auto request = pf::make<RadioGetTracksRequest>(station, model->globalVersion());
    ASSERT_EQ(request->playbackContext()->trackPlaybackDescriptorQueue().size(), 2u);
    EXPECT_EQ(request->playbackContext()->trackPlaybackDescriptorQueue()[0]->storeID(), 1001u);
    EXPECT_EQ(first->expirationDate(), pf::Date(5.0));

    // The copy is independent, so marking it current leaves the original as it was.
    auto copy = first->mutableCopy();
    copy->setCurrent(true);
    EXPECT_TRUE(copy->isCurrent());
    EXPECT_FALSE(first->isCurrent());
    // No value, as distinct from a list, clears the station's queue.
    model->setTrackPlaybackDescriptorQueueForStation(std::nullopt, *station);
    EXPECT_TRUE(station->trackPlaybackDescriptorQueue().empty());

    auto stationWith = [](int id, const char* hash) {
        return pf::make<RadioStation>(pf::Value::dictionary({{"stationID", id}, {"stationHash", hash}}));
    };
    // An ID on either side decides: 17 and 0 differ in spite of the same hash string, and 17
    // equals 17 in spite of different ones. The hash string counts when both IDs are 0.
    EXPECT_FALSE(stationWith(17, "h1")->isEqual(*stationWith(0, "h1")));
    EXPECT_TRUE(stationWith(17, "h1")->isEqual(*stationWith(17, "h2")));
    // Equal objects must have equal hashes, so with an ID present the result cannot depend on the
    // hash string.
    EXPECT_EQ(stationWith(17, "h1")->hash(), stationWith(17, "h2")->hash());
    EXPECT_TRUE(stationWith(0, "h1")->isEqual(*stationWith(0, "h1")));
}

TEST_F(RadioFramework, AdTypesAndHighlightRanges) {
    for (int type : {3, 5, 6}) EXPECT_TRUE(RadioHistoryItemTypeIsAdType(type)) << type;
    for (int type : {1, 2, 7}) EXPECT_FALSE(RadioHistoryItemTypeIsAdType(type)) << type;
    EXPECT_EQ(RadioSearchHighlightRangeFromDictionary(pf::Value::dictionary({{"location", 2}, {"length", 3}})), (RadioRange{2, 3}));
    // A location that is not a number gives the not-found value, as does a null dictionary, so
    // callers can test the location alone.
    EXPECT_EQ(RadioSearchHighlightRangeFromDictionary(pf::Value::dictionary({{"location", "x"}})).location, kRadioNotFound);
    EXPECT_EQ(RadioSearchHighlightRangeFromDictionary(pf::Value()).location, kRadioNotFound);
}

TEST_F(RadioFramework, EditsChangeTheServiceAndTheModel) {
    sync();
    auto model = RadioModel::sharedModel();
    Inbox inbox;
    // The station is named by its hash only; the service finds the featured station behind it and
    // gives it the new ID 20.
    auto add = RadioAddStationRequest::initWithStationDictionary(pf::Value::dictionary({{"station-hash", "f501"}}));
    add->startWithAddStationCompletionHandler([&](const pf::Ref<RadioStation>& station, uint64_t version, const pf::Ref<pf::Error>& error) {
        inbox.add((station ? station->name() + " " + std::to_string(station->stationID()) : "none") + " v" + std::to_string(version));
    });
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.at(0), "Featured One 20 v2");
    // The three stations from the sync and the added one. The model is already up to date when the
    // handler's line arrives, with no further sync.
    EXPECT_EQ(model->stations().size(), 4u);

    auto update = pf::make<RadioUpdateStationRequest>(model->stationWithID(20));
    update->setName("Mine");
    update->setSongMixType(2);
    update->startWithCompletionHandler([&](uint64_t version, const pf::Ref<pf::Error>&) { inbox.add("v" + std::to_string(version)); });
    // The inbox gathers lines over the whole test, so each wait asks for the total so far and not
    // for one more.
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(model->stationWithID(20)->name(), "Mine");
    EXPECT_EQ(model->stationWithID(20)->songMixType(), 2);

    auto remove = pf::make<RadioDeleteStationRequest>(model->stationWithID(18));
    remove->startWithCompletionHandler([&] { inbox.add("deleted"); });
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_FALSE(model->stationWithID(18));
    // Sync made version 1, and the add, the update and the delete each raised it by one.
    EXPECT_EQ(model->globalVersion(), 4u);

    auto preview = model->newPreviewStationWithDictionary(pf::Value::dictionary({{"station-hash", "h17"}}));
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isPreviewOnly());
    // An unknown hash gives no station and leaves no entry behind, so the list of previews still
    // has just the first.
    EXPECT_FALSE(model->newPreviewStationWithDictionary(pf::Value::dictionary({{"station-hash", "nope"}})));
    EXPECT_EQ(model->previewStations().size(), 1u);

    // One request combines two sources: item ID 1001 gives "a" and the timed metadata gives
    // "Stream song", in that order.
    auto lookup = pf::make<RadioFetchMetadataRequest>();
    lookup->setItemIDs({1001});
    lookup->setTimedMetadata(pf::Value(pf::Bytes{1, 2}));
    lookup->startWithCompletionHandler([&](const RadioFetchMetadataRequest::Items& items, const pf::Ref<pf::Error>&) {
        std::string line;
        for (const auto& item : items) line += item->displayName() + ";";
        inbox.add(line);
    });
    ASSERT_TRUE(inbox.waitFor(4));
    EXPECT_EQ(inbox.at(3), "a;Stream song;");
}

TEST_F(RadioFramework, WithoutAFixtureEveryRequestFails) {
    // Takes away the fixture that SetUp loaded. The request must still call back, with a failure
    // status and an error, rather than leave its caller waiting.
    pf::RadioServiceStandIn::shared().reset();
    Inbox inbox;
    auto request = pf::make<RadioGetFeaturedStationsRequest>();
    request->startWithCompletionHandler([&](const RadioStations& stations, const pf::Ref<pf::Error>& error) {
        inbox.add(std::to_string(request->status()) + " " + std::to_string(request->errorCode()) + (error ? " error" : ""));
    });
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.at(0), "3 1 error");
}
