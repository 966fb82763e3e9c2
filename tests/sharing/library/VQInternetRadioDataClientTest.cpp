/*
 * Exercises the radio data client in two ways: connected to a real media core whose directory is a
 * local peer, and as a bare object that only builds items, image keys and pictures. In the
 * connected tests a query goes to the client, its completion handler is queued on the main queue,
 * and the test turns the run loop until a shared counter moves. Directory answers arrive only
 * while the media core gets idle work too, so a test decides whether a request is answered or
 * stays in flight. The default server outlives a test, so whoever registers a client there must
 * take it off again.
 */
#include "sharing/library/VQInternetRadioDataClient.h"

#include "mediacore/radiotuner/LMSourceInfo.h"
#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"
#include "sharing/library/VQLumoraDataClientFactories.h"
#include "tests/mediacore/radiotuner/RadioDirectoryPeer.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/sharing/SharingTestSupport.h"
#include "tests/support/TestImages.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A query with the handler calls it got and the status it ended with.
struct Submitted {
    pf::Ref<KRXDataQuery> query;
    // Shared with the completion handler, which may run after this struct has been copied or has
    // gone out of scope.
    std::shared_ptr<int> handled = std::make_shared<int>(0);
};

// Keeps the order of the results, so comparing with a literal list checks the sorting as well as
// the content.
std::vector<std::string> names(const pf::Value& results) {
    std::vector<std::string> out;
    for (const auto& object : results.arrayValue())
        out.push_back(object.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyName).stringValue());
    return out;
}

// The media core with the real tuner, its directory the TLS peer over the stand-in's fixtures,
// and the client registered on the default server so that the media core's callback reaches it.
class VQInternetRadioDataClientTest : public mctest::ContextFixture {
protected:
    // Runs before SetUp makes the context, so services set by an earlier test are gone when the
    // media core starts.
    VQInternetRadioDataClientTest() { RadioTunerSetServices(nullptr); }
    ~VQInternetRadioDataClientTest() override {
        // The client is null when an assertion in SetUp failed before it was made. A client left
        // on the default server would break the registration test at the end, which expects none
        // of this type there.
        if (client) KRXDataServer::defaultServer()->unregisterDataClient(client);
    }
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, but TearDown and the destructor still run,
        // hence their null checks.
        ASSERT_TRUE(peer.store.isRunning());
        LMContextParams p = params();
        p.callback = VQLumoraCoreMessageCallback;
        ASSERT_EQ(LMContextCreate(&p), 0);
        ASSERT_NE(context, nullptr);
        // Comes last because the client is handed the context pointer, which LMContextCreate has
        // to fill first.
        client = VQInternetRadioDataClient::internetRadioDataClientWithAppContext(context);
    }
    void TearDown() override {
        // Nothing the media core still owes may reach the next case.
        if (client) client->disconnect();
        // The condition never holds, so all 20 passes run. Disconnecting comes first, so that an
        // answer arriving in these passes finds no waiting query.
        spinIdle([] { return false; }, 20);
    }

    // Main run-loop passes (with the media core's idle work when `idle`) until `done`, bounded.
    bool spin(const std::function<bool()>& done, bool idle, int passes = 20000) {
        // The condition is tested before each pass, so one that already holds costs none, and once
        // more on return, so it must have no side effects. With waits of up to 0.001 s a pass, the
        // default 20000 passes give up after roughly 20 s plus the time the work takes.
        for (int i = 0; i < passes && !done(); ++i) {
            if (idle) LMContextIdle(context);
            pf::RunLoop::main()->runOnce(0.001);
        }
        return done();
    }
    bool spinIdle(const std::function<bool()>& done, int passes = 20000) { return spin(done, true, passes); }
    bool connect() {
        client->connect();
        // Waits for the end of connecting and not for success, so a failed connection returns
        // false at once and does not use up all the passes.
        return spinIdle([&] { return client->status() != kKRXDataClientStatusConnecting; }) &&
               client->status() == kKRXDataClientStatusConnected;
    }
    Submitted submit(int32_t type, pf::Value genreID = {}, std::vector<pf::Ref<KRXDataQueryFilter>> filters = {}) {
        Submitted s{pf::make<KRXDataQuery>(type)};
        // A null ID leaves the property off the query altogether; the case without a genre ID
        // relies on this.
        if (!genreID.isNull()) s.query->setObjectForKey(genreID, kKRXDataPropertyID);
        s.query->setDataQueryFilters(std::move(filters));
        // The handler is queued on the main queue, so tests turn the run loop before they read the
        // count. It holds its own reference to the counter.
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            s.query, 1, pf::DispatchQueue::main(), [handled = s.handled] { ++*handled; });
        return s;
    }
    // Looks the ID up through an ordinary genre query, so the client must be connected. An unknown
    // name gives a null value, which submit would then treat as no ID.
    pf::Value genreIDOf(const std::string& name) {
        Submitted genres = submit(kKRXDataQueryTypeCollections);
        // Genres are answered from what connecting loaded, so no idle work is needed. EXPECT is
        // used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(spin([&] { return *genres.handled > 0; }, false));
        for (const auto& object : genres.query->results().arrayValue()) {
            auto genre = object.objectValueAs<KRXDataObject>();
            if (genre->valueForProperty(kKRXDataPropertyName).stringValue() == name)
                return genre->valueForProperty(kKRXDataPropertyID);
        }
        return {};
    }
    // The directory never answers that menu (its tuning ID: "1" is the genre list, "2" Rock's).
    void hold(const std::string& tuningID) {
        vtest::HTTPReply hang;
        hang.hang = true;
        peer.answer(tuningID, hang);
    }

    // Built from the base fixture's root, which exists by then. Being declared before the client,
    // the peer is also destroyed after it.
    mctest::RadioDirectoryPeer peer{root.path()};
    pf::Ref<KRXDataClient> client;
};

}  // namespace

