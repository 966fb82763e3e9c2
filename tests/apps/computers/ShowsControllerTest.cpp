// The TV shows, podcasts and Lumora U browser of a shared library in the headless harness, over
// an in-memory library on a listed server whose client answers as a computer's does.
#include "apps/computers/ShowsController.h"

#include "apps/computers/ComputersBrowsers.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/apps/computers/ComputersTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace computerstest;

// Fills an in-memory library with episodes, opens ShowsController screens over its client, and
// checks the rows, queries and playback that result. The helpers call the list callbacks directly
// and settle the UI after a push, a tab change or a focus change, so that the next read sees the
// finished state. The rows under test sit in section 1, which is where every row helper looks. The
// last tab is kept in shared preferences that outlast a screen, so the setup resets it before each
// test.
class RootScreen final : public GXViewController {};

// Tests fill this by position, so the field order matters: {"Pilot", "Solo", 1, 1, 1, 3} is album
// 1, number 1, season 1, released on day 3. The album is the ID by which a show's own list picks
// its episodes.
struct Episode {
    std::string name, show;
    int64_t album, number = 0, season = 0;
    double released = 0;  // days after the first
    bool watched = false;
    pf::Ref<KRXDataType> type = kKRXDataTypeTVShow;
};

class ShowsControllerTest : public vtest::UIHarnessTest {
protected:
    // The client is connected before any screen is opened. Writing -1 means no tab is remembered,
    // so a first screen starts on kAll even if an earlier test stored another tab.
    void SetUp() override {
        ui().pushController(pf::make<RootScreen>());
        computer.client->connect();
        for (const char* key : {"kMyTVShowsLastTabItemIndexPref", "kMyPodcastsShowsLastTabItemIndexPref",
                                "kMyLumoraULastTabItemIndexPref"})
            sharedDorvanePreferences()->setIntegerForKey(-1, key);
    }
    void add(const Episode& e) {
        // A TV episode carries its show under the show name property, any other type under the
        // collection name. The release date is counted in seconds: released = 3 gives 8e8 + 3 *
        // 86400 = 800259200.
        pf::Value properties = pf::Value::dictionary(
            {{kKRXDataPropertyName, e.name}, {kKRXDataPropertyMediaType, e.type},
             {e.type == kKRXDataTypeTVShow ? kKRXDataPropertyShowName : kKRXDataPropertyCollectionName, e.show},
             {kKRXDataPropertyAlbumIDForItem, e.album}, {kKRXDataPropertyEpisodeNumber, e.number},
             {kKRXDataPropertySeasonNumber, e.season},
             {kKRXDataPropertyDateReleased, pf::Value(pf::Date(8e8 + e.released * 86400))}});
        // An unwatched episode has no play count property at all, rather than a count of zero.
        if (e.watched) properties.setObjectForKey(pf::Value(int64_t(1)), kKRXDataPropertyUserPlayCount);
        computer.library->addItem(std::move(properties));
    }
    pf::Ref<ShowsController> open(const pf::Ref<KRXDataType>& type = kKRXDataTypeTVShow) {
        return push(ShowsController::showsControllerWithMediaType(type, computer.client, kKRXDataClientTypeSharedLibrary));
    }
    // Returns the screen it was given, so a test can go on using it after other screens have
    // covered or replaced it.
    pf::Ref<ShowsController> push(pf::Ref<ShowsController> screen) {
        ui().stack().pushController(screen);
        ui().settle();
        return screen;
    }
    // The top screen may be of another class, so callers check the result or compare it before
    // using it.
    pf::Ref<ShowsController> top() {
        return pf::dynamicCast<ShowsController>(pf::Ref<GXController>(ui().stack().peekController()));
    }
    void selectTab(ShowsController& screen, uint32_t kind) {
        screen.tabControl()->selectTabItem(screen.tabControlItemForIdentifier(kind));
        ui().settle();
    }
    GXListView& list(ShowsController& screen) { return *screen.mediaMenuView()->list(); }
    // Asks the screen for the row as the list would, and answers null when there is no control for
    // that index.
    pf::Ref<GXMenuItem> row(ShowsController& screen, int32_t index) {
        auto control = screen.listMenuItemForRowAtIndexPath(list(screen), *pf::IndexPath::make(1, index));
        return control ? pf::dynamicCast<GXMenuItem>(*control) : nullptr;
    }
    // A row without a menu item becomes "?", which keeps the later rows in place and makes a
    // comparison fail at the right index. The screen must give a row count for section 1, since it
    // is dereferenced unchecked.
    std::vector<std::string> texts(ShowsController& screen) {
        std::vector<std::string> found;
        for (int32_t i = 0; i < *screen.listNumberOfRowsInSection(list(screen), 1); ++i)
            found.push_back(row(screen, i) ? row(screen, i)->text() : "?");
        return found;
    }
    // The context menu works on the focused row and takes no index, so tests call this before
    // asking for its providers or running its actions.
    void focus(ShowsController& screen, int32_t index) {
        list(screen).selectRowAtIndexPath(*pf::IndexPath::make(1, index));
        ui().settle();
    }

