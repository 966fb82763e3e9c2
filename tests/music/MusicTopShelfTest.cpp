// The Music top shelf in the headless harness, over the process's cloud client with a small
// library (songs with albums, dates added and played), the store account of the default account
// store and test doubles of the players and the store.
#include "music/KRXMusicAppliance.h"
#include "music/MUSICDataClientTopShelfHelper.h"
#include "music/MUSICTopShelfController.h"
#include "music/MUSICTopShelfLumoraMatchView.h"
#include "music/MusicItemsController.h"
#include "music/PlayHandler.h"
#include "platform/base/Date.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/NetworkUtilities.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/music/support/MusicListsFixture.h"
#include "tests/music/support/MusicPlayers.h"
#include "tests/music/support/MusicTopShelfServices.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace {

using musictest::TopShelfServices;

// The sign-in situations that setAccount can produce. matchOff and matchOn sign in the same
// account and differ only in the cloud client's switch, while none signs out and leaves that
// switch where the previous call put it.
enum class Account { none, matchOff, matchOn };

// A song of the library: its album, and its dates added and played (seconds; 0 none).
pf::Value song(const std::string& name, int64_t album, double added, double played = 0,
               const pf::Ref<KRXDataType>& kind = kKRXDataTypeSong) {
    // Album and dates are set only when above zero, so a song made with 0 lacks the property
    // altogether instead of carrying album 0 or a date at the start of the epoch. The collection
    // name is written in either case and reads "album 0" for a song without an album.
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                  {kKRXDataPropertyMediaType, kind},
                                                  {kKRXDataPropertyCollectionName, "album " + std::to_string(album)},
                                                  {kKRXDataPropertyDuration, int64_t(5)}});
    if (album > 0) properties.setObjectForKey(album, kKRXDataPropertyAlbumIDForItem);
    if (added > 0) properties.setObjectForKey(pf::Date(added), kKRXDataPropertyDateAdded);
    if (played > 0) properties.setObjectForKey(pf::Date(played), kKRXDataPropertyDatePlayed);
    return properties;
}

// Runs what the main loop has queued so far, the completions of queries already ended among it.
void drainMainLoop() {
    // The marker is queued behind the work already waiting, so once it has run, that earlier work
    // has run too. Work queued meanwhile by those tasks may still be pending. The ASSERT ends only
    // this helper on a timeout, not the calling test.
    bool marked = false;
    pf::RunLoop::performOnMainThread([&] { marked = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return marked; }));
}

