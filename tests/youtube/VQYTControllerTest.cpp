#include "platform/services/AggregateDictionary.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/youtube/YouTubeTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "youtube/VQYTController.h"
#include "youtube/WQUYTAccountFeaturesController.h"
#include "youtube/WQUYTAuthenticator.h"
#include "youtube/WQUYTFavoritesManager.h"
#include "youtube/WQUYTHistoryController.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTSearchController.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/YTAccountManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The root and the account screen on the harness's application stack, with the menus' screens
// stood in for by plain screens that carry their name.
class VQYTControllerTest : public yttest::YouTubeTestOn<vtest::UIHarnessTest> {
protected:
    void SetUp() override {
        ui();
        YouTubeTestOn::SetUp();
        auto& makers = WQUYTScreenMakers::shared();
        makers.history = [this](const pf::Ref<WQUYTHistoryManager>& manager) {
            historyManagers.push_back(manager);
            return named("history");
        };
        makers.search = [] { return named("search"); };
        makers.accountsMenu = [] { return named("accounts-menu"); };
        // What the channel was opened from: the stack keeps its last screen.
        ui().pushController(named("main-menu"));
    }
    void TearDown() override {
        WQUYTScreenMakers::shared() = {};
        ui().stack()._removeAllControllersForTesting();
        YouTubeTestOn::TearDown();
    }
    bool needsMerchant() const override { return false; }

    static pf::Ref<GXController> named(const std::string& identifier) {
        auto screen = pf::make<GXViewController>();
        screen->setIdentifier(identifier);
        return screen;
    }
    pf::Ref<VQYTController> pushRoot() {
        auto root = pf::make<VQYTController>();
        ui().pushController(root);
        ui().settle();
        return root;
    }
    static std::vector<std::string> rowTexts(WQUYTListDataSourceAspect& aspect) {
        std::vector<std::string> texts;
        GXListView& list = *aspect.listView();
        for (int32_t section = 0; section < aspect.numberOfSectionsInList(list).value_or(0); ++section)
            for (int32_t row = 0; row < aspect.listNumberOfRowsInSection(list, section).value_or(0); ++row) {
                auto item = aspect.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row));
                auto* menuItem = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
                texts.push_back(menuItem ? menuItem->text() : "?");
            }
        return texts;
    }
    static void select(WQUYTListDataSourceAspect& aspect, int32_t section, int32_t row) {
        aspect.listDidSelectItemAtIndexPath(*aspect.listView(), pf::IndexPath::make(section, row).get());
    }
    std::string top() {
        ui().settle();
        GXController* shown = ui().stack().peekController();
        return shown ? shown->identifier() : "";
    }
    void demoMode() {
        std::string folder = root().path() + "/etc/vimmera";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", true}}),
                                                folder + "/device.plist", pf::PropertyListFormat::XML));
    }

    std::vector<pf::Ref<WQUYTHistoryManager>> historyManagers;
};

const std::vector<std::string> kFeedRows = {"YTMainFeatured", "YTMostViewed", "YTMostRecent", "YTTopRated"};

TEST_F(VQYTControllerTest, TheRootListsTheFeedsThenHistorySearchAndTheAccountRowThatFollowsSignIn) {
    auto root = pushRoot();
    EXPECT_EQ(root->identifier(), "yt-main");
    EXPECT_EQ(root->accessibilityLabel(), "InternetYouTubeCategory");
    std::vector<std::string> expected = kFeedRows;
    expected.insert(expected.end(), {"YTHistory", "YTSearch", "YTLogIn"});
    EXPECT_EQ(rowTexts(*root->listDataSourceAspect()), expected);

    // Signing in as the preferred account: its successful sign-in reloads the row with its name.
    auto account = signIn("alice");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountAuthenticationSucceededNotification,
                                                                        account.get());
    ui().settle();
    auto* list = root->listDataSourceAspect()->listView().get();
    auto* row = dynamic_cast<GXMenuItem*>(list->visibleRowAtIndexPath(*pf::IndexPath::make(1, 2)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text(), "alice");
    // An account that has not finished signing in is not named.
    account->resetAccountOptions();
    EXPECT_EQ(rowTexts(*root->listDataSourceAspect()).back(), "YTLogIn");
}

TEST_F(VQYTControllerTest, EachPushCountsAVisitAndLeavingPurgesTheFavourites) {
    auto& stats = pf::AggregateDictionary::shared();
    int64_t before = stats.scalarValueForKey(VQYTController::kVisitCounterKey);
    signIn("alice");
    auto favorites = WQUYTFavoritesManager::sharedInstance();
    favorites->reload();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return favorites->favorites().has_value(); }));
    pushRoot();
    EXPECT_EQ(stats.scalarValueForKey(VQYTController::kVisitCounterKey), before + 1);
    EXPECT_TRUE(favorites->favorites().has_value());
    ui().stack().pushController(named("other"));
    ui().stack().popController();
    ui().settle();
    EXPECT_TRUE(favorites->favorites().has_value());  // uncovered, not left
    ui().stack().popController();
    ui().settle();
    EXPECT_FALSE(favorites->favorites().has_value());
    EXPECT_TRUE(favorites->isDirty());
    pushRoot();
    EXPECT_EQ(stats.scalarValueForKey(VQYTController::kVisitCounterKey), before + 2);
}