    // GoogleTest builds a new fixture object for each test, so each test gets a Computer of its
    // own.
    Computer computer{"Den", 0x7300, {}, kKRXDataServerTypeLibrary, false};
};

}  // namespace

TEST_F(ShowsControllerTest, EachMediaTypeHasItsQueryErrorTypeaheadAndRemembersItsTab) {
    // One row per media type: the preference that holds its tab, the code of its no-content error,
    // the operation of its query's first filter, and the typeahead property on the two tabs tried.
    struct Case {
        pf::Ref<KRXDataType> type;
        const char* key;
        int32_t error, filterOp;
        std::string typeaheadByDate, typeaheadAll;
    };
    const Case cases[] = {
        {kKRXDataTypeTVShow, "kMyTVShowsLastTabItemIndexPref", 305, 0, kKRXDataPropertyShowName, "kShowNameKey"},
        {kKRXDataTypePodcast, "kMyPodcastsShowsLastTabItemIndexPref", 302, 10, kKRXDataPropertyCollectionName,
         kKRXDataPropertyCollectionName},
        {kKRXDataTypeLumoraU, "kMyLumoraULastTabItemIndexPref", 324, 10, "kShowNameKey", "kShowNameKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto screen = open(c.type);
        // SetUp stored -1 for this key, and that falls back to kAll.
        EXPECT_EQ(screen->currentTabKind(), ShowsController::kAll) << "a first visit";
        EXPECT_EQ(screen->errorForNoContent()->code(), c.error);
        EXPECT_EQ(screen->typeaheadPropertyName(), c.typeaheadAll);
        // The query is taken before the tab changes, so the filter, property count and grouping
        // checked here are those of kAll.
        auto query = screen->newDataQuery();
        ASSERT_FALSE(query->dataQueryFilters().empty());
        EXPECT_EQ(query->dataQueryFilters()[0]->op(), c.filterOp);
        // Pins the size of the requested property list; adding or dropping a property in the query
        // means changing this number.
        EXPECT_EQ(query->properties().size(), 26u);
        EXPECT_EQ(query->groupingProperty(), kKRXDataPropertyDateReleased);
        selectTab(*screen, ShowsController::kByDate);
        EXPECT_EQ(screen->typeaheadPropertyName(), c.typeaheadByDate);
        ui().stack().popController();
        ui().settle();
        // Index 0 is the kByDate tab for all three types. The value is read after the screen has
        // gone, so the check holds whether choosing the tab or leaving the screen stored it.
        EXPECT_EQ(sharedDorvanePreferences()->integerForKey(c.key), 0);
        // A second, new screen has nothing but the stored index to go by, so this shows that 0 is
        // turned back into kByDate.
        auto again = open(c.type);
        EXPECT_EQ(again->currentTabKind(), ShowsController::kByDate);
        ui().stack().popController();
        ui().settle();
    }
    // One show's list asks for its episodes only.
    auto show = ShowsController::showsControllerForShowWithID(pf::Value(int64_t(7)), "Harbour", false, kKRXDataTypeTVShow,
                                                              computer.client, 2);
    EXPECT_EQ(show->newDataQuery()->filterValueForProperty(kKRXDataPropertyAlbumIDForItem), pf::Value(int64_t(7)));
    EXPECT_EQ(show->typeaheadPropertyName(), kKRXDataPropertyShowName);
    // Movies are no type this browser handles, so the factory answers null.
    EXPECT_FALSE(ShowsController::controllerForKRXMediaType(kKRXDataTypeMovie, nullptr, computer.client, 2, false));
}

// A show of one episode is that episode's row; a show of several tells its season or its count
// and opens its episodes by number, the first unwatched one selected.
TEST_F(ShowsControllerTest, ShowRowsAndEpisodeLists) {
    // Harbour's three episodes share album 2 and season 2 and are added as 3, 1, 2, so a list in
    // number order can't come from the order of adding. Only "One" is watched. Lighthouse has two
    // episodes without number or season, Solo a single one.
    add({"Pilot", "Solo", 1, 1, 1, 3});
    add({"Three", "Harbour", 2, 3, 2, 2});
    add({"One", "Harbour", 2, 1, 2, 0, true});
    add({"Two", "Harbour", 2, 2, 2, 1});
    add({"Special", "Lighthouse", 3, 0, 0, 4});
    add({"Extra", "Lighthouse", 3, 0, 0, 5});
    // Collects the names of what is presented for playing; it has to exist before the first play
    // or select.
    PresentedItems players;
    auto screen = open();
    // The order of adding would give Solo, Harbour, Lighthouse, and release order would put Solo
    // between the other two.
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Harbour", "Lighthouse", "Solo"})) << "by show name";
    struct Case {
        int32_t row;
        std::string detail;
        bool menuArrow, contextMenu;
    };
    // Harbour's episodes are all of season 2, so its row tells the season. Lighthouse's have
    // season 0, so its row falls back to the count. Solo shows its episode's name, and as it opens
    // no further list it has a context menu in place of the arrow.
    for (const Case& c : {Case{0, "DividerLabelSeasonFormat", true, false}, Case{1, "SeriesNumberOfEpisodes", true, false},
                          Case{2, "Pilot", false, true}}) {
        SCOPED_TRACE(c.row);
        auto item = row(*screen, c.row);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->detailedText(), c.detail);
        EXPECT_EQ((item->accessories().count(kGXMenuItemAccessoryMenuArrow) == 1), c.menuArrow);
        // Harbour has one of three episodes watched while the other shows have none, so either dot
        // is accepted.
        EXPECT_TRUE((item->accessories().count(kGXMenuItemAccessoryUnplayedDot) == 1) ||
                    (item->accessories().count(kGXMenuItemAccessoryPartiallyPlayedDot) == 1));
        focus(*screen, c.row);
        EXPECT_EQ(!screen->providersForContextMenu().empty(), c.contextMenu);
    }
    EXPECT_FALSE(row(*screen, 2)->rightJustifiedText().empty()) << "the episode's date";

    // Play on a show of several does nothing but the limit sound; select on one episode plays it.
    const size_t heard = ui().soundsPlayed().size();
    // The callback answers true although nothing plays: the press counts as handled.
    EXPECT_TRUE(screen->listDidPlayItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 0).get()));
    ui().settle();
    EXPECT_TRUE(players.names.empty());
    auto sounds = ui().soundsPlayed();
    EXPECT_EQ(std::vector<int32_t>(sounds.begin() + long(heard), sounds.end()), (std::vector<int32_t>{17}));
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 2).get());
    EXPECT_EQ(players.names, (std::vector<std::string>{"Pilot"}));

    screen->listDidSelectItemAtIndexPath(list(*screen), pf::IndexPath::make(1, 0).get());
    ui().settle();
    auto episodes = top();
    ASSERT_TRUE(episodes);
    // Both screens are of the same class, so the cast in top() alone would not show that a new one
    // was pushed.
    ASSERT_NE(episodes, screen);
    EXPECT_EQ(texts(*episodes), (std::vector<std::string>{"One", "Two", "Three"}));
    EXPECT_EQ(row(*episodes, 1)->detailedText(), "MetadataEpisode 2");
    auto first = episodes->defaultIndexPathToSelect();
    ASSERT_TRUE(first);
    // "One" at row 0 is watched, so the selection starts on "Two" at row 1.
    EXPECT_EQ(first->row(), 1) << "the first episode not yet watched";
    // A stale row does nothing.
    auto stale = pf::IndexPath::make(1, 9);
    EXPECT_FALSE(episodes->listDidFocusItemAtIndexPath(list(*episodes), stale.get()));
    EXPECT_FALSE(episodes->listDidSelectItemAtIndexPath(list(*episodes), stale.get()));
    EXPECT_FALSE(episodes->listDidPlayItemAtIndexPath(list(*episodes), stale.get()));
}

