/*
 * Checks how the photo source chosen for the screen saver becomes a stored archive, and how an
 * archive is opened again as a collection with a photo provider. The tests plant an archive in the
 * shared preferences or hand one to the archiver, move the harness's clock where an answer needs
 * time, and read the result from the stored archive or from a recorder of the data-ready
 * announcements. Scripted clients, collections, providers and a monitor stand behind process-wide
 * slots; the fixture clears those slots after a test, so that nothing carries over to the next.
 */
#include "system/screensaver/KRXScreenSaverArchiver.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrProviderForCollection.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "system/screensaver/GXPhotoURLMediaAsset.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/lists/GXControlFactory.h"

#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// A client that stays where connect() leaves it (connecting), or answers every query from a
// thread of its own with the given results.
class ScriptedClient final : public KRXDataClient {
public:
    // What a query asked for. The query itself is not kept: the archiver puts the client in some
    // queries' own dictionaries, and the client holding those would keep both alive.
    struct Asked {
        int32_t type;
        pf::Value identifier;
    };

    ScriptedClient(uint32_t type, bool answersConnect) : KRXDataClient("scripted", type), _answersConnect(answersConnect) {}
    // Takes a client that connect() left at status 1 to status 2, the status an answering client
    // reaches by itself. Tests call it to choose the moment of the connection.
    void setConnected() { setStatus(2); }
    // The answer to any query, read when the query is executed, so a test sets it before its
    // request. The single string is enough where only the announcement matters; a test that looks
    // at the provider puts real items here.
    pf::Value results = pf::Value::array({pf::Value("photo")});
    std::vector<Asked> queries;

protected:
    ~ScriptedClient() override = default;
    void concreteDataClientConnect() override {
        // Without this call the connection stays open-ended, which is how a test gets a client
        // that is still connecting when the archiver asks for it.
        if (_answersConnect) connectionCompletedWithStatus(2);
    }
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        // Noted on the calling thread before the answering thread starts, so the tests can read
        // the list without a lock.
        queries.push_back({query->queryType(), query->filterValueForProperty(kKRXDataPropertyID)});
        // The thread's copy of this reference keeps the client alive until the query is completed.
        pf::Ref<ScriptedClient> self(this);
        std::thread([self, query, queue, handler] {
            query->setResults(self->results);
            // The join means that the query has been completed from another thread by the time
            // this method returns, and that no thread outlives a test. The handler is passed on
            // with its queue, so the announcement itself may still be to come; that is why the
            // tests run the harness afterwards.
            self->completeQuery(query.get(), 4, queue, handler);
        }).join();
    }

private:
    bool _answersConnect;
};

// Builds a merchant from a vendor bag whose "merchant" entry is the identifier; `extra` brings
// further entries, such as "screensaver" with a list of sources. `enabled` sets only the flag in
// the merchant's info: the coordinator is told separately, through setEnabledMerchants, which
// merchants it has to count as enabled.
pf::Ref<KRXMerchant> merchant(const char* identifier, bool enabled, pf::Value extra = pf::Value::dictionary()) {
    pf::Value bag = extra;
    bag.setObjectForKey(pf::Value(identifier), "merchant");
    auto info = pf::make<GXMerchantInfo>(KRXVendorBag::vendorBagWithDictionary(bag));
    info->setEnabled(enabled);
    return pf::make<KRXMerchant>(info);
}

// One entry of a photo source list, in the form that both a vendor bag and the shipped list use. A
// null collection or order leaves its key out altogether instead of storing a null, so
// source("chan", name, {}, 3) has an order of 3 and no collection key.
pf::Value source(const char* merchantID, const char* name, pf::Value collection, pf::Value order = {}) {
    pf::Value entry = pf::Value::dictionary({{"KRXScreenSaverMerchantID", merchantID}, {"canonical-name", name}});
    if (!collection.isNull()) entry.setObjectForKey(collection, "photo-collection-identifier");
    if (!order.isNull()) entry.setObjectForKey(order, "preferred-order");
    return entry;
}

// A photo-sharing collection held in memory: rebuilt from what it archives, with one photo on the
// loopback address.
class SharedPhotoSet final : public KRXFlickrCollection {
public:
    // The photo is there from the start, so a set that was just rebuilt already has an asset
    // without asking any service.
    explicit SharedPhotoSet(pf::Value info) : KRXFlickrCollection(info) {
        setMediaAssets({pf::IRef<GXMediaAsset>(pf::make<GXPhotoURLMediaAsset>(pf::URL::URLWithString("http://127.0.0.1:9/p.jpg")))});
    }
    // Serves as the maker for KRXFlickrCollection and is also called directly to make the set a
    // test chooses. Information without a "photosetID" string gives null, which stands for a set
    // that cannot be reopened.
    static pf::Ref<pf::Object> rebuild(const pf::Value& info) {
        return info["photosetID"].isString() ? pf::make<SharedPhotoSet>(info) : nullptr;
    }
    // The photo-sharing layer knows no such set any more.
    static pf::Ref<pf::Object> gone(const pf::Value&) { return nullptr; }
    // Goes past KRXFlickrCollection to the version of GXPhotoMediaCollection, so the archive holds
    // the dictionary the set was made with. The storing test compares against exactly that
    // dictionary, and the reopening hands it to rebuild().
    pf::Value archivableCollectionInfo() const override { return GXPhotoMediaCollection::archivableCollectionInfo(); }
};

