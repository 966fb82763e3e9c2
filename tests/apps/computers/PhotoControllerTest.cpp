// A computer's photo list in the headless harness, over a photo client on a listed server that
// answers the screen's collections query with the collections the test makes.
#include "apps/computers/PhotoQueryController.h"

#include "apps/computers/ComputersBrowsers.h"

#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserController.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "ui/controls/GXPanelControl.h"
#include "photos/KRXDPAPPhotoBrowserController.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Clock.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataClient.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataType.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

// A computer's photo client: connects at once and answers every collections query with the
// collections it holds, or, while the computer imports, fails as a photo application does.
class PhotoClient final : public KRXDataClient {
public:
    // The 4 is the client type, the same number PhotoConnector asks the server for; the two must
    // agree or the client is never connected.
    PhotoClient() : KRXDataClient("Study", 4) {}
    // Read at the moment a query is answered. A test that replaces it changes what the next query
    // gets, while a screen already loaded keeps its rows until it asks again.
    pf::Value collections = pf::Value::array();
    bool importing = false;
    int collectionQueries = 0;
    // Holds on to the items queries themselves, so a test can inspect their filters, range and
    // results after they have completed.
    std::vector<pf::Ref<KRXDataQuery>> itemQueries;
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    // Lets a test announce a change in the library. The dictionary passed is what the screen looks
    // into for the import flag.
    void update(pf::Value dataInfo) { postDataUpdate(std::move(dataInfo)); }

protected:
    // Protected, so a client cannot be made on the stack or deleted directly; the tests hold it
    // through pf::Ref.
    ~PhotoClient() override = default;
    // Answers by query type: items get two fixed photos, collections get whatever the test has set
    // or a failure during an import, and other types complete with a status of their own. All
    // paths complete the query, so no caller is left waiting.
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        if (query->queryType() == kKRXDataQueryTypeItems) {
            // Two photos with artwork, whatever was asked.
            itemQueries.push_back(query);
            pf::Value items = pf::Value::array();
            for (const char* id : {"7_0", "8_0"}) {
                auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(this));
                item->setValueWithoutTransactionForProperty(std::string(id), kKRXDataPropertyArtworkIdentifier);
                item->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)),
                                                            kKRXDataPropertyMediaType);
                items.append(pf::Value(item));
            }
            // The results go in before the query completes, because the handler may read them as
            // soon as it is called.
            query->setResults(items);
            return completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
        }
        if (query->queryType() != kKRXDataQueryTypeCollections) return completeQuery(query.get(), 5, queue, handler);
        // Counted before the import check, so failed attempts count too. The import test relies on
        // this to see that the screen is not asking over and over.
        ++collectionQueries;
        if (importing) {
            // The flag travels on the failed query itself. It lets the screen tell an import,
            // which is worth waiting for, from an ordinary failure.
            query->setObjectForKey(true, kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey);
            return completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        }
        query->setResults(collections);
        completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
    }
};

// Counts the items each preview is made of.
class CountingPhotoController final : public PhotoController {
public:
    using PhotoController::PhotoController;
    // Notes the number of items and passes them on unchanged, so the preview shown is still the
    // real one. The inherited constructors let open() build this class like the plain one.
    pf::Ref<GXControl> previewForItems(const pf::Value& items) override {
        previewed.push_back(items.arrayValue().size());
        return PhotoController::previewForItems(items);
    }
    std::vector<size_t> previewed;
};

// Put under the first screen opened, so that popping that screen leaves something on the stack.
class RootScreen final : public GXViewController {};

// The photo player: notes where in which collection each play starts, and how many photos the
// collection holds then.
class PhotoPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::photo()}; }
    static bool allowMultiplePlayers() { return false; }
    // A missing collection is noted as 0 photos instead of being dereferenced. The size is taken
    // at the moment of playing, so photos fetched just before are included.
    bool setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                     pf::Ref<pf::Error>*) override {
        played.push_back({index, collection ? collection->mediaAssets().size() : 0});
        return true;
    }
    std::vector<std::pair<int64_t, size_t>> played;
};

