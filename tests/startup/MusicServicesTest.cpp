/*
 * Checks that installing the music services fills the shared interfaces through which other parts
 * of the program reach the music screens, players and queries, and that the cloud library loads
 * from a file named in the preferences. Most tests install, fetch an interface, ask it for a
 * screen, query or asset and check the concrete type or content that comes back. The library test
 * calls the loader directly and watches the shared cloud client and the log. The interfaces are
 * process-wide pointers and makers, so the tests set them back to null at their end.
 */
#include "app/startup/MusicServices.h"

#include "tests/music/support/MusicPlayers.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "music/GXKRXDataCloudMerrowMixImageProxy.h"
#include "music/KRXMusicAlbumCoversCollection.h"
#include "music/MusicCloudServicesInterface.h"
#include "music/MusicMainController.h"
#include "music/MusicMerrowMixesInterface.h"
#include "music/MusicScreenMakersInterface.h"
#include "musicmenus/MusicContextMenuUtility.h"
#include "musicmenus/MusicMerrowMixesController.h"
#include "musicmenus/MusicUpNextController.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "music/MusicPlayersInterface.h"
#include "photos/MusicPlaylistQueriesInterface.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataNotifications.h"
#include "apps/computers/ComputersBrowsersInterface.h"
#include "platform/services/KRXDataType.h"
#include "apps/computers/MoviesController.h"
#include "apps/computers/PhotoQueryController.h"
#include "apps/computers/RentalsController.h"
#include "apps/computers/ShowsController.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/lists/GXMediaMenuView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Adds no set-up or teardown of its own, so a test that installs the services must itself clear
// the interfaces it leaves filled. A new test has to do the same, or the next one may find an
// interface it never installed.
class MusicServicesTest : public vtest::UIHarnessTest {};

TEST_F(MusicServicesTest, ASharedLibrarysMusicRowOpensTheMusicMainScreen) {
    ui();
    vimmera::installMusicServices();
    ASSERT_TRUE(MusicLibraryQueriesInterface::shared());
    ASSERT_TRUE(MusicPlayersInterface::shared());
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    MusicLibraryQueriesInterface::songProperties(query.get());
    // The query starts without properties of its own, so the 12 counted here are those that
    // songProperties() put in.
    EXPECT_EQ(query->properties().size(), 12u);

    auto* browsers = ComputersBrowsersInterface::shared();
    ASSERT_TRUE(browsers);
    // The client's type, 2, is handed over once more in the browser calls below. The music screen
    // must report the very client, type and text entry name it was given, which is checked field
    // by field.
    auto client = pf::make<KRXDataClient>("Den", 2);
    auto screen = pf::dynamicCast<MusicMainController>(
        browsers->musicMainControllerWithDataClient(client, 2, "com.zelto.vimmera.lansharemusic", "Music"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->dataClient(), client.get());
    EXPECT_EQ(screen->dataClientType(), 2u);
    EXPECT_EQ(screen->textEntryClient(), "com.zelto.vimmera.lansharemusic");
    EXPECT_TRUE(screen->controllerMenuItems().empty()) << "the default menu, filled when pushed";
    EXPECT_TRUE(pf::dynamicCast<RentalsController>(browsers->rentalsControllerWithDataClient(client, 2)))
        << "the video browsers come with the same browsers";
    EXPECT_TRUE(pf::dynamicCast<MoviesController>(browsers->moviesControllerWithMediaTypeDataClient(kKRXDataTypeMovie, client, 2)));
    EXPECT_TRUE(pf::dynamicCast<ShowsController>(browsers->showsControllerWithMediaTypeDataClient(kKRXDataTypeTVShow, client, 2)));
    EXPECT_TRUE(pf::dynamicCast<PhotoQueryController>(browsers->photoQueryControllerWithModeDataServerID(0, pf::Value("den"))))
        << "the photo list comes with the same browsers";
    // Cleared last, because `browsers` above is a plain pointer into what the shared interface
    // holds.
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}

// The slideshow's music chosen from a playlist plays that playlist's songs in its order, asked
// for as the music library lists them; a collection that is no playlist gives no query.
TEST_F(MusicServicesTest, TheSlideshowsPlaylistMusicIsThatPlaylistsSongsInItsOrder) {
    ui();
    vimmera::installMusicServices();
    auto* queries = MusicPlaylistQueriesInterface::shared();
    ASSERT_TRUE(queries);
    auto library = pf::make<KRXDataLibrary>();
    // Keeps the ids in the order of adding: songs[0] is One, songs[1] is Two and songs[2] is
    // Three.
    std::vector<int64_t> songs;
    for (const char* name : {"One", "Two", "Three"})
        songs.push_back(library->addItem(
            pf::Value::dictionary({{kKRXDataPropertyName, name}, {kKRXDataPropertyMediaType, kKRXDataTypeSong}})));
    // The playlist holds Three and then One. It leaves out Two and turns the library's order
    // round, so neither a query for all songs nor one sorted as the library is could give the
    // expected result.
    library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Road"}, {kKRXDataPropertyIsFolderPlaylist, false}}),
                         {songs[2], songs[0]});
    auto client = pf::make<KRXLibraryDataClient>("Home", kKRXDataClientTypeCloudMusic, library);
    // The playlist is fetched through the client, so the query is built from a collection as the
    // client hands it out and not from one put together by hand.
    auto playlists = client->resultsForQuery(*pf::make<KRXDataQuery>(kKRXDataQueryTypePlaylists)).arrayValue();
    ASSERT_EQ(playlists.size(), 1u);
    auto query = queries->newItemsQueryForPlaylist(playlists[0].objectValueAs<KRXDataCollection>());
    ASSERT_TRUE(query);
    std::vector<std::string> names;
    // The query is run against the same client and judged by the names it yields: Three, One.
    for (const pf::Value& song : client->resultsForQuery(*query).arrayValue())
        names.push_back(song.objectValueAs<KRXDataItem>()->valueForProperty(kKRXDataPropertyName).stringValue());
    EXPECT_EQ(names, (std::vector<std::string>{"Three", "One"}));
    // This collection is made over a client alone and says nothing of being a playlist. It must
    // give no query, just as a null pointer must, so callers can pass on whatever the user picked.
    EXPECT_FALSE(queries->newItemsQueryForPlaylist(pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(client))));
    EXPECT_FALSE(queries->newItemsQueryForPlaylist(nullptr));
    MusicPlaylistQueriesInterface::setShared(nullptr);
    MusicCloudServicesInterface::setShared(nullptr);
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}

