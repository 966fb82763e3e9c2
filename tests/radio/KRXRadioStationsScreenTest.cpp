/*
 * Tests the radio's screens at three levels: the stations view over a fake list, the stations and
 * navigation controllers over a connected service rig, and the main menu's shelf. Player state,
 * service answers and the clock are set by hand, then the UI is settled, and the tests read back
 * tabs, views, focus, frames and reported pages. The fixtures build on each other: the shelf's
 * fixture adds its own window to the screens' fixture, which adds player factory, metrics and
 * installed screens to the utilities' rig. Page counts, the stations data source and the saved tab
 * selection outlive a single controller, so set-up and tear-down reset what they can and tests let
 * pending loads finish.
 */
#include "radio/screens/KRXRadioNavigationBarController.h"
#include "radio/screens/KRXRadioStationControl.h"
#include "radio/screens/KRXRadioStationsController.h"
#include "radio/screens/KRXRadioStationsView.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/screens/KRXRadioTopShelfController.h"
#include "ui/controls/GXTopShelfView.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"

#include "media/model/GXStreamingMediaAsset.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/advertising/AdmoraStandIn.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "radio/service/KRXRadioStationsDataSource.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestImages.h"
#include "tests/radio/RadioScreensTestSupport.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/controls/GXPosterControl.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXNormalization.h"
#include "ui/widgets/KRXNavigationBarController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <string>
#include <utility>
#include <vector>

namespace {

// A screen with a sponsored tile of the user's stations wholly on it, not yet pushed.
std::pair<pf::Ref<KRXRadioStationControl>, pf::Ref<GXViewController>> sponsoredTileScreen(int64_t threshold) {
    // The station carries the sponsored flag, the ad data and the impression threshold together.
    // The ad data "blob" is what the tests later look for at the end of the reported line, and the
    // threshold is the caller's, so that one test can ask for 0 and another for 3.
    auto station = radiotest::stationWithArtwork(
        "", pf::Value::dictionary({{kKRXDataPropertyName, "Sponsored"}, {kKRXDataPropertyStationIsSponsored, true},
                                   {kKRXDataPropertyRadioAdData, "blob"}, {kKRXDataPropertyImpressionThreshold, threshold}}));
    auto tile = pf::make<KRXRadioStationControl>(station, KRXStackAttributes::kStylePersonal);
    auto board = pf::make<GXControl>();
    board->setFrame({0, 0, 1920, 1080});
    // Spans x 300 to 609 and y 300 to 683, so no edge touches the 1920 by 1080 board. The tests
    // later move the tile to x 1800, where it ends at 2109 and hangs over the right edge.
    tile->setFrame({300, 300, 309, 383});
    board->addSubview(tile);
    auto screen = pf::make<GXViewController>();
    screen->setView(board);
    // The tile is handed out beside its screen because the tests move it and ask it about its
    // measurement directly, while only the screen is pushed.
    return {tile, screen};
}

using V = pf::Value;

// The stations view over a list of its own, hearing what the view tells its delegate.
class FakeStations final : public pf::Object, public KRXRadioStationsViewDataSource, public KRXRadioStationsViewDelegate {
public:
    size_t numberOfFeaturedStationsForRadioStationsView(KRXRadioStationsView&) override { return featured; }
    size_t numberOfPersonalStationsForRadioStationsView(KRXRadioStationsView&) override { return personal; }
    pf::Ref<KRXRadioStationControl> radioStationsViewItemForFeaturedStationAtIndex(KRXRadioStationsView&, size_t) override {
        return pf::make<KRXRadioStationControl>(nullptr, KRXStackAttributes::kStyleFeatured);
    }
    pf::Ref<KRXRadioStationControl> radioStationsViewItemForPersonalStationAtIndex(KRXRadioStationsView&, size_t) override {
        return pf::make<KRXRadioStationControl>(nullptr, KRXStackAttributes::kStylePersonal);
    }
    // Featured identifiers are "f" and one digit. The index is not held against the number of
    // featured stations, so "f1" is found even while that number is 0, whereas "gone" fails on its
    // length.
    std::optional<size_t> radioStationsViewIndexForFeatuedStationWithIdentifier(KRXRadioStationsView&, const std::string& id) override {
        return id.size() == 2 && id[0] == 'f' ? std::optional<size_t>(size_t(id[1] - '0')) : std::nullopt;
    }
    std::optional<size_t> radioStationsViewIndexForPersonalStationWithIdentifier(KRXRadioStationsView&, const std::string& id) override {
        // Only a single character whose digit lies below the personal count is found: with 3
        // stations "2" gives 2 and "9" gives nothing. A character before '0' turns into a huge
        // size_t and fails the same comparison.
        return id.size() == 1 && size_t(id[0] - '0') < personal ? std::optional<size_t>(size_t(id[0] - '0')) : std::nullopt;
    }
    std::string radioStationsViewIdentifierForFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) override {
        return "f" + std::to_string(index);
    }
    std::string radioStationsViewIdentifierForPersonalStationAtIndex(KRXRadioStationsView&, size_t index) override {
        return std::to_string(index);
    }
    void radioStationsViewDidSelectFeaturedStationAtIndex(KRXRadioStationsView&, size_t index) override {
        heard.push_back("featured " + std::to_string(index));
    }
    void radioStationsViewDidSelectPersonalStationAtIndex(KRXRadioStationsView&, size_t index) override {
        heard.push_back("personal " + std::to_string(index));
    }
    void didSelectStationCreationButtonForRadioStationsView(KRXRadioStationsView&) override { heard.push_back("create"); }
    // Logs both indices as the delegate receives them, so a move from 0 to 2 reads "move 0 2". The
    // list itself is not reordered.
    void radioStationsViewDidMovePersonalStationAtIndexToIndex(KRXRadioStationsView&, size_t from, size_t to) override {
        heard.push_back("move " + std::to_string(from) + " " + std::to_string(to));
    }