TEST_F(VQInternetRadioDataClientTest, ConnectingLoadsTheGenresThatQueriesListSortedAndFiltered) {
    ASSERT_TRUE(connect());
    struct Case {
        const char* name;
        std::vector<pf::Ref<KRXDataQueryFilter>> filters;
        std::vector<std::string> genres;
    };
    auto filter = [](const char* property, int32_t op, pf::Value value) {
        return KRXDataQueryFilter::filterWithPropertyOpValue(property, op, std::move(value));
    };
    // A genre passes an Equal filter when its property equals the filter's value, null included: a
    // null name matches no genre, a null description matches all three because none has one.
    // Differ passes nothing, so with "Jazz" it gives an empty list and not Pop and Rock. Several
    // filters must all hold, so Jazz and Rock together leave nothing.
    const Case cases[] = {
        {"no filter", {}, {"Jazz", "Pop", "Rock"}},
        {"name equals", {filter(kKRXDataPropertyName, kKRXDataQueryFilterOpEqual, "Jazz")}, {"Jazz"}},
        {"another operator", {filter(kKRXDataPropertyName, kKRXDataQueryFilterOpDiffer, "Jazz")}, {}},
        {"no value", {filter(kKRXDataPropertyName, kKRXDataQueryFilterOpEqual, {})}, {}},
        {"absent on both sides", {filter(kKRXDataPropertyDescription, kKRXDataQueryFilterOpEqual, {})},
         {"Jazz", "Pop", "Rock"}},
        {"every filter must pass",
         {filter(kKRXDataPropertyName, kKRXDataQueryFilterOpEqual, "Jazz"),
          filter(kKRXDataPropertyName, kKRXDataQueryFilterOpEqual, "Rock")},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Submitted genres = submit(kKRXDataQueryTypeCollections, {}, c.filters);
        ASSERT_TRUE(spin([&] { return *genres.handled > 0; }, false));
        // A filter that leaves nothing is still a finished query; failure is kept for queries that
        // cannot be answered.
        EXPECT_EQ(genres.query->status(), kKRXDataQueryStatusFinished);
        EXPECT_EQ(names(genres.query->results()), c.genres);
        EXPECT_EQ(*genres.handled, 1);
    }
    pf::Value pop = genreIDOf("Pop");
    // Station queries take the ID as an integer; the same kind of value given as a string is
    // refused in a later test.
    EXPECT_TRUE(pop.isInteger());
    EXPECT_NE(pop, genreIDOf("Rock"));
    // A second connect while connected asks for nothing.
    size_t rootRequests = peer.requestsFor("1");
    client->connect();
    // Twenty passes with idle work give a wrongly sent request time to reach the peer and be
    // counted.
    spinIdle([] { return false; }, 20);
    EXPECT_EQ(peer.requestsFor("1"), rootRequests);
}

TEST_F(VQInternetRadioDataClientTest, ASecondStationQueryFailsAtOnceAndTheFirstGetsTheSortedStations) {
    ASSERT_TRUE(connect());
    pf::Value rock = genreIDOf("Rock");
    Submitted first = submit(kKRXDataQueryTypeItems, rock);
    Submitted second = submit(kKRXDataQueryTypeItems, rock);
    // Without the media core's idle work no answer can arrive: the second is refused meanwhile.
    ASSERT_TRUE(spin([&] { return *second.handled > 0; }, false));
    EXPECT_EQ(second.query->status(), kKRXDataQueryStatusFailed);
    // Refusing the second query must neither end the first nor take its place.
    EXPECT_EQ(*first.handled, 0);
    // A query the client has taken carries the client under this key. The disconnect test waits
    // for the same mark to know that its request is under way.
    EXPECT_EQ(first.query->objectForKey("DATA_CLIENT").objectValue().get(), client.get());

    ASSERT_TRUE(spinIdle([&] { return *first.handled > 0; }));
    EXPECT_EQ(first.query->status(), kKRXDataQueryStatusFinished);
    std::vector<std::string> stations = names(first.query->results());
    // Fatal on a wrong count, because stations[1] is read further down.
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_TRUE(std::is_sorted(stations.begin(), stations.end()));
    for (const auto& value : first.query->results().arrayValue()) {
        auto station = value.objectValueAs<KRXDataObject>();
        SCOPED_TRACE(station->valueForProperty(kKRXDataPropertyName).stringValue());
        // A station's name serves as its ID too.
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyID), station->valueForProperty(kKRXDataPropertyName));
        // The query gave only the genre's integer ID; the name is looked up among the genres
        // loaded on connecting. Without loaded genres the property stays null, as the object tests
        // below show.
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyGenre), pf::Value("Rock"));
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyDuration), pf::Value(-1));
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyArtistName), pf::Value(""));
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyCollectionName), pf::Value(""));
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyMediaType).objectValue(), kKRXDataTypeRadioStation);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the URL begins with http; https passes too.
        EXPECT_EQ(station->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).stringValue().rfind("http", 0), 0u);
        EXPECT_TRUE(station->valueForProperty(kKRXDataPropertyDescription).isString());
        EXPECT_TRUE(station->valueForProperty(kKRXDataPropertyUserRating).isNull());
    }
    // The client holds nothing of the query any more: the next one is taken.
    Submitted third = submit(kKRXDataQueryTypeItems, rock, {KRXDataQueryFilter::filterWithPropertyOpValue(
                                                                 kKRXDataPropertyName, kKRXDataQueryFilterOpEqual, stations[1])});
    ASSERT_TRUE(spinIdle([&] { return *third.handled > 0; }));
    EXPECT_EQ(third.query->status(), kKRXDataQueryStatusFinished);
    // Filters work on stations as on genres: of the two stations only the named one is left.
    EXPECT_EQ(names(third.query->results()), std::vector<std::string>{stations[1]});
    // Each count was already seen above 0, so a sum of 3 means exactly one call for each query.
    EXPECT_EQ(*first.handled + *second.handled + *third.handled, 3);
}

