/*
 * Drives the photo chooser of the screensaver settings and checks which rows, headers, hooks and
 * previews it produces. A recording subclass hands over the sections of each test, while doubles
 * for the shared computers, the image identifiers and the photo client take the place of the real
 * services. Focusing a row can start a query, which stays parked in the client double until the
 * test finishes or drops it, so a test decides what the screen shows while an answer is pending.
 * The fixture installs the doubles before it builds the chooser and takes them out again after the
 * screen and the parked queries are gone.
 */
#include "apps/settings/SettingsChoosePhotosController.h"

#include "media/model/KRXFeedImageIDInterface.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The collection key is left out altogether when no collection is given, so an entry for a whole
// merchant differs from one for a single collection, such as channel-x alone against channel-x
// with c-1.
pf::Value source(const char* canonical, const char* merchant, const char* collection = nullptr) {
    pf::Value entry = pf::Value::dictionary({{"canonical-name", canonical}, {"KRXScreenSaverMerchantID", merchant}});
    if (collection) entry.setObjectForKey(pf::Value(collection), "photo-collection-identifier");
    return entry;
}

// The chooser as a subclass sees it: the sections it hands over and every hook it is called on.
class RecordingChooser final : public SettingsChoosePhotosController {
public:
    // Must be filled before the chooser is pushed, because _configureSections hands over whatever
    // is here when it is called; push() keeps that order.
    std::vector<pf::Value> configured;
    std::vector<std::string> calls;

    std::vector<pf::Value> _configureSections() override { return configured; }
    void _configureView() override { menuView()->list()->reload(); }
    // Every row gets the same text, so the tests tell rows apart by the hooks they reach and the
    // previews they show.
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override {
        auto item = GXMenuItem::control();
        item->setText("row");
        return pf::Ref<GXControl>(item);
    }
    void _handleAdhocPhotosSelection() override { calls.push_back("adhoc"); }
    void _handleZeltoDefaultPhotosSelection() override { calls.push_back("default"); }
    // The collection is recorded with the hook's name, so a selection that lost its collection on
    // the way would show: c-7 arrives as "lmrs:c-7".
    void _handleLMRSMerchantSelectionWithCollectionID(const pf::Value& collectionID, const std::string&) override {
        calls.push_back("lmrs:" + collectionID.stringValue());
    }
    void _handleComputersPhotosSelectionForServer(const pf::Ref<KRXDataServer>& server) override {
        calls.push_back("computer:" + server->name());
    }
    void _handleHalvernSelection() override { calls.push_back("halvern"); }
    void _handleFeedMerchantSelectionForMerchant(const pf::Ref<KRXMerchant>&) override { calls.push_back("feed"); }
};

class SharedComputers final : public KRXLNSManagerInterface {
public:
    std::vector<pf::Ref<KRXDataServer>> shared;
    std::optional<std::string> lnsGroupID() override { return std::nullopt; }
    void cleanUpOrEnableLanshareState() override {}
    bool connectToServer(KRXDataServer*) override { return false; }
    // Answers only for a mask of exactly 10. A request with other types gets an empty list, so the
    // computers are seen only if the chooser asks for just this combination.
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t typeMask) override {
        return typeMask == 10 ? shared : std::vector<pf::Ref<KRXDataServer>>{};
    }
};