    size_t personal = 0;
    size_t featured = 0;
    // The delegate calls in the order they came. Tests compare the whole vector, so an extra or
    // missing call fails as surely as a wrong one.
    std::vector<std::string> heard;

private:
    // Private, so an instance can't be put on the stack or deleted directly; it lives by its
    // references.
    ~FakeStations() override = default;
};

class KRXRadioStationsViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        // The view gets weak references for both roles, so the fixture's own member is what keeps
        // the fake list alive.
        view->setDataSource(pf::IWeak<KRXRadioStationsViewDataSource>(stations));
        view->setDelegate(pf::IWeak<KRXRadioStationsViewDelegate>(stations));
    }
    GXGridView& grid() { return *view->stationsGridView(); }

    // Declared before the view, and so destroyed after it: the view never outlives its data source
    // and delegate by way of this fixture.
    pf::Ref<FakeStations> stations = pf::make<FakeStations>();
    pf::Ref<KRXRadioStationsView> view = pf::make<KRXRadioStationsView>();
};

TEST_F(KRXRadioStationsViewTest, TheGridEndsWithTheCreateTileThatNeverMoves) {
    struct Count { size_t personal; int32_t items; };
    // The create tile adds one item, but only when there is at least one station: 1 station gives
    // 2 items and 3 give 4, while none gives an empty grid and not a lone create tile. The counts
    // are read straight from the data source, with no reload between the cases.
    for (const auto& c : {Count{0, 0}, Count{1, 2}, Count{3, 4}}) {
        stations->personal = c.personal;
        EXPECT_EQ(view->numberOfItemsInGrid(grid()), c.items) << c.personal << " stations";
    }
    stations->personal = 3;
    EXPECT_EQ(view->stationIndexForGridIndex(2), std::optional<size_t>(2));
    // With 3 stations the grid indices 0 to 2 are stations and 3 is the create tile, which has no
    // station index. Code that turns a grid index into a station must handle this empty answer.
    EXPECT_EQ(view->stationIndexForGridIndex(3), std::nullopt);
    EXPECT_EQ(view->gridIndexForStationIndex(1), std::optional<int32_t>(1));
    EXPECT_EQ(view->gridItemIDAtIndex(grid(), 3), std::optional<std::string>(kKRXRadioStationsAddStationIdentifier));
    EXPECT_EQ(view->gridItemIDAtIndex(grid(), 1), std::optional<std::string>("1"));
    EXPECT_EQ(view->gridIndexForItemID(grid(), kKRXRadioStationsAddStationIdentifier), std::optional<int32_t>(3));
    // An unknown identifier gives an optional that holds -1, not an empty optional. The two are
    // different answers, and the comparison here tells them apart.
    EXPECT_EQ(view->gridIndexForItemID(grid(), "9"), std::optional<int32_t>(-1)) << "a station that went away";
    EXPECT_EQ(view->gridCanMoveItemAtIndex(grid(), 3), std::optional<bool>(false));
    EXPECT_EQ(view->gridCanMoveItemAtIndex(grid(), 0), std::optional<bool>(true));
    // A drop on the create tile's place is pulled back by one: aiming at 3 lands on 2, the last
    // station's place. The create tile's own target is its present index wherever it is dragged,
    // and a move between stations, such as 0 to 1, keeps its target.
    EXPECT_EQ(view->gridTargetIndexForMove(grid(), 0, 3), std::optional<int32_t>(2)) << "next to the create tile";
    EXPECT_EQ(view->gridTargetIndexForMove(grid(), 3, 0), std::optional<int32_t>(3));
    EXPECT_EQ(view->gridTargetIndexForMove(grid(), 0, 1), std::optional<int32_t>(1));

    struct Move { int32_t from; int32_t to; bool accepted; };
    // Only 0 to 2 is a real move. The others are refused in turn because the create tile is
    // dragged, the place is unchanged, the goal is the create tile's place, the start is negative,
    // and the goal lies past the last item.
    const Move moves[] = {{0, 2, true}, {3, 0, false}, {1, 1, false}, {0, 3, false}, {-1, 1, false}, {0, 4, false}};
    for (const auto& m : moves)
        EXPECT_EQ(view->gridMoveItemAtIndex(grid(), m.from, m.to), std::optional<bool>(m.accepted)) << m.from << "->" << m.to;
    // The refused moves must not reach the delegate, so the log holds the accepted one alone.
    EXPECT_EQ(stations->heard, std::vector<std::string>{"move 0 2"});

    stations->heard.clear();
    // Index 3 is the create tile and so becomes "create". Playing a station tile comes out as the
    // same delegate call as selecting it, and a shelf choice passes on the row of its index path,
    // here 2.
    view->gridDidSelectItemAtIndex(grid(), 3);
    view->gridDidPlayItemAtIndex(grid(), 1);
    view->mediaShelfDidSelectItemAtIndexPath(*view->featuredStationsMediaShelfView(), *pf::IndexPath::make(0, 2));
    EXPECT_EQ(stations->heard, (std::vector<std::string>{"create", "personal 1", "featured 2"}));
    auto path = view->mediaShelfIndexPathForItemID(*view->featuredStationsMediaShelfView(), "f1");
    // Two questions in one: whether the optional holds an answer at all, and whether that answer
    // is a path. For "gone" the optional is still filled, and the path inside it is null.
    ASSERT_TRUE(path && *path);
    EXPECT_EQ((*path)->row(), 1);
    EXPECT_FALSE(*view->mediaShelfIndexPathForItemID(*view->featuredStationsMediaShelfView(), "gone"));
}