// A photo provider that keeps what it was made with.
class RecordedPhotoProvider final : public pf::Object, public GXPhotoProviderForCollection {
public:
    RecordedPhotoProvider(pf::Ref<pf::Object> collection, pf::IRef<GXControlFactory> factory, std::string maker)
        : factory(std::move(factory)), maker(std::move(maker)), _collection(std::move(collection)) {}
    // The provider has no data to give: the tests ask which provider was made and from what, not
    // what it shows.
    int32_t dataCount() const override { return 0; }
    pf::Value dataAtIndex(int32_t) const override { return {}; }
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return {}; }
    pf::IRef<GXControlFactory> controlFactory() const override { return factory; }
    // Hands back the same object it was made with, so a test can compare addresses to see that
    // provider and announced collection belong together.
    pf::Ref<pf::Object> collection() const override { return _collection; }
    bool canHaveZeroData() const override { return false; }
    bool vendPhotoDataOnly() const override { return _photosOnly; }
    void setVendPhotoDataOnly(bool photosOnly) override { _photosOnly = photosOnly; }

    const pf::IRef<GXControlFactory> factory;
    // Which maker made it: "photos" (a photo library's) or "sharing" (the photo-sharing service's).
    const std::string maker;

private:
    const pf::Ref<pf::Object> _collection;
    // Starts as false, so a true seen by a test proves that setVendPhotoDataOnly was called on
    // this provider.
    bool _photosOnly = false;
};

// Maker for the photo library's providers. It differs from sharingProvider in its label and in
// carrying a control factory, and the label tells a test which of the two makers the archiver went
// to.
pf::IRef<GXPhotoProviderForCollection> photoProvider(const pf::Ref<pf::Object>& collection,
                                                     const pf::IRef<GXControlFactory>& factory) {
    return pf::IRef<GXPhotoProviderForCollection>(pf::make<RecordedPhotoProvider>(collection, factory, "photos"));
}
// This maker is given no control factory, so the record holds null for it.
pf::IRef<GXPhotoProviderForCollection> sharingProvider(const pf::Ref<pf::Object>& collection) {
    return pf::IRef<GXPhotoProviderForCollection>(pf::make<RecordedPhotoProvider>(collection, nullptr, "sharing"));
}
// Has no behaviour of its own; only its identity counts.
class StandardPhotoControls final : public pf::Object, public GXControlFactory {};
pf::IRef<GXControlFactory> standardPhotoControls() {
    // Static, so that repeated calls give the same object. A test compares the provider's factory
    // with the result of a second call, which would fail if a new factory were made each time.
    static pf::Ref<StandardPhotoControls> factory = pf::make<StandardPhotoControls>();
    return pf::IRef<GXControlFactory>(factory);
}

// Notes the collections handed over for monitoring. The pointers are plain and keep nothing alive:
// they are for comparing addresses while the announcement that owns the collection still exists.
class MonitoredCollections final : public KRXFlickrMonitor {
public:
    void registerCollectionForDataMonitoring(pf::Object* collection) override { monitored.push_back(collection); }
    void addPathsToSaveTo(std::set<std::string>&) override {}
    std::vector<pf::Object*> monitored;
};

// Gives null when the object under the provider key is not a RecordedPhotoProvider, so callers
// assert the result before using it. The pointer is good only as long as the user info that owns
// the provider.
RecordedPhotoProvider* providerOf(const pf::Value& userInfo) {
    return dynamic_cast<RecordedPhotoProvider*>(userInfo[KRXScreenSaverProviderKey].objectValue().get());
}

// A box with built-in photos, parental modes, a monitor and an empty merchant coordinator of its
// own. Several of these are handed to shared slots as plain pointers to members, so TearDown has
// to empty the slots before the fixture is destroyed.
class KRXScreenSaverArchiverTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        KRXDefaultPhotos::setShared(&photos);
        GXParentalControlManagerInterface::setShared(&parental);
        KRXScreenSaverArchiver::installShared();
        KRXFlickrMonitor::setShared(monitor.get());
        // A new coordinator for every test, so merchants set by one test are not offered in
        // another.
        coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        // A bundle of this version (vendor bags name the versions they serve) with the shipped
        // photo sources the test writes.
        bundle = root().path() + "/SaverBundle";
        std::filesystem::create_directories(bundle);
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.0"}}), bundle + "/Info.plist",
                                                pf::PropertyListFormat::XML));
        // From here on the archiver finds the small bundle written above, so shipSources() decides
        // what counts as shipped with the box.
        pf::Bundle::setMainBundlePath(bundle);
    }
    void TearDown() override {
        KRXScreenSaverArchiver::_resetForTesting();
        KRXFlickrMonitor::setShared(nullptr);
        // The makers are cleared here and not in the tests that set them, so they go even when an
        // ASSERT leaves a test early. For a maker that was never set this changes nothing.
        KRXFlickrCollection::setMaker(nullptr);
        KRXFlickrProviderForCollection::setMaker(nullptr);
        GXPhotoProviderForCollection::setMaker(nullptr);
        GXPhotoControlFactory::setMaker(nullptr);
        // The default server lives as long as the process. A scripted client left on it could be
        // found by a later test's request and answer in place of that test's own client.
        for (auto& client : registered) KRXDataServer::defaultServer()->unregisterDataClient(client);
        KRXMerchantCoordinator::setSingleton(nullptr);
        // Back to the path that ui() gave the harness as its bundle, while the harness is still
        // up.
        pf::Bundle::setMainBundlePath(root().path() + "/Applications/Vimmera.app");
        // An empty optional takes the override away, where false would go on forcing the answer.
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXDefaultPhotos::setShared(nullptr);
        // Comes last, because the base class destroys the harness that the steps above still run
        // under.
        vtest::UIHarnessTest::TearDown();
    }

    // Puts a scripted client on the server that stands for the box itself and notes it for
    // TearDown. The caller still has to call connect(): registering alone does not start the
    // connection.
    pf::Ref<ScriptedClient> clientOnDefaultServer(uint32_t type, bool answersConnect) {
        auto client = pf::make<ScriptedClient>(type, answersConnect);
        KRXDataServer::defaultServer()->registerDataClient(client);
        registered.push_back(client);
        return client;
    }
    // Writes the list that counts as shipped, so it has to run before the call that reads it. A
    // failing ASSERT here leaves only this helper: the test is marked as failed but goes on.
    void shipSources(const pf::Value& entries) {
        ASSERT_TRUE(pf::writePropertyListToFile(entries, bundle + "/ScreensaverDictionaries.plist",
                                                pf::PropertyListFormat::XML));
    }
    // Reads the same preference in which the tests plant an archive, so it shows what a request, a
    // reading or a merchant update has made of it.
    static pf::Value storedArchive() { return sharedDorvanePreferences()->objectForKey("ScreenSaverPrefKey"); }

    vtest::BuiltInPhotos photos;
    vtest::ParentalModes parental;
    pf::Ref<MonitoredCollections> monitor = pf::make<MonitoredCollections>();
    pf::Ref<KRXMerchantCoordinator> coordinator;
    std::string bundle;
    std::vector<pf::Ref<KRXDataClient>> registered;
};

}  // namespace