// The store's photo client: connects only when the test says so and keeps its queries waiting.
class StoreClient final : public KRXDataClient {
public:
    explicit StoreClient(uint32_t type = 1) : KRXDataClient("store", type) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // Reports status 2, the one installStore() treats as connected. Until this is called a connect
    // request is only counted.
    void finishConnecting() { connectionCompletedWithStatus(2); }
    // Makes items numbered from zero, so photos(2, "a-") gives a-0 and a-1. The same string is the
    // identifier and the artwork identifier, and the latter is what the FeedImageIDs double reads
    // back. The prefix keeps the items of two collections distinct.
    pf::Value photos(size_t count, const std::string& prefix = "photo-") {
        pf::Value results = pf::Value::array();
        pf::Ref<KRXDataClient> self(this);
        for (size_t i = 0; i < count; ++i) {
            auto photo = pf::make<KRXDataItem>(self);
            photo->setValueForProperty(pf::Value(prefix + std::to_string(i)), kKRXDataPropertyArtworkIdentifier);
            photo->setValueForProperty(pf::Value(prefix + std::to_string(i)), kKRXDataPropertyID);
            results.append(pf::Value(photo));
        }
        return results;
    }
    void finish(size_t count) { finishWith(photos(count)); }
    // Answers the oldest waiting query with the given results. The local reference keeps the query
    // alive once it has left the waiting list, and its queue and handler are removed from the
    // front of their vectors to keep all three in step.
    void finishWith(pf::Value results) {
        ASSERT_FALSE(waiting.empty());
        auto query = waiting.front();
        waiting.erase(waiting.begin());
        query->setResults(std::move(results));
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queues.front(), handlers.front());
        queues.erase(queues.begin());
        handlers.erase(handlers.begin());
    }
    int connects = 0;
    // Ends the queries still waiting, as a real client does at the latest when it disconnects:
    // each holds what asked for it, and a preview's picture holds this client in turn.
    void dropWaiting() {
        // The condition is read afresh on each turn, so a query that a failure handler issues
        // while the loop runs is ended as well.
        while (!waiting.empty()) {
            auto query = waiting.front();
            waiting.erase(waiting.begin());
            completeQuery(query.get(), kKRXDataQueryStatusFailed, queues.front(), handlers.front());
            queues.erase(queues.begin());
            handlers.erase(handlers.begin());
        }
    }
    int queries = 0;
    // Runs in step with queues and handlers: the same index in all three belongs to one query.
    // Anything that adds to or removes from one must do so in the others, or a result would go to
    // another query's handler.
    std::vector<pf::Ref<KRXDataQuery>> waiting;
    std::vector<pf::Ref<pf::DispatchQueue>> queues;
    std::vector<CompletionHandler> handlers;

protected:
    // Only counts the request and leaves the connection open-ended, which lets a test look at the
    // chooser while it waits for the client.
    void concreteDataClientConnect() override { ++connects; }
    // Parks the query with its queue and handler instead of running it. Nothing completes until
    // finish(), finishWith() or dropWaiting() is called.
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        ++queries;
        waiting.push_back(query);
        queues.push_back(queue);
        handlers.push_back(handler);
    }

private:
    // Being private, it rules out a client on the stack or as a plain member; the double lives by
    // its reference count, which the items it makes rely on.
    ~StoreClient() override = default;
};

// The store's photos name their pictures by their artwork identifier.
class FeedImageIDs final : public KRXFeedImageIDInterface {
public:
    // Only the asset counts here; the two optional strings are ignored. A photo made as photo-0
    // therefore has photo-0 as its image identifier.
    std::string feedImageIDForAsset(const std::optional<std::string>&, const pf::Value& asset,
                                    const std::optional<std::string>&) override {
        return asset[kKRXDataPropertyArtworkIdentifier].stringValue();
    }
};

