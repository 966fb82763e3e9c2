#include "accounts/GXAuthenticator.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/youtube/YouTubeScreenTestSupport.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "youtube/WQUYTAccountsMenuController.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTOptionsMenuController.h"
#include "youtube/WQUYTRateMenuController.h"
#include "youtube/WQUYTRemoveAccountMenuController.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/YTAccountManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The sign-in screen of the channel as the menus see it: the test signs in or cancels by hand.
class SignInScreen final : public GXAuthenticationController {
public:
    explicit SignInScreen(std::string account) : account(std::move(account)) {}
    std::string account;

private:
    ~SignInScreen() override = default;
};

class ScreenAuthenticator final : public GXAuthenticator {
public:
    using GXAuthenticator::GXAuthenticator;
    // As the channel's: nothing to show for an account signed in already.
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override {
        if (account() && account()->accountOptionsSet()) return nullptr;
        return pf::make<SignInScreen>(account() ? account()->accountName() : "");
    }

protected:
    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override { return makeAuthenticationController(); }
    void _sendAuthenticationRequest() override {}
};

class WQUYTAccountOptionsRatingMenusTest : public yttest::YouTubeScreenTest {
protected:
    void SetUp() override {
        YouTubeScreenTest::SetUp();
        manager->set_authenticatorCreation(
            [](const pf::Ref<GXAccount>& account) -> pf::Ref<GXAuthenticator> { return pf::make<ScreenAuthenticator>(account); });
        WQUYTScreenMakers::shared().accountFeatures = [this] {
            auto screen = pf::make<GXViewController>();
            screen->setIdentifier("account-features");
            made.push_back(screen);
            return pf::Ref<GXController>(screen);
        };
        // The channel's root the menus are opened from.
        auto root = pf::make<GXViewController>();
        root->setIdentifier("yt-main");
        ui().pushController(root);
        ui().settle();
    }
    void popToRoot() {
        while (ui().stack().controllers().size() > 1) {
            ui().stack().popController();
            ui().settle();
        }
    }
    void TearDown() override {
        WQUYTScreenMakers::shared().accountFeatures = nullptr;
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        YouTubeScreenTest::TearDown();
    }
    void storeAccounts(const std::vector<std::string>& names) {
        for (const auto& name : names)
            accounts()->manageAccount(accounts()->accountWithNameOfTypeCreate(name, GXAccountType::youTube().get(), true).get());
    }
    std::vector<std::string> stackIDs() {
        std::vector<std::string> ids;
        for (const auto& controller : ui().stack().controllers())
            if (auto* signIn = dynamic_cast<SignInScreen*>(controller.get()))
                ids.push_back("sign-in:" + signIn->account);
            else
                ids.push_back(controller->identifier());
        return ids;
    }
    static std::string text(GXListView& list, GXListViewDataSource& source, int32_t section, int32_t row) {
        auto item = source.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row));
        auto* menuItem = item ? dynamic_cast<GXMenuItem*>(item->get()) : nullptr;
        return menuItem ? menuItem->text() : "";
    }
    pf::Ref<WQUYTMediaAsset> video(int32_t feed, size_t index = 0) {
        auto document = WQUYTVideosDocumentSpec::videosDocumentSpecForType(feed)->videosDocument();
        document->setCount(20);
        EXPECT_TRUE(load(document));
        return document->videos().size() > index ? document->videos()[index] : nullptr;
    }
    void select(GXListView& list, GXListViewDelegate& delegate, int32_t row) {
        delegate.listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, row).get());
    }

    std::vector<pf::Ref<GXController>> made;
};