// Goes in through the settings facade, so it covers the way from a user's choice to the stored
// dictionary. Keys and values are spelled out instead of using the constants: changing a
// constant's value fails here even if writer and reader still agree with each other.
TEST_F(KRXScreenSaverArchiverTest, TheAnimalPhotosArchiveAsTheirBuiltInType) {
    KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(photos.zeltoDefaultPhotosCollection(1));
    EXPECT_EQ(storedArchive(), pf::Value::dictionary({
                                   {"KRXScreenSaverArchiverType", "KRXScreenSaverArchiverTypeDefaultAnimalPhotos"},
                                   {"KRXScreenSaverArchiverCollectionArchive", "WQUScreenSaverDefaultAnimalPhotoCollection"},
                                   {"KRXScreenSaverArchiverCollectionID", "WQUScreenSaverDefaultAnimalPhotoCollection"},
                                   {"KRXScreenSaverArchiverCollectionName", "Animals"},
                               }));
}

TEST_F(KRXScreenSaverArchiverTest, ACollectionOfAnotherKindIsNotArchivedAndTheDefaultIsStored) {
    auto other = pf::make<GXPhotoMediaCollection>(pf::Value("info"));
    other->setCollectionID(std::string("SomethingElse"));
    // Null is the archiver's answer for a collection whose kind it does not know, as well as for
    // no collection at all.
    EXPECT_TRUE(KRXScreenSaverArchiver::archiveForCollection(other.get()).isNull());
    EXPECT_TRUE(KRXScreenSaverArchiver::archiveForCollection(nullptr).isNull());
    // The facade does not store that null: choosing the unknown collection leaves an archive of
    // the nature photos, so the saver still has a source.
    KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(other);
    EXPECT_EQ(storedArchive()["KRXScreenSaverArchiverType"], pf::Value("KRXScreenSaverArchiverTypeDefaultNaturePhotos"));
}

// An empty archive reads as the nature photos without a server. The animal and flower types read
// as a feed from the "lmrs" server with the store's collection for each, although the archive
// names neither server nor collection. Only the feed archive gives back the values it holds
// itself.
TEST_F(KRXScreenSaverArchiverTest, ReadersOfStoredArchives) {
    struct Case {
        pf::Value archive;
        const char* type;
        pf::Value serverID;
        pf::Value collectionID;
    } cases[] = {
        {pf::Value::dictionary(), KRXScreenSaverArchiverTypeDefaultNaturePhotos, {}, pf::Value(kKRXScreenSaverNaturePhotoCollectionID)},
        {pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeDefaultAnimalPhotos}}),
         KRXScreenSaverArchiverTypeFeed, pf::Value("lmrs"), pf::Value("KRXStoreAnimalPhotosCollectionID")},
        {pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeDefaultFlowerPhotos}}),
         KRXScreenSaverArchiverTypeFeed, pf::Value("lmrs"), pf::Value("KRXStoreFlowerPhotosCollectionID")},
        {pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeFeed},
                                {KRXScreenSaverArchiverServerID, "chan"},
                                {KRXScreenSaverArchiverCollectionID, "c1"}}),
         KRXScreenSaverArchiverTypeFeed, pf::Value("chan"), pf::Value("c1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(KRXScreenSaverArchiver::screenSaverTypeFromArchive(c.archive), c.type);
        EXPECT_EQ(KRXScreenSaverArchiver::screenSaverServerIDFromArchive(c.archive), c.serverID);
        EXPECT_EQ(KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(c.archive), c.collectionID);
    }
    // The name follows the same default as the type: an empty archive is called "Nature".
    EXPECT_EQ(KRXScreenSaverArchiver::screenSaverCollectionNameFromArchive(pf::Value::dictionary()), pf::Value("Nature"));
}

TEST_F(KRXScreenSaverArchiverTest, AnAnimalArchiveReopensAsTheBuiltInSetWhenItShipsWithTheBox) {
    // The store's merchant is the coordinator's own from the start.
    pf::Value local = source("lmrs", "KRXFeedScreensaverPhotos", pf::Value("KRXStoreAnimalPhotosCollectionID"));
    // Marks the store's animal collection as one that the box carries itself. The readers' test
    // ships no such entry, and there an archive of the same type reads as the store's feed.
    local.setObjectForKey(pf::Value(true), "KRXScreensaverIsReadFromLocal");
    shipSources(pf::Value::array({local}));

    // The recorder has to exist before the request, since the announcement can come while the
    // request is still running.
    vtest::DataReadyRecorder ready;
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(
        pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeDefaultAnimalPhotos}}));
    // Neither the clock nor the run loop has moved since the request, so this also checks that a
    // set on the box is announced at once.
    ASSERT_EQ(ready.seen.size(), 1u);
    EXPECT_TRUE(ready.succeeded(0));
    EXPECT_EQ(ready.collectionID(0), std::optional<std::string>(kKRXScreenSaverAnimalPhotoCollectionID));
    EXPECT_FALSE(ready.seen[0].userInfo[KRXScreenSaverProviderKey].isNull());
}