// Fixture for the shelf tests. The cloud client and the default account store belong to the
// process and outlive a test, so SetUp puts both into a known state and TearDown clears the
// library, the purchase, the switch and the account again. A test that changes another setting
// shared by the process has to undo it here as well.
class MusicTopShelfTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The arguments are the physical network and the internet, in the order the state table
        // below passes them.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        cloud->setLibrary(library);
        cloud->setStoreFrontOffers(true, true);
        cloud->setFennickPurchased(true);
        cloud->setFennickEnabled(true);
        cloud->setConnectionResult(kKRXDataClientStatusConnected);
        cloud->setSyncSucceeds(true);
        setAccount(Account::matchOn);
        pf::Value description = pf::Value::dictionary({{"DVApplianceIdentifier", kMusicApplianceIdentifier},
                                                       {"DVApplianceName", "Music"},
                                                       {"DVPrincipalClass", KRXMusicAppliance::kClassName}});
        // Made last, so the appliance comes into being with the network, cloud client and account
        // already in their starting state.
        appliance = pf::make<KRXMusicAppliance>(GXApplianceInfo::infoForApplianceDescription(description));
    }
    void TearDown() override {
        // The fixture lets go of the shelf and then the appliance before it disconnects and
        // empties the client they were working with.
        _shelf = nullptr;
        appliance = nullptr;
        cloud->disconnect();
        // An empty library takes the place of this test's, which would otherwise stay in the
        // shared client with its songs.
        cloud->setLibrary(pf::make<KRXDataLibrary>());
        cloud->setFennickPurchased(false);
        cloud->setFennickEnabled(false);
        QVAccountStore::defaultStore()->setActiveAccount(nullptr);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        vtest::UIHarnessTest::TearDown();
    }

    void freshLibrary() {
        // The fixture's member and the client's library are swapped together. If only one changed,
        // later library->addItem calls would fill a library the client does not read.
        library = pf::make<KRXDataLibrary>();
        cloud->setLibrary(library);
    }
    void setAccount(Account account) {
        // Returns before the switch is touched, so a signed-out state still has matching on or off
        // from the call before.
        if (account == Account::none) return QVAccountStore::defaultStore()->setActiveAccount(nullptr);
        // Matching is the cloud client's switch.
        cloud->setFennickEnabled(account == Account::matchOn);
        auto alice = pf::make<QVAccount>("alice", 1001);
        QVAccountStore::defaultStore()->setActiveAccount(alice);
    }

    // The library ready on the box, the shelf's answer to it in.
    void syncReady() {
        // Three starting points lead to ready. A client that is not connected, for instance after
        // syncFailed, is disconnected and connected anew; a connected one that is still loading is
        // pushed on with updateVerdanza; one that is ready already passes the wait at once.
        if (cloud->status() != kKRXDataClientStatusConnected) {
            cloud->disconnect();
            cloud->connect();
        } else if (cloud->musicSyncStatus() != KRXCloudDataClient::kSyncReady) {
            cloud->updateVerdanza();
        }
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return cloud->musicSyncStatus() == KRXCloudDataClient::kSyncReady; }));
        // Asked again, as the main menu asks, for a library that changed while it stayed ready.
        if (_shelf) _shelf->refresh();
        answered();
    }
    // Ready, then loading again (the next step of the sync is left queued).
    void syncing() {
        // Starts from ready so that the state is the same whatever came before. The caller has to
        // look at the shelf before the main loop runs again, since the queued step can carry the
        // library on from kSyncing.
        syncReady();
        cloud->updateVerdanza();
        ASSERT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncing);
    }
    // The library failed: the connection lost under a sync.
    void syncFailed() {
        // The failed status has to be in place before the update: on a connected client the same
        // update leads to kSyncing, as syncing() shows.
        cloud->connectionCompletedWithStatus(kKRXDataClientStatusFailed);
        cloud->updateVerdanza();
        ASSERT_EQ(cloud->musicSyncStatus(), KRXCloudDataClient::kSyncFailed);
    }
    void answered() {
        // Waits for both the helper's queries and the UI, in that order, because the items that
        // arrive with the answer are what the UI then has to settle on. Without a shelf only the
        // UI is settled.
        if (_shelf) {
            ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !_shelf->helper().isQuerying(); }));
        }
        ui().settle();
    }

    // The shelf the Music appliance of the main menu makes, its view shown.
    MUSICTopShelfController& shelf() {
        // Built on the first call and kept for the rest of the test, so anything that must precede
        // the shelf, such as the screen size, has to be set before shelf(), view() or media() is
        // first used.
        if (!_shelf) {
            ui();
            _shelf = pf::dynamicCast<MUSICTopShelfController>(appliance->topShelfController());
            // An EXPECT, because googletest's ASSERT macros return without a value and do not
            // compile in a function that returns a reference.
            EXPECT_TRUE(_shelf);
            auto host = pf::make<GXViewController>();
            // Only the shelf's view is put on the stack, inside a plain controller; the shelf
            // controller itself is kept alive by _shelf.
            host->setView(pf::Ref<GXControl>(_shelf->mainMenuShelfView()));
            ui().pushController(host);
            ui().settle();
        }
        return *_shelf;
    }
    GXTopShelfView& view() { return *shelf().mainMenuShelfView(); }
    GXMediaShelfView& media() { return *view().shelf(); }
    std::vector<std::string> shownNames() {
        // Reads the items the shelf holds, in their order, which can be more than the columns it
        // shows.
        std::vector<std::string> names;
        for (const auto& item : shelf().mediaItems()) names.push_back(item->valueForProperty(kKRXDataPropertyName).stringValue());
        return names;
    }

    // Declared ahead of the appliance and the shelf: members are destroyed in reverse order, so
    // the doubles outlive the objects that use them.
    TopShelfServices services;
    musictest::Players players;
    // The one client of the process, shared with the other tests, unlike the library below, which
    // is new for each test and reaches the client in SetUp.
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    pf::Ref<KRXDataLibrary> library = pf::make<KRXDataLibrary>();
    pf::Ref<KRXMusicAppliance> appliance;
    pf::Ref<MUSICTopShelfController> _shelf;
};

