// The favourite rows and previews of store item pages, the provider of favourites, and what
// Select on a subscription row or a favourites poster does, over the real managers signed in to
// the stand-in store.
#include "channels/pages/KRXCatalogApplianceController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/store/QVURLRequestProperties.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcasts/favorites/KRXWishListSelectionHandler.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcastscreens/KRXFavoritesControlFactory.h"
#include "podcastscreens/KRXFavoritesProvider.h"
#include "podcastscreens/KRXFavoritesSelectionHandler.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXPodcastSubscriptionSelectionHandler.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"
#include "tests/podcastscreens/PodcastScreensTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXGridControl.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"
#include "ui/lists/GXMetadataPreviewControl.h"

#include <cmath>

namespace {

// Every test starts signed in, with the favourites manager running and one list standing in as the
// requester. The podcast manager is not started here, so a test that subscribes or unsubscribes
// has to call `startPodcasts()` itself before it builds a row.
class KRXFavoriteRowsTest : public podtest::PodcastScreensTest {
protected:
    void SetUp() override {
        PodcastScreensTest::SetUp();
        signIn();
        startFavorites();
        factory = KRXFavoritesControlFactory::factory();
        list = pf::make<GXListControl>();
    }
    // Asks on behalf of `list`, because the factory decides by the requester as well as by the
    // item. The cast makes a control of another class come back as null, so a test should assert
    // the row before it reads from it.
    pf::Ref<GXMenuItem> rowFor(const pf::Value& item) {
        return pf::dynamicCast<GXMenuItem>(factory->controlForData(item, nullptr, list.get()));
    }
    // Adds a poster address inside the item's favourite link. The changed link is set back under
    // its key, so the result does not depend on `link` sharing storage with the item.
    static pf::Value withArtwork(pf::Value item) {
        pf::Value link = item["krx-favorite-link-20"];
        link.setObjectForKey(pf::Value::array({pf::Value::dictionary({{"url", "https://art.test/poster.jpg"}})}), "artwork-urls");
        item.setObjectForKey(link, "krx-favorite-link-20");
        return item;
    }

    pf::Ref<KRXFavoritesControlFactory> factory;
    pf::Ref<GXListControl> list;
};

// Each case puts its item into the wanted state first and only then asks for the row, since the
// text and the attached favourite are read from a row built after the save. All cases share the
// same managers, so each needs an id of its own: a repeated id would inherit the saved state of an
// earlier case.
TEST_F(KRXFavoriteRowsTest, TheRowFollowsTheItemTypeAndWhetherItIsSaved) {
    startPodcasts();
    enum class Handler { Subscription, WishList, Catalog };
    struct Case {
        const char* type;
        const char* id;
        bool saved;
        const char* text;
        Handler handler;
        bool smallRow;
    };
    const Case cases[] = {
        {"podcast", "1001", false, "PodcastSubscribe", Handler::Subscription, false},
        {"podcast", "1002", true, "PodcastUnsubscribe", Handler::Subscription, false},
        {"movie", "501", false, "WishListAdd", Handler::WishList, true},
        {"movie", "502", true, "WishListRemove", Handler::WishList, true},
        {"album", "801", false, "AddToFavorites", Handler::Catalog, false},
        {"tv-season", "802", true, "RemoveFromFavorites", Handler::Catalog, false},
        {"album", "803", true, "RemoveFromFavorites", Handler::Catalog, false},
        {"album", "804", false, "AddToFavorites", Handler::Catalog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.id);
        const pf::Value item = catalogItem(c.type, c.id);
        if (c.saved) {
            // The three branches make different favourite classes, so each is converted to the
            // common base reference to give the conditional expression a single type.
            pf::Ref<KRXFavorite> record = std::string(c.type) == "podcast"  ? pf::Ref<KRXFavorite>(podtest::podcastFavorite(c.id))
                                          : std::string(c.type) == "movie" ? pf::Ref<KRXFavorite>(KRXWishListFavorite::initWithCatalogItem(item))
                                                                           : pf::Ref<KRXFavorite>(KRXStoreFavorite::initWithCatalogItem(item));
            if (std::string(c.type) == "podcast") {
                // Subscribing goes through the podcast manager and finishes later, unlike `save()`
                // below. Waiting until the id has no status in flight keeps the row from being
                // built halfway through the change. The manager takes podcast ids as numbers,
                // hence the conversion.
                podcasts->subscribe(record);
                ASSERT_TRUE(spin([&] { return !podcasts->hasInflightStatusForItemID(std::stoll(c.id)); }));
            } else {
                record->save();
            }
        }
        auto row = rowFor(item);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(), c.text);
        // A favourite is attached to unsaved items too, so this holds for every case. Only saved
        // catalog items go on to the stricter check that the row holds the manager's own record
        // and not a second one made from the item.
        EXPECT_TRUE(row->object().objectValueAs<KRXFavorite>());
        if (c.saved && c.handler == Handler::Catalog) {
            EXPECT_EQ(row->object().objectValueAs<KRXFavorite>(), favorites->favoriteForItemID(c.id)) << "the saved record itself";
        }
        // Holds the handler for the rest of the pass, because the casts below yield plain pointers
        // that own nothing.
        pf::IRef<GXSelectionHandler> handler = row->selectionHandler();
        switch (c.handler) {
        case Handler::Subscription: {
            auto* subscription = dynamic_cast<KRXPodcastSubscriptionSelectionHandler*>(handler.get());
            ASSERT_TRUE(subscription);
            // The handler must know the list that asked for the row, which is the requester
            // `rowFor` passes to the factory.
            EXPECT_EQ(subscription->selectionRequester().get(), list.get());
            break;
        }
        case Handler::WishList:
            EXPECT_TRUE(dynamic_cast<KRXWishListSelectionHandler*>(handler.get()));
            break;
        case Handler::Catalog:
            // Albums and TV seasons share the agent's one handler, so this compares identity, not
            // class. The cast brings both sides to the same base pointer type before they are
            // compared.
            EXPECT_EQ(handler.get(), static_cast<GXSelectionHandler*>(KRXMusicStoreCatalogAgent::catalogHandler().get()));
            break;
        }
        // Only movie rows force a height. For the other types 0 is expected, meaning that none is
        // forced.
        EXPECT_NEAR(row->forcedHeight(), c.smallRow ? 43.6 : 0, 0.01);
    }
}