// Marking watched empties rows: the show's row in Unwatched, the show's own unwatched list.
TEST_F(ShowsControllerTest, MarkingTheLastUnwatchedEpisodeRemovesTheShowOrClosesItsList) {
    // Each show has one unwatched and one watched episode, so marking a single episode leaves the
    // show with nothing unwatched. The 0 before true is the release day, given just to reach the
    // watched field.
    add({"One", "Harbour", 2, 1, 1});
    add({"Two", "Harbour", 2, 2, 1, 0, true});
    add({"Pilot", "Solo", 1, 1, 1});
    add({"Old", "Solo", 1, 2, 1, 0, true});
    // Index 2 is the Unwatched tab. It must be written after SetUp's -1 and before the screen
    // opens, since the screen takes its starting tab from it.
    sharedDorvanePreferences()->setIntegerForKey(2, "kMyTVShowsLastTabItemIndexPref");
    auto screen = open();
    ASSERT_EQ(screen->currentTabKind(), ShowsController::kUnwatched);
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Harbour", "Solo"}));
    // Row 1 is Solo. The handler gets only the menu view, so the focus decides which show is
    // marked.
    focus(*screen, 1);
    ASSERT_TRUE(screen->_handleContextMenuMarkWatchedSelection(*screen->mediaMenuView()));
    ui().settle();
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Harbour"}));

    // The true asks for unwatched episodes only, so "Two" is left out and marking "One" empties
    // the list.
    auto show = push(ShowsController::showsControllerForShowWithID(pf::Value(int64_t(2)), "Harbour", true,
                                                                   kKRXDataTypeTVShow, computer.client, 2));
    EXPECT_EQ(texts(*show), (std::vector<std::string>{"One"}));
    focus(*show, 0);
    ASSERT_TRUE(show->_handleContextMenuMarkWatchedSelection(*show->mediaMenuView()));
    ui().settle();
    // The list is expected to leave the stack by itself; the test pops nothing. The screen below
    // must then have dropped Harbour too, although the marking was done on another screen, and
    // with no rows left it shows no preview.
    EXPECT_EQ(top(), screen) << "the emptied list closed";
    EXPECT_TRUE(texts(*screen).empty());
    EXPECT_EQ(screen->mediaMenuView()->preview(), nullptr);
}

