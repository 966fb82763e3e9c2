// The movies and home-videos browser of a shared library in the headless harness, over an
// in-memory library on a listed server whose client answers as a computer's does.
#include "apps/computers/MoviesController.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "apps/computers/ComputersBrowsers.h"
#include "media/model/GXMediaType.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/apps/computers/ComputersTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace computerstest;

// A bare controller at the bottom of the stack, so that popping the screen under test still leaves
// a controller to return to.
class RootScreen final : public GXViewController {};

// The movie player: what it was asked to play and in which repeat mode.
class MoviePlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movie()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }
    // Notes the start index and the size of the track list, then reports success without playing,
    // so a test can tell a whole playlist from a single title. The error argument is left
    // untouched.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& tracks, pf::Ref<pf::Error>*) override {
        played.push_back({index, tracks.size()});
        return true;
    }
    void setRepeatMode(int32_t mode) override { repeat = mode; }
    std::vector<std::pair<int64_t, size_t>> played;
    // Starts at -1, which no test sets as a repeat mode, so a value of 1 later shows that the mode
    // really was handed to the player.
    int32_t repeat = -1;
};

// Builds the property dictionary of one title for the in-memory library: name, media type, a fixed
// duration, then the genre and whatever else the caller adds.
pf::Value title(const std::string& name, const pf::Ref<KRXDataType>& type, const char* genre,
                pf::Value::Dictionary extra = {}) {
    pf::Value properties = pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                  {kKRXDataPropertyMediaType, type},
                                                  {kKRXDataPropertyDuration, 6000.0}});
    // A null genre leaves the key out altogether, whereas any string, even an empty one, is
    // stored. The tests use both forms.
    if (genre) properties.setObjectForKey(pf::Value(genre), kKRXDataPropertyGenre);
    // Applied last, so an extra property with the same key as one above replaces it.
    for (auto& [key, value] : extra) properties.setObjectForKey(value, key);
    return properties;
}

class MoviesControllerTest : public vtest::UIHarnessTest {
protected:
    // Puts a root screen on the stack and connects the client before any browser is made, then
    // resets the preferences and settings the browsers read on opening.
    void SetUp() override {
        ui().pushController(pf::make<RootScreen>());
        computer.client->connect();
        // Both remembered tabs live in shared preferences that outlast a test. With -1, which
        // stands for no tab these tests store, a browser opens as on a first visit; a tab left by
        // an earlier test would otherwise decide the opening one.
        for (const char* key : {"kMyMoviesLastTabItemIndexPref", "kMyHomeVideosLastTabItemKindPref"})
            sharedDorvanePreferences()->setIntegerForKey(-1, key);
        KRXSettingsFacade::sharedInstance()->setPlaylistsEverywhereEnabled(false);
    }
    // The setting belongs to a shared object, so it is switched off again here for whichever test
    // runs next, whether or not this one turned it on.
    void TearDown() override {
        KRXSettingsFacade::sharedInstance()->setPlaylistsEverywhereEnabled(false);
        vtest::UIHarnessTest::TearDown();
    }
    void addMovie(const std::string& name, const char* genre, pf::Value::Dictionary extra = {}) {
        computer.library->addItem(title(name, kKRXDataTypeMovie, genre, std::move(extra)));
    }
    // Makes the main form through its factory and shows it. Titles must be in the library
    // beforehand, because a media type without titles gives an error view instead of the list.
    pf::Ref<MoviesController> open(const pf::Ref<KRXDataType>& type = kKRXDataTypeMovie) {
        return push(MoviesController::moviesControllerWithMediaType(type, computer.client, kKRXDataClientTypeSharedLibrary));
    }
    // Shows a screen and lets its queries finish, so callers can read rows straight away.
    // Factories return null for what cannot be listed; that is recorded as a failure here and the
    // null is handed back rather than pushed.
    pf::Ref<MoviesController> push(pf::Ref<MoviesController> screen) {
        EXPECT_TRUE(screen);
        if (!screen) return screen;
        ui().stack().pushController(screen);
        ui().settle();
        return screen;
    }
    // Picks a tab by its kind, not by its position in the tab bar, and settles so the rows of the
    // new tab are there on return.
    void selectTab(MoviesController& screen, uint32_t kind) {
        screen.tabControl()->selectTabItem(screen.tabControlItemForIdentifier(kind));
        ui().settle();
    }
    // Turns the selected tab item back into its kind. The screen must have a tab control, which
    // the list of a single genre does not.
    uint32_t selectedTab(MoviesController& screen) {
        return VideoController::identifierForTabControlItem(*screen.tabControl()->selectedTabItem());
    }
    GXListView& list(MoviesController& screen) { return *screen.mediaMenuView()->list(); }
    // Returns null both when the screen gives no control for the path and when the control is not
    // a menu item, so callers can test for a missing row without dereferencing anything.
    pf::Ref<GXMenuItem> row(MoviesController& screen, int32_t section, int32_t index) {
        auto control = screen.listMenuItemForRowAtIndexPath(list(screen), *pf::IndexPath::make(section, index));
        return control ? pf::dynamicCast<GXMenuItem>(*control) : nullptr;
    }
    // Collects the row texts of section 1, which holds the titles or, in By Genre, the genres;
    // section 0 is kept for the playlists row. A missing row becomes \"?\", so a failed comparison
    // shows where it was.
    std::vector<std::string> texts(MoviesController& screen) {
        std::vector<std::string> found;
        const int32_t count = *screen.listNumberOfRowsInSection(list(screen), 1);
        for (int32_t i = 0; i < count; ++i) found.push_back(row(screen, 1, i) ? row(screen, 1, i)->text() : "?");
        return found;
    }
    // Moves the list's selection and also tells the screen about the focus directly, then settles
    // so that the preview is in place when this returns.
    void focus(MoviesController& screen, int32_t section, int32_t index) {
        list(screen).selectRowAtIndexPath(*pf::IndexPath::make(section, index));
        screen.listDidFocusItemAtIndexPath(list(screen), pf::IndexPath::make(section, index).get());
        ui().settle();
    }
    // The newest items query the client was asked. At least one must have been asked, since back()
    // on an empty list is undefined.
    KRXDataQuery& lastItemsQuery() { return *computer.client->asked(kKRXDataQueryTypeItems).back(); }