TEST_F(MusicServicesTest, TheComputersShelfPlaysASongStraightAway) {
    ui();
    // The player manager double; the music services then put their own list players in.
    musictest::Players manager;
    vimmera::installMusicServices();
    auto* browsers = ComputersBrowsersInterface::shared();
    ASSERT_TRUE(browsers);
    // The song belongs to a client made here and to no library; the test needs only an object
    // whose identity it can follow.
    auto client = pf::make<KRXDataClient>("Den", 2);
    auto song = pf::make<KRXDataItem>(client);
    browsers->playObject(pf::Value(song));
    ASSERT_EQ(manager.presentedItems.size(), 1u);
    // Compares addresses: the player must be given the very item that was passed in.
    EXPECT_EQ(manager.presentedItems[0].get(), song.get());
    // A plain string holds no media object. Nothing may be presented for it, so the count stays at
    // 1.
    browsers->playObject(pf::Value("no object"));
    EXPECT_EQ(manager.presentedItems.size(), 1u);
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}

// The start-up's cloud library from the file the root's service preferences name: a good file
// fills it and offers it as a matched library; a missing, malformed or outside file is one log
// line and an empty library.
TEST_F(MusicServicesTest, TheCloudLibraryComesFromTheFileThePreferencesNameOrStaysEmpty) {
    ui();
    // This client is shared by the whole process. Its library, its switches and its connection are
    // therefore reset for each case and once more at the end.
    auto cloud = KRXCloudDataClient::cloudDataClient();
    std::vector<std::string> lines;
    // The sink keeps a reference to the local `lines`, which is why logging is enabled again
    // without it before the test returns.
    KRXLogEnableComponent(kKRXSystemLog, [&](const std::string& line) { lines.push_back(line); });
    // Two tracks, one of them without an artist, and two playlists, of which the first is a folder
    // that holds the second. The folder counts as a playlist, so the log line expected for this
    // text says 2 tracks, 2 playlists and 0 mixes.
    const std::string good = R"({"tracks": [
        {"id": 1, "name": "First Light", "artist": "Ada Lane", "url": "https://127.0.0.1:9/t1.m4a"},
        {"id": 2, "name": "Track 01", "url": "https://127.0.0.1:9/t2.m4a"}],
      "playlists": [{"id": 900, "name": "Mixes", "folder": true},
                    {"id": 901, "name": "Evening", "parent": 900, "tracks": [2]}]})";
    ASSERT_TRUE(pf::createDirectory(root().pathFor("music"), true));
    ASSERT_TRUE(pf::writeFileAtomically(root().pathFor("music/good.json"), good));
    // The first half of the good text breaks off in the middle, so it exists as a file but cannot
    // be parsed.
    ASSERT_TRUE(pf::writeFileAtomically(root().pathFor("music/bad.json"), good.substr(0, good.size() / 2)));
    struct Case {
        const char* what;
        const char* named;  // the preference, null for none
        bool loaded;
        const char* logged;
    };
    // Named paths are taken from the test's root, so /music/good.json is the file written above.
    // The path with two dots steps out of the root and must be refused, although the root does
    // hold a file of that name. The good row is last because the checks after the loop use the
    // library it loads.
    const Case cases[] = {
        {"no preference", nullptr, false, nullptr},
        {"missing", "/music/none.json", false, "music library: cannot load"},
        {"malformed", "/music/bad.json", false, "music library: cannot load"},
        {"outside the root", "/../music/good.json", false, "is not a file of the root"},
        {"good", "/music/good.json", true, "music library: 2 tracks, 2 playlists and 0 mixes from"},
    };
    auto preferences = pf::PreferenceStore::sharedInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        // Starts each case with an empty library and both switches off, so that 2 items or a
        // matched library afterwards can only come from this load.
        cloud->setLibrary(pf::make<KRXDataLibrary>());
        cloud->setFennickPurchased(false);
        // Comes before the stored choice is cleared below. The other way round, this call could
        // leave an off behind that counts as the user's own, and the good file would then not
        // switch matching on.
        cloud->setFennickEnabled(false);
        // A box whose user never chose whether matching is on.
        preferences->setAppValue(kKRXCloudFennickEnabledKey, pf::Value(), kKRXCloudLibraryPreferencesDomain);
        // An empty value removes the name, which is the case of a box that was never given a
        // library file.
        preferences->setAppValue(pf::services::kMusicLibraryFile, c.named ? pf::Value(c.named) : pf::Value(),
                                 pf::services::kDomain);
        EXPECT_EQ(vimmera::loadMusicLibraryContent(), c.loaded);
        EXPECT_EQ(cloud->library()->itemCount(), c.loaded ? 2u : 0u);
        EXPECT_EQ(cloud->isFennickPurchased() && cloud->isFennickEnabled(), c.loaded);
        // The good file has 0 mixes, and this switch is expected to be off after it is loaded. The
        // end of the test turns it on again for the tests that follow.
        if (c.loaded) {
            EXPECT_FALSE(cloud->isFennickMerrowEnabled());
        }
        bool found = false;
        // When `logged` is null nothing can match and `found` stays false, as the check below
        // expects.
        for (const auto& line : lines) found = found || (c.logged && line.find(c.logged) != std::string::npos);
        EXPECT_EQ(found, c.logged != nullptr) << (lines.empty() ? std::string("no line") : lines.back());
    }
    // The loaded library connects at once.
    ui().runUntilIdle();
    EXPECT_EQ(cloud->status(), kKRXDataClientStatusConnected);
    // The user switched matching off: the library loads again at the next start, but stays off.
    cloud->setFennickEnabled(false);
    // Disconnecting and putting in an empty library plays a new start. Unlike in the loop, the
    // stored choice is not cleared, so the load has to respect the off set just above.
    cloud->disconnect();
    cloud->setLibrary(pf::make<KRXDataLibrary>());
    EXPECT_TRUE(vimmera::loadMusicLibraryContent());
    EXPECT_TRUE(cloud->isFennickPurchased());
    EXPECT_FALSE(cloud->isFennickEnabled()) << "the user's off outlives the start";
    ui().runUntilIdle();
    cloud->disconnect();
    cloud->setLibrary(pf::make<KRXDataLibrary>());
    // From here on the shared client and the preference are returned to the state that other tests
    // begin with.
    cloud->setFennickPurchased(false);
    cloud->setFennickEnabled(false);
    cloud->setFennickMerrowEnabled(true);
    preferences->setAppValue(pf::services::kMusicLibraryFile, pf::Value(), pf::services::kDomain);
    KRXLogEnableComponent(kKRXSystemLog);
}