TEST_F(KRXRadioStationsViewTest, WithoutFeaturedStationsThePageIsShorterAndTheGridTakesTheFocus) {
    stations->personal = 2;
    stations->featured = 3;
    view->setFrame({0, 0, 1920, 1080});
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    // Height and visibility are read only after a reload followed by a layout: the reload takes in
    // the new counts and the layout places the contents by them. The same pair follows each later
    // change of a count.
    view->reloadData();
    view->layoutSubcontrols();
    double tall = view->scrollContentsControl()->bounds().size.height;
    EXPECT_FALSE(view->featuredStationsMediaShelfView()->isHidden());
    // Focus is put on the shelf on purpose. When the shelf is hidden below, the focus has to move
    // to the grid, or it would rest on a control that no longer accepts it.
    view->scrollContentsControl()->setFocusedControl(view->featuredStationsMediaShelfView());
    stations->featured = 0;
    view->reloadData();
    view->layoutSubcontrols();
    EXPECT_TRUE(view->featuredStationsMediaShelfView()->isHidden());
    EXPECT_FALSE(view->featuredStationsMediaShelfView()->acceptsFocus());
    EXPECT_EQ(view->scrollContentsControl()->focusedControl(), view->stationsGridView());
    double shelf = KRXNormToHeight(KRXRadioStationControl::heightForStyle(1));
    // Losing the featured section shortens the page by the height of one featured tile, converted
    // from its normalised value, plus 34 that is added after the conversion.
    EXPECT_NEAR(tall - view->scrollContentsControl()->bounds().size.height, 34 + shelf, 1e-6);

    // No personal stations: the poster stands in for the grid.
    stations->personal = 0;
    view->reloadData();
    view->layoutSubcontrols();
    EXPECT_TRUE(view->stationsGridView()->isHidden());
    // The poster takes over the focus as well as the place: with the shelf and the grid both
    // hidden, it is what the page still has to focus.
    EXPECT_FALSE(view->emptyPersonalStationsPoster()->isHidden());
    EXPECT_TRUE(view->emptyPersonalStationsPoster()->acceptsFocus());
}

// Kept outside the metrics class because the maker builds a new object each time it runs. Counts
// held in an instance would be split between objects; SetUp clears these for each test.
int stationsPages = 0;
std::vector<std::string> shelfPages;
class CountingMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportViewedStationsPage() override { ++stationsPages; }
    void reportViewedTopShelfPostersPage() override { shelfPages.push_back("posters"); }
    void reportViewedTopShelfWelcomePage() override { shelfPages.push_back("welcome"); }

private:
    ~CountingMetrics() override = default;
};

// A plain observable value for the divider's binding.
class Flag final : public pf::Object, public pf::KeyValueObserving {
public:
    // Knows the one key "hidden"; another key gives an empty value.
    pf::Value valueForKey(const std::string& key) const override { return key == "hidden" ? pf::Value(hidden) : pf::Value(); }
    // The assignment runs inside changeValueForKey, so that observers hear of the change. Writing
    // the field directly would leave a bound control on the old value.
    void set(bool value) { changeValueForKey("hidden", [&] { hidden = value; }); }
    bool hidden = false;

private:
    ~Flag() override = default;
};