// Each row is built with the network up and the library synced or loading, then the row's own
// network is applied and the shelf asked to choose its state. The rows run in one fixture, so what
// a row does not set is inherited from the row above.
TEST_F(MusicTopShelfTest, TheShelfOrItsPanelFollowsTheNetworkTheStoreAndTheCloudLibrary) {
    enum Sync { ready, loading };
    struct Case {
        const char* what;
        bool physical, internet;
        int topMusic;
        Sync sync;
        // The first two are what the store front offers, the third whether Fennick has been
        // purchased.
        bool verdanza, fennick, bought;
        Account account;
        bool librarySongs;
        // Decides which of the following fields are compared. Error and custom logo rows must fill
        // both texts, as they are compared with strings; the other states leave them null.
        int32_t state;
        // The error's texts, or the panel's keys, logo and width.
        const char* text;
        const char* subtext;
        bool logo;
        float width;
    };
    // The rows also fix the order of precedence: a missing network wins over three top songs, and
    // top songs win over a library that is still loading without an account. With both offers open
    // and nothing bought, an account gives the syncing text and no account the match panel. Widths
    // go with the panel: 750 without the logo, 550 with logo and description, 585 with the logo
    // and an empty description.
    const Case cases[] = {
        {"no physical network", false, false, 1, ready, true, true, true, Account::matchOn, true,
         GXTopShelfView::kStateError, "NotConnectedToNetwork", "CheckNetworkConnection", false, 0},
        {"no internet, even with top music", true, false, 3, ready, true, true, true, Account::matchOn, true,
         GXTopShelfView::kStateError, "NotConnectedToInternet", "CheckNetworkConnection", false, 0},
        {"top music present", true, true, 2, loading, false, false, false, Account::none, false,
         GXTopShelfView::kStateShelf, nullptr, nullptr, false, 0},
        {"ready, Fennick bought, the account's match off", true, true, 0, ready, true, true, true, Account::matchOff,
         true, GXTopShelfView::kStateCustomLogo, "MusicCloudLibraryMatchCategory",
         "MusicTurnOnLumoraMatchDescription", true, 550},
        {"ready, Fennick bought, no account", true, true, 0, ready, true, true, true, Account::none, true,
         GXTopShelfView::kStateCustomLogo, "MusicCloudLibraryMatchCategory", "MusicTurnOnLumoraMatchDescription",
         true, 550},
        {"ready with library albums", true, true, 0, ready, true, true, true, Account::matchOn, true,
         GXTopShelfView::kStateShelf, nullptr, nullptr, false, 0},
        {"ready, nothing to show", true, true, 0, ready, true, true, true, Account::matchOn, false,
         GXTopShelfView::kStateCustomLogo, "MusicCloudLibraryNoContentTitle", "MusicCloudLibraryNoContentDescription",
         false, 750},
        {"loading, account, Fennick not bought, Verdanza offered", true, true, 0, loading, true, true, false,
         Account::matchOff, true, GXTopShelfView::kStateCustomLogo, "MusicVerdanzaSyncingTitle",
         "MusicVerdanzaSyncing", false, 750},
        {"loading, account, only Fennick offered (the store front advertises nothing)", true, true, 0, loading,
         false, true, false, Account::matchOff, true, GXTopShelfView::kStateCustomLogo,
         "MusicCloudLibraryMatchCategory", "", true, 585},
        {"loading, account, nothing offered", true, true, 0, loading, false, false, false, Account::matchOn, true,
         GXTopShelfView::kStateProductLogo, nullptr, nullptr, false, 0},
        {"loading, account, bought and on", true, true, 0, loading, true, true, true, Account::matchOn, true,
         GXTopShelfView::kStateProductLogo, nullptr, nullptr, false, 0},
        {"loading, account, bought and off", true, true, 0, loading, true, true, true, Account::matchOff, true,
         GXTopShelfView::kStateCustomLogo, "MusicCloudLibraryMatchCategory", "MusicTurnOnLumoraMatchDescription",
         true, 550},
        {"loading, no account, Fennick offered", true, true, 0, loading, true, true, false, Account::none, true,
         GXTopShelfView::kStateCustomLogo, "MusicCloudLibraryMatchCategory", "", true, 585},
        {"loading, no account, Verdanza only", true, true, 0, loading, true, false, false, Account::none, true,
         GXTopShelfView::kStateCustomLogo, "MusicVerdanzaLibraryCategory", "MusicVerdanzaDescription", false, 750},
        {"loading, no account, nothing offered", true, true, 0, loading, false, false, false, Account::none, true,
         GXTopShelfView::kStateProductLogo, nullptr, nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before may have cut the network, and the library is brought to its state with
        // the network up.
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        // Without a new library the "Tide" of earlier rows would still be there and the row with
        // nothing to show would find an album.
        freshLibrary();
        if (c.librarySongs) library->addItem(song("Tide", 1, 100));
        cloud->setStoreFrontOffers(c.verdanza, c.fennick);
        cloud->setFennickPurchased(c.bought);
        // Must follow the row above in table order: for "ready, Fennick bought, no account" the
        // switch is still off from the matchOff row before it.
        setAccount(c.account);
        // The count alone matters, so 3 becomes three equal entries named "song".
        services.topMusic->setItems(std::vector<std::string>(size_t(c.topMusic), "song"));
        shelf();
        c.sync == ready ? syncReady() : syncing();
        pf::NetworkUtilities::setAvailabilityForTesting(c.physical, c.internet);
        // Called directly instead of waiting for a notification to arrive, because running the
        // main loop could finish the sync that the loading rows need unfinished.
        shelf()._validateTopShelf();
        EXPECT_EQ(view().state(), c.state);
        if (c.state == GXTopShelfView::kStateError) {
            EXPECT_EQ(view().error()->text(), c.text);
            EXPECT_EQ(view().error()->subtext(), c.subtext);
        }
        if (c.state != GXTopShelfView::kStateCustomLogo) continue;
        MUSICTopShelfLumoraMatchView* panel = shelf().matchView();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->titleControl()->text(), c.text);
        EXPECT_EQ(panel->descriptionKey(), c.subtext);
        EXPECT_EQ(panel->showsLogo(), c.logo);
        EXPECT_FLOAT_EQ(panel->maxDescriptionWidth(), c.width);
    }
}

