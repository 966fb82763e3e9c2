// The podcast station screens in the harness: the stations list with its parade, the station's
// episodes grouped by podcast or one by one, their markers and the context menu that marks them,
// over the real watch records and bookmarks.
#include "media/images/GXURLImageProxy.h"
#include "platform/services/KRXBookmarkService.h"
#include "podcastscreens/KRXPodcastEmptyControl.h"
#include "podcastscreens/KRXPodcastFilteredStationController.h"
#include "podcastscreens/KRXPodcastStationController.h"
#include "podcastscreens/KRXPodcastStationsController.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"
#include "tests/podcastscreens/PodcastScreensTestSupport.h"
#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXDataType.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <stdexcept>

namespace {

// Drives the stations list, a station's episode list and the list of one podcast's episodes in the
// headless harness, and reads back their rows, views and context menus. Most tests feed the
// screens directly through setShows or setStations, so no account is needed; the last one signs in
// and lets the managers supply the data. Played state is not part of the episodes: it comes from
// the shared bookmark service and from the favourite attached to each episode. Rows and menus are
// therefore asked for again after each change, and TearDown resets the bookmarks so that one
// test's marks do not reach the next.
class KRXPodcastStationScreensTest : public podtest::PodcastScreensTest {
protected:
    void SetUp() override {
        PodcastScreensTest::SetUp();
        // Has to follow the base SetUp, which creates `defaults`. TearDown takes the store away
        // again before the base fixture is torn down.
        KRXMusicStoreShowInfo::setKeyValueStore(defaults);
        favorite = pf::make<KRXStoreFavorite>(favtest::storeFavoriteDictionary("1001", 6));
        // Episodes made below are released on 2013-05-02, after this start of 2013-01-01, so
        // without a bookmark they count as unplayed. A start later than the release date would
        // upset the marker checks.
        favorite->setAutoBlueDotStartDate(*pf::Date::fromISO8601("2013-01-01T00:00:00Z"));
    }
    void TearDown() override {
        KRXMusicStoreShowInfo::setKeyValueStore(nullptr);
        KRXMusicStoreShowInfo::resetForTesting();
        // The bookmark service is shared by the whole process, and the tests reuse the episode ids
        // a1 to a3 and b1, so marks left behind would change the next test's rows.
        KRXBookmarkService::sharedInstance()->resetForRetailWithCompletion();
        PodcastScreensTest::TearDown();
    }
    // An episode of a station, of podcast `podcast`, new since its favourite's start.
    pf::Value episode(const std::string& id, const std::string& podcast) {
        // The favourite travels inside the dictionary as an object reference, so the episodes of
        // both podcasts share the one made in SetUp. The podcasts are told apart by
        // "collection-id" alone.
        return pf::Value::dictionary({{"type", "podcast-episode"},
                                      {"id", id},
                                      {"title", "Episode " + id},
                                      {"release-date", "2013-05-02T07:00:00Z"},
                                      {"collection-id", podcast},
                                      {"collection-name", "Podcast " + podcast},
                                      {"thumbnail-artwork", pf::Value::dictionary({{"url", "https://art.test/" + podcast + ".jpg"}})},
                                      {"artwork-urls", pf::Value::array({pf::Value::dictionary({{"url", "https://art.test/" + id + ".jpg"}})})},
                                      {KRXPodcastStationEpisodeFavoriteKey, pf::Value(pf::Ref<pf::Object>(favorite))}});
    }
    // Three episodes of podcast 1 and one of podcast 2.
    std::vector<pf::Value> mix() { return {episode("a1", "1"), episode("a2", "1"), episode("b1", "2"), episode("a3", "1")}; }
    // Episodes are set by hand after the push, and settling lets the screen rebuild before a test
    // reads it. The "ungroupedList" entry of the station's dictionary decides between grouped and
    // single rows.
    pf::Ref<KRXPodcastStationController> pushStation(bool ungrouped) {
        auto screen = KRXPodcastStationController::initWithStation(
            pf::Value::dictionary({{"title", "Morning mix"}, {"ungroupedList", ungrouped}}));
        ui().pushController(screen);
        screen->setShows(mix());
        ui().settle();
        return screen;
    }
    static bool has(const pf::Ref<GXMenuItem>& item, int32_t accessory) { return item && item->accessories().count(accessory) > 0; }
    // Asks the screen for the row as its list would, in section 0, so a test sees the state at the
    // time of the call and not a control already on screen. A missing control or one of another
    // type gives null.
    static pf::Ref<GXMenuItem> row(KRXPodcastEpisodeListController& screen, int32_t index) {
        auto control = screen.listMenuItemForRowAtIndexPath(*screen.mediaMenuView()->list(), *pf::IndexPath::make(0, index));
        return control ? pf::dynamicCast<GXMenuItem>(*control) : nullptr;
    }
    // The context menu's entries by their texts, with their controls.
    static std::vector<pf::Ref<GXControl>> menuItems(KRXPodcastEpisodeListController& screen) {
        std::vector<pf::Ref<GXControl>> items;
        // A provider that is not a GXMediatorProvider is passed over. The returned references keep
        // the controls alive after the providers made for this call are gone.
        for (const auto& provider : screen.providersForContextMenu())
            if (auto* mediators = dynamic_cast<GXMediatorProvider*>(provider.get()))
                for (const auto& mediator : mediators->activeMediators()) items.emplace_back(mediator->control());
        return items;
    }
    static std::vector<std::string> menuTexts(KRXPodcastEpisodeListController& screen) {
        std::vector<std::string> texts;
        // The cast is used without a check, so this helper and choose() require each context menu
        // entry to be a GXMenuItem.
        for (const auto& item : menuItems(screen)) texts.push_back(pf::dynamicCast<GXMenuItem>(item)->text());
        return texts;
    }
    // Chooses a context menu entry and waits for its marking to be written.
    void choose(KRXPodcastEpisodeListController& screen, const std::string& text) {
        for (const auto& item : menuItems(screen))
            if (pf::dynamicCast<GXMenuItem>(item)->text() == text) {
                // Calls the entry's own selection handler instead of sending a remote event, so
                // the menu need not be open. A failed assertion ends only this helper, not the
                // calling test.
                ASSERT_TRUE(item->selectionHandler()->handleSelectionForControl(*item));
                // Marking finishes on the main loop. Reading a row or the menu before the loop is
                // idle could still show the old state.
                ui().runUntilIdle();
                return;
            }
        ADD_FAILURE() << "no entry " << text;
    }

