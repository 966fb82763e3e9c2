// The internet-radio channel's root and genre screens over the real directory client: the media
// core with the real tuner, its directory an https peer on 127.0.0.1 answering from the directory
// stand-in's fixtures (genres Jazz, Pop, Rock), the real favourites manager on a store file of the
// test's box root, and a recording audio player.
#include "radio/screens/VQInternetRadioController.h"
#include "radio/screens/VQInternetRadioGenreController.h"

#include "VimmeraBuildPaths.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "podcasts/favorites/KRXFavoriteUnavailableController.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/kvstore/KRXKeyValueStore.h"
#include "sharing/library/VQInternetRadioDataClient.h"
#include "sharing/library/VQLumoraCoreMessageCallback.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/mediacore/radiotuner/RadioDirectoryPeer.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/textentry/GXTypeaheadPhraseAccumulator.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// The box's audio player: it keeps the list it is given and says it plays the item at the index.
class StationPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::song(), GXMediaType::radioStation()};
    }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& assets, pf::Ref<pf::Error>*) override {
        list = assets;
        startIndex = index;
        item = assets.empty() ? nullptr : assets[size_t(index < 0 ? 0 : index)];
        return true;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> names;
        for (const auto& asset : list) names.push_back(asset ? asset->title().value_or("") : "");
        return names;
    }
    int64_t startIndex = -2;
};

// The headless screens with a box root of the media core's own beside theirs.
class HarnessWithRoot : public vtest::UIHarnessTest {
protected:
    vtest::TestRoot root;
};

class VQInternetRadioScreensTest : public mctest::ContextFixtureT<HarnessWithRoot> {
protected:
    VQInternetRadioScreensTest() { RadioTunerSetServices(nullptr); }
    void SetUp() override {
        useSize(1920, 1080);
        const std::string bundle = vtest::UIHarnessTest::root().path() + "/Applications/Vimmera.app";
        radiotest::useBuiltThemePictures(vtest::UIHarnessTest::root().path());  // the rows' accessory pictures
        // The shipped English texts, so that the screens show what the box shows.
        std::filesystem::create_directory_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings/en.lproj",
                                                  bundle + "/en.lproj");
        ui();
        players->_resetForTesting();
        players->registerPlayerClass<StationPlayer>([p = player] { return pf::Ref<GXMediaPlayer>(p); });
        (void)players->audioPlayer();  // the box's audio player exists before the screens look at it
        favoritesStore = KRXKeyValueStore::initWithDomain("com.zelto.vimmera");
        ASSERT_TRUE(favoritesStore);
        favorites = pf::make<KRXFavoritesManager>(favoritesStore);
        KRXFavoritesManager::setSingleton(favorites);