// The radio's screens over the connected rig and the stand-in's stations.
class KRXRadioScreensTest : public radiotest::RadioUtilitesTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        stationsPages = 0;
        shelfPages.clear();
        // The maker and the counters are ready before the base set-up and the installed screens,
        // so a page reported early is already counted by this test.
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<CountingMetrics>()); });
        radiotest::RadioUtilitesTest::SetUp();
        // Records each player screen and passes it on. The lambda holds this fixture's address, so
        // TearDown must take the factory away before the fixture is destroyed.
        GXMediaPlayerController::setFactory([this](const pf::Ref<GXMediaPlayer>& player) {
            auto controller = pf::make<RecordingPlayerController>(player);
            playerScreens.push_back(controller);
            return pf::Ref<GXMediaPlayerController>(controller);
        });
        KRXRadioScreensInstall();
        // The chosen tab is saved under a fixed key and outlives the root that saved it. It is
        // cleared here and again in TearDown, or a root would open on the tab another test had
        // left.
        GXMenuSavedState::clearSavedSelectionForOwnerKey(KRXRadioNavigationBarController::kSavedStateOwnerKey);
    }
    void TearDown() override {
        // Pops down to the stack's own root and settles after each pop, so that each screen
        // finishes going away while the player and the rig still exist.
        while (ui().stack().controllers().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
        GXMediaPlayerController::setFactory(nullptr);
        // Lets go of the asset while the rig is still up, before the screens are uninstalled and
        // the base takes the rest down.
        player->asset = nullptr;
        radiotest::uninstallRadioScreens();
        GXMenuSavedState::clearSavedSelectionForOwnerKey(KRXRadioNavigationBarController::kSavedStateOwnerKey);
        radiotest::RadioUtilitesTest::TearDown();
        KRXRadioMetricsController::setMaker(nullptr);
    }
    // The shared data source, loaded from the stand-in.
    pf::Ref<KRXRadioStationsDataSource> loadedStations() {
        auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
        // The source is shared, so it may have been loaded already; a reload is asked for only
        // when it is not.
        if (source->status() != KRXRadioStationsDataSource::kStatusLoaded) source->reloadData();
        // EXPECT and not ASSERT, since gtest's ASSERT macros can't be used in a function that
        // returns a value. If the load never ends, the failure is recorded and the source is still
        // returned.
        EXPECT_TRUE(spinUntil([&] { return source->status() == KRXRadioStationsDataSource::kStatusLoaded; }));
        return source;
    }
    void radioPlays(int32_t state) {
        // Asset and state are both set before the notification goes out, because the listeners
        // read the player when they hear it.
        player->asset = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(track(1701)));
        player->state = state;
        postStateChange();
    }
    void postStateChange() {
        // Posted with the player as its object, which is what an observer registered for that one
        // player needs to receive it. Settling afterwards lets the tabs change before the caller
        // looks.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, player.get());
        ui().settle();
    }
    pf::Ref<KRXRadioNavigationBarController> pushRoot() {
        auto root = pf::dynamicCast<KRXRadioNavigationBarController>(KRXRadioScreensInterface::shared()->makeNavigationRoot());
        EXPECT_TRUE(root);
        // The root comes from the screens interface and is then pushed and settled, so callers see
        // its tabs as they stand once it is showing.
        ui().stack().pushController(root);
        ui().settle();
        return root;
    }
    static std::vector<std::string> tabs(const KRXRadioNavigationBarController& root) {
        std::vector<std::string> identifiers;
        for (const auto& tab : root.navigationBarController()->viewControllers()) identifiers.push_back(tab->identifier());
        return identifiers;
    }
    static std::string selected(const KRXRadioNavigationBarController& root) {
        GXController* tab = root.navigationBarController()->selectedViewController();
        return tab ? tab->identifier() : std::string();
    }

    std::vector<pf::Ref<RecordingPlayerController>> playerScreens;
};

// Listed in the order the bar shows them; the comparisons are between vectors, so order counts as
// well as presence. The five are these four with Now Playing put first.
const std::vector<std::string> kFourTabs = {"RadioStations", "RadioAddStationTitle", "RadioEditStations", "RadioHistory"};
const std::vector<std::string> kFiveTabs = {"RadioNowPlaying", "RadioStations", "RadioAddStationTitle", "RadioEditStations",
                                            "RadioHistory"};

TEST_F(KRXRadioScreensTest, TheStationsTabShowsTheStandInsStationsAndNamesThem) {
    // A fatal failure inside connect would only leave connect itself. The macro carries it over to
    // the test, which then stops instead of going on without a connection.
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto source = loadedStations();
    auto screen = pf::make<KRXRadioStationsController>();
    EXPECT_EQ(screen->identifier(), "RadioStations");
    EXPECT_EQ(screen->title(), "RadioStations");
    ui().stack().pushController(screen);
    ui().settle();
    // The stations were loaded before the push, so the screen goes straight to its stations view
    // and shows no wait prompt.
    ASSERT_EQ(screen->view(), screen->stationsView());
    EXPECT_EQ(stationsPages, 1) << "every showing reports the page";
    KRXRadioStationsView& view = *screen->stationsView();
    ASSERT_EQ(source->personalStations()->size(), 3u);
    // Three personal stations and the create tile.
    EXPECT_EQ(view.numberOfItemsInGrid(*view.stationsGridView()), 4);
    EXPECT_EQ(screen->radioStationsViewIdentifierForPersonalStationAtIndex(view, 0), "17");
    EXPECT_EQ(screen->radioStationsViewIdentifierForFeaturedStationAtIndex(view, 0), "f501");
    EXPECT_EQ(screen->radioStationsViewIndexForPersonalStationWithIdentifier(view, "17"), std::optional<size_t>(0));
    // The lookups keep to their own lists: "17" is a personal station and is not found among the
    // featured ones, whose identifiers look like "f501".
    EXPECT_EQ(screen->radioStationsViewIndexForFeatuedStationWithIdentifier(view, "17"), std::nullopt);
    auto tile = screen->radioStationsViewItemForPersonalStationAtIndex(view, 0);
    EXPECT_EQ(tile->style(), KRXStackAttributes::kStylePersonal);
    EXPECT_EQ(screen->radioStationsViewItemForFeaturedStationAtIndex(view, 0)->style(), KRXStackAttributes::kStyleFeatured);

    // The divider's label shows only while the bound value (the bar's hidden flag) is true.
    auto flag = pf::make<Flag>();
    screen->bindFeaturedStationsDividerHiddenBindingToObjectWithKeyPathOptions(*flag, "hidden", V());
    EXPECT_TRUE(view.featuredStationsDividerHidden());
    flag->set(true);
    EXPECT_FALSE(view.featuredStationsDividerHidden());

    // The create tile opens the add screen.
    screen->didSelectStationCreationButtonForRadioStationsView(view);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController()->identifier(), KRXRadioSubScreens::kAddIdentifier);
}