    pf::Ref<KRXStoreFavorite> favorite;
};

TEST_F(KRXPodcastStationScreensTest, APlainScreenWithoutItsStationOrEpisodesCannotBeMade) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"station", [] { (void)KRXPodcastStationController::init(); }, "use initWithStation:"},
        {"filtered", [] { (void)KRXPodcastFilteredStationController::init(); }, "use initWithTitle:shows:"},
    };
    // The plain init() must throw std::logic_error, and the message names the initializer to use
    // instead. If nothing is thrown, the line after the call records the failure and the loop goes
    // on to the next screen.
    for (const Case& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.what << " was made";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
    }
}

TEST_F(KRXPodcastStationScreensTest, AStationGroupsItsEpisodesByPodcastUnlessItIsUngrouped) {
    struct Row {
        std::string text, detail, count;
        bool arrow;
    };
    struct Case {
        bool ungrouped;
        std::vector<Row> rows;
    };
    // The mix is a1, a2, b1, a3. Grouped, the podcasts stand in order of first appearance: podcast
    // 1 takes a1, a2 and a3, shows a1 as its detail and a count of 3, while podcast 2 has one
    // episode and so neither count nor arrow. Ungrouped, the four episodes keep the order they
    // were given in.
    const Case cases[] = {
        {false, {{"Podcast 1", "Episode a1", "3", true}, {"Podcast 2", "Episode b1", "", false}}},
        {true,
         {{"Podcast 1", "Episode a1", "", false},
          {"Podcast 1", "Episode a2", "", false},
          {"Podcast 2", "Episode b1", "", false},
          {"Podcast 1", "Episode a3", "", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ungrouped ? "ungrouped" : "grouped");
        auto screen = pushStation(c.ungrouped);
        EXPECT_EQ(screen->isGrouped(), !c.ungrouped);
        EXPECT_EQ(screen->view(), static_cast<GXControl*>(screen->mediaMenuView()));
        // On a grouped station shows() holds one entry per row and not per episode: 2 for the
        // grouped case, 4 for the ungrouped one. The assertion also guards the indexing in the
        // loop below.
        ASSERT_EQ(screen->shows().size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            auto item = row(*screen, int32_t(i));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->text(), c.rows[i].text) << i;
            EXPECT_EQ(item->detailedText(), c.rows[i].detail) << i;
            EXPECT_EQ(item->rightJustifiedText(), c.rows[i].count) << i;
            EXPECT_EQ(has(item, KRXPodcastEpisodeListController::kMenuArrowAccessory), c.rows[i].arrow) << i;
            EXPECT_TRUE(has(item, KRXPodcastEpisodeListController::kUnplayedAccessory)) << i;
        }
        // Both cases run in one test, so the first station has to leave the stack before the next
        // is pushed.
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(KRXPodcastStationScreensTest, SelectOnAPodcastsRowOpensItsEpisodes) {
    auto screen = pushStation(false);
    auto first = row(*screen, 0);
    // Only a row standing for several episodes carries its own event handler. The test calls it
    // directly with a select event, and a true result means the row handled it.
    ASSERT_TRUE(first && first->eventHandlerBlock());
    auto select = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
    EXPECT_TRUE(first->eventHandlerBlock()(*select));
    ui().settle();
    // The handler pushes the new screen itself, so the result is looked for on top of the stack
    // once the harness has settled.
    auto* episodes = dynamic_cast<KRXPodcastFilteredStationController*>(ui().stack().peekController());
    ASSERT_TRUE(episodes);
    EXPECT_EQ(episodes->mediaMenuView()->title(), "Podcast 1");
    ASSERT_EQ(episodes->shows().size(), 3u);
    // In the podcast's own list the three episodes are single rows, so they have no count and no
    // handler that would open a further level.
    for (int32_t i = 0; i < 3; ++i) {
        auto item = row(*episodes, i);
        EXPECT_EQ(item->rightJustifiedText(), "");
        EXPECT_FALSE(item->eventHandlerBlock());
    }
    // A row of one episode is the store's own.
    EXPECT_FALSE(row(*screen, 1)->eventHandlerBlock());
}

TEST_F(KRXPodcastStationScreensTest, TheContextMenuOffersWhatTheEpisodesStatesAllow) {
    auto screen = pushStation(false);
    // The menu is built only while the list has focus, so without this precondition the checks
    // below would fail for a reason unrelated to the episodes' states.
    ASSERT_TRUE(screen->mediaMenuView()->_listIsFocused());
    // All four episodes are unplayed, so only the "played" entries are offered. The plain entry
    // concerns the focused row, the "All" entry the whole station.
    EXPECT_EQ(menuTexts(*screen), (std::vector<std::string>{"PodcastMarkAsPlayed", "PodcastMarkAllAsPlayed"}));

    choose(*screen, "PodcastMarkAllAsPlayed");
    EXPECT_EQ(menuTexts(*screen), (std::vector<std::string>{"PodcastMarkAsUnplayed", "PodcastMarkAllAsUnplayed"}));
    EXPECT_FALSE(has(row(*screen, 0), KRXPodcastEpisodeListController::kUnplayedAccessory));

    // Half of one episode of the first podcast played: its row is partly played.
    auto service = KRXBookmarkService::sharedInstance();
    // After everything was marked played, a2 alone goes back to not played with a position of 120.
    // Podcast 1 then holds a1 and a3 played and a2 begun, so its grouped row shows the partly
    // played marker.
    auto mark = service->bookmarkForKey(pf::make<KRXBookmarkKey>("a2", kKRXDataTypePodcast));
    mark->setHasBeenPlayed(false);
    mark->setBookmarkTime(120);
    service->updateBookmark(mark);
    EXPECT_TRUE(has(row(*screen, 0), KRXPodcastEpisodeListController::kPartlyPlayedAccessory));
    // The focused row and the station as a whole are both mixed now, so each can go either way and
    // all four entries appear.
    EXPECT_EQ(menuTexts(*screen), (std::vector<std::string>{"PodcastMarkAsPlayed", "PodcastMarkAsUnplayed",
                                                            "PodcastMarkAllAsPlayed", "PodcastMarkAllAsUnplayed"}));

    choose(*screen, "PodcastMarkAllAsUnplayed");
    // Row 1 is b1 of the other podcast, which shows that the "All" entry reaches beyond the
    // focused row.
    EXPECT_TRUE(has(row(*screen, 1), KRXPodcastEpisodeListController::kUnplayedAccessory));
    EXPECT_FALSE(screen->contextMenuIsVisible());

    // Without the list's focus there is no menu.
    ui().pushController(pf::make<GXController>());
    ui().settle();
    // The station is still on the stack but covered by another controller, so its list has lost
    // the focus and it offers no providers at all.
    EXPECT_TRUE(screen->providersForContextMenu().empty());
}

TEST_F(KRXPodcastStationScreensTest, TheStationsListFollowsTheStationsAndTheArtwork) {
    auto screen = pf::make<KRXPodcastStationsController>();
    ui().pushController(screen);
    ui().settle();
    // An empty array swaps the screen's view for the empty control. Setting stations later has to
    // bring the menu view back, which is checked below.
    screen->setStations(pf::Value::array());
    auto* empty = dynamic_cast<KRXPodcastEmptyControl*>(screen->view());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->headerText(), "MyStations");
    EXPECT_EQ(empty->footerText(), "PodcastsStationsDoNotExistSuggestion");

    screen->setStations(pf::Value::array({pf::Value::dictionary({{"title", "Morning mix"}, {"uuid", "s1"}}),
                                          pf::Value::dictionary({{"title", "Evening mix"}, {"uuid", "s2"}})}));
    ui().settle();
    ASSERT_EQ(screen->view(), static_cast<GXControl*>(screen->mediaMenuView()));
    GXListView& list = *screen->mediaMenuView()->list();
    auto second = pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 1)));
    EXPECT_EQ(second->text(), "Evening mix");
    EXPECT_TRUE(has(second, 1));
    // Goes through the list's selection call. The pushed screen's uuid s2 shows that the
    // dictionary of the chosen row is handed on, not that of the first.
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, 1).get()));
    ui().settle();
    auto* station = dynamic_cast<KRXPodcastStationController*>(ui().stack().peekController());
    ASSERT_TRUE(station);
    EXPECT_EQ(station->station()["uuid"].stringValue(), "s2");
    ui().stack().removeController(pf::Ref<GXController>(station));
    ui().settle();

    struct Step {
        std::vector<std::string> urls;
        bool sameParade;
    };
    // Each step is compared with the one before. The first has no earlier parade; the second holds
    // the same two pictures in reverse order and must keep the control; the third swaps 2.jpg for
    // 3.jpg and must get a new one. Order alone therefore does not restart the parade.
    const Step steps[] = {{{"https://art.test/1.jpg", "https://art.test/2.jpg"}, false},
                          {{"https://art.test/2.jpg", "https://art.test/1.jpg"}, true},
                          {{"https://art.test/1.jpg", "https://art.test/3.jpg"}, false}};
    GXMediaParadeControl* previous = nullptr;
    for (const Step& step : steps) {
        screen->setParadeImageURLs(step.urls);
        ASSERT_TRUE(screen->paradeControl());
        EXPECT_EQ(screen->paradeControl() == previous, step.sameParade);
        // Whether kept or replaced, the current parade has to be the one the menu view shows as
        // its preview.
        EXPECT_EQ(screen->mediaMenuView()->preview(), static_cast<GXControl*>(screen->paradeControl()));
        previous = screen->paradeControl();
    }
}