TEST_F(WQUYTAccountOptionsRatingMenusTest, TheAccountsMenuListsTheStoredAccounts) {
    struct Case {
        std::vector<std::string> stored;
        std::vector<std::string> section0;
    };
    const std::vector<Case> cases = {
        {{}, {"YTOtherAccount"}},
        {{"alice"}, {"YTOtherAccount", "YTRemoveAccount"}},
        {{"alice", "bob", "carol"}, {"YTOtherAccount", "YTRemoveAccount"}},
    };
    for (const Case& c : cases) {
        storeAccounts(c.stored);
        auto menu = pf::make<WQUYTAccountsMenuController>();
        ui().pushController(menu);
        ui().settle();
        GXListView& list = *menu->menuView()->list();
        std::vector<std::string> rows;
        for (int32_t row = 0; row < *menu->listNumberOfRowsInSection(list, 0); ++row) rows.push_back(text(list, *menu, 0, row));
        EXPECT_EQ(rows, c.section0);
        ASSERT_EQ(menu->listNumberOfRowsInSection(list, 1), int32_t(c.stored.size()));
        EXPECT_EQ(bool(*menu->listSectionHeaderForSection(list, 1)), !c.stored.empty());
        EXPECT_FALSE(*menu->listSectionHeaderForSection(list, 0));
        for (size_t row = 0; row < c.stored.size(); ++row) {
            EXPECT_EQ(text(list, *menu, 1, int32_t(row)), c.stored[row]);
            EXPECT_EQ(menu->listItemIDForIndexPath(list, *pf::IndexPath::make(1, int32_t(row))), c.stored[row]);
            auto found = menu->listIndexPathForItemID(list, c.stored[row]);
            ASSERT_TRUE(found && *found);
            EXPECT_EQ((*found)->row(), int32_t(row));
        }
        EXPECT_FALSE(*menu->listIndexPathForItemID(list, "nobody"));
        EXPECT_FALSE(menu->listItemIDForIndexPath(list, *pf::IndexPath::make(0, 0)));
        popToRoot();
    }
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, WithoutStoredAccountsTheMenuSignsInAtOnceAndLeavesWithACancel) {
    size_t depth = ui().stack().controllers().size();
    auto menu = pf::make<WQUYTAccountsMenuController>();
    ui().pushController(menu);
    ui().settle();
    EXPECT_EQ(stackIDs().back(), "sign-in:");
    EXPECT_TRUE(menu->isHidden());
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().size(), depth);
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, WithStoredAccountsACancelledSignInComesBackAndASignInSwapsInTheAccount) {
    storeAccounts({"alice", "bob"});
    auto menu = pf::make<WQUYTAccountsMenuController>();
    ui().pushController(menu);
    ui().settle();
    GXListView& list = *menu->menuView()->list();
    ASSERT_TRUE(list.selectedIndexPath());
    EXPECT_EQ(list.selectedIndexPath()->section(), 1);
    EXPECT_EQ(list.selectedIndexPath()->row(), 0);

    menu->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(1, 1).get());
    ui().settle();
    EXPECT_EQ(stackIDs().back(), "sign-in:bob");
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(stackIDs().back(), "yt-accounts-menu");
    EXPECT_FALSE(menu->isHidden());

    menu->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(1, 0).get());
    ui().settle();
    signIn("alice");
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(stackIDs(), (std::vector<std::string>{"yt-main", "account-features"}));
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, RemovingTheLastAccountLeavesTheMenuWithItsFirstRowOnly) {
    storeAccounts({"alice"});
    auto menu = pf::make<WQUYTAccountsMenuController>();
    ui().pushController(menu);
    ui().settle();
    GXListView& list = *menu->menuView()->list();
    menu->listDidSelectItemAtIndexPath(list, pf::IndexPath::make(0, 1).get());
    ui().settle();
    auto removal = pf::dynamicCast<WQUYTRemoveAccountMenuController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(removal);
    GXListView& names = *removal->menuView()->list();
    EXPECT_EQ(removal->listNumberOfRowsInSection(names, 0), 1);
    EXPECT_EQ(text(names, *removal, 0, 0), "alice");
    removal->listDidSelectItemAtIndexPath(names, pf::IndexPath::make(0, 0).get());
    EXPECT_TRUE(YTAccountManager::allAccounts().empty());
    ui().settle();
    EXPECT_EQ(stackIDs().back(), "yt-accounts-menu");
    EXPECT_EQ(menu->listNumberOfRowsInSection(list, 0), 1);
    EXPECT_EQ(menu->listNumberOfRowsInSection(list, 1), 0);
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, TheVideoMenusNeedASignedInAccount) {
    auto options = pf::make<WQUYTOptionsMenuController>(video(WQUYTFeedTypeFeatured), nullptr);
    ui().pushController(options);
    ui().settle();
    EXPECT_EQ(stackIDs().back(), "sign-in:");
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, FavouriteOutcomesOfTheOptionsMenu) {
    signIn("alice");
    struct Case {
        int32_t feed;  // featured videos are not alice's favourites, her favourites are
        int status;    // 0: the stand-in's own answer
        bool favoriteAfter;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {WQUYTFeedTypeFeatured, 0, true, {}},
        {WQUYTFeedTypeFeatured, 400, false, {}},
        {WQUYTFeedTypeFeatured, 500, false, {"YTOptionsSaveToFavorites/YTServerError"}},
        {WQUYTFeedTypeFavorites, 0, false, {}},
        {WQUYTFeedTypeFavorites, 500, true, {"YTOptionsRemoveFromFavorites/YTServerError"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        pf::Ref<WQUYTMediaAsset> asset = video(c.feed, i);  // one the earlier cases left alone
        ASSERT_TRUE(asset);
        bool saving = !asset->isFavorite();
        ASSERT_EQ(saving, c.feed == WQUYTFeedTypeFeatured);
        pf::Value rules = pf::Value::dictionary();
        std::string route = saving ? "POST /v1/me/favorites" : "DELETE /v1/me/favorites/" + *asset->assetID();
        if (c.status) rules.setObjectForKey(pf::Value::dictionary({{"status", c.status}}), route);
        service.setScript(scriptWith(rules));
        auto options = pf::make<WQUYTOptionsMenuController>(asset, nullptr);
        ui().pushController(options);
        ui().settle();
        GXListView& list = *options->menuView()->list();
        EXPECT_EQ(text(list, *options, 0, 1), saving ? "YTOptionsSaveToFavorites" : "YTOptionsRemoveFromFavorites");
        list.selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
        ui().settle();
        select(list, *options, 1);
        auto* row = dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*pf::IndexPath::make(0, 1)));
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->accessories().count(kWQUYTAccessorySpinner));
        ASSERT_TRUE(waitFor([&] { return options->documentLoader()->documentsBeingLoaded().empty(); }));
        EXPECT_EQ(asset->isFavorite(), c.favoriteAfter) << i;
        EXPECT_EQ(alerts(), c.alerts) << i;
        if (c.alerts.empty()) {
            auto* reloaded = dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*pf::IndexPath::make(0, 1)));
            ASSERT_TRUE(reloaded);
            EXPECT_FALSE(reloaded->accessories().count(kWQUYTAccessorySpinner));
            EXPECT_EQ(reloaded->text(), c.favoriteAfter ? "YTOptionsRemoveFromFavorites" : "YTOptionsSaveToFavorites");
        }
        popToRoot();
    }
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, AFlagAndARatingAreSentOnceAndAskedAgainOnlySoundTheLimit) {
    signIn("alice");
    pf::Ref<WQUYTMediaAsset> asset = video(WQUYTFeedTypeFeatured);
    auto options = pf::make<WQUYTOptionsMenuController>(asset, nullptr);
    ui().pushController(options);
    ui().settle();
    GXListView& list = *options->menuView()->list();
    select(list, *options, 2);
    EXPECT_EQ(text(list, *options, 0, 2), "YTOptionsFlagSent");
    select(list, *options, 2);
    EXPECT_EQ(ui().soundsPlayed().back(), 18);
    ASSERT_TRUE(waitFor([&] { return options->documentLoader()->documentsBeingLoaded().empty(); }));
    const std::string complaint = "/v1/videos/" + *asset->assetID() + "/complaint";
    EXPECT_EQ(service.requestsTo(complaint).size(), 1u);

    // A failing rating still closes the menu and counts as sent.
    service.setScript(scriptWith(pf::Value::dictionary(
        {{"POST /v1/videos/" + *asset->assetID() + "/rating", pf::Value::dictionary({{"status", 500}})}})));
    select(list, *options, 0);
    ui().settle();
    auto rate = pf::dynamicCast<WQUYTRateMenuController>(pf::Ref<GXController>(ui().stack().peekController()));
    ASSERT_TRUE(rate);
    EXPECT_TRUE(rate->menuView()->descriptionControl());
    GXListView& thumbs = *rate->menuView()->list();
    ui().stack().pushController(pf::make<GXViewController>());  // something over it stays
    ui().settle();
    select(thumbs, *rate, 0);
    select(thumbs, *rate, 1);
    ASSERT_TRUE(waitFor([&] { return options->isRated(); }));
    EXPECT_EQ(service.requestsTo("/v1/videos/" + *asset->assetID() + "/rating").size(), 1u);
    EXPECT_EQ(count(kYTSubmittedRatingNotification), 1u);
    EXPECT_TRUE(screensOf<WQUYTRateMenuController>().empty());
    EXPECT_FALSE(pf::dynamicCast<WQUYTOptionsMenuController>(pf::Ref<GXController>(ui().stack().peekController())));
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(text(list, *options, 0, 0), "YTOptionsRatingSent");
    select(list, *options, 0);
    EXPECT_EQ(ui().soundsPlayed().back(), 18);
    EXPECT_TRUE(screensOf<WQUYTRateMenuController>().empty());
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, WithoutTheInternetTheRatingMenuIgnoresTheChoice) {
    signIn("alice");
    pf::Ref<WQUYTMediaAsset> asset = video(WQUYTFeedTypeFeatured);
    auto rate = pf::make<WQUYTRateMenuController>(asset, nullptr);
    ui().pushController(rate);
    ui().settle();
    pf::NetworkUtilities::setAvailabilityForTesting(true, false);
    select(*rate->menuView()->list(), *rate, 0);
    EXPECT_TRUE(rate->documentLoader()->documentsBeingLoaded().empty());
    pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    select(*rate->menuView()->list(), *rate, 0);
    EXPECT_EQ(rate->documentLoader()->documentsBeingLoaded().size(), 1u);
}