// Connects a computer's photo client, as the Lanshare manager does once its library is there.
class PhotoConnector final : public KRXLNSManagerInterface {
public:
    std::optional<std::string> lnsGroupID() override { return "group"; }
    void cleanUpOrEnableLanshareState() override {}
    // Connects on the spot instead of waiting for a network, and reports failure when the server
    // has no photo client registered.
    bool connectToServer(KRXDataServer* server) override {
        auto client = server->dataClientOfType(4);
        if (client) client->connect();
        return bool(client);
    }
    std::vector<pf::Ref<KRXDataServer>> lansharesOfTypes(uint32_t) override { return {}; }
};

class PhotoControllerTest : public vtest::UIHarnessTest {
protected:
    // The connector has to be in place before a screen opens, since opening a computer's list is
    // what asks for the connection.
    void SetUp() override { KRXLNSManagerInterface::setShared(&lanshare); }
    void TearDown() override {
        // Unset before the fixture's members are destroyed, because the shared pointer refers to
        // one of them.
        KRXLNSManagerInterface::setShared(nullptr);
        // The list of servers outlasts the test. Left there, this one could be found under the
        // same ID by the next test. Tests that list no computer have a null server and skip this.
        if (server) KRXDataServer::removeServer(server);
        vtest::UIHarnessTest::TearDown();
    }
    // A collection of the type with `count` photos (its count as given when set).
    pf::Value collection(const char* name, const char* type, int count, std::optional<int64_t> shownCount = {}) {
        // Builds real photo items and a collection around them. The name doubles as the ID, so a
        // query filtered by ID can be checked against the readable name.
        auto made = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(client));
        pf::Value items = pf::Value::array();
        for (int i = 0; i < count; ++i) {
            auto item = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(client));
            item->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)),
                                                        kKRXDataPropertyMediaType);
            items.append(pf::Value(item));
        }
        made->setValueWithoutTransactionForProperty(std::string(name), kKRXDataPropertyID);
        made->setValueWithoutTransactionForProperty(std::string(name), kKRXDataPropertyName);
        made->setValueWithoutTransactionForProperty(type, kKRXDataPropertyCollectionType);
        // The count may differ from the photos held: a count of 0 with a shown count of 3 gives an
        // album that claims three photos but has none loaded, as when the photos are still to be
        // fetched.
        made->setValueWithoutTransactionForProperty(shownCount.value_or(count), kKRXDataPropertyCollectionCount);
        made->setValueWithoutTransactionForProperty(items, kKRXDataPropertyCollectionMediaItems);
        return pf::Value(made);
    }
    // Lists a server that is available and has the photo client registered. It must run before
    // open(), because the screen is given just the ID and looks the server up.
    void listComputer(uint32_t serverType = kKRXDataServerTypeLibrary) {
        server = pf::make<KRXDataServer>("Study", pf::Value("study"), serverType);
        server->setServerStatus(kKRXDataServerStatusAvailable);
        KRXDataServer::addServer(server);
        server->registerDataClient(client);
    }
    template <typename Screen = PhotoQueryController> pf::Ref<Screen> open(int32_t mode) {
        // The ID must match the one the server is listed with in listComputer().
        auto screen = pf::make<Screen>(mode, pf::Value("study"));
        // A root goes in only under the first screen. A second open() in the same test stacks its
        // screen on top of the earlier one.
        if (!ui().stack().peekController()) ui().pushController(pf::make<RootScreen>());
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    GXListView& list(PhotoController& screen) { return *screen.mediaMenuView()->list(); }
    // Returns an owning reference. Calling get() on it inside an argument list is fine, as the
    // path lives until the end of that full expression.
    pf::Ref<pf::IndexPath> at(int32_t section, int32_t row) { return pf::IndexPath::make(section, row); }

    PhotoConnector lanshare;
    pf::Ref<PhotoClient> client = pf::make<PhotoClient>();
    // Null until listComputer() is called, which TearDown checks for.
    pf::Ref<KRXDataServer> server;
};

}  // namespace