    // gtest builds a new fixture object for each test, so the computer is made anew and each test
    // adds the titles it needs.
    Computer computer{"Den", 0x7200, {}, kKRXDataServerTypeLibrary, false};
};

}  // namespace

// Every form asks for the titles of its media type with the same properties; the main form and
// one genre's list are grouped by name, a playlist keeps its order.
TEST_F(MoviesControllerTest, EachFormAsksForItsTitlesWithTheSeventeenProperties) {
    // The queries in this test are built and inspected but never run, so these titles do not
    // affect the expectations; the screens are not pushed either.
    addMovie("Heat", "Crime");
    addMovie("Untitled", nullptr);
    auto playlist = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(computer.client));
    // The count is set by hand because the factory looks at it: this playlist says 2 and gets a
    // screen, while the one further down says 0 and gets none.
    playlist->setValueWithoutTransactionForProperty(pf::Value(int64_t(2)), kKRXDataPropertyCollectionCount);
    playlist->setValueWithoutTransactionForProperty(pf::Value(int64_t(77)), kKRXDataPropertyPlaylistID);
    // Compared as a whole vector below, so the order of the properties counts as well as their
    // presence. A property added to the screen's query has to be added here at the same place.
    const std::vector<std::string> properties = {
        kKRXDataPropertyGenre, kKRXDataPropertyName, kKRXDataPropertyHasBeenPlayed, kKRXDataPropertyBookmarkTime,
        kKRXDataPropertyUserPlayCount, kKRXDataPropertyDuration, kKRXDataPropertyIsHD, kKRXDataPropertyContentRating,
        kKRXDataPropertyExtendedContentRating, kKRXDataPropertyDescription, kKRXDataPropertyLongDescription,
        kKRXDataPropertyMediaType, kKRXDataPropertyMovieDetails, kKRXDataPropertyStartTime, kKRXDataPropertyStopTime,
        kKRXDataPropertyRentalStartDate, kKRXDataPropertyMediaItemPlaybackURL};
    auto client = pf::Ref<KRXDataClient>(computer.client);
    struct Case {
        const char* what;
        pf::Ref<MoviesController> screen;
        std::string grouping;
        pf::Value genre;  // null: no genre filter
    };
    // Four ways to make the screen. The third passes the label shown for titles without genre, and
    // the query must filter on the stored genre and not on that label.
    const Case cases[] = {
        {"main", MoviesController::moviesControllerWithMediaType(kKRXDataTypeHomeVideo, client, kKRXDataClientTypeSharedLibrary),
         kKRXDataPropertyName, pf::Value()},
        {"genre", MoviesController::moviesControllerForGenreName("Crime", kKRXDataTypeMovie, client, kKRXDataClientTypeSharedLibrary),
         kKRXDataPropertyName, pf::Value("Crime")},
        {"no genre", MoviesController::moviesControllerForGenreName("MetadataGenreUnknown", kKRXDataTypeMovie, client,
                                                                     kKRXDataClientTypeSharedLibrary),
         kKRXDataPropertyName, pf::Value("")},
        {"playlist", MoviesController::moviesControllerForCollection(playlist, kKRXDataTypeMovie, client, kKRXDataClientTypeSharedLibrary),
         "", pf::Value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.screen);
        auto query = c.screen->newDataQuery();
        EXPECT_EQ(query->properties(), properties);
        EXPECT_EQ(query->groupingProperty(), c.grouping);
        // The expected type is read from the screen itself: home videos for the main case, movies
        // for the other three.
        EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyMediaType), pf::Value(c.screen->mediaType() == kKRXDataTypeHomeVideo.get() ? kKRXDataTypeHomeVideo : kKRXDataTypeMovie));
        EXPECT_EQ(query->filterValueForProperty(kKRXDataPropertyGenre), c.genre);
    }
    // What cannot be listed makes no screen.
    auto empty = pf::make<KRXDataCollection>(client);
    empty->setValueWithoutTransactionForProperty(pf::Value(int64_t(0)), kKRXDataPropertyCollectionCount);
    EXPECT_FALSE(MoviesController::moviesControllerForCollection(empty, kKRXDataTypeMovie, client, 2));
    EXPECT_FALSE(MoviesController::moviesControllerForCollection(nullptr, kKRXDataTypeMovie, client, 2));
    EXPECT_FALSE(MoviesController::moviesControllerWithMediaType(kKRXDataTypeTVShow, client, 2));
    EXPECT_FALSE(MoviesController::controllerForKRXMediaType(kKRXDataTypeMovie, empty, client, 2, true));
    // The playlist with a count of 2 passes through the same factory that refused the empty
    // collection just above.
    EXPECT_TRUE(MoviesController::controllerForKRXMediaType(kKRXDataTypeMovie, playlist, client, 2, false));
}