TEST_F(KRXScreenSaverArchiverTest, HiddenCloudPhotosAreReplacedByTheNaturePhotos) {
    // Mode 1 hides the category; "fotorill" is the one that the Halvern archive type falls under.
    parental.categoryModes["fotorill"] = 1;
    pf::Value halvern = pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeHalvern},
                                               {KRXScreenSaverArchiverCollectionID, "album"}});
    sharedDorvanePreferences()->setObjectForKey(halvern, "ScreenSaverPrefKey");
    EXPECT_EQ(KRXScreenSaverArchiver::screenSaverTypeFromArchive(halvern), KRXScreenSaverArchiverTypeDefaultNaturePhotos);
    // Hiding reaches further than the answer: the stored archive has become the nature photos too,
    // so the hidden album is no longer the chosen source in the preferences.
    EXPECT_EQ(storedArchive()["KRXScreenSaverArchiverType"], pf::Value(KRXScreenSaverArchiverTypeDefaultNaturePhotos));
}

TEST_F(KRXScreenSaverArchiverTest, ItemsQueriesAskForAsManyPhotosAsTheBoxShows) {
    auto query = KRXScreenSaverArchiver::newItemsQueryForCollection(pf::Value(int64_t(7)));
    EXPECT_EQ(query->queryType(), kKRXDataQueryTypeItems);
    EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyID), pf::Value(int64_t(7)));
    // The count depends on the device the test runs as, so the expected value asks the same
    // question: 326 photos where 1080p output is supported, 750 elsewhere.
    EXPECT_EQ(query->range(), KRXDataQueryMakeRange(0, KRXDevice::supports1080pOutput() ? 326 : 750));

    sharedDorvanePreferences()->setIntegerForKey(10, "ScreenSaverNumImagesToFetchKey");
    // The stored count of 10 is obeyed only on an internal build. Both answers are forced in turn,
    // since the outcome would otherwise hang on the build under test; TearDown removes the
    // override.
    KRXDevice::setInternalBuildOverrideForTesting(false);
    EXPECT_NE(KRXScreenSaverArchiver::newItemsQueryForCollection(pf::Value("x"))->range(), KRXDataQueryMakeRange(0, 10));
    KRXDevice::setInternalBuildOverrideForTesting(true);
    EXPECT_EQ(KRXScreenSaverArchiver::newItemsQueryForCollection(pf::Value("x"))->range(), KRXDataQueryMakeRange(0, 10));
}

TEST_F(KRXScreenSaverArchiverTest, ACloudClientThatNeverConnectsGivesTheDefaultOnceAfterThirtySeconds) {
    auto client = clientOnDefaultServer(kKRXDataClientTypeCloudPhotos, false);
    client->connect();
    // Makes sure that the client really is still connecting; a client already connected or failed
    // would take another way through the archiver and make the waiting below meaningless.
    ASSERT_EQ(client->status(), 1);
    vtest::DataReadyRecorder ready;
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(pf::Value::dictionary(
        {{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeHalvern}, {KRXScreenSaverArchiverCollectionID, "album"}}));
    // The two steps stand on either side of the limit of 30 seconds: nothing at 29, the default at
    // 31.
    ui().advance(29);
    EXPECT_TRUE(ready.seen.empty());
    ui().advance(2);
    ASSERT_EQ(ready.seen.size(), 1u);
    EXPECT_FALSE(ready.succeeded(0));
    EXPECT_EQ(ready.collectionID(0), std::optional<std::string>(kKRXScreenSaverNaturePhotoCollectionID));
    // The connection now comes after the request was given up. It must neither announce a second
    // time nor start a query, or a saver already showing the default would be switched later on.
    client->setConnected();
    ui().advance(60);
    EXPECT_EQ(ready.seen.size(), 1u);
    EXPECT_TRUE(client->queries.empty());
}

TEST_F(KRXScreenSaverArchiverTest, ACloudClientThatConnectsIsQueriedThen) {
    auto client = clientOnDefaultServer(kKRXDataClientTypeCloudPhotos, false);
    client->connect();
    pf::Value halvern = pf::Value::dictionary(
        {{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeHalvern}, {KRXScreenSaverArchiverCollectionID, "album"}});
    sharedDorvanePreferences()->setObjectForKey(halvern, "ScreenSaverPrefKey");
    vtest::DataReadyRecorder ready;
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(halvern);
    // Connecting only after the request shows that the archiver waits for the client and does not
    // need it ready beforehand.
    client->setConnected();
    // Waits for an answer that passes through another thread. A pass moves the harness's clock by
    // 0.01 seconds and sleeps one real millisecond, so 200 passes come to 2 seconds on the
    // harness's clock: far from the 30 at which the archiver would give up and announce the
    // default. The loop ends at the first announcement.
    for (int i = 0; i < 200 && ready.seen.empty(); ++i) {
        ui().advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ready.seen.size(), 1u);
    ASSERT_EQ(client->queries.size(), 1u);
    // A cloud album is looked up as a collection, by the identifier as it stands in the archive; a
    // computer's library is asked for items instead.
    EXPECT_EQ(client->queries[0].type, kKRXDataQueryTypeCollections);
    EXPECT_EQ(client->queries[0].identifier, pf::Value("album"));
}