TEST_F(KRXFavoriteRowsTest, OnlyCatalogItemsAskedForByListsGetControls) {
    EXPECT_FALSE(factory->controlForData(pf::Value("not an item"), nullptr, list.get()));
    // An album does get a row when a list asks, so in this check and the next it is the requester
    // alone, a plain control or none, that makes the factory refuse.
    EXPECT_FALSE(factory->controlForData(catalogItem("album", "1"), nullptr, pf::make<GXControl>().get()));
    EXPECT_FALSE(factory->controlForData(catalogItem("album", "1"), nullptr, nullptr));
}

TEST_F(KRXFavoriteRowsTest, ATitleColourTintsTheRow) {
    struct Case {
        const char* color;
        bool tinted;
    };
    // A colour counts only as `#` followed by six hex digits. The three bad values each break one
    // part of that: no `#`, five digits, and a `Z` among the digits. A bad colour costs the row
    // its tint but not its existence.
    for (const Case& c : {Case{"#336699", true}, Case{"336699", false}, Case{"#33669", false}, Case{"#33669Z", false}}) {
        SCOPED_TRACE(c.color);
        pf::Value item = catalogItem("album", "9");
        item.setObjectForKey(pf::Value::dictionary({{"title-color", c.color}}), "uber");
        auto row = rowFor(item);
        ASSERT_TRUE(row);
        const pf::Value filters = row->layer()->filters();
        ASSERT_EQ(filters.count(), c.tinted ? 1u : 0u);
        if (!c.tinted) continue;
        auto filter = filters[0].objectValueAs<pf::LayerFilter>();
        ASSERT_TRUE(filter);
        EXPECT_EQ(filter->name(), "tint");
        EXPECT_EQ(filter->type(), pf::LayerFilter::kMultiplyColor);
        auto color = filter->valueForKey("inputColor").objectValueAs<PFColor>();
        ASSERT_TRUE(color);
        // Each pair of hex digits becomes a fraction of 255: 0x33 is 51, giving 0.2 for red, and
        // 0x99 is 153, giving 0.6 for blue.
        EXPECT_NEAR(color->red(), 0x33 / 255.0, 1e-6);
        EXPECT_NEAR(color->blue(), 0x99 / 255.0, 1e-6);
    }
    EXPECT_EQ(rowFor(catalogItem("album", "10"))->layer()->filters().count(), 0u);
}