TEST_F(WQUYTAccountOptionsRatingMenusTest, TheCentredMenuPutsTheDescriptionUnderTheHeaderOverTheDimmedBlurredFrame) {
    auto view = pf::make<WQUYTCenteredMenuView>();
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(std::string("A video"));
    view->setListHeader(header);
    view->setMenuDescription(std::string("Choose a rating."));
    auto frame = KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(4, 2, std::vector<uint32_t>(8, 0xff808080u).data()), false);
    view->setBackgroundImage(frame);
    view->setFrame(pf::Rect(0, 0, 1280, 720));
    view->layoutSubcontrols();
    // The view's origin is its bottom-left corner.
    pf::Rect h = view->listHeader()->frame();
    pf::Rect d = view->descriptionControl()->frame();
    pf::Rect list = view->listFrame();
    EXPECT_DOUBLE_EQ(d.origin.y + d.size.height, std::round(h.origin.y - 0.02 * 720));
    EXPECT_DOUBLE_EQ(list.origin.y + list.size.height, h.origin.y - d.size.height - 93);
    EXPECT_DOUBLE_EQ(d.origin.x, std::round((1280 - d.size.width) * 0.5));
    GXImageControl* background = view->backgroundImageControl();
    ASSERT_TRUE(background);
    EXPECT_EQ(view->subviews().front().get(), static_cast<GXControl*>(background));
    EXPECT_EQ(view->backgroundImage().get(), frame.get());
    pf::Value filters = background->layer()->filters();
    ASSERT_EQ(filters.count(), 1u);
    auto blur = pf::dynamicCast<pf::LayerFilter>(filters[size_t(0)].objectValue());
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->type(), pf::LayerFilter::kGaussianBlur);
    EXPECT_DOUBLE_EQ(blur->valueForKey("inputRadius").doubleValue(), 9.0);
    view->setMenuDescription(std::nullopt);
    view->setBackgroundImage(nullptr);
    EXPECT_FALSE(view->descriptionControl());
    EXPECT_FALSE(view->backgroundImageControl());
}

}  // namespace