TEST_F(MusicTopShelfTest, TheLibrarySectionShowsTwoOfTheTwentyFiveNewestAlbums) {
    // Song n is the only one of album n and was added at second 1000 + n, so newest first gives
    // 30, 29, 28 and so on. A limit of 25 then ends at 30 - 25 + 1 = 6.
    for (int n = 1; n <= 30; ++n) library->addItem(song("song " + std::to_string(n), n, 1000 + n));
    shelf();
    syncReady();
    ASSERT_EQ(shelf().mediaItems().size(), 25u);
    EXPECT_EQ(shownNames().front(), "song 30");
    EXPECT_EQ(shownNames().back(), "song 6");
    // Two columns are shown although 25 albums are held, so the size of mediaItems() must not be
    // taken for the number of columns.
    EXPECT_EQ(shelf().mediaShelfNumberOfColumnsInSection(media(), MUSICTopShelfController::kSectionLibrary), 2);
    EXPECT_EQ(view().state(), GXTopShelfView::kStateShelf);
    // Section 1, column 1 is the second library poster. Both the optional and the reference inside
    // it are checked, since either can be empty.
    auto poster = shelf().mediaShelfItemAtIndexPath(media(), *pf::IndexPath::make(1, 1));
    ASSERT_TRUE(poster && *poster);
    // Compares references, so the poster has to carry the very item the shelf holds and not a copy
    // with equal properties.
    EXPECT_EQ(dynamic_cast<GXPosterControl&>(**poster).object().objectValueAs<KRXDataItem>(), shelf().mediaItems()[1]);
    auto title = shelf().mediaShelfTitleForSectionAtIndex(media(), MUSICTopShelfController::kSectionLibrary);
    EXPECT_EQ(dynamic_cast<GXTextControl&>(**title).text(), "MusicLumoraMatchEnabledCategory");
}