TEST_F(KRXFavoriteRowsTest, GridsAskTheHeightOfAFavouritesPoster) {
    auto grid = pf::make<GXGridControl>();
    auto movie = KRXWishListFavorite::initWithCatalogItem(catalogItem("movie", "1"));
    struct Case {
        const char* what;
        pf::Value datum;
        GXControl* requester;
        double height;
    };
    // Heights are fractions of the 720-line screen: 0.285 gives 205.2 for movies and 0.215 gives
    // 154.8 for TV seasons and podcasts. A saved favourite and a catalog item of the same type get
    // the same height. The answer is 0 when the requester is not a grid or the datum is no
    // favourite.
    const Case cases[] = {
        {"movie favourite", pf::Value(pf::Ref<pf::Object>(movie)), grid.get(), 0.285 * 720},
        {"movie item", catalogItem("movie", "2"), grid.get(), 0.285 * 720},
        {"tv season item", catalogItem("tv-season", "3"), grid.get(), 0.215 * 720},
        {"podcast item", catalogItem("podcast", "1001"), grid.get(), 0.215 * 720},
        {"a list asks", catalogItem("movie", "4"), list.get(), 0},
        {"not a favourite", pf::Value(7), grid.get(), 0},
    };
    for (const Case& c : cases) EXPECT_NEAR(factory->heightForControlForData(c.datum, c.requester), c.height, 0.01) << c.what;
}