TEST_F(KRXPodcastStationScreensTest, RowsStandAtTheirOwnHeights) {
    auto stations = pf::make<KRXPodcastStationsController>();
    auto station = KRXPodcastStationController::initWithStation(pf::Value::dictionary({{"title", "Mix"}}));
    auto filtered = KRXPodcastFilteredStationController::initWithTitleShows("Podcast", {episode("a1", "1")});
    const pf::Ref<pf::IndexPath> first = pf::IndexPath::make(0, 0);
    struct Case {
        const char* what;
        std::optional<float> height;
        float expected;
    };
    // Heights are asked for without pushing the screens, and the first two have been given no
    // rows, so the answers do not depend on loaded content.
    const Case cases[] = {
        {"stations", stations->listHeightForItemAtIndexPath(*stations->mediaMenuView()->list(), *first), 52},
        {"station", station->listHeightForItemAtIndexPath(*station->mediaMenuView()->list(), *first), 98},
        {"filtered", filtered->listHeightForItemAtIndexPath(*filtered->mediaMenuView()->list(), *first), 75},
    };
    // A screen that gives no height reads as 0, which matches none of the expected values and so
    // fails.
    for (const Case& c : cases) EXPECT_EQ(c.height.value_or(0), c.expected) << c.what;
}

TEST_F(KRXPodcastStationScreensTest, WithoutStationsTheSignedInListSaysHowToMakeOne) {
    // The managers have to run here because nothing calls setStations or setShows: the screens
    // must learn from them that there is nothing to list. The sign-in comes first, as the
    // key-value service becomes available only with an account.
    signIn();
    startFavorites();
    startPodcasts();
    auto screen = pf::make<KRXPodcastStationsController>();
    ui().pushController(screen);
    // The empty view appears only after the managers have answered, so the test turns the loop
    // until it is there. That check also makes the plain static_cast on the next line valid.
    ASSERT_TRUE(spin([&] { return dynamic_cast<KRXPodcastEmptyControl*>(screen->view()) != nullptr; }));
    EXPECT_EQ(static_cast<KRXPodcastEmptyControl*>(screen->view())->footerText(), "PodcastsStationsDoNotExistSuggestion");

    // A station with no episodes of the account's podcasts says so.
    auto station = KRXPodcastStationController::initWithStation(pf::Value::dictionary({{"title", "Empty mix"}, {"uuid", "none"}}));
    ui().pushController(station);
    ASSERT_TRUE(spin([&] { return dynamic_cast<KRXPodcastEmptyControl*>(station->view()) != nullptr; }));
    auto* empty = static_cast<KRXPodcastEmptyControl*>(station->view());
    // An empty station puts its own title in the header, unlike the stations list, which uses a
    // fixed text.
    EXPECT_EQ(empty->headerText(), "Empty mix");
    EXPECT_EQ(empty->footerText(), "PodcastsStationEmpty");
}

}  // namespace