class SettingsChoosePhotosTest : public settingstest::SettingsScreenTest {
protected:
    // The chooser is built last, when the doubles are already the shared instances, so it cannot
    // pick up a real service while it is being constructed.
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        KRXDefaultPhotos::setShared(&photos);
        KRXScreenSaverArchiver::installShared();
        KRXLNSManagerInterface::setShared(&computers);
        KRXFeedImageIDInterface::setShared(&feedImageIDs);
        chooser = pf::make<RecordingChooser>();
    }
    // The order matters. The screen goes first and the loop runs so that its work ends; then the
    // parked queries are failed and the loop runs again for their handlers. Only after that is the
    // client taken off its server and the earlier one put back. The shared pointers refer to
    // members of this fixture, so they are cleared before it is destroyed.
    void TearDown() override {
        chooser = nullptr;
        ui().stack()._removeAllControllersForTesting();
        ui().runUntilIdle();
        if (store) store->dropWaiting();
        ui().runUntilIdle();
        if (store) storeServer->unregisterDataClient(store);
        if (previousStore) storeServer->registerDataClient(previousStore);
        // A server that was listed before the test stays listed; only one that installStore()
        // added is removed.
        if (addedStoreServer) KRXDataServer::removeServer(storeServer);
        KRXLNSManagerInterface::setShared(nullptr);
        KRXFeedImageIDInterface::setShared(nullptr);
        KRXScreenSaverArchiver::_resetForTesting();
        KRXDefaultPhotos::setShared(nullptr);
        settingstest::SettingsScreenTest::TearDown();
    }

    // Writes the stored screensaver choice. A null argument leaves its key out rather than storing
    // an empty value, so the default nature photos case has an archive with nothing but a type.
    static void storeArchive(const char* type, const char* serverID, const char* collectionID) {
        pf::Value archive = pf::Value::dictionary({{KRXScreenSaverArchiverType, type}});
        if (serverID) archive.setObjectForKey(pf::Value(serverID), KRXScreenSaverArchiverServerID);
        if (collectionID) archive.setObjectForKey(pf::Value(collectionID), KRXScreenSaverArchiverCollectionID);
        sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey");
    }
    void push(std::vector<pf::Value> sections) {
        chooser->configured = std::move(sections);
        ui().pushController(chooser);
        ui().settle();
    }
    GXListView& list() { return *chooser->menuView()->list(); }
    // Moves the selection without pressing select, which is enough to change the preview and calls
    // no selection hook. The loop then runs so that work queued by the move is done before the
    // caller looks.
    void focus(int32_t section, int32_t row) {
        auto path = pf::IndexPath::make(section, row);
        list().selectRowAtIndexPath(*path);
        ui().runUntilIdle();
    }
    // Only status 2 completes the connection here; any other value, such as the 0 used by the
    // tests, leaves the client unconnected until finishConnecting() is called.
    StoreClient& installStore(int32_t status) {
        // The store merchant's server may be listed already; the double joins it then.
        storeServer = KRXDataServer::findServerWithServerIDComparator(pf::Value("lmrs"));
        if (!storeServer) {
            storeServer = pf::make<KRXDataServer>("Store", pf::Value("lmrs"), 1);
            KRXDataServer::addServer(storeServer);
            addedStoreServer = true;
        }
        // Read before the double is registered under the same type, so that TearDown can put the
        // earlier client back.
        previousStore = storeServer->dataClientOfType(1);
        store = pf::make<StoreClient>();
        storeServer->registerDataClient(store);
        if (status == 2) store->finishConnecting();
        return *store;
    }

    vtest::BuiltInPhotos photos;
    SharedComputers computers;
    FeedImageIDs feedImageIDs;
    pf::Ref<RecordingChooser> chooser;
    pf::Ref<KRXDataServer> storeServer;
    pf::Ref<StoreClient> store;
    pf::Ref<KRXDataClient> previousStore;
    // True only when installStore() found no server with the identifier lmrs and had to make one.
    // TearDown uses it to decide whether the server is its own to remove.
    bool addedStoreServer = false;
};