TEST_F(KRXRadioScreensTest, ALoadSlowerThanOneAndAHalfSecondsShowsTheWaitPromptAndAFailureTheAlert) {
    // Scripted before the connection, because the source is already loading right after it. A
    // later script would miss the request that has to be slow.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioGetFeaturedStationsRequest", V::dictionary({{"delay", 30.0}}));
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto source = KRXRadioStationsDataSource::stationsDataSourceWithObserver();
    ASSERT_EQ(source->status(), KRXRadioStationsDataSource::kStatusLoading);
    auto screen = pf::make<KRXRadioStationsController>();
    ui().stack().pushController(screen);
    ui().settle(0);
    // The two steps add up to the limit: after 1.4 s the prompt is not there yet, and after 0.1 s
    // more, at 1.5 s, it is.
    ui().advance(1.4);
    EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
    ui().advance(0.1);
    auto* prompt = dynamic_cast<GXWaitPromptControl*>(screen->view());
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(prompt->prompt());
    EXPECT_EQ(prompt->prompt()->string(), "LoadingDataFromZelto");

    // The failure is set by hand while the slow request is still held. The alert replaces the
    // prompt at once, with no settling between, and the timer for the prompt is gone.
    source->setStatus(KRXRadioStationsDataSource::kStatusFailed);
    auto* alert = dynamic_cast<GXAlertControl*>(screen->view());
    ASSERT_TRUE(alert) << ui().dump();
    EXPECT_FALSE(screen->spinnerTimer());
    // Showing the tab again tries again, behind a fresh delay.
    int pages = stationsPages;
    // Called directly in place of leaving the tab and coming back. It reports the page again,
    // starts the timer anew and moves the source out of the failed state.
    screen->controlWasActivated();
    EXPECT_TRUE(screen->spinnerTimer());
    EXPECT_EQ(stationsPages, pages + 1);
    EXPECT_NE(source->status(), KRXRadioStationsDataSource::kStatusFailed);
    // The held answer comes, so that nothing of this test is still on its way.
    ui().advance(31);
    EXPECT_TRUE(spinUntil([&] { return !source->pendingQuery(); }));
    EXPECT_EQ(screen->view(), screen->stationsView());
}

TEST_F(KRXRadioScreensTest, TheRootsTabsFollowThePlayback) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    (void)loadedStations();
    player->state = kGXMediaPlayerStateStopped;
    auto root = pushRoot();
    EXPECT_EQ(tabs(*root), kFourTabs);
    EXPECT_EQ(selected(*root), "RadioStations");
    EXPECT_EQ(root->view(), static_cast<GXControl*>(root->navigationBarController()->view()));

    // Radio starts while the root shows: Now Playing comes first, the choice stays.
    radioPlays(kGXMediaPlayerStatePlaying);
    EXPECT_EQ(tabs(*root), kFiveTabs);
    EXPECT_EQ(selected(*root), "RadioStations");
    // Until now the new tab had left the choice alone. Choosing it here makes the next step
    // harder: the tab that goes away is the chosen one.
    root->switchToShowNowPlayingController();
    EXPECT_EQ(selected(*root), "RadioNowPlaying");
    // It stops: the tab goes and Stations is chosen.
    player->state = kGXMediaPlayerStateStopped;
    postStateChange();
    EXPECT_EQ(tabs(*root), kFourTabs);
    EXPECT_EQ(selected(*root), "RadioStations");

    // Other audio starting adds nothing.
    player->asset = nullptr;
    player->state = kGXMediaPlayerStatePlaying;
    postStateChange();
    EXPECT_EQ(tabs(*root), kFourTabs);

}

TEST_F(KRXRadioScreensTest, EnteringWhileRadioPlaysOrIsPausedAndComingBackToTheLastTab) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    (void)loadedStations();
    struct Case { int32_t state; const char* selected; };
    // Both states bring the Now Playing tab, but only playing opens the root on it. Paused radio
    // is within reach while the root starts on Stations.
    for (const auto& c : {Case{kGXMediaPlayerStatePlaying, "RadioNowPlaying"}, Case{kGXMediaPlayerStatePaused, "RadioStations"}}) {
        player->asset = pf::IRef<GXMediaAsset>(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(track(1701)));
        // No notification is posted here: the root reads the player by itself when it is made and
        // shown.
        player->state = c.state;
        auto root = pushRoot();
        EXPECT_EQ(tabs(*root), kFiveTabs);
        EXPECT_EQ(selected(*root), c.selected) << "state " << c.state;
        ui().stack().popController();
        ui().settle();
        // Without this the tab saved by the playing case could decide where the paused case opens.
        GXMenuSavedState::clearSavedSelectionForOwnerKey(KRXRadioNavigationBarController::kSavedStateOwnerKey);
    }
    player->asset = nullptr;
    player->state = kGXMediaPlayerStateStopped;
    auto root = pushRoot();
    // The last tab is History. A new root must open on it, since the radio is stopped and the
    // saved choice is not overruled by playback.
    root->navigationBarController()->setSelectedViewController(root->navigationBarController()->viewControllers().back());
    ui().stack().popController();
    ui().settle();
    auto again = pushRoot();
    EXPECT_EQ(selected(*again), "RadioHistory");
}

TEST_F(KRXRadioScreensTest, TheServiceDroppingOutLeavesTheRadio) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    (void)loadedStations();
    auto root = pushRoot();
    ASSERT_EQ(ui().stack().peekController(), root.get());
    // The screen is not popped by the test. Losing the connection must by itself take the radio's
    // root off the stack.
    rig->client->disconnect();
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), 1u) << "back at the stack's root";
}