// The list has a fixed set of sections chosen by collection type: 0 for events, 1 for all photos,
// 2 for faces, 3 for albums. The other tests address rows by these numbers.
TEST_F(PhotoControllerTest, RowsShowTheKindsWithPhotosAndEveryAlbum) {
    listComputer();
    // Given in a mixed order, so the rows can only land in the right sections through their types.
    client->collections = pf::Value::array(
        {collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 3),
         collection("Empty", kKRXDataPropertyCollectionTypePhotoAlbum, 0),
         collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 3),
         collection("Harbour", kKRXDataPropertyCollectionTypePhotoEvent, 0),
         collection("Anna", kKRXDataPropertyCollectionTypePhotoFaces, 1)});
    auto screen = open(PhotoController::browse);
    EXPECT_EQ(screen->mediaMenuView()->title(), "PhotosListName");
    ASSERT_EQ(screen->numberOfSectionsInList(list(*screen)), 4);
    // Events without photos give no row; an album without photos is listed.
    std::vector<int32_t> rows;
    for (int32_t section = 0; section < 4; ++section) rows.push_back(*screen->listNumberOfRowsInSection(list(*screen), section));
    // Harbour has no photos, so events stay empty; Library and Anna give one row each; Summer and
    // Empty both appear under albums.
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 1, 2}));

    struct RowCase {
        int32_t section, row;
        const char* text;
        const char* count;
        int32_t accessory;
    };
    // An album shows its count in brackets, but nothing when it is zero. An accessory of -1 means
    // that none is checked for the row.
    const RowCase cases[] = {
        {1, 0, "Photos", "", 29}, {2, 0, "PhotoFaces", "", 31}, {3, 0, "Summer", "(3)", -1}, {3, 1, "Empty", "", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto item = pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list(*screen), *at(c.section, c.row)));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), c.text);
        EXPECT_EQ(item->rightJustifiedText(), c.count);
        if (c.accessory >= 0) {
            EXPECT_EQ(item->accessories().count(c.accessory), 1u);
        }
        // Album rows are taller than the rows for kinds: 75 against 52 at the harness's default
        // size.
        EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(*screen), *at(c.section, c.row)),
                        c.section == 3 ? 75.f : 52.f);
    }
    auto header = screen->listSectionHeaderForSection(list(*screen), 3);
    ASSERT_TRUE(header && *header);
    EXPECT_FALSE(screen->listSectionHeaderForSection(list(*screen), 2));

    // A library without collections explains how to share photos.
    client->collections = pf::Value::array();
    // Opened after the collections were emptied, so its own first query finds nothing. The earlier
    // screen stays below it on the stack.
    auto empty = open(PhotoController::chooseSinglePhoto);
    EXPECT_EQ(empty->mediaMenuView()->title(), "ChooseSinglePhotoTitle");
    // A query without results, made here and passed in directly, so the message is tested apart
    // from the loading.
    pf::Ref<KRXDataQuery> none = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    auto alert = empty->errorControlForQuery(*none);
    EXPECT_TRUE(alert);
    EXPECT_EQ(open(PhotoController::chooseScreenSaver)->mediaMenuView()->title(), "ChooseScreenSaverPhotos");
}

class PhotoControllerAt1080Test : public PhotoControllerTest {
protected:
    // The size is chosen in the constructor because gtest runs it before SetUp, and so before any
    // screen is made.
    PhotoControllerAt1080Test() { useSize(1920, 1080); }
};

TEST_F(PhotoControllerAt1080Test, RowsGrowWithTheScreen) {
    listComputer();
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 1),
                                            collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 1)});
    auto screen = open(PhotoController::browse);
    // 78 is 52 times 1.5. The same factor turns the 75 of an album row into 112.5, which becomes
    // 113 below.
    EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(*screen), *at(1, 0)), 78.f);
    // Scaled values round up to whole points.
    EXPECT_FLOAT_EQ(*screen->listHeightForItemAtIndexPath(list(*screen), *at(3, 0)), 113.f);
}

