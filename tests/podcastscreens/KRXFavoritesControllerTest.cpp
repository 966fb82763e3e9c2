// The favourites grid over the real favourites and podcast managers, signed in to the stand-in
// store: its shape by item type, the one fetch and the delayed prompt, the rearranging
// explanation, moving posters, the new-episode order and My Podcasts' empty state.
#include "media/model/GXMediaType.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/foundation/NotificationCenter.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "podcastscreens/KRXFavoritesController.h"
#include "podcastscreens/KRXPodcastEmptyControl.h"
#include "settings/store/KRXSettingsFacade.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "tests/podcastscreens/PodcastScreensTestSupport.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXContentController.h"

namespace {

const pf::Date kStart = pf::Date::dateWithTimeIntervalSince1970(1700000000);

class KRXFavoritesControllerTest : public podtest::PodcastScreensTest {
protected:
    void SetUp() override {
        PodcastScreensTest::SetUp();
        signIn();
        startFavorites();
        // The manager reads the service once as it starts. Until the service has answered it, a
        // busy machine can count that read after a test's first count of reads, or bring back a
        // list older than one saved since and write it over the box's copy. Answered now, by a
        // service that holds nothing yet, it brings back nothing.
        ASSERT_TRUE(spin([this] { return store.answersTo("/kvs-getall") > 0; }));
        KRXSettingsFacade::sharedInstance()->setFavoritesSortMode(0);
    }
    void TearDown() override {
        KRXSettingsFacade::sharedInstance()->setFavoritesSortMode(0);
        PodcastScreensTest::TearDown();
    }

    // A saved favourite of a type; with `newEpisodes`, that many episodes of its latest season
    // are new since it was saved.
    pf::Ref<KRXStoreFavorite> saved(const std::string& id, int64_t type, int newEpisodes = 0) {
        auto favorite = pf::make<KRXStoreFavorite>(favtest::storeFavoriteDictionary(id, type));
        favorite->setAutoBlueDotStartDate(kStart);
        favorite->setLatestSeasonID(7);
        favorite->setAutoBlueDotSeasons({7});
        giveNewEpisodes(*favorite, newEpisodes);
        keep(favorite);
        return favorite;
    }
    // Saved, with the write to the service over, so that the next write starts from it.
    void keep(const pf::Ref<KRXStoreFavorite>& favorite) {
        favorites->saveFavorite(favorite);
        favorites->saveFavorites();
        const std::string id = favorite->itemID();
        EXPECT_TRUE(spin([&] {
            for (const auto& stored : defaults->objectForKey("favorites").arrayValue())
                if (stored["fav.itemID"].stringValue() == id) return !favorites->hasPendingSave();
            return false;
        })) << id;
    }
    void giveNewEpisodes(KRXStoreFavorite& favorite, int count) {
        std::vector<pf::Ref<pf::Object>> episodes;
        for (int i = 0; i < count; ++i) {
            auto episode = pf::make<KRXEpisodeBlueDotParameters>();
            episode->setItemID(favorite.itemID() + "-e" + std::to_string(i));
            episode->setMediaType(GXMediaType::TVShow());
            episode->setReleaseDate(kStart.dateByAddingTimeInterval(86400));
            episodes.push_back(episode);
        }
        favorite.setEpisodeBlueDotParametersForLatestSeason(std::move(episodes));
    }
    pf::Ref<KRXFavoritesController> push(int64_t type) {
        auto screen = KRXFavoritesController::initWithItemTypeError(type, nullptr);
        ui().pushController(screen);
        return screen;
    }
    // Until the screen shows its grid or its empty state, or has left the stack.
    bool waitForContent(const KRXFavoritesController& screen) {
        return spin([&] { return screen.grid() || screen.podcastEmptyControl() || !screen.stack(); });
    }
    static std::vector<std::string> posterIDs(const KRXFavoritesController& screen) {
        std::vector<std::string> ids;
        for (const auto& f : screen.favorites()) ids.push_back(f->itemID());
        return ids;
    }
    static int64_t timesShown(int64_t type) {
        return sharedDorvanePreferences()->integerForKeyDefaultValue(
            pf::format(KRXFavoritesController::kTimesShownKeyFormat, int(type)), 0);
    }