TEST_F(MusicServicesTest, TheMusicMenusFillTheirSlots) {
    ui();
    vimmera::installMusicServices();
    EXPECT_TRUE(pf::dynamicCast<MusicContextMenuUtility>(GXMusicContextMenuUtility::utility()))
        << "every music menu is the real one";
    auto* makers = MusicScreenMakersInterface::shared();
    ASSERT_TRUE(makers);
    // The makers are asked through the interface and the result is cast, since the interface's own
    // return type does not show which screen was made.
    EXPECT_TRUE(pf::dynamicCast<MusicUpNextController>(makers->upNextController()));
    auto library = pf::make<KRXDataClient>("Home", 32);
    EXPECT_TRUE(pf::dynamicCast<MusicMerrowMixesController>(makers->merrowMixesControllerWithDataClient(library, 32)));
    EXPECT_FALSE(makers->merrowControllerFromMetadataWithDataClient(pf::Value(), library, 32))
        << "a library that remembers no Merrow playlist opens none";
    EXPECT_TRUE(MusicMerrowMixesInterface::shared());
    auto mix = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(library));
    // Marks the collection with playlist kind 16, set directly and without a transaction. The
    // image proxy asked for next must then be the one for mixes.
    mix->setValueWithoutTransactionForProperty(pf::Value(int64_t(16)), kKRXDataPropertyPlaylistKind);
    EXPECT_TRUE(pf::dynamicCast<GXKRXDataCloudMerrowMixImageProxy>(GXKRXDataImageProxy::imageProxyWithMediaObject(mix)));
    // The factory and the maker are process-wide, like the interfaces below them, and have to be
    // taken out one by one.
    GXMusicContextMenuUtility::registerUtilityFactory(nullptr);
    GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker(nullptr);
    MusicScreenMakersInterface::setShared(nullptr);
    MusicMerrowMixesInterface::setShared(nullptr);
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}