TEST_F(VQInternetRadioDataClientTest, QueriesThatCannotBeAnsweredFailOnceAtOnce) {
    struct Case {
        const char* name;
        int32_t type;
        pf::Value genreID;
    };
    // Before connecting every query fails.
    Submitted early = submit(kKRXDataQueryTypeCollections);
    ASSERT_TRUE(spin([&] { return *early.handled > 0; }, false));
    EXPECT_EQ(early.query->status(), kKRXDataQueryStatusFailed);

    ASSERT_TRUE(connect());
    // Each case has its own reason to be refused: an ID of the wrong type, no ID, an integer ID
    // that matches no genre, and a query type without an answer.
    const Case cases[] = {
        {"genre ID as a string", kKRXDataQueryTypeItems, "40"},
        {"no genre ID", kKRXDataQueryTypeItems, {}},
        {"a genre the media core does not know", kKRXDataQueryTypeItems, 987654},
        {"a query type the directory has no answer for", kKRXDataQueryTypeArtists, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Submitted s = submit(c.type, c.genreID);
        // No idle work is done here, so the refusal has to come without the directory having
        // answered.
        ASSERT_TRUE(spin([&] { return *s.handled > 0; }, false));
        EXPECT_EQ(s.query->status(), kKRXDataQueryStatusFailed);
        EXPECT_TRUE(s.query->results().arrayValue().empty());
        // Five more passes give a second, wrong handler call the chance to show up before the
        // count is read.
        spin([] { return false; }, false, 5);
        EXPECT_EQ(*s.handled, 1);
    }
    // None of them stayed waiting.
    Submitted jazz = submit(kKRXDataQueryTypeItems, genreIDOf("Jazz"));
    // The client takes one station query at a time, so a refused query left behind as waiting
    // would make this one fail.
    ASSERT_TRUE(spinIdle([&] { return *jazz.handled > 0; }));
    EXPECT_EQ(jazz.query->status(), kKRXDataQueryStatusFinished);
}

TEST_F(VQInternetRadioDataClientTest, DisconnectingEndsTheWaitingStationQueryOnceAndDropsTheGenres) {
    ASSERT_TRUE(connect());
    pf::Value rock = genreIDOf("Rock");
    Submitted waiting = submit(kKRXDataQueryTypeItems, rock);
    // Asked for, but without the media core's idle work its answer cannot come yet.
    ASSERT_TRUE(spin([&] { return !waiting.query->objectForKey("DATA_CLIENT").isNull(); }, false));
    EXPECT_EQ(*waiting.handled, 0);

    // Made after connecting, so the genre load is not in the log and the first entry stands for
    // the station load.
    shtest::NotificationLog loads({kLMSourceInfoNotification});
    // The query ends here, but the request to the media core goes on; its answer arrives further
    // down.
    client->disconnect();
    ASSERT_TRUE(spin([&] { return *waiting.handled > 0; }, false));
    EXPECT_EQ(waiting.query->status(), kKRXDataQueryStatusFailed);
    EXPECT_EQ(client->status(), kKRXDataClientStatusNotConnected);
    Submitted genres = submit(kKRXDataQueryTypeCollections);
    ASSERT_TRUE(spin([&] { return *genres.handled > 0; }, false));
    EXPECT_EQ(genres.query->status(), kKRXDataQueryStatusFailed);

    // The stations now arrive for nobody and are freed (the sanitizer build shows a leak
    // otherwise); the query is not ended again.
    ASSERT_TRUE(spinIdle([&] { return !loads.entries().empty(); }));
    // The notification alone does not show that all is over, so a few more passes let a second
    // ending of the query come to light.
    spinIdle([] { return false; }, 5);
    EXPECT_EQ(*waiting.handled, 1);
    EXPECT_EQ(waiting.query->status(), kKRXDataQueryStatusFailed);

    // Connecting again loads the genres anew.
    ASSERT_TRUE(connect());
    // A genre has the same ID after the reload, so an ID obtained before disconnecting still finds
    // it.
    EXPECT_EQ(genreIDOf("Rock"), rock);
}

TEST_F(VQInternetRadioDataClientTest, AFailedGenreLoadOrARefusedRequestFailsTheConnection) {
    // The media core reports the load failed while the genre list is asked for; the list the
    // directory then gives comes too late and is freed, the connection stays failed.
    shtest::NotificationLog loads({kLMSourceInfoNotification});
    client->connect();
    // connect returns while the request is still open; without idle work nothing can have answered
    // it, so the failure below surely comes first.
    ASSERT_EQ(client->status(), kKRXDataClientStatusConnecting);
    // The client also implements the results interface through which the media core reports loads;
    // the cast crosses from one base to the other. A failed load is told by a null list and a
    // nonzero status.
    dynamic_cast<KRXInternetRadioResultsInterface*>(client.get())->categoriesLoadedWithStatus(nullptr, -43);
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);
    ASSERT_TRUE(spinIdle([&] { return !loads.entries().empty(); }));
    spinIdle([] { return false; }, 5);
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);

    // Without a radio source the media core refuses the request itself.
    mctest::CallLog calls;
    // Takes the place of the real tuner for the rest of the test and writes its calls to the log,
    // which is declared first so that it lives longer.
    mctest::RadioTunerDouble withoutSource(calls);
    // The client is still failed from the first half; disconnecting returns it to its starting
    // state before the new attempt.
    client->disconnect();
    client->connect();
    // Read without turning the run loop: a refused request fails the connection before connect
    // returns.
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);
    // Shows that the failure came from a new request and was not left over from the first half.
    EXPECT_EQ(calls.count("find radio source"), 1);
}