    void popAll() {
        for (auto& screen : ui().stack().controllers()) ui().stack().removeController(screen);
        ui().settle();
    }
};

TEST_F(KRXFavoritesControllerTest, TheItemTypeShapesTheGrid) {
    struct Case {
        int64_t type;
        const char* title;
        int32_t columns;
        bool redDots;
    };
    const Case cases[] = {{3, "WishList", 7, false}, {4, "Favorites", 5, true}, {8, "Favorites", 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        saved("fav" + std::to_string(c.type), c.type);
        auto screen = push(c.type);
        ASSERT_TRUE(waitForContent(*screen));
        ASSERT_TRUE(screen->grid());
        // The store's refresh finds two new episodes.
        giveNewEpisodes(*screen->favorites().front(), 2);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreFavoriteItemsChangedNotification,
                                                                            screen->favorites().front().get());
        ui().runUntilIdle();
        EXPECT_EQ(screen->grid()->identifier(), pf::format("Favorites-%d", int(c.type)));
        EXPECT_EQ(screen->grid()->numberOfColumns(), c.columns);
        EXPECT_EQ(screen->header()->title(), c.title);
        auto poster = screen->gridItemAtIndex(*screen->grid(), 0);
        auto* control = dynamic_cast<GXPosterControl*>(poster->get());
        ASSERT_TRUE(control);
        EXPECT_EQ(control->numberBadgeValue(), c.redDots ? 2 : 0);
        // The fetch ended well within the prompt's delay: no prompt came then or later.
        ui().advance(2);
        EXPECT_FALSE(screen->spinner());
        EXPECT_EQ(screen->isNetworkDependent(), true);
        EXPECT_FALSE(screen->secureResourceAuthenticator());
        popAll();
    }
}

TEST_F(KRXFavoritesControllerTest, AScreenFetchesOnceAndPromptsOnlyWhenTheFetchTakesLonger) {
    saved("41", 4);
    ASSERT_TRUE(spin([this] { return !store.requestsTo("/kvs-putall").empty() && !favorites->hasPendingSave(); }));
    pf::Value script = pf::Value::dictionary({{"kvsService", true},
                                              {"kvs-getall", pf::Value::array({pf::Value::dictionary({{"hold", "slow"}})})}});
    store.setScript(script);
    const size_t before = store.requestsTo("/kvs-getall").size();

    auto screen = push(4);
    ui().advance(1.4);
    EXPECT_FALSE(screen->spinner());
    ui().advance(0.2);
    ASSERT_TRUE(screen->spinner());
    EXPECT_EQ(screen->spinner()->promptText(), "LumoraMusicStoreConnecting");
    store.release("slow");
    ASSERT_TRUE(waitForContent(*screen));
    EXPECT_FALSE(screen->spinner());
    EXPECT_EQ(posterIDs(*screen), std::vector<std::string>{"41"});

    // Pushed again: no second fetch, and a quick fetch never shows the prompt.
    ui().stack().removeController(screen);
    ui().settle();
    ui().pushController(screen);
    ui().advance(2);
    EXPECT_FALSE(screen->spinner());
    EXPECT_EQ(store.requestsTo("/kvs-getall").size(), before + 1);
}

TEST_F(KRXFavoritesControllerTest, TheExplanationShowsInThreeGridBuildsPerItemTypeAndFadesAfterFocus) {
    saved("41", 4);
    keep(KRXWishListFavorite::initWithCatalogItem(catalogItem("movie", "m1")));
    for (int build = 1; build <= 4; ++build) {
        SCOPED_TRACE(build);
        auto screen = push(4);
        ASSERT_TRUE(waitForContent(*screen));
        ui().settle(0.5);
        EXPECT_EQ(screen->rearrangeInstructions() != nullptr, build <= 3);
        EXPECT_EQ(timesShown(4), std::min(build, 3));
        popAll();
    }
    EXPECT_EQ(timesShown(3), 0);

    // The wish list has a count of its own: its explanation shows, fades 6 s after the screen
    // takes the focus over 0.25 s, and is then gone.
    auto screen = push(3);
    ASSERT_TRUE(waitForContent(*screen));
    ui().runUntilIdle();
    ASSERT_TRUE(screen->isFocused());
    ASSERT_TRUE(screen->rearrangeInstructions());
    EXPECT_EQ(screen->rearrangeInstructions()->text(), "WishListRearrangeInstructions");
    EXPECT_EQ(screen->accessibilityScreenContent(), screen->rearrangeInstructions()->accessibilityLabel());
    EXPECT_TRUE(screen->rearrangeInstructions()->animationForKey("fadeOutAnimation"));
    ui().advance(6.1);
    EXPECT_TRUE(screen->rearrangeInstructions());
    ui().advance(0.3);
    ui().runUntilIdle();
    EXPECT_FALSE(screen->rearrangeInstructions());
    EXPECT_EQ(screen->accessibilityScreenContent(), "");
}

TEST_F(KRXFavoritesControllerTest, LosingTheFocusHidesTheExplanationAndStopsItsFade) {
    keep(KRXWishListFavorite::initWithCatalogItem(catalogItem("movie", "m1")));
    auto screen = push(3);
    ASSERT_TRUE(waitForContent(*screen));
    ui().runUntilIdle();
    ASSERT_TRUE(screen->rearrangeInstructions());
    auto cover = pf::make<GXController>();
    ui().pushController(cover);
    ui().settle(0.5);
    ASSERT_FALSE(screen->isFocused());
    ASSERT_TRUE(screen->rearrangeInstructions());
    EXPECT_TRUE(screen->rearrangeInstructions()->isHidden());
    EXPECT_FALSE(screen->rearrangeInstructions()->animationForKey("fadeOutAnimation"));
}

TEST_F(KRXFavoritesControllerTest, NewEpisodesComeFirstUntilTheUserMovesAPoster) {
    saved("a", 4);
    saved("b", 4);
    saved("c", 4);
    auto screen = push(4);
    ASSERT_TRUE(waitForContent(*screen));
    ASSERT_EQ(posterIDs(*screen), (std::vector<std::string>{"a", "b", "c"}));
    // The store's refresh finds new episodes of "c" and says so.
    pf::Ref<KRXStoreFavorite> c = screen->favorites().back();
    giveNewEpisodes(*c, 3);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreFavoriteItemsChangedNotification, c.get());
    ui().runUntilIdle();
    EXPECT_EQ(posterIDs(*screen), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(screen->redDotCountForItemID("c"), 3);

    GXGridView& grid = *screen->grid();
    struct Target {
        int32_t from, proposed, expected;
    };
    for (const Target& t : {Target{0, -1, 0}, Target{1, -5, 1}, Target{0, 99, 2}, Target{2, 1, 1}})
        EXPECT_EQ(screen->gridTargetIndexForMove(grid, t.from, t.proposed), t.expected) << t.from << "->" << t.proposed;

    // Picked up and moved two places right; the focus cursor keeps out of the way meanwhile.
    grid.focusControlAtIndex(0);
    ui().settle(0.5);
    GXCursorControl* cursor = grid.cursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->superview(), grid.parentScrollControl()->content());
    EXPECT_EQ(cursor->alpha(), 1.0);
    grid.beginEditingForItemAtIndex(0);
    EXPECT_EQ(cursor->alpha(), 0.0);
    ui().press(kGXRemoteRightButton);
    ui().settle(0.5);
    ui().press(kGXRemoteRightButton);
    ui().settle(0.5);
    grid.endEditing();
    EXPECT_EQ(cursor->alpha(), 1.0);
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->favoritesSortMode(), 2);
    EXPECT_EQ(posterIDs(*screen), (std::vector<std::string>{"a", "b", "c"}));
    std::vector<uint32_t> orders;
    for (const auto& f : screen->favorites()) orders.push_back(f->userOrder());
    EXPECT_EQ(orders, (std::vector<uint32_t>{1, 2, 3}));
    // The order is saved, on the manager's delay, once the screen is left.
    ui().pushController(pf::make<GXController>());
    ui().settle(0.5);
    EXPECT_TRUE(favorites->hasPendingSave());
    EXPECT_EQ(favorites->orderedFavoritesForType(4).front()->itemID(), "a");

    // A favourite taken off drops its count with it.
    favorites->removeFavorite(favorites->favoriteForItemID("c"));
    ui().runUntilIdle();
    EXPECT_EQ(screen->redDotCountForItemID("c"), 0);
}