        ASSERT_TRUE(peer.store.isRunning());
        LMContextParams p = params();
        p.callback = VQLumoraCoreMessageCallback;
        ASSERT_EQ(LMContextCreate(&p), 0);
        ASSERT_NE(context, nullptr);
        client = VQInternetRadioDataClient::internetRadioDataClientWithAppContext(context);
        client->connect();
        ASSERT_TRUE(until([&] { return client->status() != kKRXDataClientStatusConnecting; }));
        ASSERT_EQ(client->status(), kKRXDataClientStatusConnected);
        ui().captureLog({"InternetRadio"}, 3);
    }
    void TearDown() override {
        while (ui().stack().controllers().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
        screen = nullptr;
        if (client) {
            client->disconnect();
            // The harness's clock stands: only ready work runs, no wait for a timer.
            for (int i = 0; i < 20; ++i) LMContextIdle(context);
            ui().runUntilIdle();
            KRXDataServer::defaultServer()->unregisterDataClient(client);
        }
        KRXFavoritesManager::setSingleton(nullptr);
        favorites = nullptr;
        players->_resetForTesting();
        HarnessWithRoot::TearDown();
    }

    // The media core's idle work and the screens' run loop, until `done` (bounded passes). The
    // clock stands, so the loop never waits on it; the directory answers on threads of its own.
    bool until(const std::function<bool()>& done, int passes = 20000) {
        for (int i = 0; i < passes && !done(); ++i) {
            LMContextIdle(context);
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    void showRoot() {
        screen = pf::make<VQInternetRadioController>(client, client->clientType());
        ui().pushController(screen);
        ASSERT_TRUE(until([&] {
            ui().runUntilIdle();
            return !screen->isProcessingQuery() && !screen->categories().arrayValue().empty();
        }));
        ui().settle();
    }
    void addFavorite(const std::string& title, const std::string& genre) {
        auto favorite = pf::make<KRXInternetRadioFavorite>();
        favorite->setTitle(title);
        favorite->setCategory(genre);
        favorite->_setItemIdForTitleGenre(title, genre);
        favorites->saveFavorite(favorite);
    }
    GXListView& list() { return *screen->mediaMenuView()->list(); }
    std::vector<std::string> rowTexts(int32_t section) {
        std::vector<std::string> texts;
        const int32_t rows = screen->listNumberOfRowsInSection(list(), section).value_or(0);
        for (int32_t row = 0; row < rows; ++row) {
            auto item = screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(section, row));
            auto* menu = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
            texts.push_back(menu ? menu->text() : "?");
        }
        return texts;
    }
    // The category row as the list shows it now.
    GXMenuItem* shownCategoryRow(int32_t row) {
        return dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(2, row)));
    }
    bool showsSpinner(int32_t row) {
        GXMenuItem* item = shownCategoryRow(row);
        EXPECT_TRUE(item) << "row " << row << " is not shown";
        return item && item->spinner() && item->accessories().count(kGXMenuItemAccessorySpinner);
    }
    bool showsArrow(int32_t row) {
        GXMenuItem* item = shownCategoryRow(row);
        EXPECT_TRUE(item) << "row " << row << " is not shown";
        return item && item->accessories().count(kGXMenuItemAccessoryMenuArrow);
    }
    int32_t rowOf(const std::string& id) {
        auto path = screen->listIndexPathForItemID(list(), id);
        return path && *path ? (*path)->row() : -1;
    }
    void selectCategory(const std::string& genre, int32_t action = kGXRemoteSelectButton) {
        const int32_t row = rowOf(genre);
        ASSERT_GE(row, 0) << genre;
        list().selectRowAtIndexPath(*pf::IndexPath::make(2, row));
        ui().settle();
        ui().press(action);
    }
    bool logged(const std::string& message) {
        for (const auto& line : ui().logLines())
            if (line.message == message) return true;
        return false;
    }
    GXController* top() { return ui().stack().peekController(); }
    // A presented audio player shows its now-playing view over the screens; Menu leaves it.
    void leavePlayer() {
        ASSERT_NE(dynamic_cast<GXMusicNowPlayingControl*>(ui().focusedControl()), nullptr);
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        ASSERT_TRUE(screen->mediaMenuView()->_listIsFocused());
    }
    std::string text(const char* key) {
        std::string shown = localizedStoreString(key);
        EXPECT_NE(shown, key) << "no English text for " << key;
        return shown;
    }

    mctest::RadioDirectoryPeer peer{root.path()};
    pf::Ref<GXMediaPlayerManager> players = GXMediaPlayerManager::sharedInstance();
    pf::Ref<StationPlayer> player = pf::make<StationPlayer>();
    pf::Ref<KRXKeyValueStore> favoritesStore;
    pf::Ref<KRXFavoritesManager> favorites;
    pf::Ref<KRXDataClient> client;
    pf::Ref<VQInternetRadioController> screen;
};