TEST_F(VQYTControllerTest, HistoryAndSearchRowsOpenTheirScreensAndRowsPastTheThirdAreNotHandled) {
    auto root = pushRoot();
    auto& aspect = *root->listDataSourceAspect();
    select(aspect, 1, 0);
    EXPECT_EQ(top(), "history");
    ASSERT_EQ(historyManagers.size(), 1u);
    ui().stack().popController();
    select(aspect, 1, 0);
    ASSERT_EQ(historyManagers.size(), 2u);
    EXPECT_EQ(historyManagers[0], historyManagers[1]);  // one history manager for the root's life
    ui().stack().popController();
    select(aspect, 1, 1);
    EXPECT_EQ(top(), "search");

    auto handler = pf::make<VQYTControllerSectionHandler>();
    bool deferred = false;
    EXPECT_FALSE(handler->itemForIndex(*pf::IndexPath::make(1, 3)));
    EXPECT_FALSE(handler->itemSelectedAtIndexActionDefer(*pf::IndexPath::make(1, 3), kWQUYTActionSelect, &deferred));
}

TEST_F(VQYTControllerTest, TheAccountRowOpensTheAccountsMenuOrTheAccountScreenAndNothingInDemoMode) {
    auto root = pushRoot();
    select(*root->listDataSourceAspect(), 1, 2);
    EXPECT_EQ(top(), "accounts-menu");
    ui().stack().popController();

    signIn("alice");
    select(*root->listDataSourceAspect(), 1, 2);
    EXPECT_EQ(top(), "yt-account-features/alice");
    ui().stack().popController();
    size_t depth = (ui().settle(), ui().stack().count());

    demoMode();
    select(*root->listDataSourceAspect(), 1, 2);
    EXPECT_EQ(top(), "yt-main");
    EXPECT_EQ(ui().stack().count(), depth);
}

TEST_F(VQYTControllerTest, TheAccountScreenListsTheAccountsFeedsAndSigningOutSwapsInTheAccountsMenu) {
    pushRoot();
    signIn("alice");
    auto screen = pf::make<WQUYTAccountFeaturesController>();
    ui().pushController(screen);
    ui().settle();
    EXPECT_EQ(screen->identifier(), "yt-account-features/alice");
    // The list's saved selection is the account screen's own, per account.
    EXPECT_EQ(screen->menuView()->list()->identifier(), "main-menu.yt-main.yt-account-features/alice");
    auto& aspect = *screen->listDataSourceAspect();
    EXPECT_EQ(rowTexts(aspect), (std::vector<std::string>{"YTMyVideos", "Favorites", "YTWatchLater",
                                                          "YTSubscriptions", "YTPlaylists", "YTLogOut"}));
    auto item = aspect.listMenuItemForRowAtIndexPath(*aspect.listView(), *pf::IndexPath::make(1, 0));
    EXPECT_EQ(dynamic_cast<GXMenuItem*>(item->get())->rightJustifiedText(), "alice");
    EXPECT_EQ(aspect.listItemIDForIndexPath(*aspect.listView(), *pf::IndexPath::make(1, 0)), "logout");

    size_t depth = ui().stack().count();
    select(aspect, 1, 0);
    EXPECT_EQ(top(), "accounts-menu");
    EXPECT_EQ(ui().stack().count(), depth);
    EXPECT_FALSE(YTAccountManager::loggedIn());
    for (const auto& controller : ui().stack().controllers()) EXPECT_NE(controller, pf::Ref<GXController>(screen));

    // Without an account the screen has the plain identifier and the channel's own title.
    auto signedOut = pf::make<WQUYTAccountFeaturesController>();
    EXPECT_EQ(signedOut->identifier(), "yt-account-features");
}

TEST_F(VQYTControllerTest, TheTypingHistoriesOfferTheStoredAccountsNames) {
    for (const char* name : {"alice", "bob"})
        accounts()->manageAccount(accounts()->accountWithNameOfTypeCreate(name, GXAccountType::youTube().get(), true).get());
    auto history = GXTextEntryHistory::makeUnshared();
    VQYTController::registerTextEntryHistory(*history);
    auto names = history->historyForClients({YTTextHistoryClient}, {"logInUserName"});
    ASSERT_TRUE(names);
    EXPECT_EQ(std::set<std::string>(names->begin(), names->end()), (std::set<std::string>{"alice", "bob"}));
    for (int i = 0; i < 25; ++i)
        history->setHistoryItem("term " + std::to_string(i), {YTTextHistoryClient}, {"search"});
    auto terms = history->historyForClients({YTTextHistoryClient}, {"search"});
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->size(), 20u);
    EXPECT_EQ(terms->front(), "term 24");
}

}  // namespace

TEST_F(VQYTControllerTest, WithoutStandInsTheRowsOpenTheChannelsOwnScreens) {
    WQUYTScreenMakers::shared() = {};
    auto root = pushRoot();
    auto& aspect = *root->listDataSourceAspect();
    select(aspect, 1, 0);
    EXPECT_EQ(top(), "yt-history");
    EXPECT_TRUE(pf::dynamicCast<WQUYTHistoryController>(pf::Ref<GXController>(ui().stack().peekController())));
    ui().stack().popController();
    select(aspect, 1, 1);
    EXPECT_TRUE(pf::dynamicCast<WQUYTSearchController>(pf::Ref<GXController>((ui().settle(), ui().stack().peekController()))));
    ui().stack().popController();
    select(aspect, 1, 2);
    EXPECT_EQ(top(), "yt-accounts-menu");
}