// ---- Items and genre artwork, without the media core ----------------------------------------

namespace {

// The client gets a null context and is never connected, so only what works without the media core
// may be called on it.
class VQInternetRadioDataClientObjects : public testing::Test {
protected:
    VQInternetRadioDataClientObjects() : client(pf::make<VQInternetRadioDataClient>(nullptr)) {}
    // The name may be null, which makes the nameless genre that some checks need.
    pf::Ref<VQInternetRadioCollection> genre(pf::Value name, int32_t id = 7) {
        LMTunerCategoryInfo info{nullptr, id, std::move(name)};
        return client->collectionForCategory(info);
    }

    vtest::TestRoot root;
    pf::Ref<VQInternetRadioDataClient> client;
};

}  // namespace

TEST_F(VQInternetRadioDataClientObjects, StationsAndGenresCopyWhatTheyShow) {
    LMTunerStationList* list = LMTunerStationListCreate(7);
    ASSERT_TRUE(LMTunerStationListAppend(list, "KJZZ", "Jazz all night", pf::Value::array({"http://127.0.0.1/kjzz"})));
    ASSERT_TRUE(LMTunerStationListAppend(list, "Silent", {}, pf::Value::array()));
    pf::Ref<VQInternetRadioItem> kjzz = client->itemForStationCategoryID(*list->first, 7);
    // Stations stay in the order they were appended; the assertions above make sure that there is
    // a second one to read.
    pf::Ref<VQInternetRadioItem> silent = client->itemForStationCategoryID(*list->first->next, 7);
    pf::Ref<VQInternetRadioCollection> jazz = genre("Jazz", 7);
    // Freed before the first check on purpose: an item that pointed into the list and did not copy
    // would now read freed memory.
    LMTunerStationListFree(list);

    EXPECT_EQ(kjzz->valueForProperty(kKRXDataPropertyName), pf::Value("KJZZ"));
    EXPECT_EQ(kjzz->valueForProperty(kKRXDataPropertyDescription), pf::Value("Jazz all night"));
    EXPECT_EQ(kjzz->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL), pf::Value("http://127.0.0.1/kjzz"));
    // Without genres held no genre is stored on the item.
    EXPECT_TRUE(kjzz->valueForProperty(kKRXDataPropertyGenre).isNull());
    // An empty URL list gives a null URL, where the first station took the one entry of its list.
    EXPECT_TRUE(silent->valueForProperty(kKRXDataPropertyMediaItemPlaybackURL).isNull());
    EXPECT_TRUE(silent->valueForProperty(kKRXDataPropertyDescription).isNull());
    EXPECT_EQ(jazz->valueForProperty(kKRXDataPropertyName), pf::Value("Jazz"));
    EXPECT_EQ(jazz->valueForProperty(kKRXDataPropertyID), pf::Value(7));
    EXPECT_TRUE(genre({})->valueForProperty(kKRXDataPropertyName).isNull());

    EXPECT_FALSE(client->supportsProperty(kKRXDataPropertyIsMediaAvailable));
    EXPECT_TRUE(client->supportsProperty(kKRXDataPropertyName));
}