// The tab left last is where the next visit opens, per media type; a first visit opens By Name.
TEST_F(MoviesControllerTest, TheLastTabIsRememberedPerMediaType) {
    addMovie("Heat", "Crime");
    // The second media type needs a title of its own, or its browser would show the error view and
    // have no tabs to choose from.
    computer.library->addItem(title("Birthday", kKRXDataTypeHomeVideo, nullptr));
    auto movies = open();
    EXPECT_EQ(selectedTab(*movies), uint32_t(MoviesController::kByName));
    std::vector<std::string> labels;
    for (const auto& tab : movies->tabControl()->tabItems()) labels.push_back(tab->label());
    // The labels stand in bar order, which is not the order of the stored values: By Genre is
    // third here but is remembered as 0, and Unwatched is first but is remembered as 2.
    EXPECT_EQ(labels, (std::vector<std::string>{"SortWidgetUnwatchedLabel", "SortWidgetByNameLabel", "SortWidgetByGenreLabel"}));
    selectTab(*movies, MoviesController::kByGenre);
    EXPECT_TRUE(movies->showsGenreList());
    EXPECT_EQ(movies->_listIdentifier(), ".0");
    ui().stack().popController();
    ui().settle();
    // What is stored is the kind of the tab and not its place in the bar, whatever the key's name
    // suggests: the third tab gives 0.
    EXPECT_EQ(sharedDorvanePreferences()->integerForKey("kMyMoviesLastTabItemIndexPref"), 0);
    // A second controller is made from scratch, so the tab can only have come from the
    // preferences.
    EXPECT_EQ(selectedTab(*open()), uint32_t(MoviesController::kByGenre));
    ui().stack().popController();

    auto videos = open(kKRXDataTypeHomeVideo);
    EXPECT_EQ(selectedTab(*videos), uint32_t(MoviesController::kByName)) << "home videos keep their own";
    selectTab(*videos, MoviesController::kUnwatched);
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(sharedDorvanePreferences()->integerForKey("kMyHomeVideosLastTabItemKindPref"), 2);
    // Leaving the home videos on another tab has not touched the value kept for movies.
    EXPECT_EQ(sharedDorvanePreferences()->integerForKey("kMyMoviesLastTabItemIndexPref"), 0);
}