TEST_F(MusicTopShelfTest, AnAlbumBothAddedAndPlayedShowsOnceByItsAddedSong) {
    library->addItem(song("Added lately", 7, 200));
    // Played at 300, which is later than the other song's added date of 200, and still the song
    // found by its added date stands for album 7.
    library->addItem(song("Played lately", 7, 50, 300));
    // Added at 400, later than both songs, so it would head the list if audiobooks were let in.
    library->addItem(song("Audiobook", 8, 400, 0, kKRXDataTypeAudioBook));
    shelf();
    syncReady();
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Added lately"});
}

TEST_F(MusicTopShelfTest, TheHelperAnswersOnceBothDateQueriesHaveEndedAndNeverAfterItWasCancelled) {
    auto own = pf::make<KRXDataLibrary>();
    own->addItem(song("One", 1, 100));
    own->addItem(song("Two", 2, 200, 250));
    // A client of the test's own that records the queries put to it and can hold them back, which
    // lets the two date queries end at different times.
    auto client = pf::make<musictest::RecordingLibraryClient>("Library", kKRXDataClientTypeCloudMusic, own);
    client->connect();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return client->status() == kKRXDataClientStatusConnected; }));
    auto helper = pf::make<MUSICDataClientTopShelfHelper>();
    // Only the played query is held, so the added query can finish alone and the helper is seen
    // with half of its answer.
    client->holdQueriesWhere(
        [](const KRXDataQuery& query) { return query.groupingProperty() == kKRXDataPropertyDatePlayed; });

    int answers = 0;
    std::vector<pf::Ref<KRXDataItem>> answer;
    helper->queryDataWithMediaTypeDataClientCompletionHandler(kKRXDataTypeSong, client, [&](auto items) {
        ++answers;
        answer = std::move(items);
    });
    // Waits until both queries have been asked and the added one has ended. Checking earlier would
    // pass simply because nothing had come back yet.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        auto asked = client->asked();
        return asked.size() == 2 && std::any_of(asked.begin(), asked.end(), [](const auto& query) {
                   return query->groupingProperty() == kKRXDataPropertyDateAdded && query->isCompleted();
               });
    }));
    // A completed query may still have its completion waiting on the main loop; it has to run
    // before zero answers means anything.
    drainMainLoop();
    EXPECT_EQ(answers, 0) << "the played query has not ended";
    client->releaseHeldQueries();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return answers > 0; }));
    // "Two" comes back from both queries, added at 200 and played at 250, but counts once, so two
    // songs make two items. It leads because it was added after "One" at 100.
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0]->valueForProperty(kKRXDataPropertyName).stringValue(), "Two");
    // The two date queries share their limit of 100 and their direction, so the check runs over
    // both without telling them apart.
    for (const auto& query : client->asked()) {
        EXPECT_EQ(query->range().length, 100u);
        EXPECT_EQ(query->groupingDirection(), kKRXDataQueryGroupingDescending);
    }

    // A request cancelled while its queries run answers nothing, then or later.
    client->holdQueriesWhere([](const KRXDataQuery&) { return true; });
    helper->queryDataWithMediaTypeDataClientCompletionHandler(kKRXDataTypeSong, client, [&](auto) { ++answers; });
    // A request without type, client or handler is the way to cancel. isQuerying() must drop at
    // once, while the held queries are still unfinished.
    helper->queryDataWithMediaTypeDataClientCompletionHandler(nullptr, nullptr, nullptr);
    EXPECT_FALSE(helper->isQuerying());
    client->releaseHeldQueries();
    // The wait is on the queries and not on the helper, which already counts as idle. They have to
    // end, and their completions run, to show that a late result is discarded.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        auto asked = client->asked();
        return std::all_of(asked.begin(), asked.end(), [](const auto& query) { return query->isCompleted(); });
    }));
    drainMainLoop();
    // Still the one answer from the first request.
    EXPECT_EQ(answers, 1);

    // The album query: an answer without results calls nobody; a replaced one answers nothing.
    int albumAnswers = 0;
    // Asked first and replaced straight away by the request for album 2, so its handler must not
    // run. The count of 1 below comes from album 2 alone.
    helper->queryAlbumWithAlbumIDDataClientCompletionHandler(pf::Value(int64_t(99)), client, [&](pf::Value) { ++albumAnswers; });
    helper->queryAlbumWithAlbumIDDataClientCompletionHandler(pf::Value(int64_t(2)), client, [&](pf::Value albums) {
        ++albumAnswers;
        EXPECT_EQ(albums.count(), 1u);
    });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !helper->isQueryingAlbum(); }));
    drainMainLoop();
    EXPECT_EQ(albumAnswers, 1);
    helper->queryAlbumWithAlbumIDDataClientCompletionHandler(pf::Value(int64_t(99)), client, [&](pf::Value) { ++albumAnswers; });
    // No handler will be called for a missing album, so the end of the query is the only thing to
    // wait for.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !helper->isQueryingAlbum(); }));
    drainMainLoop();
    EXPECT_EQ(albumAnswers, 1) << "no album 99";
}