TEST_F(VQInternetRadioScreensTest, RootListsTheGenresAndPlayOnAGenrePlaysItsStations) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    EXPECT_EQ(screen->title(), text("RadioStationsBroadcast"));
    EXPECT_EQ(screen->numberOfSectionsInList(list()), 3);
    EXPECT_EQ(rowTexts(0), std::vector<std::string>{});
    EXPECT_EQ(rowTexts(1), std::vector<std::string>{});
    EXPECT_EQ(rowTexts(2), (std::vector<std::string>{"Jazz", "Pop", "Rock"}));
    for (int32_t row = 0; row < 3; ++row) EXPECT_TRUE(showsArrow(row)) << row;
    EXPECT_FALSE(screen->listSectionHeaderForSection(list(), 1)->get()) << "no favourites, no divider";
    EXPECT_TRUE(screen->listSectionHeaderForSection(list(), 2)->get());
    // Item IDs name the genres; the now-playing ID means nothing without a station.
    EXPECT_EQ(rowOf("Pop"), 1);
    EXPECT_EQ(rowOf("NowPlayingID"), -1);

    // With nothing playing, Play is the list's: the focused genre's stations play at once.
    selectCategory("Rock", kGXRemotePlay);
    ASSERT_NE(screen->stationQuery(), nullptr);
    EXPECT_EQ(screen->stationQuery()->objectForKey("followUpAction").intValue(), VQInternetRadioController::kFollowUpPlay);
    ASSERT_TRUE(until([&] { return !player->list.empty(); }));
    EXPECT_EQ(player->titles(), (std::vector<std::string>{"Rock Classics", "Rock Hits"}));
    EXPECT_EQ(top(), screen.get()) << "playing pushes no genre screen";
    EXPECT_EQ(screen->fetchingStationsForIndex(), -1);
}

TEST_F(VQInternetRadioScreensTest, SelectShowsTheSpinnerUntilTheReplyAndPushesTheGenreScreen) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    const int32_t rock = rowOf("Rock");
    selectCategory("Rock");
    EXPECT_EQ(screen->fetchingStationsForIndex(), rock);
    EXPECT_TRUE(showsSpinner(rock));
    EXPECT_FALSE(showsArrow(rock));
    ASSERT_TRUE(screen->stationQuery());
    EXPECT_EQ(screen->stationQuery()->objectForKey("followUpAction").intValue(), VQInternetRadioController::kFollowUpBrowse);
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    ui().settle();
    EXPECT_EQ(screen->fetchingStationsForIndex(), -1);
    EXPECT_FALSE(showsSpinner(rock));
    EXPECT_TRUE(showsArrow(rock));

    auto* genre = dynamic_cast<VQInternetRadioGenreController*>(top());
    ASSERT_NE(genre, nullptr);
    EXPECT_EQ(genre->mediaMenuView()->title(), "Rock");
    GXListView& stations = *genre->mediaMenuView()->list();
    ASSERT_EQ(genre->listNumberOfRowsInSection(stations, 0), 2);

    // The focused station's metadata, once the preview has been laid out: its genre, and a
    // duration that never ends.
    ASSERT_TRUE(genre->listDidFocusItemAtIndexPath(stations, pf::IndexPath::make(0, 0).get()));
    auto* preview = dynamic_cast<GXMetadataPreviewControl*>(genre->mediaMenuView()->preview());
    ASSERT_NE(preview, nullptr);
    ui().settle();
    const std::string shown = preview->metadataControl()->accessibilityLabel();
    for (const char* key : {"MetadataGenre", "MetadataDuration", "MetadataContinuousDuration"})
        EXPECT_NE(shown.find(text(key)), std::string::npos) << key << " in: " << shown;
    EXPECT_NE(shown.find("Rock"), std::string::npos) << "the station's genre: " << shown;

    // Select plays the genre's stations from the chosen one.
    stations.selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ASSERT_EQ(player->list.size(), 2u);
    EXPECT_EQ(player->startIndex, 1);

    // Out of range: logged, nothing shown.
    EXPECT_FALSE(genre->listDidFocusItemAtIndexPath(stations, pf::IndexPath::make(0, 999).get()));
    EXPECT_FALSE(genre->listMenuItemForRowAtIndexPath(stations, *pf::IndexPath::make(0, 999))->get());
    EXPECT_TRUE(logged("Row 999 out of range for radio category Rock"));

}