TEST_F(KRXScreenSaverArchiverTest, AQueryAnsweredOnAnotherThreadIsAnnouncedOnTheMainThread) {
    // This client answers connect() at once, so it is ready before the request and no waiting for
    // a connection is involved.
    auto client = clientOnDefaultServer(kKRXDataClientTypePhotoApp, true);
    client->connect();
    vtest::DataReadyRecorder ready;
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeFeed},
                                                                                 {KRXScreenSaverArchiverServerID, "chan"},
                                                                                 {KRXScreenSaverArchiverCollectionID, "c1"}}));
    for (int i = 0; i < 200 && ready.seen.empty(); ++i) {
        ui().advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ready.seen.size(), 1u);
    // The scripted client completes its query on a thread of its own, so a true here means that
    // the archiver brought the result over to the main thread before announcing it.
    EXPECT_TRUE(ready.seen[0].onMainThread);
    EXPECT_TRUE(ready.succeeded(0));
    ASSERT_EQ(client->queries.size(), 1u);
    // Without refreshing, the box's own copies are read: the prefetched photos' client.
    EXPECT_EQ(client->queries[0].identifier, pf::Value("c1"));
}

TEST_F(KRXScreenSaverArchiverTest, ReopeningsThatFailAnnounceTheDefaultOnce) {
    // No client is registered in this test, so neither of the two known types can reach its
    // photos; "Unknown" is a type the archiver has no way to open. The recorder is made anew for
    // each type and counts only that type's announcements.
    for (const char* type : {KRXScreenSaverArchiverTypeSkyfold, KRXScreenSaverArchiverTypeLocal, "Unknown"}) {
        SCOPED_TRACE(type);
        vtest::DataReadyRecorder ready;
        KRXScreenSaverArchiver::requestScreenSaverFromArchiveRefreshData(
            pf::Value::dictionary({{KRXScreenSaverArchiverType, type}, {KRXScreenSaverArchiverCollectionID, "1"}}), false);
        // Going past 30 seconds catches both kinds of failure, at once and by the time limit, and
        // would also show a second announcement if one followed the other.
        ui().advance(31);
        ASSERT_EQ(ready.seen.size(), 1u);
        EXPECT_FALSE(ready.succeeded(0));
        EXPECT_EQ(ready.collectionID(0), std::optional<std::string>(kKRXScreenSaverNaturePhotoCollectionID));
    }
}

TEST_F(KRXScreenSaverArchiverTest, StaticPhotosAreTheWebURLsInOrder) {
    // Of the three addresses the file one is dropped and the two web ones keep their order, so
    // a.jpg and b.jpg become assets 0 and 1. A local file therefore cannot get into the saver by
    // this way.
    auto object = KRXScreenSaverArchiver::collectionForScreenSaverNameCollectionInfoImageURLs(
        "Template", pf::Value::dictionary({{"app", "x"}}),
        {pf::URL::URLWithString("http://127.0.0.1/a.jpg"), pf::URL::URLWithString("file:///etc/passwd"),
         pf::URL::URLWithString("https://127.0.0.1/b.jpg")});
    auto* collection = dynamic_cast<GXPhotoMediaCollection*>(object.get());
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->collectionID(), std::optional<std::string>("KRXStaticPhotosScreenSaverCollectionID"));
    EXPECT_EQ(collection->title(), std::optional<std::string>("Template"));
    auto assets = collection->mediaAssets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(dynamic_cast<GXPhotoURLMediaAsset*>(assets[0].get())->url().absoluteString(), "http://127.0.0.1/a.jpg");
    EXPECT_EQ(dynamic_cast<GXPhotoURLMediaAsset*>(assets[1].get())->url().absoluteString(), "https://127.0.0.1/b.jpg");
    EXPECT_TRUE(dynamic_cast<GXPhotoURLMediaAsset*>(assets[0].get())->artID().has_value());

    // What the archive keeps under the collection key is the information dictionary passed in
    // above, not the list of addresses.
    pf::Value archive = KRXScreenSaverArchiver::archiveForCollection(object.get());
    EXPECT_EQ(archive[KRXScreenSaverArchiverType], pf::Value(KRXScreenSaverArchiverTypeStaticPhotos));
    EXPECT_EQ(archive[KRXScreenSaverArchiverCollectionArchive], pf::Value::dictionary({{"app", "x"}}));
}

// Channel photo sources