// The computers section starts empty and then gains two entries. Its header comes and goes with
// its rows, whereas the section of default photos has none in either state.
TEST_F(SettingsChoosePhotosTest, ComputersSectionListsSharedComputersAndHeaderOnlyWithSome) {
    push({pf::Value::array({source("KRXNativeScreensaverDefaultPhotos", "lmrs")}),
          pf::Value::array({source("KRXNativeScreensaverComputers", "lmrs")})});
    EXPECT_EQ(chooser->listNumberOfRowsInSection(list(), 1), 0);
    EXPECT_FALSE(chooser->listSectionHeaderForSection(list(), 1));
    EXPECT_FALSE(chooser->listSectionHeaderForSection(list(), 0));
    EXPECT_EQ(chooser->_indexOfServerWithID(pf::Value("den")), SettingsChoosePhotosController::kNotFound);

    // Changing the double's list tells nobody, so the notification is posted by hand before the
    // rows are counted again.
    computers.shared = {pf::make<KRXDataServer>("Den", pf::Value("den"), 2),
                        pf::make<KRXDataServer>("Office", pf::Value("office"), 2)};
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataServersChangedNotification, nullptr);
    EXPECT_EQ(chooser->listNumberOfRowsInSection(list(), 1), 2);
    EXPECT_TRUE(chooser->listSectionHeaderForSection(list(), 1));
    EXPECT_EQ(chooser->_indexOfServerWithID(pf::Value("office")), 1);
    EXPECT_EQ(chooser->_indexOfServerWithID(pf::Value("attic")), SettingsChoosePhotosController::kNotFound);
    EXPECT_EQ(chooser->_titleForServerAtIndex(0), "Den");
    // With two computers the valid indexes are 0 and 1, so 2 is the first one out of range and
    // gives no title.
    EXPECT_EQ(chooser->_titleForServerAtIndex(2), std::nullopt);

    auto path = pf::IndexPath::make(1, 1);
    EXPECT_TRUE(chooser->listDidSelectItemAtIndexPath(list(), path.get()));
    // Row 2 is one past the last computer: the selection is refused and no hook is called, which
    // is why the record below holds Office alone.
    auto outside = pf::IndexPath::make(1, 2);
    EXPECT_FALSE(chooser->listDidSelectItemAtIndexPath(list(), outside.get()));
    EXPECT_EQ(chooser->calls, std::vector<std::string>{"computer:Office"});
}

// The rows are selected in order, so the position of each recorded call names the row that caused
// it. Name and merchant both play a part: StorePhotos under lmrs carries its collection c-7 along,
// while CloudPhotos under fotorill ends in the halvern hook.
TEST_F(SettingsChoosePhotosTest, SelectionReachesTheHookOfEachKindOfSource) {
    push({pf::Value::array({source("KRXAdhocScreensaverPhotos", "lmrs"), source("KRXNativeScreensaverDefaultPhotos", "lmrs"),
                            source("StorePhotos", "lmrs", "c-7"), source("CloudPhotos", "fotorill"),
                            source("KRXFeedScreensaverPhotos", "channel-x")})});
    for (int32_t row = 0; row < 5; ++row) {
        auto path = pf::IndexPath::make(0, row);
        chooser->listDidSelectItemAtIndexPath(list(), path.get());
    }
    EXPECT_EQ(chooser->calls, (std::vector<std::string>{"adhoc", "default", "lmrs:c-7", "halvern", "feed"}));
}

TEST_F(SettingsChoosePhotosTest, AdhocRowOnlyForAChannelCollectionWithoutARowOfItsOwn) {
    const pf::Value adhoc = source("KRXAdhocScreensaverPhotos", "lmrs");
    // The others are the entries listed beside the adhoc one, and kept tells whether the adhoc
    // entry should survive the filter for that archive.
    struct Case {
        const char* type;
        const char* serverID;
        const char* collectionID;
        pf::Value others;
        bool kept;
    };
    // The adhoc row is for a chosen channel collection that no other row covers. A row for all of
    // channel-x, or for its c-1, already covers the choice and the adhoc entry goes. A row for
    // c-2, or for channel-y, does not, and it stays. A choice under lmrs never keeps it in these
    // cases.
    const Case cases[] = {
        {KRXScreenSaverArchiverTypeDefaultNaturePhotos, nullptr, nullptr, pf::Value::array(), false},
        {"KRXScreenSaverArchiverTypeFeed", "lmrs", "c-1", pf::Value::array(), false},
        {"KRXScreenSaverArchiverTypeFeed", "channel-x", "c-1",
         pf::Value::array({source("KRXFeedScreensaverPhotos", "channel-x")}), false},
        {"KRXScreenSaverArchiverTypeFeed", "channel-x", "c-1",
         pf::Value::array({source("KRXFeedScreensaverPhotos", "channel-x", "c-1")}), false},
        {"KRXScreenSaverArchiverTypeFeed", "channel-x", "c-1",
         pf::Value::array({source("KRXFeedScreensaverPhotos", "channel-x", "c-2")}), true},
        {"KRXScreenSaverArchiverTypeFeed", "channel-x", "c-1",
         pf::Value::array({source("KRXFeedScreensaverPhotos", "channel-y")}), true},
    };
    for (const Case& c : cases) {
        storeArchive(c.type, c.serverID, c.collectionID);
        pf::Value all = pf::Value::array({adhoc});
        for (const pf::Value& other : c.others.arrayValue()) all.append(other);
        pf::Value filtered = SettingsChoosePhotosController::_filterAdhocScreensaverDictionary(all);
        // Exactly one entry may go. With one other row the full list has two entries, so the
        // filter must leave two when adhoc is kept and one when it is dropped.
        EXPECT_EQ(filtered.arrayValue().size(), all.arrayValue().size() - (c.kept ? 0 : 1))
            << c.type << " " << (c.serverID ? c.serverID : "-");
        // Confirms from the other side that no entry but the adhoc one was dropped: the result is
        // longer than the others alone just when adhoc was kept.
        EXPECT_EQ(filtered.arrayValue().size() > c.others.arrayValue().size(), c.kept);
    }
    // The archive of the last case, c-1 of channel-x, is still stored, yet a list without an adhoc
    // entry comes back unchanged.
    pf::Value noAdhoc = pf::Value::array({source("KRXFeedScreensaverPhotos", "channel-x")});
    EXPECT_EQ(SettingsChoosePhotosController::_filterAdhocScreensaverDictionary(noAdhoc), noAdhoc);

    pf::Value withArt = pf::Value::array({source("KRXNativeScreensaverAlbumArtworks", "lmrs"), adhoc});
    EXPECT_EQ(SettingsChoosePhotosController::_filterAlbumArtScreensaverDictionary(withArt), pf::Value::array({adhoc}));
}