// Genres in order, the titles without genre last; a genre's row tells its count, previews its one
// title or the collage of several, and opens a list of exactly its titles.
TEST_F(MoviesControllerTest, TheGenreTabGroupsTitlesAndOpensOneGenre) {
    addMovie("Heat", "Crime");
    // All five are marked as played and have their own artwork, so the Drama row should carry no
    // unplayed dot and its preview has pictures to make a collage of.
    for (int i = 1; i <= 5; ++i) addMovie("Drama " + std::to_string(i), "Drama",
                 {{kKRXDataPropertyUserPlayCount, 1}, {kKRXDataPropertyArtworkIdentifier, "drama-" + std::to_string(i)}});
    addMovie("Untitled", "");  // a library keeps a missing genre as an empty one
    // 0 is the value By Genre is remembered by, so the screen opens on the genre list without a
    // tab being chosen.
    sharedDorvanePreferences()->setIntegerForKey(0, "kMyMoviesLastTabItemIndexPref");
    auto screen = open();
    ASSERT_TRUE(screen->showsGenreList());
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Crime", "Drama", "MetadataGenreUnknown"}));
    struct Case {
        int32_t row;
        std::string detail;
        bool titlePreview;  // else an artwork collage
        std::vector<int32_t> accessories;
    };
    // Crime and the unknown genre hold one unplayed title each, hence the singular text, the dot
    // and a title preview. Drama holds five played ones, hence the plural text, the arrow alone
    // and a collage.
    const Case cases[] = {
        {0, "MovieOneMovieInGenre", true, {kGXMenuItemAccessoryMenuArrow, kGXMenuItemAccessoryUnplayedDot}},
        {1, "MovieNumberOfMoviesInGenre", false, {kGXMenuItemAccessoryMenuArrow}},
        {2, "MovieOneMovieInGenre", true, {kGXMenuItemAccessoryMenuArrow, kGXMenuItemAccessoryUnplayedDot}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        pf::Ref<GXMenuItem> genre = row(*screen, 1, c.row);
        ASSERT_NE(genre, nullptr);
        EXPECT_EQ(genre->detailedText(), c.detail);
        EXPECT_EQ(std::vector<int32_t>(genre->accessories().begin(), genre->accessories().end()), c.accessories);
        // Cleared before the focus moves, so that a preview left by the row before cannot satisfy
        // the checks below.
        screen->mediaMenuView()->setPreview(nullptr);
        focus(*screen, 1, c.row);
        GXControl* preview = screen->mediaMenuView()->preview();
        ASSERT_NE(preview, nullptr);
        // A collage is recognised here as any preview that is not a metadata control.
        EXPECT_EQ(dynamic_cast<GXMetadataPreviewControl*>(preview) != nullptr, c.titlePreview);
        EXPECT_TRUE(screen->providersForContextMenu().empty()) << "a genre row has no context menu";
    }
    // Play on a genre plays nothing; select opens its list.
    const size_t heard = ui().soundsPlayed().size();
    EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 1).get()));
    ui().settle();
    auto sounds = ui().soundsPlayed();
    // Compares just the sounds added since the count was taken: play on a genre must add exactly
    // one, and the stack must stay as it was.
    EXPECT_EQ(std::vector<int32_t>(sounds.begin() + long(heard), sounds.end()), (std::vector<int32_t>{17}));
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    // Row 2 is the group without genre, the hardest one to open, because its visible text is a
    // label and not the genre its titles are stored with.
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 2).get());
    ui().settle();
    auto unknown = pf::dynamicCast<MoviesController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(lastItemsQuery().filterValueForProperty(kKRXDataPropertyGenre), pf::Value(""));
    EXPECT_EQ(texts(*unknown), (std::vector<std::string>{"Untitled"}));
    // One genre's list is a plain list, so helpers that read the selected tab cannot be used on
    // it.
    EXPECT_FALSE(unknown->tabControl());
}