TEST_F(PhotoControllerTest, FocusPreviewsChoosingOpensBrowsersOrTheScreenSaver) {
    listComputer();
    // Two all-photos collections are given on purpose: together they test how previews are
    // gathered, and later that such a row opens nothing.
    client->collections = pf::Value::array(
        {collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 40),
         collection("More", kKRXDataPropertyCollectionTypePhotoAll, 30),
         collection("Harbour", kKRXDataPropertyCollectionTypePhotoEvent, 2),
         collection("Anna", kKRXDataPropertyCollectionTypePhotoFaces, 1),
         collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 3)});
    auto screen = open<CountingPhotoController>(PhotoController::browse);
    // Whole collections while 50 or fewer are gathered: 40, then 30 more.
    screen->previewed.clear();
    // After Library the gathering stands at 40, still within 50, so More is added whole and the
    // preview gets 70 items. The limit decides whether to go on; it does not cut a collection
    // short.
    screen->listDidFocusItemAtIndexPath(list(*screen), at(1, 0).get());
    screen->listDidFocusItemAtIndexPath(list(*screen), at(3, 0).get());
    EXPECT_EQ(screen->previewed, (std::vector<size_t>{70, 3}));

    struct SelectCase {
        int32_t section;
        int32_t style;
    };
    // Section 1 is left out here because it has two collections in this test; it is tried on its
    // own after the loop.
    for (const SelectCase& c : {SelectCase{0, GXPhotoBrowserController::StyleEvents},
                                SelectCase{2, GXPhotoBrowserController::StyleFaces},
                                SelectCase{3, GXPhotoBrowserController::StyleAlbum}}) {
        SCOPED_TRACE(c.section);
        screen->listDidSelectItemAtIndexPath(list(*screen), at(c.section, 0).get());
        auto browser = pf::dynamicCast<GXPhotoBrowserController>(pf::Ref<GXController>(ui().stack().peekController()));
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->style(), c.style);
        // Browsing an album offers its slideshow and screen-saver buttons.
        EXPECT_EQ(bool(browser->onUpdateButtons()), c.section == 3);
        if (c.section == 3) {
            ui().settle();
            // The callback is called by hand, after settling, so that the header it fills is ready
            // and its buttons can be read at once.
            browser->onUpdateButtons()(*browser);
            const auto& buttons = browser->header()->buttons();
            ASSERT_EQ(buttons.size(), 2u) << "the slideshow, then the album as the screen saver";
            EXPECT_EQ(buttons[0].get(), browser->slideshowButton());
        }
        // Back to the list before the next case, or the following browser would be pushed on top
        // of this one and the stack would grow.
        ui().stack().popToController(screen);
    }
    // Two all-photos collections are no single one to open; play on events plays nothing.
    screen->listDidSelectItemAtIndexPath(list(*screen), at(1, 0).get());
    // Section 0 is events, which has no slideshow to start. The check after it covers both calls:
    // neither may have pushed a screen.
    screen->listDidPlayItemAtIndexPath(list(*screen), at(0, 0).get());
    EXPECT_EQ(ui().stack().peekController(), screen.get());

    // New data brings the user back here and asks again.
    screen->listDidSelectItemAtIndexPath(list(*screen), at(3, 0).get());
    // Makes sure a browser really is on top; otherwise finding the list on top after the update
    // would prove nothing.
    ASSERT_NE(ui().stack().peekController(), screen.get());
    const int asked = client->collectionQueries;
    client->update(pf::Value());
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    // Greater rather than equal: the test requires that the screen asks again, not how many times.
    EXPECT_GT(client->collectionQueries, asked);

    // Choosing for the screen saver: an album goes to the block and nothing is pushed.
    auto chooser = open(PhotoController::chooseScreenSaver);
    std::vector<pf::Ref<GXPhotoMediaCollection>> chosen;
    // Collects what the chooser hands over. The list stays on top of the stack, so closing the
    // chooser is left to whoever set the block.
    chooser->setScreenSaverSelectionBlock([&](const pf::Ref<GXPhotoMediaCollection>& c) { chosen.push_back(c); });
    chooser->listDidSelectItemAtIndexPath(list(*chooser), at(3, 0).get());
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(ui().stack().peekController(), chooser.get());
}