TEST_F(VQInternetRadioDataClientObjects, GenreArtworkIsOnlyEverAShippedPicture) {
    ResourceBundleFixture bundle;
    pf::Bytes png = vtest::markedPNG(30, 30);
    const std::string picture(png.begin(), png.end());
    // R&B/Soul is stored only with size suffixes and Blues only without one, and both must be
    // found. The slash is written as %2F, so the genre stays one file name and does not become a
    // folder.
    bundle.write("NewUI/RadioGenreImages/RnB%2FSoul@720.png", picture);
    bundle.write("NewUI/RadioGenreImages/RnB%2FSoul@1080.png", picture);
    bundle.write("NewUI/RadioGenreImages/Blues.png", picture);
    bundle.write("NewUI/Secret.png", picture);  // a picture, but no genre's

    struct Case {
        const char* genre;
        const char* key;
        bool image;
    };
    // The key is built from the genre's file name: R&B/Soul turns into RnB%2FSoul, then gets its
    // prefix and extension. The '70s and Hip-Hop/Rap have no file here and give an error. With its
    // slash escaped, ../Secret remains a name inside the genre folder and so does not reach
    // NewUI/Secret.png; a bare .. has its dots escaped as well.
    const Case cases[] = {
        {"R&B/Soul", "radioGenre-RnB%2FSoul.png", true},
        {"Blues", "radioGenre-Blues.png", true},
        {"'70s", "radioGenre-'70sRetro.png", false},
        {"Hip-Hop/Rap", "radioGenre-HipHop%2FRap.png", false},
        {"../Secret", "radioGenre-..%2FSecret.png", false},
        {"..", "radioGenre-%2E%2E.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.genre);
        pf::Ref<VQInternetRadioCollection> object = genre(c.genre);
        // The key depends on the name alone and is there even when no picture is shipped.
        EXPECT_EQ(client->imageKeyForObject(*object), std::optional<std::string>(c.key));
        int calls = 0;
        pf::Ref<KRXImage> given;
        pf::Ref<pf::Error> error;
        pf::Ref<KRXImage> returned = client->loadImageForObjectSizeCropCompletionHandler(
            *object, pf::Size{10, 10}, true,
            [&](pf::Ref<KRXImage> image, std::optional<std::string>, std::optional<pf::Date>, pf::Ref<pf::Error> e) {
                ++calls, given = image, error = e;
            });
        // The handler has run by the time the call returns, which is why it may capture these
        // locals by reference.
        EXPECT_EQ(calls, 1);
        // The same object is returned and handed to the handler; on failure both are null.
        EXPECT_EQ(returned.get(), given.get());
        EXPECT_EQ(static_cast<bool>(given), c.image);
        if (c.image) {
            EXPECT_FALSE(error);
            // The picture comes in its stored size of 30, although 10 by 10 with cropping was
            // asked for.
            EXPECT_EQ(given->pixelBounds().size.width, 30);
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), 1500);
        }
    }
    pf::Ref<VQInternetRadioCollection> nameless = genre({});
    // Without a name there is no key, and the load below ends in the same error as a missing
    // picture.
    EXPECT_EQ(client->imageKeyForObject(*nameless), std::nullopt);
    pf::Ref<pf::Error> error;
    EXPECT_FALSE(client->loadImageForObjectSizeCropCompletionHandler(
        *nameless, {}, false, [&](auto, auto, auto, pf::Ref<pf::Error> e) { error = e; }));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 1500);
}