TEST_F(KRXRadioScreensTest, UnderParentalRestrictionsTheEditTabFollowsThePersonalStations) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto source = loadedStations();
    auto parental = GXParentalControlManager::sharedInstance();
    // The PIN comes first and access control is switched on after it; the assertion makes sure
    // that restrictions really are in force before the root is built.
    ASSERT_TRUE(parental->setPin(std::string("1234")));
    parental->setAccessControlEnabled(true);
    ASSERT_TRUE(parental->accessControlEnabled());
    parental->setExplicitAccessModeForMediaType(1, *GXMediaType::song());
    auto root = pushRoot();
    ASSERT_TRUE(root->dataSource());
    ui().settle();
    EXPECT_EQ(tabs(*root), kFourTabs) << "stations there: the tab stays";
    // The edit tab is chosen so that its removal also has to move the choice, which must land on
    // Stations.
    root->navigationBarController()->setSelectedViewController(root->editViewController());

    // A copy of the list, since the shared source's own list is emptied next and has to be put
    // back.
    auto kept = *source->personalStations();
    source->setPersonalStations(KRXRadioStationsDataSource::Stations{});
    // The change is announced by hand after the list is set, and the tabs are checked only after
    // that and a settle. The same two steps put the stations back.
    source->_didChangeStations();
    ui().settle();
    EXPECT_EQ(tabs(*root), (std::vector<std::string>{"RadioStations", "RadioAddStationTitle", "RadioHistory"}));
    EXPECT_EQ(selected(*root), "RadioStations");

    source->setPersonalStations(kept);
    source->_didChangeStations();
    ui().settle();
    // The tab returns to its old place between Add and History, not to the end of the bar.
    EXPECT_EQ(tabs(*root), kFourTabs) << "back before History";
}

TEST(KRXRadioTopShelfController, TheViewStateFollowsTheClientAndTheStations) {
    struct Case { int32_t client; uint32_t stations; int32_t state; };
    // The client's value decides first: 0 and 3 give state 1 and 1 gives state 0, whatever the
    // stations' status. Only with client 2 do the stations matter, and there status 2 alone gives
    // state 2, while 1 and 3 give 0.
    const Case cases[] = {{2, 2, 2}, {2, 1, 0}, {1, 2, 2}, {1, 0, 0}, {0, 2, 1}, {0, 3, 1}, {3, 2, 1}, {3, 0, 1}, {2, 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KRXRadioTopShelfController::viewStateFor(c.client, c.stations), c.state) << c.client << ", " << c.stations;
}

// The shelf as the main menu holds it: its view in the window.
class KRXRadioTopShelfTest : public KRXRadioScreensTest {
protected:
    pf::Ref<KRXRadioTopShelfController> showShelf() {
        auto shelf = pf::make<KRXRadioTopShelfController>(nullptr);
        auto screen = pf::make<GXViewController>();
        auto board = pf::make<GXControl>();
        board->setFrame({0, 0, 1920, 1080});
        GXTopShelfView* view = shelf->mainMenuShelfView();
        // The shelf fills the strip from y 560 to 1080 across the whole width of the board.
        view->setFrame({0, 560, 1920, 520});
        board->addSubview(pf::Ref<GXControl>(view));
        screen->setView(board);
        ui().stack().pushController(screen);
        ui().settle();
        // The controller is returned for the test to hold; the window has only been given its
        // view.
        return shelf;
    }
};

TEST_F(KRXRadioTopShelfTest, ANotConnectedRadioShowsItsPanelAndReportsTheWelcomePage) {
    auto shelf = showShelf();
    GXTopShelfView* view = shelf->mainMenuShelfView();
    EXPECT_EQ(view->state(), GXTopShelfView::kStateCustomLogo);
    auto* logo = dynamic_cast<KRXRadioTopShelfLogoView*>(view->customLogoControl());
    ASSERT_TRUE(logo);
    // Laid out by hand so that the frames below are current when read.
    logo->layoutSubviews();
    // Title and message share the left edge 876 and the width 750. The message covers y 65 to 226
    // and the title starts at 240, which leaves 14 between them.
    EXPECT_EQ(logo->titleControl()->frame(), pf::Rect(876, 240, 750, 83));
    EXPECT_EQ(logo->messageControl()->frame(), pf::Rect(876, 65, 750, 161));
    EXPECT_NE(logo->accessibilityLabel().find("RadioLumoraRadioTitle"), std::string::npos) << logo->accessibilityLabel();
    EXPECT_NE(logo->accessibilityLabel().find("RadioMainMenuShelfDescription"), std::string::npos);
    // Pushing the shelf may already have reported a page, so the list is emptied to count just the
    // two calls that follow.
    shelfPages.clear();
    shelf->willBeShown();
    shelf->willBeShown();
    EXPECT_EQ(shelfPages, (std::vector<std::string>{"welcome", "welcome"})) << "every showing";

    // Connecting loads the stations: the shelf comes, and its page is reported once.
    shelfPages.clear();
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    ASSERT_TRUE(spinUntil([&] { return view->state() == GXTopShelfView::kStateShelf; }));
    // Only "posters" is counted, so other pages reported on the way to the loaded state do not
    // disturb the check.
    EXPECT_EQ(std::count(shelfPages.begin(), shelfPages.end(), "posters"), 1);
}

TEST_F(KRXRadioTopShelfTest, TheShelfHoldsTwoPersonalStationsAndDividesOnlyBetweenFilledSections) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto source = loadedStations();
    auto shelf = showShelf();
    GXMediaShelfView& media = *shelf->mainMenuShelfView()->shelf();
    KRXRadioStationsDataSource::Stations five;
    for (int64_t id = 1; id <= 5; ++id) five.push_back(station(id));
    source->setPersonalStations(five);
    source->_didChangeStations();
    // Two of the five stations are shown; the section's limit holds however long the list is.
    EXPECT_EQ(shelf->mediaShelfNumberOfColumnsInSection(media, KRXRadioTopShelfController::kSectionPersonal), 2);
    EXPECT_EQ(shelf->mediaShelfNumberOfColumnsInSection(media, KRXRadioTopShelfController::kSectionNowPlaying), 0);
    // A divider belongs between two filled sections. Nothing plays, so Now Playing is empty and
    // the personal section gets none; the featured section has personal stations before it and
    // does get one.
    EXPECT_FALSE(*shelf->mediaShelfSectionHeaderForSection(media, KRXRadioTopShelfController::kSectionPersonal));
    auto divider = *shelf->mediaShelfSectionHeaderForSection(media, KRXRadioTopShelfController::kSectionFeatured);
    EXPECT_TRUE(dynamic_cast<GXVerticalDividerControl*>(divider.get()));
    EXPECT_NEAR(*shelf->horizontalGapForMediaShelf(media), 58.5, 0.5);

    // Identifiers are the hashes; only the shown personal stations are found.
    auto id = shelf->mediaShelfItemIDForIndexPath(media, *pf::IndexPath::make(1, 1));
    EXPECT_EQ(id, std::optional<std::string>("h2"));
    auto found = *shelf->mediaShelfIndexPathForItemID(media, "h2");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->section(), 1);
    EXPECT_EQ(found->row(), 1);
    EXPECT_FALSE(*shelf->mediaShelfIndexPathForItemID(media, "h4")) << "the third and later are not on the shelf";
    // Now Playing is found at section 0 even though that section has no columns at this moment, so
    // a path from this lookup does not prove that an item is there.
    auto nowPlaying = *shelf->mediaShelfIndexPathForItemID(media, KRXRadioTopShelfController::kNowPlayingItemIdentifier);
    ASSERT_TRUE(nowPlaying);
    EXPECT_EQ(nowPlaying->section(), 0);
    auto tile = pf::dynamicCast<KRXRadioStationControl>(*shelf->mediaShelfItemAtIndexPath(media, *pf::IndexPath::make(2, 0)));
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->style(), KRXStackAttributes::kStyleTopShelf);
    // 960 is half of the shelf's width of 1920.
    EXPECT_EQ(tile->vanishingPoint(), (pf::Point{960, 259}));
}