TEST_F(PhotoControllerTest, APhotoApplicationStillImportingKeepsTheBoxAwakeUntilItIsDone) {
    listComputer(kKRXDataServerTypePhotoApp);
    // Set before the screen opens, so that its very first query fails with the import flag.
    client->importing = true;
    auto screen = open(PhotoController::browse);
    // One attempt and no retry: the screen now waits for the client to announce a change.
    ASSERT_EQ(client->collectionQueries, 1);
    EXPECT_TRUE(screen->refreshData());
    ASSERT_TRUE(screen->deviceSleepHoldOffTimer());
    // The harness's manual clock, moved without drawing every frame of twenty minutes.
    auto clock = std::dynamic_pointer_cast<pf::ManualClock>(pf::Clock::current());
    ASSERT_TRUE(clock);
    // Taken as a baseline, so that notifications posted while the screen was opening do not
    // matter.
    const size_t before = ui().notificationCount(GXUserActionNotification);
    // Each interval must add exactly one user-action notification, giving before + 1 and then
    // before + 2. Two rounds show that the timer repeats and does not fire just once.
    for (int period = 1; period <= 2; ++period) {
        clock->advance(PhotoQueryController::kDeviceSleepHoldOffInterval);
        ui().runUntilIdle();
        EXPECT_EQ(ui().notificationCount(GXUserActionNotification), before + size_t(period));
    }

    // An update that the import goes on keeps waiting; one without the flag asks again.
    client->update(pf::Value::dictionary({{kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey, true}}));
    ui().settle();
    // The update still carried the flag, so asking again would be pointless and the count stays at
    // 1.
    EXPECT_EQ(client->collectionQueries, 1);
    client->importing = false;
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 2)});
    // The new collections and the cleared import state are set before this call, because the
    // update itself makes the screen ask again.
    client->update(pf::Value::dictionary());
    ui().settle();
    EXPECT_GE(client->collectionQueries, 2);
    EXPECT_FALSE(screen->refreshData());
    // With photos loaded there is nothing left to wait for, so the timer is gone and the box may
    // sleep again.
    EXPECT_FALSE(screen->deviceSleepHoldOffTimer());
    EXPECT_EQ(*screen->listNumberOfRowsInSection(list(*screen), 1), 1);

    // The photo application's browser opens on a choice.
    screen->listDidSelectItemAtIndexPath(list(*screen), at(1, 0).get());
    EXPECT_TRUE(pf::dynamicCast<KRXDPAPPhotoBrowserController>(pf::Ref<GXController>(ui().stack().peekController())));
}

// A screen that is popped during an import must not go on keeping the device awake. The test holds
// its own reference, so the controller can still be asked after it has left the stack.
TEST_F(PhotoControllerTest, LeavingTheScreenStopsTheHoldOff) {
    listComputer(kKRXDataServerTypePhotoApp);
    client->importing = true;
    auto screen = open(PhotoController::browse);
    // Without a running timer at this point the final check would pass for the wrong reason.
    ASSERT_TRUE(screen->deviceSleepHoldOffTimer());
    ui().stack().popController();
    ui().settle();
    EXPECT_FALSE(screen->deviceSleepHoldOffTimer());
}

TEST_F(PhotoControllerTest, APhotoApplicationsPreviewsAreItsOwnQueriesKeptUntilAnUpdate) {
    listComputer(kKRXDataServerTypePhotoApp);
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 2),
                                            collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 3)});
    auto screen = open(PhotoController::browse);
    // The photo application's server becomes the active one.
    EXPECT_EQ(KRXDataServer::activeServer(), server);
    // Drops the queries made while opening, so that the count below covers this focus alone.
    client->itemQueries.clear();
    screen->listDidFocusItemAtIndexPath(list(*screen), at(3, 0).get());
    ui().settle();
    ASSERT_EQ(client->itemQueries.size(), 1u);
    const auto& query = client->itemQueries[0];
    // The key is the section and the row joined by an underscore: section 3, row 0 gives 3_0. The
    // screen keeps its previews under the same key.
    EXPECT_EQ(query->objectForKey("previewKey"), pf::Value("3_0"));
    // A preview asks for the first 50 photos at most, however large the album is.
    EXPECT_EQ(query->range(), KRXDataQueryMakeRange(0, 50));
    EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyID), pf::Value("Summer"));
    EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyPhotoIncludeVideos).intValue(), 1);
    EXPECT_FALSE(screen->previews()["3_0"].isNull());
    // Shown again from what was kept; an update forgets it.
    screen->listDidFocusItemAtIndexPath(list(*screen), at(3, 0).get());
    ui().settle();
    // Still one query: the second focus was answered from the kept preview.
    EXPECT_EQ(client->itemQueries.size(), 1u);
    client->update(pf::Value::dictionary());
    ui().settle();
    // The key names a position and not a collection. After an update another album may stand at
    // 3_0, so the old preview must not survive.
    EXPECT_TRUE(screen->previews()["3_0"].isNull());

    // Choosing one photo: the browser gets the block.
    auto chooser = open(PhotoController::chooseSinglePhoto);
    chooser->setPhotoSelectionBlock([](const pf::Ref<GXPhotoMediaAsset>&) {});
    chooser->listDidSelectItemAtIndexPath(list(*chooser), at(3, 0).get());
    auto browser = pf::dynamicCast<KRXDPAPPhotoBrowserController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(browser);
    EXPECT_TRUE(bool(browser->singlePhotoSelectionBlock()));
    // Opening the list made this server the active one, which is shared state that TearDown does
    // not reset.
    KRXDataServer::setActiveServer(nullptr);
}