// In Unwatched a title marked watched leaves at once; the last one leaving clears the preview.
TEST_F(MoviesControllerTest, MarkingATitleWatchedInUnwatchedRemovesItsRow) {
    addMovie("Alpha", "Crime");
    addMovie("Beta", "Crime");
    // Already played once, so it must be missing from Unwatched from the start.
    addMovie("Seen", "Crime", {{kKRXDataPropertyUserPlayCount, 1}});
    // 2 is the value Unwatched is remembered by, so the screen opens there.
    sharedDorvanePreferences()->setIntegerForKey(2, "kMyMoviesLastTabItemIndexPref");
    auto screen = open();
    ASSERT_TRUE(screen->showsUnwatchedItemsOnly());
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Alpha", "Beta"}));
    // Each pass marks the top row as watched. The first removes Alpha and leaves Beta; the second
    // removes Beta, and the empty string stands for no rows left.
    for (const char* left : {"Beta", ""}) {
        SCOPED_TRACE(left);
        // The focus comes first because the mark-watched handler is given just the menu view and
        // has to find its title from the focused row.
        focus(*screen, 1, 0);
        ASSERT_NE(screen->mediaMenuView()->preview(), nullptr);
        ASSERT_TRUE(screen->_handleContextMenuMarkWatchedSelection(*screen->mediaMenuView()));
        ui().settle();
        EXPECT_EQ(texts(*screen), *left ? std::vector<std::string>{left} : std::vector<std::string>{});
    }
    EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);
    // Rows past the items (as after a reload) do nothing.
    auto stale = pf::IndexPath::make(1, 4);
    // The list is empty by now, so row 4 lies past its end. The handlers must answer false instead
    // of reading an item that is not there.
    EXPECT_FALSE(screen->listDidFocusItemAtIndexPath(list(*screen), stale.get()));
    EXPECT_FALSE(screen->listDidSelectItemAtIndexPath(list(*screen), stale.get()));
    EXPECT_FALSE(screen->listDidPlayItemAtIndexPath(list(*screen), stale.get()));
    EXPECT_EQ(row(*screen, 1, 4), nullptr);
}

// With playlists everywhere on, By Name and By Genre lead with the playlists row over a divider.
TEST_F(MoviesControllerTest, ThePlaylistsRowShowsInByNameAndByGenreOnly) {
    addMovie("Heat", "Crime");
    // Switched on before the screen is made, so the first load already takes it into account.
    KRXSettingsFacade::sharedInstance()->setPlaylistsEverywhereEnabled(true);
    auto screen = open();
    struct Case {
        uint32_t tab;
        int32_t playlistsRows;
    };
    // By Name comes twice, the second time after Unwatched, to show that the playlists row returns
    // once it has been hidden.
    for (const Case& c : {Case{MoviesController::kByName, 1}, Case{MoviesController::kByGenre, 1},
                          Case{MoviesController::kUnwatched, 0}, Case{MoviesController::kByName, 1}}) {
        SCOPED_TRACE(c.tab);
        selectTab(*screen, c.tab);
        EXPECT_EQ(screen->listNumberOfRowsInSection(list(*screen), 0), c.playlistsRows);
        // The divider is the header of section 1, the titles, and not of the playlists row above
        // it. Both the returned wrapper and the control inside it have to be present.
        auto header = screen->listSectionHeaderForSection(list(*screen), 1);
        EXPECT_EQ(header && *header, c.playlistsRows == 1);
    }
    // The loop ended on By Name, so the playlists row exists again and may be dereferenced.
    EXPECT_EQ(row(*screen, 0, 0)->text(), "MusicPlaylistsMenuItem");
    EXPECT_EQ(screen->listItemIDForIndexPath(list(*screen), *pf::IndexPath::make(0, 0)), "playlists");
    EXPECT_EQ(*screen->listHeightForItemAtIndexPath(list(*screen), *pf::IndexPath::make(0, 0)), GXScaleHeightToScreen(52));
    EXPECT_EQ(*screen->listHeightForItemAtIndexPath(list(*screen), *pf::IndexPath::make(1, 0)), GXScaleHeightToScreen(75));
    // The setting is still on here, so the missing row is due to the form of the screen: one
    // genre's list never leads with playlists.
    auto genre = push(MoviesController::moviesControllerForGenreName("Crime", kKRXDataTypeMovie, computer.client, 2));
    EXPECT_EQ(genre->listNumberOfRowsInSection(list(*genre), 0), 0);
}