TEST_F(MusicTopShelfTest, LoadingAgainKeepsTheAlbumsAndAFailedLibraryDropsThemAndItsQueries) {
    library->addItem(song("Tide", 1, 100));
    shelf();
    syncReady();
    ASSERT_EQ(shownNames(), std::vector<std::string>{"Tide"});
    // The connection is intact, so this is a reload and not a failure, and the names are compared
    // before the main loop runs again.
    cloud->updateVerdanza();
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Tide"}) << "loading again";
    syncReady();

    // A refresh under way when the library fails: its queries are cancelled and their answer dropped.
    shelf().refresh();
    // Makes sure a query really is under way; otherwise the checks after the failure would hold
    // without anything having been cancelled.
    ASSERT_TRUE(shelf().helper().isQuerying());
    syncFailed();
    EXPECT_FALSE(shelf().helper().isQuerying());
    EXPECT_TRUE(shelf().mediaItems().empty());
    // Gives a late completion of the cancelled queries its chance to run, then the items are
    // checked a second time.
    drainMainLoop();
    ui().settle();
    EXPECT_TRUE(shelf().mediaItems().empty());
    EXPECT_EQ(shelf().mediaShelfNumberOfColumnsInSection(media(), MUSICTopShelfController::kSectionLibrary), 0);
}