TEST_F(KRXScreenSaverArchiverTest, ChannelSourcesMergeVendorBagsWithTheShippedList) {
    // The merchant's own bag offers p1 without an order and p2 with order 5; the missing order
    // matters for the sorting checked at the end.
    pf::Value bagSources = pf::Value::array({source("chan", "KRXFeedScreensaverPhotos", pf::Value("p1")),
                                             source("chan", "KRXFeedScreensaverPhotos", pf::Value("p2"), pf::Value(5))});
    auto chan = merchant("chan", true, pf::Value::dictionary({{"screensaver", bagSources}}));
    // Enabled and offering a source in its bag, but hidden by the parental mode set below, so
    // neither this source nor its shipped one may appear.
    auto hidden = merchant("hidden", true, pf::Value::dictionary({{"screensaver", pf::Value::array({source("hidden", "x", {})})}}));
    // Enabled and not hidden, yet its shipped source is expected to be left out as well.
    auto flickrFeed = merchant("flickr", true, pf::Value::dictionary({{"is-feed-merchant", true}}));
    auto off = merchant("off", false);
    coordinator->setAllMerchants({chan, hidden, flickrFeed, off});
    // `off` is known to the coordinator but not enabled; "missing" in the shipped list is not
    // known to it at all. Both must lose their shipped sources.
    coordinator->setEnabledMerchants({chan, hidden, flickrFeed});
    parental.merchantModes["hidden"] = 1;
    // The shipped p1 repeats an entry of the bag and must not replace it, which would show as an
    // order of 1. The entries for flickr, off, missing and hidden carry order 0, so one that
    // slipped through would stand at the very front of the result.
    shipSources(pf::Value::array({
        source("chan", "KRXFeedScreensaverPhotos", pf::Value("p1"), pf::Value(1)),  // the bag's entry stands
        source("chan", "KRXFeedScreensaverPhotos", {}, pf::Value(3)),
        source("flickr", "KRXFlickrScreensaverPhotos", {}, pf::Value(0)),
        source("off", "KRXFeedScreensaverPhotos", {}, pf::Value(0)),
        source("missing", "KRXFeedScreensaverPhotos", {}, pf::Value(0)),
        source("hidden", "KRXFeedScreensaverPhotos", {}, pf::Value(0)),
    }));

    pf::Value merged = screensaverDictionaries(*coordinator);
    std::vector<std::pair<pf::Value, pf::Value>> seen;
    for (const pf::Value& entry : merged.arrayValue())
        seen.push_back({entry["photo-collection-identifier"], entry["preferred-order"]});
    // Sorted by rising order with the entries that have none at the end: the shipped source with
    // 3, p2 with 5, then p1. That p1 has no order proves that the bag's entry was kept and the
    // shipped one with order 1 dropped.
    EXPECT_EQ(seen, (std::vector<std::pair<pf::Value, pf::Value>>{
                        {{}, pf::Value(3)}, {pf::Value("p2"), pf::Value(5)}, {pf::Value("p1"), {}}}));
    EXPECT_EQ(merged.arrayValue()[1]["KRXScreenSaverMerchantID"], pf::Value("chan"));
    // The merged list has no entry of the store's merchant, so there is nothing that could mark
    // the animal collection as read from the box.
    EXPECT_FALSE(isLMRSFeedCollectionReadFromLocal(*coordinator, "KRXStoreAnimalPhotosCollectionID"));
}

TEST_F(KRXScreenSaverArchiverTest, AStoredSaverKeepsItsSourceAcrossAMerchantUpdateWhileTheBoxOffersIt) {
    const std::vector<pf::Ref<KRXMerchant>> merchants = vtest::standInPhotoSourceMerchants();
    ASSERT_EQ(merchants.size(), 3u) << "the stand-in serves the store's, the cloud photos' and Flickr's bags";
    coordinator->setAllMerchants(merchants);
    coordinator->setEnabledMerchants(merchants);
    // The list of sources has to be the one the program really ships here, so the fixture's small
    // bundle gives way to the program's; TearDown sets the path again.
    pf::Bundle::setMainBundlePath(VIMMERA_PROGRAM_BUNDLE);
    installScreenSaverDescriptions();
    // The descriptions provider sits in a process-wide slot. A destructor takes it out again
    // however the test is left.
    struct Uninstall {
        ~Uninstall() { KRXMerchantCoordinator::setScreenSaverDescriptionsProvider(nullptr); }
    } uninstall;
    // `kept` says whether the archive survives the update. The last two rows share type and server
    // and differ only in the collection, so it is the collection identifier that decides: the
    // animals are offered, "store-landscapes" is not. The row with two nulls is a source that
    // needs neither a server nor a collection.
    struct Case {
        const char* type;
        const char* serverID;
        const char* collectionID;
        bool kept;
    } cases[] = {
        {"KRXScreenSaverArchiverTypeFlickr", "flickr", "set-1", true},
        {KRXScreenSaverArchiverTypeHalvern, "fotorill", "stream", true},
        {KRXScreenSaverArchiverTypeLocal, "den", "12", true},
        {KRXScreenSaverArchiverTypeLumoraMatch, nullptr, nullptr, true},
        {KRXScreenSaverArchiverTypeFeed, "lmrs", "KRXStoreAnimalPhotosCollectionID", true},
        {KRXScreenSaverArchiverTypeFeed, "lmrs", "store-landscapes", false},
    };
    for (const Case& c : cases) {
        // A null collection is traced as an empty string, since appending a null pointer to a
        // string is undefined.
        SCOPED_TRACE(c.type + std::string(" ") + (c.collectionID ? c.collectionID : ""));
        pf::Value archive = pf::Value::dictionary({{KRXScreenSaverArchiverType, c.type}});
        // Keys without a value are left out of the archive, not stored as null.
        if (c.serverID) archive.setObjectForKey(pf::Value(c.serverID), KRXScreenSaverArchiverServerID);
        if (c.collectionID) archive.setObjectForKey(pf::Value(c.collectionID), KRXScreenSaverArchiverCollectionID);
        sharedDorvanePreferences()->setObjectForKey(archive, "ScreenSaverPrefKey");
        // The update is what compares the stored archive with the sources on offer. An archive no
        // longer offered is replaced by the nature photos; the others keep their type.
        coordinator->_updateMerchantServices();
        EXPECT_EQ(storedArchive()["KRXScreenSaverArchiverType"],
                  pf::Value(c.kept ? c.type : "KRXScreenSaverArchiverTypeDefaultNaturePhotos"));
    }
    // A server for the store may be on the shared list after the updates; it is removed so that
    // later tests do not find it.
    if (auto store = KRXDataServer::findServerWithServerIDComparator(pf::Value("lmrs"))) KRXDataServer::removeServer(store);
}