TEST_F(KRXFavoritesControllerTest, AnEmptyWishListGivesWayToItsAlert) {
    auto base = pf::make<GXController>();
    ui().pushController(base);
    auto screen = push(3);
    ASSERT_TRUE(waitForContent(*screen));
    ui().settle();
    auto* alert = dynamic_cast<GXAlertController*>(ui().stack().peekController());
    ASSERT_TRUE(alert);
    EXPECT_FALSE(screen->stack());
}

TEST_F(KRXFavoritesControllerTest, MyPodcastsFollowsTheSubscriptions) {
    startPodcasts();
    auto screen = push(6);
    ASSERT_TRUE(waitForContent(*screen));
    ASSERT_TRUE(screen->podcastEmptyControl());
    EXPECT_EQ(screen->podcastEmptyControl()->headerText(), "MyPodcasts");
    EXPECT_EQ(screen->podcastEmptyControl()->footerText(), "PodcastsSubscriptionsEmptySuggestion");

    podcasts->subscribe(podtest::podcastFavorite("1001", "Morning"));
    ASSERT_TRUE(spin([&] { return screen->grid() != nullptr; }));
    EXPECT_FALSE(screen->podcastEmptyControl());
    EXPECT_EQ(screen->grid()->identifier(), "Favorites-6");
    EXPECT_EQ(screen->grid()->numberOfColumns(), 5);
    EXPECT_EQ(screen->header()->title(), "MyPodcasts");
    ASSERT_EQ(posterIDs(*screen), std::vector<std::string>{"1001"});

    podcasts->unsubscribe(screen->favorites().front());
    ASSERT_TRUE(spin([&] { return screen->podcastEmptyControl() != nullptr; }));
    EXPECT_TRUE(screen->favorites().empty());
}

}  // namespace