TEST_F(MusicServicesTest, TheCloudScreensAndTheAlbumCoversGetTheirServices) {
    ui();
    vimmera::installMusicServices();
    auto library = pf::make<KRXDataClient>("Home", 32);
    // Called on the general covers type, yet the object must come out as the music layer's own
    // subclass. That works through a maker which the install puts in and which setMaker(nullptr)
    // removes at the end.
    auto covers = KRXMusicCoversCollection::initWithDataClient(library);
    auto* made = dynamic_cast<KRXMusicAlbumCoversCollection*>(covers.get());
    ASSERT_NE(made, nullptr) << "the settings store the music layer's covers";
    EXPECT_EQ(made->dataClient(), library);
    auto* cloud = MusicCloudServicesInterface::shared();
    ASSERT_TRUE(cloud);
    // The store's cover art of a page item, from its artwork URLs.
    pf::Value item = pf::Value::dictionary(
        {{"artwork-urls", pf::Value::array({pf::Value::dictionary({{"url", "https://127.0.0.1:1/a.jpg"}})})}});
    // One artwork entry gives one image. An item without artwork gives an empty list, so a caller
    // can loop over the result without a check of its own.
    EXPECT_EQ(cloud->coverArtForCatalogItem(item).size(), 1u);
    EXPECT_TRUE(cloud->coverArtForCatalogItem(pf::Value::dictionary()).empty());
    KRXMusicCoversCollection::setMaker(nullptr);
    MusicCloudServicesInterface::setShared(nullptr);
    GXMusicContextMenuUtility::registerUtilityFactory(nullptr);
    GXKRXDataImageProxy::setCloudMerrowMixImageProxyMaker(nullptr);
    MusicScreenMakersInterface::setShared(nullptr);
    MusicMerrowMixesInterface::setShared(nullptr);
    ComputersBrowsersInterface::setShared(nullptr);
    MusicLibraryQueriesInterface::setShared(nullptr);
    MusicPlayersInterface::setShared(nullptr);
}