TEST_F(MusicTopShelfTest, SelectAndPlayOpenTheAlbumPlayItOrHandTheStoreItemOn) {
    library->addItem(song("Tide", 1, 100));
    shelf();
    syncReady();
    ASSERT_EQ(shelf().mediaItems().size(), 1u);
    ui().pushController(pf::make<GXController>());

    // Select on a library album opens its songs, after the privacy welcome once it is acknowledged.
    services.welcomeDue = true;
    // Taken before Select so that the final depth can be checked: the welcome makes depth + 1 and
    // the album's songs depth + 2, which means the welcome is still on the stack beneath them.
    const size_t depth = ui().controllerStack().size();
    EXPECT_EQ(shelf().mediaShelfDidSelectItemAtIndexPath(media(), *pf::IndexPath::make(1, 0)), true);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), services.welcome.get());
    services.welcomeDismissal(true);
    ui().settle();
    EXPECT_NE(dynamic_cast<MusicItemsController*>(ui().stack().peekController()), nullptr);
    EXPECT_EQ(ui().controllerStack().size(), depth + 2);

    // Play on it plays the album.
    EXPECT_EQ(shelf().mediaShelfDidPlayItemAtIndexPath(media(), *pf::IndexPath::make(1, 0)), true);
    // The play reaches the player double through the main loop, so the loop is run until the first
    // item is recorded.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !players.played.empty(); }));
    EXPECT_EQ(players.played[0]->valueForProperty(kKRXDataPropertyName).stringValue(), "Tide");

    // A song without an album does nothing on Play.
    auto loose = pf::make<KRXDataItem>(pf::Ref<KRXDataClient>(cloud));
    loose->setValueForProperty(pf::Value(kKRXDataTypeSong), kKRXDataPropertyMediaType);
    // Hands the item to the shelf as if a query had answered. It replaces "Tide", so section 1,
    // column 0 is now the loose song.
    shelf()._mediaItemsAnswered({loose});
    PlayHandler* before = shelf().playHandler();
    // The press still counts as handled. That nothing happened shows in the two lines after: no
    // album query started and the play handler is the same object.
    EXPECT_EQ(shelf().mediaShelfDidPlayItemAtIndexPath(media(), *pf::IndexPath::make(1, 0)), true);
    EXPECT_FALSE(shelf().helper().isQueryingAlbum());
    EXPECT_EQ(shelf().playHandler(), before);

    // Now playing: Select presents the player full screen for a radio stream, Play as it is.
    services.nowPlaying->setItems({"now"});
    EXPECT_EQ(shelf().mediaShelfDidSelectItemAtIndexPath(media(), *pf::IndexPath::make(0, 0)), true);
    EXPECT_EQ(shelf().mediaShelfDidPlayItemAtIndexPath(media(), *pf::IndexPath::make(0, 0)), true);
    // One entry per press, in order: true for Select, false for Play.
    EXPECT_EQ(services.presented, (std::vector<bool>{true, false}));
    EXPECT_EQ(services.nowPlayingTypes.size(), 7u);
}

TEST_F(MusicTopShelfTest, TopMusicReloadsAtRefreshAndItsChangesReloadTheShelf) {
    shelf();
    // Read after the shelf is built, because building it may already have reloaded the list.
    const int reloads = services.topMusic->reloads;
    shelf().refresh();
    EXPECT_EQ(services.topMusic->reloads, reloads + 1);
    services.topMusic->setItems({"a", "b", "c"});
    ui().settle();
    EXPECT_EQ(view().state(), GXTopShelfView::kStateShelf);
    EXPECT_EQ(shelf().mediaShelfNumberOfColumnsInSection(media(), MUSICTopShelfController::kSectionTopMusic), 3);
    auto title = shelf().mediaShelfTitleForSectionAtIndex(media(), MUSICTopShelfController::kSectionTopMusic);
    EXPECT_EQ(dynamic_cast<GXTextControl&>(**title).text(), "Top Songs");
    // A header appears only when there is another filled section to tell it from. The library is
    // empty here, so top music stands alone until the now playing item is added.
    EXPECT_EQ(shelf().mediaShelfSectionHeaderForSection(media(), 2).value(), nullptr) << "the only filled section";
    services.nowPlaying->setItems({"now"});
    EXPECT_NE(shelf().mediaShelfSectionHeaderForSection(media(), 2).value(), nullptr);
}

// The parameter is the number of screen lines; the width follows from it at 16:9.
class MusicTopShelfGeometryTest : public MusicTopShelfTest, public testing::WithParamInterface<int> {};