TEST_F(VQInternetRadioScreensTest, RepliesActOnlyOnTopAndAFailedQueryAlerts) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    const int32_t rock = rowOf("Rock");

    // A reply while another screen is on top does nothing: the spinner stays until the screen is
    // shown again.
    selectCategory("Rock");
    pf::Ref<KRXDataQuery> held(screen->stationQuery());
    ASSERT_TRUE(held);
    auto cover = pf::make<VQInternetRadioGenreController>(nullptr, std::vector<pf::Ref<KRXDataItem>>{});
    ui().pushController(cover);
    ui().settle();
    ASSERT_TRUE(until([&] { return held->isCompleted(); }));
    ui().settle();
    EXPECT_EQ(top(), cover.get());
    EXPECT_EQ(screen->fetchingStationsForIndex(), rock);
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(screen->fetchingStationsForIndex(), -1) << "coming back forgets the fetching row";
    EXPECT_FALSE(showsSpinner(rock));

    // An index outside the genres is logged and asks nothing.
    screen->_performStationsQueryForListWithIndexPathWithFollowUpAction(list(), *pf::IndexPath::make(2, 99),
                                                                       VQInternetRadioController::kFollowUpBrowse);
    EXPECT_TRUE(logged("InternetRadio: radio category index 99 out of range (0-3)"));

    // A station query that fails, here because the directory client goes while Jazz's stations
    // are asked for: logged and alerted.
    selectCategory("Jazz");
    ui().runUntilIdle();
    client->disconnect();
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    ui().settle();
    EXPECT_NE(dynamic_cast<GXAlertController*>(top()), nullptr);
    EXPECT_TRUE(logged("InternetRadio: station query failed"));
}

TEST_F(VQInternetRadioScreensTest, AGenreChosenWhileAnotherIsLoadingWaitsForIt) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    // Rock's stations are asked of the directory when the user moves on to Pop: the client takes
    // no second station query then, so Pop's waits for Rock's instead of failing. (The media core
    // works only when the test idles it, so Rock's answer cannot come in between.)
    selectCategory("Rock");
    pf::Ref<KRXDataQuery> rock(screen->stationQuery());
    ASSERT_TRUE(rock);
    // The client starts a station query on its work queue and asks the directory from the main
    // loop after that, so a settled screen may still hold Rock's before the client does; Pop's
    // would then go out at once. The client marks the query as its own when it asks the
    // directory: the main loop alone runs until then.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !rock->objectForKey("DATA_CLIENT").isNull(); }));
    EXPECT_EQ(rock->status(), kKRXDataQueryStatusRunning);
    selectCategory("Pop");
    ui().runUntilIdle();
    EXPECT_EQ(rock->status(), kKRXDataQueryStatusCancelled);
    EXPECT_TRUE(screen->isStationQueryWaiting());
    EXPECT_TRUE(showsSpinner(rowOf("Pop")));
    EXPECT_FALSE(showsSpinner(rowOf("Rock"))) << "the row no longer wanted loses its spinner";

    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    ui().settle();
    auto* genre = dynamic_cast<VQInternetRadioGenreController*>(top());
    ASSERT_NE(genre, nullptr) << "an alert instead of Pop's stations";
    EXPECT_EQ(genre->mediaMenuView()->title(), "Pop");
    EXPECT_FALSE(logged("InternetRadio: station query failed"));
    EXPECT_FALSE(screen->isStationQueryWaiting());
}