TEST_F(KRXRadioScreensTest, ThePlayingStationsTileCentresTheSpeakerAndFollowersAsOneGroup) {
    // The speaker's picture, in the harness's bundle.
    const std::string bundle = root().path() + "/Applications/Vimmera.app/NewUI";
    std::filesystem::create_directories(bundle);
    // Written before the tiles are made, so the picture is in the bundle when the playing tile
    // looks for it.
    ASSERT_TRUE(pf::writeFileAtomically(bundle + "/RadioNowPlaying.png", vtest::markedPNG(24, 20)));
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    ASSERT_NO_FATAL_FAILURE(playStation17());
    // Both tiles get the same fields but for the identifier. Station 17 is the one playing, so the
    // speaker on its tile can come only from that match.
    auto fields = [](int64_t id) {
        return V::dictionary({{kKRXDataPropertyID, id}, {kKRXDataPropertyName, "Station"},
                              {kKRXDataPropertyStationSubscriberCount, 12}, {kKRXDataPropertyStationIsShared, true}});
    };
    auto playing = pf::make<KRXRadioStationControl>(radiotest::stationWithArtwork("", fields(17)), KRXStackAttributes::kStylePersonal);
    auto other = pf::make<KRXRadioStationControl>(radiotest::stationWithArtwork("", fields(18)), KRXStackAttributes::kStylePersonal);
    auto board = pf::make<GXControl>();
    board->setFrame({0, 0, 1920, 1080});
    playing->setFrame({100, 300, 309, 383});
    other->setFrame({500, 300, 309, 383});
    board->addSubview(playing);
    board->addSubview(other);
    auto screen = pf::make<GXViewController>();
    screen->setView(board);
    ui().stack().pushController(screen);
    ui().settle();
    EXPECT_FALSE(other->speakerView());
    ASSERT_TRUE(playing->speakerView());
    ASSERT_TRUE(playing->followersTextView());
    // Frames inside the tile, measured from its own left edge. The tile's place on the board, x
    // 100, does not enter, and the centre to compare with is 309 / 2 = 154.5.
    pf::Rect speaker = playing->speakerView()->frame();
    pf::Rect text = playing->followersTextView()->frame();
    // Without this check a picture that failed to load could pass: a speaker of no width would
    // also end where the text begins.
    EXPECT_GT(speaker.size.width, 0);
    EXPECT_DOUBLE_EQ(text.minX(), speaker.maxX()) << "the text follows the speaker";
    // The group runs from the speaker's left edge to the text's right edge, and its middle may be
    // off by up to 1. Centring the text alone and hanging the speaker before it would shift that
    // middle to the left.
    EXPECT_NEAR((speaker.minX() + text.maxX()) / 2, 309.0 / 2, 1.0) << "centred as one group";
    // Without the speaker the followers line is centred alone.
    pf::Rect alone = other->followersTextView()->frame();
    EXPECT_NEAR(alone.midX(), 309.0 / 2, 1.0);
}