// A computer "Den" on the network, whose photo collection 12 is chosen as the saver's source.
static std::pair<pf::Ref<KRXDataServer>, pf::Value> chooseComputersPhotos() {
    // The identifier "den" is the link between the two halves: the archive names it as its server,
    // and the archiver finds the computer by it. The caller gets both back, the archive to request
    // and the computer to take off the shared server list at the end.
    auto computer = pf::make<KRXDataServer>("Den", pf::Value("den"), kKRXDataServerTypeLibrary);
    KRXDataServer::addServer(computer);
    pf::Value local = pf::Value::dictionary({{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeLocal},
                                             {KRXScreenSaverArchiverServerID, "den"},
                                             {KRXScreenSaverArchiverCollectionID, "12"}});
    sharedDorvanePreferences()->setObjectForKey(local, "ScreenSaverPrefKey");
    return {computer, local};
}

TEST_F(KRXScreenSaverArchiverTest, AComputersLibraryIsConnectedThroughTheSharedLibraryManagerAndThenQueried) {
    class Connector final : public KRXLNSManagerInterface {
    public:
        std::optional<std::string> lnsGroupID() override { return std::nullopt; }
        void cleanUpOrEnableLanshareState() override {}
        // True tells the archiver that a connection is under way, though nothing here makes one.
        // The test plays the manager's part itself further down and so decides when the client
        // appears.
        bool connectToServer(KRXDataServer* server) override {
            asked.push_back(server);
            return true;
        }
        std::vector<KRXDataServer*> asked;
    } connector;
    KRXLNSManagerInterface::setShared(&connector);
    auto [computer, local] = chooseComputersPhotos();
    vtest::DataReadyRecorder ready;
    // Asking for fresh data sends the archiver to the computer itself; without it the box's own
    // copies would be read and the manager would not be needed.
    KRXScreenSaverArchiver::requestScreenSaverFromArchiveRefreshData(local, true);
    ASSERT_EQ(connector.asked.size(), 1u);
    EXPECT_EQ(connector.asked[0], computer.get());
    // With the connection promised but not yet there, the archiver must wait and not fall back to
    // the default.
    EXPECT_TRUE(ready.seen.empty());

    // The manager's client of the computer's photos connects: its items are asked for, by number.
    auto photosClient = pf::make<ScriptedClient>(kKRXDataClientTypePhotoApp, true);
    computer->registerDataClient(photosClient);
    // Registered first and connected afterwards, so the connection happens on a client that the
    // computer already has.
    photosClient->connect();
    for (int i = 0; i < 200 && ready.seen.empty(); ++i) {
        ui().advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ready.seen.size(), 1u);
    EXPECT_TRUE(ready.succeeded(0));
    ASSERT_EQ(photosClient->queries.size(), 1u);
    EXPECT_EQ(photosClient->queries[0].type, kKRXDataQueryTypeItems);
    // The archive holds the collection as the string "12", while the query carries the number 12:
    // a computer's collections are asked for by number.
    EXPECT_EQ(photosClient->queries[0].identifier, pf::Value(int64_t(12)));
    KRXDataServer::removeServer(computer);
    // The connector is a local of this test, so the shared slot must not point at it any longer.
    KRXLNSManagerInterface::setShared(nullptr);
}

TEST_F(KRXScreenSaverArchiverTest, AComputerThatCannotBeConnectedLeavesTheSaverWithoutItsPhotosAtOnce) {
    // The manager refuses the computer, or none is installed: no connection will come.
    class Refuser final : public KRXLNSManagerInterface {
    public:
        std::optional<std::string> lnsGroupID() override { return std::nullopt; }
        void cleanUpOrEnableLanshareState() override {}
        // False means that no connection will follow, so there is nothing to wait for. The counter
        // shows whether the archiver asked at all.
        bool connectToServer(KRXDataServer*) override {
            ++asked;
            return false;
        }
        int asked = 0;
    } refuser;
    auto [computer, local] = chooseComputersPhotos();
    // The second pass runs with no manager installed. The casts give both entries one type, which
    // the braced list needs.
    for (KRXLNSManagerInterface* manager : {static_cast<KRXLNSManagerInterface*>(&refuser),
                                            static_cast<KRXLNSManagerInterface*>(nullptr)}) {
        SCOPED_TRACE(manager ? "refused" : "no manager");
        KRXLNSManagerInterface::setShared(manager);
        vtest::DataReadyRecorder ready;
        KRXScreenSaverArchiver::requestScreenSaverFromArchiveRefreshData(local, true);
        // The clock has not moved, so the default came at once and not after the 30 seconds that a
        // client still connecting is given.
        ASSERT_EQ(ready.seen.size(), 1u);
        EXPECT_FALSE(ready.succeeded(0));
    }
    // Still one after two passes: only the first had a manager to ask.
    EXPECT_EQ(refuser.asked, 1);
    KRXDataServer::removeServer(computer);
    KRXLNSManagerInterface::setShared(nullptr);
}

// Photo-sharing and photo-library sources