TEST_F(VQInternetRadioScreensTest, FavouritesAreFoundAgainOrReportedGone) {
    addFavorite("Rock Hits", "Rock");
    addFavorite("Old Station", "Polka");
    addFavorite("Late Jazz", "Jazz");
    ASSERT_NO_FATAL_FAILURE(showRoot());
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{"Rock Hits", "Old Station", "Late Jazz"}));
    EXPECT_TRUE(screen->listSectionHeaderForSection(list(), 1)->get());
    EXPECT_EQ(rowOf("Rock-Rock Hits"), 0);

    // A favourite whose genre the directory no longer has: the dialog, and no station query.
    const size_t asked = peer.server->requests().size();
    list().selectRowAtIndexPath(*pf::IndexPath::make(1, 1));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    ui().settle();
    EXPECT_NE(dynamic_cast<KRXFavoriteUnavailableController*>(top()), nullptr);
    EXPECT_EQ(screen->favoriteStationQuery(), nullptr);
    EXPECT_EQ(peer.server->requests().size(), asked);
    ui().stack().popController();
    ui().settle();

    // One the directory still has plays.
    list().selectRowAtIndexPath(*pf::IndexPath::make(1, 0));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ASSERT_TRUE(until([&] { return !player->list.empty(); }));
    EXPECT_EQ(player->titles(), std::vector<std::string>{"Rock Hits"});
    ui().settle();
    ASSERT_NO_FATAL_FAILURE(leavePlayer());

    // A lookup that fails, here because the directory client goes while the station is asked
    // for, shows the error and leaves the favourite alone. Jazz's stations were never loaded, so
    // the directory is still to be asked when the client goes (Rock's, known by now, could be
    // answered at once). The client starts the station query on its work queue and asks the
    // media core from the main loop, marking the query as its own: the main loop alone runs until
    // then, and the media core gets no turn before the client goes, so no answer can come first.
    // (A held answer would keep the media core's directory thread waiting with the run token, on
    // the harness's standing clock, until the request's own time-out, a minute later.)
    list().selectRowAtIndexPath(*pf::IndexPath::make(1, 2));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    pf::Ref<KRXDataQuery> lookup(screen->favoriteStationQuery());
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !lookup->objectForKey("DATA_CLIENT").isNull(); }));
    EXPECT_EQ(peer.requestsFor("3"), 0u) << "Jazz's stations were asked of the directory already";
    client->disconnect();
    ASSERT_TRUE(until([&] { return top() != screen.get(); }));
    EXPECT_NE(dynamic_cast<GXAlertController*>(top()), nullptr);
    EXPECT_TRUE(logged("InternetRadio: favorite lookup failed"));
    EXPECT_EQ(favorites->radioFavorites().size(), 3u);
}

TEST_F(VQInternetRadioScreensTest, TypeAheadSearchesTheSelectionsSectionFirst) {
    addFavorite("Popular Mix", "Rock");
    ASSERT_NO_FATAL_FAILURE(showRoot());
    struct Case {
        const char* name;
        pf::Ref<pf::IndexPath> selected;
        const char* phrase;
        int32_t section, row;
    } cases[] = {
        {"from the favourites, favourites first", pf::IndexPath::make(1, 0), "Pop", 1, 0},
        {"from the genres, genres first", pf::IndexPath::make(2, 2), "Pop", 2, 1},
        {"a genre only", pf::IndexPath::make(1, 0), "Ja", 2, 0},
    };
    auto accumulator = pf::make<GXTypeaheadPhraseAccumulator>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list().selectRowAtIndexPath(*c.selected);
        ui().settle();
        ASSERT_TRUE(screen->typeaheadPhraseAccumulatorPhraseChanged(*accumulator, std::string(c.phrase)));
        pf::Ref<pf::IndexPath> now = list().selectedIndexPath();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->section(), c.section);
        EXPECT_EQ(now->row(), c.row);
    }
    EXPECT_FALSE(screen->typeaheadPhraseAccumulatorPhraseChanged(*accumulator, std::string("Zydeco")));
    // The now-playing label matches without its row: nothing to select, the selection stays.
    EXPECT_TRUE(screen->typeaheadPhraseAccumulatorPhraseChanged(*accumulator, text("MusicNowPlayingMenuItem")));
    EXPECT_EQ(list().selectedIndexPath()->section(), 2);
}

TEST_F(VQInternetRadioScreensTest, AStationPlayingGivesTheNowPlayingRowAndPlayResumesIt) {
    ASSERT_NO_FATAL_FAILURE(showRoot());
    // The audio player takes one of Rock's stations.
    selectCategory("Rock", kGXRemotePlay);
    ASSERT_TRUE(until([&] { return !player->list.empty(); }));
    player->state = kGXMediaPlayerStatePaused;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    ASSERT_TRUE(until([&] { return screen->nowPlayingStation() != nullptr; }));
    ui().settle();
    ASSERT_NO_FATAL_FAILURE(leavePlayer());
    EXPECT_EQ(rowTexts(0), std::vector<std::string>{text("MusicNowPlayingMenuItem")});
    EXPECT_EQ(rowOf("NowPlayingID"), 0);

    // Play on it resumes the player; selecting it shows the player rather than asking the
    // directory.
    list().selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    ui().settle();
    player->statesSet.clear();
    ui().press(kGXRemotePlay);
    EXPECT_EQ(player->statesSet, std::vector<int32_t>{kGXMediaPlayerStatePlaying});
    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(screen->stationQuery(), nullptr);
}

}  // namespace