TEST(VQInternetRadioDataClientRegistration, TheDefaultServerKeepsOneClientMadeThroughTheFactory) {
    auto server = KRXDataServer::defaultServer();
    // Holds only if the tests before this one took their clients off the default server.
    ASSERT_FALSE(server->dataClientOfType(kKRXDataClientTypeInternetRadio));
    VQInternetRadioDataClient::installFactory();
    pf::Ref<KRXDataClient> made = VQLumoraDataClientFactories::internetRadioDataClientWithAppContext(nullptr);
    // The factory is process-wide, so it is removed once the client has been made.
    VQLumoraDataClientFactories::setInternetRadioDataClientFactory(nullptr);
    ASSERT_TRUE(pf::dynamicCast<VQInternetRadioDataClient>(made));
    EXPECT_EQ(made->name(), "InternetRadio");
    EXPECT_EQ(made->clientType(), kKRXDataClientTypeInternetRadio);
    EXPECT_EQ(made->status(), kKRXDataClientStatusNotConnected);
    EXPECT_EQ(server->dataClientOfType(kKRXDataClientTypeInternetRadio).get(), made.get());
    // Asking again finds the registered client and does not make a second one.
    EXPECT_EQ(VQInternetRadioDataClient::internetRadioDataClientWithAppContext(nullptr).get(), made.get());
    server->unregisterDataClient(made);
}
