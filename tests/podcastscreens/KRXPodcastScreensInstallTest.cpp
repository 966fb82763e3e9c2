// What the program's start-up wires in for the podcast screens: the channel's root screen, and
// the favourite button and row channel pages make through their seam, made as the channel
// control factory makes them.
#include "channels/screens/KRXFavoriteButtonMakerInterface.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/script/KRXNativeMerchant.h"
#include "merchants/KRXVendorBag.h"
#include "podcasts/favorites/KRXAddToFavoritesButtonControl.h"
#include "podcasts/favorites/KRXAddToFavoritesMenuItem.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcastscreens/KRXPodcastScreensInstall.h"
#include "podcastscreens/PodcastsMainController.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "tests/podcastscreens/PodcastScreensTestSupport.h"
#include "ui/controls/GXButtonControl.h"
#include "platform/graphics/AttributedString.h"

namespace {

// Runs the podcast screens' installer over a signed-in fixture, then asks for screens and controls
// through the merchant and the control factory that channel pages go through. The favourites
// manager is started before the install, so the installed pieces find it in place. The tests pass
// in plain dictionaries and a merchant built from an identifier alone, and judge the result by its
// dynamic type and a few texts. What the install sets up is reached through static calls, so it is
// taken down again before the base fixture drops the managers.
class KRXPodcastScreensInstallTest : public podtest::PodcastScreensTest {
protected:
    void SetUp() override {
        PodcastScreensTest::SetUp();
        signIn();
        startFavorites();
        KRXInstallPodcastScreens();
    }
    void TearDown() override {
        // The shared maker and the registered screens do not belong to the fixture object. Left in
        // place, they would still answer the next test in the same process.
        KRXFavoriteButtonMakerInterface::setShared(nullptr);
        KRXNativeMerchant::unregisterAllScreensForTesting();
        PodcastScreensTest::TearDown();
    }
    static pf::Ref<GXMerchant> channel(const char* identifier) {
        return pf::make<GXMerchant>(
            GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", identifier}}), false)));
    }
};

TEST_F(KRXPodcastScreensInstallTest, ThePodcastsChannelOpensOnItsRootScreen) {
    auto merchant = pf::make<KRXNativeMerchant>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "internet-podcasts"}}), false)));
    EXPECT_TRUE(dynamic_cast<PodcastsMainController*>(merchant->rootController().get()));
}

TEST_F(KRXPodcastScreensInstallTest, StorePagesGetTheFavouriteRowAndTheWishListButton) {
    // The row names its favourite in its "favorite" dictionary, and only the store's pages get it.
    pf::Value row = pf::Value::dictionary(
        {{"type", "add-to-favorites"},
         {"item-id", "1"},
         {"favorite", pf::Value::dictionary({{"item-id", "4242"}, {"title", "A show"}})}});
    // The same row is asked for twice, with only the merchant's identifier changed: "lmrs" gives
    // the menu item and "demo-1" gives null, so the merchant decides here and not the row. The
    // item-id checked is the inner 4242, not the row's own 1.
    auto made = pf::dynamicCast<KRXAddToFavoritesMenuItem>(KRXFeedControlFactory::controlForDictionaryMerchant(row, channel("lmrs")));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text(), "AddToFavorites");
    ASSERT_TRUE(made->favorite());
    EXPECT_EQ(made->favorite()->itemID(), "4242");
    EXPECT_FALSE(KRXFeedControlFactory::controlForDictionaryMerchant(row, channel("demo-1")));

    struct Case {
        const char* what;
        pf::Value favorite;
        bool made;
    };
    // The second case makes a favourite from movie 78 and turns it back into its dictionary, so
    // the button has to accept the stored form as well as the catalog form.
    const Case cases[] = {
        {"a movie of the store", catalogItem("movie", "77", "Movie"), true},
        {"a stored wish-list record", KRXWishListFavorite::initWithCatalogItem(catalogItem("movie", "78"))->dictionaryRepresentation(), true},
        {"not a movie", catalogItem("album", "79"), false},
        {"nothing", pf::Value(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Value page = pf::Value::dictionary({{"type", "add-to-favorites-action-button"}});
        // A null favourite is left out instead of being stored, so the "nothing" case asks for a
        // page that has no "favorite" key at all.
        if (!c.favorite.isNull()) page.setObjectForKey(c.favorite, "favorite");
        auto button = pf::dynamicCast<KRXAddToFavoritesButtonControl>(
            KRXFeedControlFactory::controlForDictionaryMerchant(page, channel("lmrs")));
        EXPECT_EQ(button != nullptr, c.made);
        if (!button) continue;
        EXPECT_TRUE(button->merchant());
        EXPECT_EQ(button->subtitle() ? button->subtitle()->string() : "", "WishlistAddButtonTitle");
    }
}

}  // namespace