// A fetched collection is kept under its identifier, so coming back to the row needs no second
// query. An answer that arrives while another row has the focus is kept too, but must not replace
// that row's preview.
TEST_F(SettingsChoosePhotosTest, RemoteStoreCollectionIsFetchedOnceAndShownOnlyWhileFocused) {
    StoreClient& client = installStore(2);
    push({pf::Value::array({source("StorePhotos", "lmrs", "c-1"), source("KRXNativeScreensaverDefaultPhotos", "lmrs")})});
    // Starts on the default photos so that there is a preview to lose; moving to the store row
    // must clear it while the answer is pending.
    focus(0, 1);
    ASSERT_TRUE(chooser->menuView()->preview());
    focus(0, 0);
    EXPECT_FALSE(chooser->menuView()->preview());
    EXPECT_EQ(client.queries, 1);
    EXPECT_EQ(chooser->lmrsCollectionPreviewQueries().size(), 1u);
    focus(0, 1);
    // Remembered by address, so the check after the answer notices even a rebuilt preview that
    // looks the same.
    GXControl* defaults = chooser->menuView()->preview();
    client.finish(3);
    ui().runUntilIdle();
    EXPECT_EQ(chooser->menuView()->preview(), defaults);  // the late answer is dropped
    EXPECT_EQ(chooser->lmrsCollectionPreviewResults().at("c-1").size(), 3u);
    EXPECT_TRUE(chooser->lmrsCollectionPreviewQueries().empty());
    // The three stored results now give a preview at once, and the query count stays at one.
    focus(0, 0);
    EXPECT_TRUE(chooser->menuView()->preview());
    EXPECT_EQ(client.queries, 1);
}

// Focusing the row of an unconnected client asks for one connection and leaves a wait behind. The
// query may only follow once the client is connected, and the wait is gone by then.
TEST_F(SettingsChoosePhotosTest, DisconnectedStoreClientIsConnectedAndThePreviewShownOnceConnected) {
    StoreClient& client = installStore(0);
    push({pf::Value::array({source("StorePhotos", "lmrs", "c-1")})});
    focus(0, 0);
    EXPECT_EQ(client.connects, 1);
    EXPECT_TRUE(chooser->ntLMRSConnection());
    EXPECT_EQ(client.queries, 0);
    client.finishConnecting();
    ui().runUntilIdle();
    EXPECT_FALSE(chooser->ntLMRSConnection());
    EXPECT_EQ(client.queries, 1);
    client.finish(2);
    ui().runUntilIdle();
    EXPECT_TRUE(chooser->menuView()->preview());
}