TEST_F(KRXScreenSaverArchiverTest, APhotoSharingSetIsStoredWithItsOwnInformationAndReopenedFromIt) {
    KRXFlickrCollection::setMaker(SharedPhotoSet::rebuild);
    // Both provider makers are installed, so that choosing the wrong one shows up in the
    // provider's label instead of as a missing provider.
    KRXFlickrProviderForCollection::setMaker(sharingProvider);
    GXPhotoProviderForCollection::setMaker(photoProvider);
    pf::Value info = pf::Value::dictionary({{"photosetID", "72157"}, {"title", "Harbour"}, {"nsid", "1234@N01"}});
    KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(SharedPhotoSet::rebuild(info));
    // The set's information is stored whole, since it is what the set is rebuilt from. Identifier
    // and name stand beside it and come from the set: "72157" from "photosetID" and "Harbour" from
    // "title".
    EXPECT_EQ(storedArchive(), pf::Value::dictionary({
                                   {"KRXScreenSaverArchiverType", "KRXScreenSaverArchiverTypeFlickr"},
                                   {"KRXScreenSaverArchiverCollectionArchive", info},
                                   {"KRXScreenSaverArchiverCollectionID", "72157"},
                                   {"KRXScreenSaverArchiverCollectionName", "Harbour"},
                               }));

    vtest::DataReadyRecorder ready;
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(storedArchive());
    ASSERT_EQ(ready.seen.size(), 1u);
    EXPECT_TRUE(ready.succeeded(0));
    EXPECT_EQ(ready.collectionID(0), std::optional<std::string>("72157"));
    // A plain pointer that is owned by the recorded announcement; it is compared with the
    // monitored collection and with the provider's.
    pf::Object* reopened = ready.seen[0].userInfo[KRXScreenSaverCollectionKey].objectValue().get();
    // Its photos are kept up to date while it is the source, through the service's own provider
    // (a photo-sharing photo is a kind of photo, but not the library's).
    EXPECT_EQ(monitor->monitored, std::vector<pf::Object*>{reopened});
    RecordedPhotoProvider* provider = providerOf(ready.seen[0].userInfo);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->maker, "sharing");
    EXPECT_EQ(provider->collection().get(), reopened);
    // The provider of a photo-sharing set is told to hand out photo data only; that of a
    // computer's library is left as it was made.
    EXPECT_TRUE(provider->vendPhotoDataOnly());
}

TEST_F(KRXScreenSaverArchiverTest, APhotoSharingSetThatCannotBeReopenedOrIsHiddenGivesTheNaturePhotos) {
    pf::Value flickr = pf::Value::dictionary(
        {{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeFlickr},
         {KRXScreenSaverArchiverCollectionArchive, pf::Value::dictionary({{"photosetID", "72157"}})},
         {KRXScreenSaverArchiverCollectionID, "72157"}});
    // Both cases end with the nature photos but differ in the rest. A set that cannot be rebuilt
    // is announced as a failure and stays stored, so a later request can try it again. A hidden
    // set is replaced in the preferences, and opening the replacement counts as a success.
    struct Case {
        const char* what;
        bool rebuildable;
        int32_t parentalMode;
        bool succeeded;
        const char* stored;
    } cases[] = {
        {"a set that cannot be reopened", false, 0, false, KRXScreenSaverArchiverTypeFlickr},
        {"hidden by parental controls", true, 1, true, KRXScreenSaverArchiverTypeDefaultNaturePhotos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case; `gone` answers null for any information, like a set the service
        // no longer has.
        KRXFlickrCollection::setMaker(c.rebuildable ? SharedPhotoSet::rebuild : SharedPhotoSet::gone);
        parental.categoryModes["flickr"] = c.parentalMode;
        sharedDorvanePreferences()->setObjectForKey(flickr, "ScreenSaverPrefKey");
        vtest::DataReadyRecorder ready;
        KRXScreenSaverArchiver::requestScreenSaverFromArchive(flickr);
        ASSERT_EQ(ready.seen.size(), 1u);
        EXPECT_EQ(ready.succeeded(0), c.succeeded);
        EXPECT_EQ(ready.collectionID(0), std::optional<std::string>(kKRXScreenSaverNaturePhotoCollectionID));
        EXPECT_EQ(storedArchive()["KRXScreenSaverArchiverType"], pf::Value(c.stored));
        // The set was not opened in either case, so nothing may be left under monitoring.
        EXPECT_TRUE(monitor->monitored.empty());
    }
}

TEST_F(KRXScreenSaverArchiverTest, AComputersPhotosComeWithTheLibrarysPhotoProvider) {
    GXPhotoProviderForCollection::setMaker(photoProvider);
    GXPhotoControlFactory::setMaker(standardPhotoControls);
    KRXFlickrProviderForCollection::setMaker(sharingProvider);
    // The box's copies of a computer's photos, as its client of prefetched photos answers them.
    auto client = clientOnDefaultServer(kKRXDataClientTypePhotoApp, true);
    client->connect();
    pf::Value items = pf::Value::array();
    for (int i = 0; i < 2; ++i) {
        auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
        // Marks the item as a photo, so the client's answer looks like the contents of a photo
        // library.
        item->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)), kKRXDataPropertyMediaType);
        items.append(pf::Value(pf::Ref<pf::Object>(item)));
    }
    // In place before the request, because the client hands out whatever stands here when the
    // query arrives.
    client->results = items;
    vtest::DataReadyRecorder ready;
    // The archive names no server and no refresh is asked for, so the client on the default server
    // answers and no computer has to be on the network.
    KRXScreenSaverArchiver::requestScreenSaverFromArchive(pf::Value::dictionary(
        {{KRXScreenSaverArchiverType, KRXScreenSaverArchiverTypeLocal}, {KRXScreenSaverArchiverCollectionID, "12"}}));
    for (int i = 0; i < 200 && ready.seen.empty(); ++i) {
        ui().advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ready.seen.size(), 1u);
    EXPECT_TRUE(ready.succeeded(0));
    RecordedPhotoProvider* provider = providerOf(ready.seen[0].userInfo);
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->maker, "photos");
    EXPECT_EQ(provider->collection().get(), ready.seen[0].userInfo[KRXScreenSaverCollectionKey].objectValue().get());
    // The library's provider is made with the standard photo controls, the very object that the
    // maker installed above returns.
    EXPECT_EQ(provider->factory, standardPhotoControls());
    EXPECT_FALSE(provider->vendPhotoDataOnly());
    // Monitoring is for photo-sharing sets; a library's collection must not be registered for it.
    EXPECT_TRUE(monitor->monitored.empty());
}