TEST_F(KRXRadioScreensTest, ASponsoredTileScrolledPartlyOffReportsItsImpressionOnceWithItsStart) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto made = sponsoredTileScreen(0);
    pf::Ref<KRXRadioStationControl> tile = made.first;
    pf::Ref<GXViewController> screen = made.second;
    // Read before the push, because the report gives the moment the tile came into view and not
    // the moment it left. The line is searched for it in whole seconds.
    const double started = pf::Date::now().timeIntervalSinceReferenceDate();
    ui().stack().pushController(screen);
    ui().settle();
    ASSERT_TRUE(tile->isMeasuringSponsoredImpression());
    // Picks the impression reports out of the shared journal by the start of the line, so other
    // entries do not count.
    auto reports = [] {
        std::vector<std::string> found;
        for (const auto& line : pf::AdmoraStandIn::shared().journal())
            if (line.rfind("PXAdPolicyEngineReportStationTileImpression", 0) == 0) found.push_back(line);
        return found;
    };
    // With a threshold of 0 the impression already qualifies, yet nothing is reported while the
    // tile is still wholly on screen. Leaving is what sends it.
    EXPECT_TRUE(reports().empty());
    // The tile now spans 1800 to 2109, so 120 of its 309 are still on the board. Being partly off
    // is enough to end the measurement.
    tile->setFrame({1800, 300, 309, 383});
    tile->setNeedsLayout();
    ui().settle();
    ASSERT_EQ(reports().size(), 1u);
    EXPECT_NE(reports()[0].find(" " + std::to_string(int64_t(started)) + " blob"), std::string::npos) << reports()[0];
    // Back on screen: a new measurement.
    tile->setFrame({300, 300, 309, 383});
    tile->setNeedsLayout();
    ui().settle();
    // Coming back starts a measurement but reports nothing yet, so the count stays at 1.
    EXPECT_TRUE(tile->isMeasuringSponsoredImpression());
    EXPECT_EQ(reports().size(), 1u);
}

// The time a tile is seen is what a step of the wall date (the box setting its clock) leaves alone.
TEST_F(KRXRadioScreensTest, ASponsoredTilesTimeOnScreenIsCountedOnTheMonotonicClock) {
    ASSERT_NO_FATAL_FAILURE(rig->connect());
    auto reports = [] {
        size_t found = 0;
        // The comparison adds 1 for a matching line and 0 for another.
        for (const auto& line : pf::AdmoraStandIn::shared().journal())
            found += line.rfind("PXAdPolicyEngineReportStationTileImpression", 0) == 0;
        return found;
    };
    struct Case {
        const char* name;
        double wallStep, seen;
        bool reported;
    };
    // The threshold is 3. In the first case the wall date claims 3600 s while no time was seen, so
    // a report would be wrong. In the second it claims 5 - 3600 = -3595 s while 5 s were seen, so
    // a missing report would be wrong.
    for (const auto& c : {Case{"the date set forward an hour at once", 3600, 0, false},
                          Case{"the date set back an hour, seen 5 s", -3600, 5, true}}) {
        SCOPED_TRACE(c.name);
        auto made = sponsoredTileScreen(3);
        pf::Ref<KRXRadioStationControl> tile = made.first;
        pf::Ref<GXViewController> screen = made.second;
        ui().stack().pushController(screen);
        ui().settle();
        ASSERT_TRUE(tile->isMeasuringSponsoredImpression());
        // The journal keeps the lines of the earlier case, so each case is judged by what it adds.
        const size_t before = reports();
        {
            // The harness's own clock comes back however the case ends.
            struct HarnessClockBack {
                std::shared_ptr<pf::Clock> clock = pf::Clock::current();
                ~HarnessClockBack() { pf::Clock::setCurrent(clock); }
            } back;
            // Swapped in only after the tile has begun measuring, and it continues from the
            // current clock, so the swap itself is no jump.
            std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
            // Read before the wall date is moved. The report must carry this second, which means
            // that the start is kept from when the tile came into view: worked out from the moved
            // date and the 5 s seen, it would be an hour too early.
            const int64_t started = int64_t(clock->date().timeIntervalSinceReferenceDate());
            clock->jumpWallDate(c.wallStep);
            clock->advance(c.seen);
            tile->setFrame({1800, 300, 309, 383});
            tile->setNeedsLayout();
            ui().runUntilIdle();
            // The measurement ends in both cases, also where the time seen is too short for a
            // report.
            EXPECT_FALSE(tile->isMeasuringSponsoredImpression());
            ASSERT_EQ(reports() - before, c.reported ? 1u : 0u);
            if (c.reported) {
                // The report is the newest journal line, as nothing else is logged after it.
                std::string line = pf::AdmoraStandIn::shared().journal().back();
                EXPECT_NE(line.find(" " + std::to_string(started) + " blob"), std::string::npos) << "told when it came into view: " << line;
            }
        }
        // Done outside the block, with the harness's clock back in place, so that the next case
        // starts with its own tile and none of the old screen.
        ui().stack().removeController(screen);
        ui().settle();
    }
}

}  // namespace