TEST_F(MoviesControllerTest, ALibraryWithoutMoviesShowsTheNoMoviesError) {
    // The library is not empty, it just has no movies, so the error depends on the media type
    // shown and not on the library as a whole.
    computer.library->addItem(title("Birthday", kKRXDataTypeHomeVideo, nullptr));
    auto screen = open();
    EXPECT_NE(dynamic_cast<GXAlertControl*>(screen->view()), nullptr);
    EXPECT_EQ(screen->errorForNoContent()->code(), 354);
    ComputersBrowsers browsers;
    EXPECT_TRUE(pf::dynamicCast<MoviesController>(browsers.moviesControllerWithMediaTypeDataClient(
        kKRXDataTypeHomeVideo, computer.client, kKRXDataClientTypeSharedLibrary)));
}

// A playlist's list keeps the playlist's order and plays on from the chosen title, repeating as
// music does.
TEST_F(MoviesControllerTest, APlaylistsMoviePlaysThePlaylistFromItWithTheMusicRepeatMode) {
    std::vector<int64_t> ids;
    // Added in neither rising nor falling order. If the list were grouped by name it would read
    // Alpha, Mike, Zulu, and the check on the rows would fail.
    for (const char* name : {"Zulu", "Alpha", "Mike"})
        ids.push_back(computer.library->addItem(title(name, kKRXDataTypeMovie, "Crime")));
    const int64_t playlistID = computer.library->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Date Night"}}), ids);
    auto playlist = pf::make<KRXDataCollection>(pf::Ref<KRXDataClient>(computer.client));
    playlist->setValueWithoutTransactionForProperty(pf::Value(int64_t(3)), kKRXDataPropertyCollectionCount);
    // Ties the collection made by hand to the playlist in the library, whose titles the screen
    // then fetches by this ID.
    playlist->setValueWithoutTransactionForProperty(pf::Value(playlistID), kKRXDataPropertyPlaylistID);
    playlist->setValueWithoutTransactionForProperty(pf::Value("Date Night"), kKRXDataPropertyName);
    KRXSettingsFacade::sharedInstance()->setPlaylistsEverywhereEnabled(true);
    KRXSettingsFacade::sharedInstance()->setMusicRepeatMode(1);
    ManagerScope players;
    auto player = pf::make<MoviePlayer>();
    // The factory returns the same instance each time, so the player the manager uses is the one
    // the test reads afterwards.
    players.manager->registerPlayerClass<MoviePlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });

    auto screen = push(MoviesController::moviesControllerForCollection(playlist, kKRXDataTypeMovie, computer.client, 2));
    EXPECT_EQ(screen->mediaMenuView()->title(), "Date Night");
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Zulu", "Alpha", "Mike"}));
    EXPECT_EQ(screen->listNumberOfRowsInSection(list(*screen), 0), 0) << "no playlists row in a playlist";
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 1).get()));
    ui().settle();
    ASSERT_EQ(player->played.size(), 1u);
    // Alpha is row 1 of three, so the player gets index 1 together with all three tracks, not
    // Alpha alone.
    EXPECT_EQ(player->played[0], (std::pair<int64_t, size_t>{1, 3}));
    EXPECT_EQ(player->repeat, 1);
    // The repeat mode is shared and TearDown does not reset it, so it is put back here.
    KRXSettingsFacade::sharedInstance()->setMusicRepeatMode(0);
}
