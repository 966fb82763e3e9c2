// The podcasts channel's root screen over the stand-in store's menus: the screens it makes for
// the menus, the menu it selects, what a change of the menus keeps, what leaving remembers, its
// typing history and the cache it clears when it goes.
#include "channels/pages/KRXCatalogApplianceController.h"
#include "platform/services/KRXStoreFront.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcastscreens/KRXFavoritesController.h"
#include "podcastscreens/KRXPodcastStationsController.h"
#include "podcastscreens/PodcastsMainController.h"
#include "tests/podcastscreens/PodcastScreensTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXNavigationBarController.h"
#include "ui/widgets/KRXSearchController.h"

namespace {

// Serves podcast menus through the store front, opens the channel's root screen over them and
// checks the tabs it builds from the entries. A menu reaches the screen in two stages: serveMenu
// waits for the store front's answer, and the screen then rebuilds on the main loop, which the
// tests follow through reloadCount. Tabs are found by the canonical name in the entry they were
// made from, and compared by address to see whether a rebuild kept them. The saved selection and
// the store front are shared by the process, so TearDown clears both.
pf::Value entry(const char* name, int order, const char* title = nullptr) {
    pf::Value item = pf::Value::dictionary({{"preferred-order", order}});
    if (name) item.setObjectForKey(name, "canonical-name");
    if (title) item.setObjectForKey(title, "title");
    return item;
}

class PodcastsMainControllerTest : public podtest::PodcastScreensTest {
protected:
    void TearDown() override {
        // The fixture's own reference goes first, so it does not keep the screen alive while the
        // state it uses is reset.
        screen = nullptr;
        GXMenuSavedState::clearSavedSelectionForOwnerKey(PodcastsMainController::kSavedStateOwnerKey);
        KRXStoreFront::sharedInstance()->resetForTesting();
        PodcastScreensTest::TearDown();
    }
    // The store front's podcast menu, as the stand-in store answers it.
    void serveMenu(std::vector<pf::Value> items) {
        pf::Value list = pf::Value::array();
        for (auto& item : items) list.append(item);
        store.setScript(pf::Value::dictionary({{"menus", pf::Value::dictionary({{"podcasts", pf::Value::dictionary({{"items", list}})}})}}));
        bool done = false;
        // Only the arrival of an answer is awaited; its success flag is ignored, so a failed
        // connection shows up later as missing tabs.
        KRXStoreFront::sharedInstance()->connect([&](bool, pf::Ref<pf::Error>) { done = true; });
        ASSERT_TRUE(spin([&] { return done; }));
    }
    static std::vector<pf::Value> standardMenu() {
        // The entries are listed out of order on purpose: stations comes first here but has order
        // 4, so a screen that kept the array's order would fail. The favourites and stations
        // entries have no title, which makes the screen supply its own.
        return {entry("stations", 4), entry("top-podcasts", 1, "Top Podcasts"), entry("search", 2, "Search Podcasts"),
                entry("favorites", 3)};
    }
    void open() {
        // The main menu's place: the channel's screen is pushed over it.
        if (ui().stack().count() == 0) ui().pushController(pf::make<GXController>());
        screen = pf::make<PodcastsMainController>();
        ui().pushController(screen);
        // The first build does not happen within the push, and until it has run there are no tabs
        // to read. The helpers below rely on open() having waited for it.
        ASSERT_TRUE(spin([&] { return screen->reloadCount() > 0; }));
        ui().settle();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& tab : screen->navigationBarController()->viewControllers()) out.push_back(tab->title());
        return out;
    }
    // Returns a bare pointer that a later rebuild may leave behind, so after one it serves for
    // comparing addresses and not for use. A name that is not listed gives null.
    GXController* tab(const std::string& name) const {
        for (const auto& tab : screen->navigationBarController()->viewControllers())
            if (tab->object()["canonical-name"].stringValue() == name) return tab.get();
        return nullptr;
    }
    std::string selected() const {
        GXController* tab = screen->navigationBarController()->selectedViewController();
        return tab ? tab->object()["canonical-name"].stringValue() : "(none)";
    }