// No computer is listed here: the screens are only made, not shown, and they keep the server's ID
// without needing the server yet.
TEST_F(PhotoControllerTest, TheProgramsBrowsersOpenTheComputersPhotoList) {
    ComputersBrowsers browsers;
    for (int32_t mode : {PhotoController::browse, PhotoController::chooseScreenSaver}) {
        auto screen = pf::dynamicCast<PhotoQueryController>(browsers.photoQueryControllerWithModeDataServerID(mode, "study"));
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->mode(), mode);
        EXPECT_EQ(screen->serverID(), pf::Value("study"));
    }
}

// Play on a computer's list: a slideshow of the album or of the one all-photos collection, from
// no photo in particular; events, faces and the choosing modes play nothing.
TEST_F(PhotoControllerTest, PlayShowsTheAlbumOrAllPhotosAsASlideshow) {
    ManagerScope players;
    auto player = pf::make<PhotoPlayer>();
    // The manager is given this very instance, so the test can read what was played.
    players.manager->registerPlayerClass<PhotoPlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });
    listComputer();
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 4),
                                            collection("Harbour", kKRXDataPropertyCollectionTypePhotoEvent, 2),
                                            collection("Anna", kKRXDataPropertyCollectionTypePhotoFaces, 1),
                                            collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 3)});
    auto screen = open(PhotoController::browse);
    struct PlayCase {
        int32_t section;
        std::optional<size_t> photos;  // none: nothing plays
    };
    // Summer has 3 photos and Library 4, and those are the sizes the player must see. Events and
    // faces carry no number because nothing may start.
    for (const PlayCase& c : {PlayCase{3, 3}, PlayCase{1, 4}, PlayCase{0, std::nullopt}, PlayCase{2, std::nullopt}}) {
        SCOPED_TRACE(c.section);
        // Cleared for each case, so a play from an earlier one is not counted again.
        player->played.clear();
        // The screen answers true in all four cases, also where nothing plays: the key press
        // counts as handled.
        EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(list(*screen), at(c.section, 0).get()));
        ui().settle();
        if (!c.photos) {
            EXPECT_TRUE(player->played.empty());
            continue;
        }
        ASSERT_EQ(player->played.size(), 1u);
        // An index of -1 means no photo was chosen to begin with; the collection is still handed
        // over whole.
        EXPECT_EQ(player->played[0], (std::pair<int64_t, size_t>{-1, *c.photos}));
    }
    player->played.clear();
    for (int32_t mode : {PhotoController::chooseScreenSaver, PhotoController::chooseSinglePhoto}) {
        auto chooser = open(mode);
        chooser->listDidPlayItemAtIndexPath(list(*chooser), at(3, 0).get());
    }
    // Settles before looking, so that a slideshow started late would be caught as well.
    ui().settle();
    EXPECT_TRUE(player->played.empty());
}

// A photo application's album is fetched for the slideshow: its photos, videos included, with
// what the player shows; what arrives becomes the collection's photos.
TEST_F(PhotoControllerTest, APhotoApplicationPlaysAnAlbumFetchedForThePurpose) {
    ManagerScope players;
    auto player = pf::make<PhotoPlayer>();
    players.manager->registerPlayerClass<PhotoPlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });
    listComputer(kKRXDataServerTypePhotoApp);
    // Summer claims three photos but holds none, so there is nothing to play until the screen has
    // fetched them.
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 0),
                                            collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 0, 3)});
    auto screen = open(PhotoController::browse);
    // Leaves out any query made while opening, so the one counted below is the fetch for the
    // slideshow.
    client->itemQueries.clear();
    screen->listDidPlayItemAtIndexPath(list(*screen), at(3, 0).get());
    ui().settle();
    ASSERT_EQ(client->itemQueries.size(), 1u);
    const auto& query = client->itemQueries[0];
    EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyID), pf::Value("Summer"));
    EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyPhotoIncludeVideos).intValue(), 1);
    // The comparison includes the order, so a property added to the fetch must be added here in
    // the same place.
    EXPECT_EQ(query->properties(),
              (std::vector<std::string>{kKRXDataPropertyPhotoRecordID, kKRXDataPropertyDateCreated,
                                        kKRXDataPropertyMediaType, kKRXDataPropertyDuration, kKRXDataPropertyFaces,
                                        kKRXDataPropertyMediaItemPlaybackURL}));
    ASSERT_EQ(player->played.size(), 1u);
    // Two and not three: the player gets the photos that arrived, not the number the album
    // claimed.
    EXPECT_EQ(player->played[0], (std::pair<int64_t, size_t>{-1, 2})) << "the two photos the client gave";
    // Index 1 is Summer in the array above. It is the same object the screen works with, so what
    // the fetch stored in it can be read here.
    auto summer = client->collections.arrayValue()[1].objectValueAs<KRXDataCollection>();
    EXPECT_EQ(summer->valueForProperty(kKRXDataPropertyCollectionMediaItems), query->results());
    EXPECT_TRUE(summer->valueForProperty(kKRXDataPropertyImageManager).objectValue());
    KRXDataServer::setActiveServer(nullptr);
}