TEST_F(ShowsControllerTest, PodcastShowsAreSortedByName) {
    // Beta Cast comes first by order of adding and by release date in either direction, so only
    // sorting by name puts Alpha Cast on top. Its two episodes share album 5 and make one row.
    add({"B1", "Beta Cast", 5, 0, 0, 1, false, kKRXDataTypePodcast});
    add({"A1", "Alpha Cast", 6, 0, 0, 2, false, kKRXDataTypePodcast});
    add({"B2", "Beta Cast", 5, 0, 0, 3, false, kKRXDataTypePodcast});
    auto screen = open(kKRXDataTypePodcast);
    EXPECT_EQ(texts(*screen), (std::vector<std::string>{"Alpha Cast", "Beta Cast"}));
    // Counts the item queries the client has received since the test began: opening the podcast
    // list must cost exactly one.
    EXPECT_TRUE(computer.client->asked(kKRXDataQueryTypeItems).size() == 1u) << "no show-name pre-query for podcasts";
}

TEST_F(ShowsControllerTest, TheProgramsBrowsersOpenTheShowsBrowsers) {
    // The browsers object is called directly here and need not be installed as the shared
    // instance.
    ComputersBrowsers browsers;
    EXPECT_TRUE(pf::dynamicCast<ShowsController>(
        browsers.showsControllerWithMediaTypeDataClient(kKRXDataTypeTVShow, computer.client, 2)));
    auto show = pf::dynamicCast<ShowsController>(browsers.showsControllerForShowWithID(
        pf::Value(int64_t(4)), "Harbour", false, kKRXDataTypeTVShow, computer.client, 2));
    ASSERT_TRUE(show);
    // Reading the ID back shows that the browsers object passes the show's ID on to the screen it
    // makes.
    EXPECT_EQ(show->showID(), pf::Value(int64_t(4)));
}