    pf::Ref<PodcastsMainController> screen;
};

TEST_F(PodcastsMainControllerTest, TheMenusBecomeScreensInTheStoresOrder) {
    serveMenu(standardMenu());
    open();
    // Sorted by preferred order 1 to 4. The last two titles are the screen's own texts for the
    // entries that came without one.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Top Podcasts", "Search Podcasts", "PodcastsMyPodcastsMenuTitle", "MyStations"}));
    EXPECT_TRUE(dynamic_cast<KRXCatalogApplianceController*>(tab("top-podcasts")));
    EXPECT_TRUE(dynamic_cast<KRXSearchController*>(tab("search")));
    auto* favorites = dynamic_cast<KRXFavoritesController*>(tab("favorites"));
    ASSERT_TRUE(favorites);
    EXPECT_EQ(favorites->itemType(), 6);
    EXPECT_TRUE(dynamic_cast<KRXPodcastStationsController*>(tab("stations")));
    EXPECT_EQ(selected(), "top-podcasts");
}

TEST_F(PodcastsMainControllerTest, TheSelectionIsTheSavedMenuElseTopPodcastsElseTheFirst) {
    struct Case {
        const char* what;
        const char* saved;
        std::vector<pf::Value> menu;
        const char* selected;
    };
    // The saved name wins if the menu has it, as with "favorites". The name "gone" matches no
    // entry and there is no "top-podcasts" either, so the choice falls to the entry with the
    // lowest order, "featured".
    const Case cases[] = {
        {"nothing saved", nullptr, standardMenu(), "top-podcasts"},
        {"no top podcasts", nullptr, {entry("featured", 1, "Featured"), entry("favorites", 2)}, "featured"},
        {"my podcasts saved", "favorites", standardMenu(), "favorites"},
        {"a menu the store no longer lists", "gone", {entry("featured", 1, "Featured"), entry("stations", 2)}, "featured"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rounds share one saved selection, so a case with nothing saved has to clear it or it
        // would start from what an earlier round left.
        if (c.saved)
            GXMenuSavedState::saveSelection(c.saved, 0, PodcastsMainController::kSavedStateOwnerKey);
        else
            GXMenuSavedState::clearSavedSelectionForOwnerKey(PodcastsMainController::kSavedStateOwnerKey);
        serveMenu(c.menu);
        open();
        EXPECT_EQ(selected(), c.selected);
        ui().stack().removeController(screen);
        ui().settle();
        screen = nullptr;
    }
}

TEST_F(PodcastsMainControllerTest, ChangesBeforeTheMainLoopRunsGiveOneReload) {
    serveMenu(standardMenu());
    open();
    const uint64_t before = screen->reloadCount();
    // One call comes from another thread and one from this one, both before the main loop turns.
    // They must merge into a single reload, so the count rises by 1 and not 2. Joining first makes
    // sure both are pending when the loop runs.
    std::thread other([this] { screen->updateBoundRootCollection(); });
    other.join();
    screen->updateBoundRootCollection();
    ui().runUntilIdle();
    EXPECT_EQ(screen->reloadCount(), before + 1);
}

TEST_F(PodcastsMainControllerTest, ARebuildKeepsTheScreensOfUnchangedEntriesAndMyPodcasts) {
    serveMenu(standardMenu());
    open();
    // Kept for their addresses, to be compared with the tabs after the rebuild.
    GXController* top = tab("top-podcasts");
    GXController* search = tab("search");
    GXController* favorites = tab("favorites");
    GXController* stations = tab("stations");
    const uint64_t before = screen->reloadCount();
    // Only the title of "top-podcasts" differs from the first menu. The open screen has to notice
    // the new answer by itself, as nothing here asks it to reload.
    serveMenu({entry("stations", 4), entry("top-podcasts", 1, "Top Podcasts Now"), entry("search", 2, "Search Podcasts"),
               entry("favorites", 3)});
    ASSERT_TRUE(spin([&] { return screen->reloadCount() > before; }));
    // A changed entry gets a new screen, while the unchanged search entry and the favourites keep
    // theirs. The stations screen is made anew although its entry is the same. The selection holds
    // because it goes by canonical name, not by controller.
    EXPECT_NE(tab("top-podcasts"), top);
    EXPECT_EQ(tab("top-podcasts")->title(), "Top Podcasts Now");
    EXPECT_EQ(tab("search"), search);
    EXPECT_EQ(tab("favorites"), favorites);
    EXPECT_NE(tab("stations"), stations);
    EXPECT_EQ(selected(), "top-podcasts");
}

TEST_F(PodcastsMainControllerTest, LeavingRemembersTheMenuOrForgetsOneWithoutAName) {
    struct Case {
        const char* what;
        int tabIndex;
        const char* saved;
    };
    // The index counts tabs in preferred order: 0 is "top-podcasts", 1 "favorites" and 2 the entry
    // without a canonical name.
    const Case cases[] = {{"my podcasts", 1, "favorites"}, {"an unnamed menu", 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Something is saved beforehand so that the unnamed case proves the old value was removed
        // and not merely that nothing was written.
        GXMenuSavedState::saveSelection("stations", 0, PodcastsMainController::kSavedStateOwnerKey);
        serveMenu({entry("top-podcasts", 1, "Top"), entry("favorites", 2), entry(nullptr, 3, "Unnamed")});
        open();
        auto tabs = screen->navigationBarController()->viewControllers();
        ASSERT_EQ(tabs.size(), 3u);
        screen->navigationBarController()->setSelectedViewController(tabs[size_t(c.tabIndex)]);
        ui().settle();
        // The selection is written when the screen leaves the stack, so it is read back only after
        // the pop has settled.
        ui().stack().popController();
        ui().settle();
        const pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey(PodcastsMainController::kSavedStateOwnerKey)["GXMenuSavedStateSelection"];
        EXPECT_EQ(saved.isString() ? saved.stringValue() : std::string("(cleared)"), c.saved ? c.saved : "(cleared)");
        screen = nullptr;
    }
}

TEST_F(PodcastsMainControllerTest, TheSearchHistoryKeepsTwentyAndGoingClearsTheCachedFavourites) {
    serveMenu(standardMenu());
    open();
    auto history = GXTextEntryHistory::sharedInstance();
    // Of 25 terms entered 20 stay, and the newest, "term 24", stands in front. The limit is in
    // force only because the screen has been opened first.
    for (int i = 0; i < 25; ++i)
        history->setHistoryItem("term " + std::to_string(i), {PodcastsMainController::kHistoryClient}, {PodcastsMainController::kHistoryBehavior});
    auto kept = history->historyForClients({PodcastsMainController::kHistoryClient}, {PodcastsMainController::kHistoryBehavior});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->size(), 20u);
    EXPECT_EQ(kept->front(), "term 24");

    const size_t before = ui().notificationCount(KRXShouldClearCachedFavoritesNotification);
    // Watches the screen without owning it. The stack and the fixture each hold a reference, so
    // both have to let go before it can be destroyed.
    pf::Weak<PodcastsMainController> gone(screen.get());
    ui().stack().popController();
    ui().settle();
    screen = nullptr;
    ui().runUntilIdle();
    EXPECT_FALSE(gone.strongRef());
    // Compared with the count taken before the pop, so notifications from opening the screen do
    // not matter: its going must post exactly one.
    EXPECT_EQ(ui().notificationCount(KRXShouldClearCachedFavoritesNotification), before + 1);
}

}  // namespace