// Leaving the screen cancels the fetch and forgets it. Nothing was stored for c-1, so focusing the
// row again after the same chooser is pushed back has to send a second query.
TEST_F(SettingsChoosePhotosTest, PopMidFetchCancelsAndALaterFocusFetchesAgain) {
    StoreClient& client = installStore(2);
    push({pf::Value::array({source("StorePhotos", "lmrs", "c-1")})});
    focus(0, 0);
    ASSERT_EQ(client.waiting.size(), 1u);
    // Kept so that its status can be read after the chooser has let go of the query; a cancelled
    // one reads 3.
    pf::Ref<KRXDataQuery> first = client.waiting.front();
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(first->status(), 3);
    EXPECT_TRUE(chooser->lmrsCollectionPreviewQueries().empty());
    ui().pushController(chooser);
    ui().settle();
    focus(0, 0);
    EXPECT_EQ(client.queries, 2);
}

// The counterpart of the wait that ends in a query: once it is cancelled, a client that connects
// later must not set off a fetch for a row nobody waits for.
TEST_F(SettingsChoosePhotosTest, CancellingRemovesAWaitForTheStoreClient) {
    installStore(0);
    push({pf::Value::array({source("StorePhotos", "lmrs", "c-1")})});
    focus(0, 0);
    ASSERT_TRUE(chooser->ntLMRSConnection());
    chooser->_cancelLMRSQueries();
    EXPECT_FALSE(chooser->ntLMRSConnection());
    store->finishConnecting();
    ui().runUntilIdle();
    EXPECT_EQ(store->queries, 0);
}

// Uses a client of type 16 on the default server instead of installStore(), so the fixture knows
// nothing of it and the test drains and unregisters it itself.
TEST_F(SettingsChoosePhotosTest, CloudPhotoPreviewIsBuiltOnceFromEveryCollectionsItems) {
    pf::Ref<KRXDataServer> box = KRXDataServer::defaultServer();
    pf::Ref<KRXDataClient> previous = box->dataClientOfType(16);
    auto cloud = pf::make<StoreClient>(16);
    box->registerDataClient(cloud);
    push({pf::Value::array({source("CloudPhotos", "fotorill"), source("KRXAdhocScreensaverPhotos", "lmrs")})});
    // The list focuses the cloud row as it appears; other parts of the box may query the cloud
    // client too, so the chooser's query is told by its type.
    auto chooserQueries = [&] {
        return std::count_if(cloud->waiting.begin(), cloud->waiting.end(),
                             [](const pf::Ref<KRXDataQuery>& query) { return query->queryType() == 2; });
    };
    focus(0, 0);
    EXPECT_FALSE(chooser->menuView()->preview());
    // Leaves the row and returns while its query is still waiting; the chooser must not ask a
    // second time.
    focus(0, 1);
    focus(0, 0);
    ASSERT_EQ(chooserQueries(), 1);
    pf::Value collections = pf::Value::array();
    // Two collections of two photos each, a-0 and a-1, b-0 and b-1, so the preview is built from
    // an answer that spans more than one collection.
    for (const char* prefix : {"a-", "b-"}) {
        auto collection = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(cloud));
        collection->setValueForProperty(cloud->photos(2, prefix), kKRXDataPropertyCollectionMediaItems);
        collections.append(pf::Value(collection));
    }
    while (!cloud->waiting.empty()) cloud->finishWith(collections);
    ui().runUntilIdle();
    GXControl* preview = chooser->menuView()->preview();
    EXPECT_TRUE(preview);
    focus(0, 1);
    focus(0, 0);
    // The same address means the preview was reused for the second focus rather than built anew.
    EXPECT_EQ(chooser->menuView()->preview(), preview);
    EXPECT_EQ(chooserQueries(), 0);
    // TearDown only drains the store client, which does not exist here, so queries that still hold
    // this one are ended before it is unregistered.
    cloud->dropWaiting();
    ui().runUntilIdle();
    box->unregisterDataClient(cloud);
    if (previous) box->registerDataClient(previous);
}

}  // namespace