TEST_P(MusicTopShelfGeometryTest, ColumnsGapsPostersAndThePanelScaleWithTheScreen) {
    const int lines = GetParam();
    // Sizes in this test are given for 720 lines: 720 gives a 1280 by 720 screen and scale 1, 1080
    // gives 1920 by 1080 and scale 1.5.
    const float scale = float(lines) / 720;
    useSize(lines * 16 / 9, lines);
    // A controller made directly from the appliance has five columns and a gap of 30, while the
    // one the appliance itself supplies has four and 35. Both are measured, so the difference is
    // kept.
    auto plain = pf::make<MUSICTopShelfController>(pf::IRef<GXAppliance>(appliance));
    EXPECT_EQ(plain->numberOfFlatColumnsInMediaShelf(media()), 5);
    // Scaled gaps come in whole points: 52.5 is drawn as 53.
    EXPECT_DOUBLE_EQ(*plain->horizontalGapForMediaShelf(media()), lines == 720 ? 30 : 45);
    EXPECT_EQ(shelf().numberOfFlatColumnsInMediaShelf(media()), 4);
    EXPECT_DOUBLE_EQ(*shelf().horizontalGapForMediaShelf(media()), lines == 720 ? 35 : 53);
    EXPECT_DOUBLE_EQ(*shelf().coverflowMarginForMediaShelf(media()), 0.05);
    services.topMusic->setItems({"a"});
    auto poster = pf::dynamicCast<GXPosterControl>(*shelf().mediaShelfItemAtIndexPath(media(), *pf::IndexPath::make(2, 0)));
    ASSERT_TRUE(poster);
    EXPECT_DOUBLE_EQ(poster->reflectionAmount(), 0.18);
    EXPECT_DOUBLE_EQ(poster->titleVerticalOffset(), 0.16);
    EXPECT_TRUE(poster->showsPuddleShadow());

    // The panel with the logo.
    services.topMusic->setItems({});
    cloud->setStoreFrontOffers(true, true);
    setAccount(Account::matchOff);
    // Fennick is purchased in SetUp and matching is now off, which with a ready library is the
    // state whose panel has the logo and a 550 wide description.
    syncReady();
    shelf()._validateTopShelf();
    ASSERT_EQ(view().state(), GXTopShelfView::kStateCustomLogo);
    // The reference is used again after the panel has changed to text only, so the shelf has to
    // update this panel in place rather than make another.
    MUSICTopShelfLumoraMatchView& panel = *shelf().matchView();
    panel.layoutIfNeeded();
    ui().settle();
    panel.layoutSubcontrols();
    auto scaled = [scale](double x, double y, double w, double h) { return pf::Rect(x * scale, y * scale, w * scale, h * scale); };
    EXPECT_EQ(panel.logo()->frame(), scaled(172, 20, 364, 270));
    // At scale 1.5 the height is 55 * 1.5 = 82.5, so the expected frame is made integral. The
    // logo's numbers stay whole at both scales and are compared as they are.
    EXPECT_EQ(panel.titleControl()->frame(), scaled(584, 200, 500, 55).integral());
    EXPECT_EQ(panel.descriptionControl()->frame().origin.x, std::floor(584 * scale));
    // An upper bound, as the width depends on the text: at most 551 at scale 1 and 826 at 1.5,
    // with one point left for rounding.
    EXPECT_LE(panel.descriptionControl()->frame().size.width, std::ceil(550 * scale) + 1);
    EXPECT_EQ(panel.accessibilityLabel().find("MusicLumoraMatchTitleAX"), 0u);

    // Without it the texts stand centred.
    freshLibrary();
    setAccount(Account::matchOn);
    shelf().refresh();
    answered();
    shelf()._validateTopShelf();
    ASSERT_FALSE(panel.showsLogo());
    panel.layoutSubcontrols();
    EXPECT_EQ(panel.logo()->frame(), pf::Rect());
    const pf::Rect title = panel.titleControl()->frame();
    // The centre is that of the screen, 640 of 1280 or 960 of 1920, with one point of tolerance
    // for rounding.
    EXPECT_NEAR(title.origin.x + title.size.width / 2, 640 * scale, 1);
    EXPECT_EQ(title.origin.y, std::floor(200 * scale));
}

// The gap checks expect the 1080 numbers for anything other than 720, so a further size needs its
// own expectations there.
INSTANTIATE_TEST_SUITE_P(Lines, MusicTopShelfGeometryTest, testing::Values(720, 1080));

}  // namespace