// While the computer imports, the list waits behind the spinner rather than an error, and an
// update that says the import goes on brings the user back to it at once.
TEST_F(PhotoControllerTest, AnImportInProgressShowsTheSpinnerUntilThePhotosCome) {
    listComputer(kKRXDataServerTypePhotoApp);
    client->importing = true;
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 2),
                                            collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 3)});
    auto screen = open(PhotoController::browse);
    // The spinner comes after a delay, so the clock is moved a little past it.
    ui().advance(GXDataQueryController::kSpinnerDelay + 0.1);
    ui().runUntilIdle();
    EXPECT_TRUE(dynamic_cast<GXWaitPromptControl*>(screen->view())) << "a spinner, not an error";
    EXPECT_EQ(ui().stack().peekController(), screen.get());

    // The import ends, the photos come; a browser opens; the import starts again.
    client->importing = false;
    client->update(pf::Value::dictionary());
    ui().settle();
    // Once the photos are there the menu itself is the view again, in place of the spinner.
    EXPECT_EQ(screen->view(), screen->mediaMenuView());
    screen->listDidSelectItemAtIndexPath(list(*screen), at(3, 0).get());
    ASSERT_NE(ui().stack().peekController(), screen.get());
    // Sent while a browser covers the list. Its photos can no longer be relied on, so the screen
    // must bring itself back to the top.
    client->update(pf::Value::dictionary({{kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey, true}}));
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    auto* spinner = dynamic_cast<GXWaitPromptControl*>(screen->view());
    ASSERT_TRUE(spinner) << "at once, without the delay";
    ASSERT_TRUE(spinner->prompt());
    EXPECT_FALSE(spinner->prompt()->string().empty()) << "with the loading text";
    // The second import must start the hold-off anew, as the first one's ended when the photos
    // came.
    EXPECT_TRUE(screen->deviceSleepHoldOffTimer());
}

// Choosing one photo of a computer's library: the browser pushed carries the chooser's block.
TEST_F(PhotoControllerTest, ALibrarysSinglePhotoChooserHandsItsBlockToTheBrowser) {
    listComputer();
    client->collections = pf::Value::array({collection("Library", kKRXDataPropertyCollectionTypePhotoAll, 2),
                                            collection("Summer", kKRXDataPropertyCollectionTypePhotoAlbum, 3)});
    auto chooser = open(PhotoController::chooseSinglePhoto);
    int chosen = 0;
    chooser->setPhotoSelectionBlock([&](const pf::Ref<GXPhotoMediaAsset>&) { ++chosen; });
    // Both the all-photos row and an album are tried. Library is the single collection of its type
    // here, so section 1 opens a browser.
    for (int32_t section : {1, 3}) {
        SCOPED_TRACE(section);
        chooser->listDidSelectItemAtIndexPath(list(*chooser), at(section, 0).get());
        auto browser = pf::dynamicCast<GXPhotoBrowserController>(pf::Ref<GXController>(ui().stack().peekController()));
        ASSERT_TRUE(browser);
        // Checked with ASSERT because the next line calls the block, which must not be empty.
        ASSERT_TRUE(bool(browser->photoSelectionBlock()));
        // The block just counts and ignores its argument, so a null photo is enough to show that
        // it is the chooser's own.
        browser->photoSelectionBlock()(nullptr);
        EXPECT_FALSE(bool(browser->onUpdateButtons())) << "no slideshow or screen-saver buttons when choosing";
        ui().stack().popToController(chooser);
    }
    // One call from each of the two sections reached the same counter.
    EXPECT_EQ(chosen, 2);
}