TEST_F(KRXFavoriteRowsTest, PreviewsShowTVSeasonsWithOffersAndPodcasts) {
    auto mediaList = pf::make<GXMediaListControl>();
    pf::Value season = withArtwork(catalogItem("tv-season", "40"));
    // Starts from the season above and adds only the offers, so the two cases differ in nothing
    // else. The first case relies on `season` itself staying without offers.
    pf::Value seasonWithOffers = season;
    seasonWithOffers.setObjectForKey(pf::Value::array({pf::Value::dictionary({{"title", "Season 1"}, {"description", "All of it"}})}), "offers");
    enum class Kind { None, LongDescription, Metadata };
    struct Case {
        const char* what;
        pf::Value item;
        Kind kind;
    };
    const Case cases[] = {
        {"season without offers", season, Kind::None},
        {"season with offers", seasonWithOffers, Kind::LongDescription},
        {"podcast", withArtwork(catalogItem("podcast", "1001")), Kind::Metadata},
        {"podcast without artwork", catalogItem("podcast", "1002"), Kind::None},
        {"movie", withArtwork(catalogItem("movie", "41")), Kind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Ref<GXControl> preview = factory->controlForData(c.item, nullptr, mediaList.get());
        switch (c.kind) {
        case Kind::None:
            EXPECT_FALSE(preview);
            break;
        case Kind::LongDescription:
        case Kind::Metadata: {
            auto* base = dynamic_cast<GXBaseMetadataPreviewControl*>(preview.get());
            ASSERT_TRUE(base);
            // Both classes are tested for both kinds, so a preview has to be of the expected class
            // and must not also be of the other one.
            EXPECT_EQ(dynamic_cast<GXMetadataLongDescriptionPreviewControl*>(base) != nullptr, c.kind == Kind::LongDescription);
            EXPECT_EQ(dynamic_cast<GXMetadataPreviewControl*>(base) != nullptr, c.kind == Kind::Metadata);
            EXPECT_TRUE(base->showsMetadataImmediately());
            EXPECT_TRUE(base->metadataProvider());
            break;
        }
        }
    }
}

TEST_F(KRXFavoriteRowsTest, TheProviderPassesOnChangesOfStoreFavourites) {
    auto a = KRXStoreFavorite::initWithCatalogItem(catalogItem("tv-season", "1"));
    auto b = KRXStoreFavorite::initWithCatalogItem(catalogItem("tv-season", "2"));
    auto provider = KRXFavoritesProvider::providerWithFavorites({a, b});
    EXPECT_EQ(provider->dataCount(), 2);
    EXPECT_EQ(provider->dataAtIndex(1).objectValueAs<KRXStoreFavorite>().get(), b.get());
    EXPECT_TRUE(provider->dataAtIndex(2).isNull());
    EXPECT_TRUE(dynamic_cast<KRXFavoritesControlFactory*>(provider->controlFactory().get()));
    int modified = 0;
    // Observes this provider alone, so notifications from other providers are not counted. Nothing
    // turns the main loop between the post and the check, so the provider has to pass the change
    // on during the post itself.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXProviderItemsModifiedNotification, provider.get(), nullptr, [&](pf::Notification*) { ++modified; });
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreFavoriteItemsChangedNotification, a.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    EXPECT_EQ(modified, 1);

    // Only `a` is saved, so the providers that read the manager count one favourite, while the
    // provider above was handed both directly.
    a->save();
    EXPECT_EQ(KRXFavoritesProvider::providerWithItemType(4)->dataCount(), 1);
    EXPECT_EQ(KRXFavoritesProvider::provider()->dataCount(), 1);
}

TEST_F(KRXFavoriteRowsTest, SelectOnASubscriptionRowSubscribesAndUnsubscribes) {
    startPodcasts();
    auto row = rowFor(catalogItem("podcast", "1001"));
    ASSERT_TRUE(row);
    pf::IRef<GXSelectionHandler> handler = row->selectionHandler();
    struct Step {
        bool subscribed;
        const char* text;
    };
    // The same row is selected twice. Its text must change at once, before the service has
    // answered, while the manager's own state is read after the wait. That wait also keeps the
    // second select from starting while the first change is still in flight.
    for (const Step& step : {Step{true, "PodcastUnsubscribe"}, Step{false, "PodcastSubscribe"}}) {
        EXPECT_TRUE(handler->handleSelectionForControl(*row));
        EXPECT_EQ(row->text(), step.text);
        ASSERT_TRUE(spin([&] { return !podcasts->hasInflightStatusForItemID(1001); }));
        EXPECT_EQ(podcasts->isSubscribedToItemID(1001), step.subscribed);
    }
    auto stranger = pf::make<GXMenuItem>();
    EXPECT_FALSE(handler->handleSelectionForControl(*stranger));
}

TEST_F(KRXFavoriteRowsTest, SelectAndPlayOnAPosterOpenTheStorePageWithoutPlaying) {
    auto handler = KRXFavoritesSelectionHandler::sharedInstance();
    auto favorite = KRXStoreFavorite::initWithCatalogItem(catalogItem("tv-season", "44"));
    auto poster = GXPosterControl::posterButtonWithImageProxyTitle(nullptr, nullptr);
    poster->setObject(pf::Value(pf::Ref<pf::Object>(favorite)));
    ui().pushController(pf::make<GXController>());
    ui().settle();
    for (bool play : {false, true}) {
        SCOPED_TRACE(play ? "play" : "select");
        // Counted anew on each pass, because the page opened by the first pass stays on the stack
        // under the second.
        const size_t before = ui().stack().count();
        EXPECT_TRUE(play ? handler->handlePlayForControl(*poster) : handler->handleSelectionForControl(*poster));
        ui().runUntilIdle();
        ASSERT_EQ(ui().stack().count(), before + 1);
        auto* page = dynamic_cast<KRXCatalogApplianceController*>(ui().stack().peekController());
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->autoPlay());
        auto request = page->storeObject().objectValueAs<QVURLRequestProperties>();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->url().absoluteString(), "https://store.test/tv-season/44");
    }
    // A poster that carries no object has no page to open, so the handler reports the selection as
    // not handled.
    EXPECT_FALSE(handler->handleSelectionForControl(*pf::make<GXPosterControl>()));
}

}  // namespace

namespace {

// The same rows on a 1080-line screen.
class KRXFavoriteRowsAt1080Test : public KRXFavoriteRowsTest {
protected:
    // The test framework constructs the fixture before it calls `SetUp`, so the size is already
    // chosen when the inherited set-up runs.
    KRXFavoriteRowsAt1080Test() { useSize(1920, 1080); }
};

TEST_F(KRXFavoriteRowsAt1080Test, SizesFollowTheScreensHeight) {
    auto row = rowFor(catalogItem("movie", "1"));
    ASSERT_TRUE(row);
    // 43.6 design points are 65.4 screen points here, which the screen's scaling rounds up.
    EXPECT_EQ(row->forcedHeight(), std::ceil(43.6 * 1.5));
    auto grid = pf::make<GXGridControl>();
    // Poster heights keep their fractions, unlike the row height above: 307.8 for movies here and
    // 232.2 for podcasts.
    EXPECT_NEAR(factory->heightForControlForData(catalogItem("movie", "2"), grid.get()), 0.285 * 1080, 0.01);
    EXPECT_NEAR(factory->heightForControlForData(catalogItem("podcast", "3"), grid.get()), 0.215 * 1080, 0.01);
}

}  // namespace
