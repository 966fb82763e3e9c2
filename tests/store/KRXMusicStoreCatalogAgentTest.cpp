/*
 * Exercises the store's catalog agent, from lookups on plain dictionaries up to its part in the
 * player's screens. Selections go through the agent's shared handler to a recorder of flows, and
 * pages and playback go through the shared screens to another recorder. Both recorders keep one
 * entry for a call, and a test compares the whole list, so order, context and left-out calls are
 * checked together. Handler, screens and installed agent outlive a test, so what a test sets there
 * it must clear again. The two fixtures near the end install the agent as start-up does and watch
 * the wait screen's artwork and the handler's context.
 */
#include "channels/pages/KRXCatalogAgent.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/playback-ui/GXMediaPlayerWaitControl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "store/catalog/KRXBlueDotUtilities.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreCatalogRefreshTask.h"
#include "store/catalog/KRXMusicStoreCatalogScreens.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "ui/controllers/GXController.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

// The smallest item the agent can tell apart: a dictionary with nothing but its type.
pf::Value item(const char* type) { return pf::Value::dictionary({{"type", type}}); }

TEST(KRXMusicStoreCatalogAgentTest, ItemTypesFollowTheTypeTable) {
    struct Case {
        pf::Value item;
        int64_t type;
    };
    // An unknown type falls back to the page type, so "hologram" with a "grid" page gives 12. The
    // fallback needs a type to be there: the same page type alone gives 0. A type that is the
    // number 3 is not taken as the code for a movie, and values that are no dictionary give 0 as
    // well.
    const Case cases[] = {
        {item("movie"), 3},
        {item("tv-episode"), 5},
        {item("link"), 11},
        {item("video-asset"), 24},
        {item("event-media-asset"), 24},
        {item("movie-bundle"), 25},
        {pf::Value::dictionary({{"type", "hologram"}, {"page-type", "grid"}}), 12},
        {item("hologram"), 0},
        {pf::Value::dictionary({{"page-type", "grid"}}), 0},
        {pf::Value::dictionary({{"type", 3}}), 0},
        {pf::Value("movie"), 0},
        {pf::Value(), 0},
    };
    // The item's description goes into the message, as the rows have no names of their own.
    for (const auto& c : cases) EXPECT_EQ(KRXMusicStoreCatalogAgent::itemType(c.item), c.type) << c.item.description();
}

TEST(KRXMusicStoreCatalogAgentTest, TextAlignmentsFromTheirNames) {
    EXPECT_EQ(textAlignmentFromString("center"), 2);
    EXPECT_EQ(textAlignmentFromString("right"), 1);
    EXPECT_EQ(textAlignmentFromString("left"), 0);
    EXPECT_EQ(textAlignmentFromString(std::nullopt), 0);
    // Names are matched with their case, so "Center" falls to the same default as a missing name.
    EXPECT_EQ(textAlignmentFromString("Center"), 0);
}

TEST(KRXMusicStoreCatalogAgentTest, LeafItemsFollowNestedItems) {
    pf::Value a = pf::Value::dictionary({{"id", "A"}});
    pf::Value b = pf::Value::dictionary({{"id", "B"}});
    // The inner dictionary has items of its own, so it is replaced by its child B and is not
    // listed itself. The string between them is skipped.
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({a, "not a dictionary", pf::Value::dictionary({{"items", pf::Value::array({b})}})})}});
    EXPECT_EQ(KRXMusicStoreCatalogAgent::allLeafItemsForItem(page), pf::Value::array({a, b}));
    // An item without nested items is its own only leaf, so the result is a list of one and not an
    // empty list.
    EXPECT_EQ(KRXMusicStoreCatalogAgent::allLeafItemsForItem(a), pf::Value::array({a}));
}

TEST(KRXMusicStoreCatalogAgentTest, PagesNeedingALaterVersionNameTheirUpdate) {
    // Starts with a URL in place to show that a compatible page clears the out parameter and does
    // not leave the caller's old value there.
    pf::URL redirect = pf::URL::URLWithString("https://stale.example/");
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(pf::Value::dictionary(), &redirect));
    EXPECT_TRUE(redirect.isNull());
    // The minimum is inclusive: a page asking for exactly the running version is compatible.
    std::string version = QVDevice::softwareVersion();
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(
        pf::Value::dictionary({{"minimum-required-version", version}}), &redirect));
    // "10.0" is later than "9.0" although it sorts earlier as text.
    pf::Value later = pf::Value::dictionary({{"minimum-required-version", "10" + version}});
    // The digits are put in front of the running version: were that 9.0, the page would ask for
    // 109.0, which is the larger number but sorts before 9.0 as text.
    later.setObjectForKey("https://update.example/box", "update-url");
    EXPECT_FALSE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(later, &redirect));
    EXPECT_EQ(redirect.absoluteString(), "https://update.example/box");
    // A page can be refused without naming an update. The redirect must then be null, not the URL
    // left by the call before, so callers have to cope with a refusal that leads nowhere.
    later.removeObjectForKey("update-url");
    EXPECT_FALSE(KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(later, &redirect));
    EXPECT_TRUE(redirect.isNull());
}

TEST(KRXMusicStoreCatalogAgentTest, PurchaseChecksNeedAnAccountAndMarkOwnedItems) {
    vtest::TestRoot root;
    pf::Value page = pf::Value::dictionary(
        {{"items", pf::Value::array({pf::Value::dictionary({{"id", "1"}}), pf::Value::dictionary({{"id", 2}})})}});
    // The page has ids to ask about, but no account is active here, so no request is made.
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(page).empty());

    // The response speaks of the two items in different ways: id 2 is listed as purchased, and id
    // 1 has offers under its text key.
    pf::Value response = pf::Value::dictionary({{"purchased-ids", pf::Value::array({2})},
                                                {"offers", pf::Value::dictionary({{"1", pf::Value::array({"hd"})}})}});
    // The page is changed in place, and the checks below read the same value. Item 1 is not owned
    // and gets its offers even with the last argument false.
    KRXMusicStoreCatalogAgent::augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(page, response, false);
    EXPECT_FALSE(page["items"][0]["is-purchased"].boolValue());
    EXPECT_EQ(page["items"][0]["store-offers"], pf::Value::array({"hd"}));
    EXPECT_TRUE(page["items"][1]["is-purchased"].boolValue());
}

// Records what the store's screens were asked to do, with the context they saw.
class RecordingFlows final : public KRXMusicStoreCatalogFlows {
public:
    bool openItem(const pf::Value& item, const pf::Value& context) override { return note("open", item, context); }
    // The note comes first in the condition, so a refused action is still recorded. With the
    // operands swapped, a refusal would leave no entry.
    bool startOfferAction(const pf::Value& offer, const pf::Value& context) override {
        return note("action", offer, context) && purchasesPossible;
    }
    // Playing is not given a context, so null is recorded in its place.
    bool playOffer(const pf::Value& offer) override { return note("play", offer, pf::Value()); }
    // Appends one entry of name, item type and context. It returns true, so a false result from
    // the handler means that the call was stopped before the flows or that purchases were switched
    // off.
    bool note(const char* what, const pf::Value& item, const pf::Value& context) {
        calls.push_back(pf::Value::array({what, item["type"], context}));
        return true;
    }
    std::vector<pf::Value> calls;
    // Set to false to act as a store in which an offer's action cannot start.
    bool purchasesPossible = true;
};

TEST(KRXMusicStoreCatalogAgentTest, TheCatalogHandlerSelectsWithinItsApplicationContext) {
    vtest::TestRoot root;
    auto handler = KRXMusicStoreCatalogAgent::catalogHandler();
    // Each call hands out the same handler, so the flows and context set below stay on it until
    // they are cleared.
    EXPECT_EQ(handler, KRXMusicStoreCatalogAgent::catalogHandler());
    const pf::Value offer = item("dorvane-item-store-offer");
    EXPECT_FALSE(handler->handleSelectionOfItem(item("movie")));  // no store screens yet
    EXPECT_FALSE(handler->handleStoreOfferItemSelection(offer));
    EXPECT_FALSE(handler->handleStoreOfferItemPlay(offer));

    RecordingFlows flows;
    handler->setFlows(&flows);
    pf::Value context = pf::Value::dictionary({{KRXCatalogApplicationContextApplication, KRXCatalogApplicationContextApplicationQuenby}});
    handler->setApplicationContext(context);
    EXPECT_TRUE(handler->handleSelectionOfItem(item("movie")));
    EXPECT_TRUE(handler->handleStoreOfferItemSelection(offer));
    // Clearing the context affects later calls. The two entries recorded before keep the context
    // they were given.
    handler->setApplicationContext(pf::Value());
    EXPECT_TRUE(handler->handleSelectionOfItem(item("movie")));
    EXPECT_TRUE(handler->handleStoreOfferItemPlay(offer));
    // The flows' refusal comes back through the handler as false, yet the call did reach them and
    // has its entry in the list.
    flows.purchasesPossible = false;
    EXPECT_FALSE(handler->handleStoreOfferItemSelection(offer));
    // An item that is no dictionary is turned away before the flows, so it adds no entry.
    EXPECT_FALSE(handler->handleSelectionOfItem(pf::Value("no item")));

    // Controls carry their item: an offer runs its action, another item opens, no item is not handled.
    auto control = pf::make<GXControl>();
    EXPECT_FALSE(handler->handleSelectionForControl(*control));
    control->setObject(item("tv-episode"));
    EXPECT_TRUE(handler->handleSelectionForControl(*control));
    flows.purchasesPossible = true;
    // The same control now holds an offer, so selecting it starts the offer's action where the
    // episode was opened. Playing takes a path of its own.
    control->setObject(offer);
    EXPECT_TRUE(handler->handleSelectionForControl(*control));
    EXPECT_TRUE(handler->handlePlayForControl(*control));
    // The recorder lives on this function's stack while the handler lives on, so its pointer must
    // be withdrawn before the end.
    handler->setFlows(nullptr);

    // Eight entries. The three calls made before there were flows, the string item and the empty
    // control add none. The context stands in the first two alone, since it was cleared after
    // them.
    const std::vector<pf::Value> expected = {
        pf::Value::array({"open", "movie", context}),
        pf::Value::array({"action", "dorvane-item-store-offer", context}),
        pf::Value::array({"open", "movie", pf::Value()}),
        pf::Value::array({"play", "dorvane-item-store-offer", pf::Value()}),
        pf::Value::array({"action", "dorvane-item-store-offer", pf::Value()}),
        pf::Value::array({"open", "tv-episode", pf::Value()}),
        pf::Value::array({"action", "dorvane-item-store-offer", pf::Value()}),
        pf::Value::array({"play", "dorvane-item-store-offer", pf::Value()}),
    };
    EXPECT_EQ(flows.calls, expected);
}

TEST(KRXEpisodeBlueDotParametersTest, PodcastEpisodesCarryTheirPodcast) {
    pf::Value episode = pf::Value::dictionary({{"type", "podcast-episode"}, {"id", "e1"}});
    pf::Value podcast = pf::Value::dictionary(
        {{"type", "podcast"}, {"podcast-guid", "P"}, {"items", pf::Value::array({episode, episode})}});
    // Preparing gives back a copy in which each child carries its podcast under the parent key. A
    // child can then be turned into parameters on its own, without the page it came from.
    pf::Value prepared = KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(podcast);
    ASSERT_EQ(prepared["items"].count(), 2u);
    for (const auto& child : prepared["items"].arrayValue()) {
        EXPECT_EQ(child[KRXMusicStoreParentCollection]["podcast-guid"].stringValue(), "P");
        auto parameters = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(child);
        ASSERT_TRUE(parameters);
        EXPECT_EQ(parameters->podcastGUID(), "P");
    }
    EXPECT_FALSE(podcast["items"][0].containsKey(KRXMusicStoreParentCollection));  // the original is unchanged

    pf::Value movie = pf::Value::dictionary({{"type", "movie"}, {"items", pf::Value::array({episode})}});
    // Only the podcast's children are given a parent here: a movie comes back equal to what went
    // in, even with a podcast episode among its items.
    EXPECT_EQ(KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(movie), movie);
    // An item that is no podcast episode yields null instead of parameters with an empty podcast.
    EXPECT_FALSE(KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(movie));
    EXPECT_EQ(KRXBlueDotUtilities::kPodcastRedDotCount, 2147483647);
}

TEST(KRXMusicStoreCatalogAgentTest, StoreOffersWithAPreviewMakeAPreviewAsset) {
    const pf::Value movieOffer = pf::Value::dictionary({
        {"KRXMusicStoreItemActionStoreOffer", "HDBUY"},
        {"KRXMusicStoreItemActionType", 1},
        {"GXMerchantID", "lmrs"},
        {"mediaType", "movie"},
        {"preview-duration", 146355},
        {"preview-url", "http://content.example/previews/movie-1280.m4v"},
        {"type", "dorvane-item-store-offer"},
    });
    auto asset = KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer(movieOffer);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->mediaType(), GXMediaType::moviePreview());
    EXPECT_EQ(asset->mediaURL(), std::optional<std::string>("http://content.example/previews/movie-1280.m4v"));
    // The offer's 146355 is divided by a thousand: 146.355 comes out as 146.
    EXPECT_EQ(asset->duration(), 146);
    EXPECT_TRUE(asset->hasVideoContent());

    // Changes one key on a copy of the good offer, so a row differs from it in one respect and
    // rows cannot affect each other.
    auto with = [&](const char* key, pf::Value value) {
        pf::Value offer = movieOffer;
        offer.setObjectForKey(std::move(value), key);
        return offer;
    };
    // Needs a copy of its own, because the helper above can set a key but not remove one.
    pf::Value withoutPreview = movieOffer;
    withoutPreview.removeObjectForKey("preview-url");
    struct Case {
        const char* what;
        pf::Value offer;
        pf::Ref<GXMediaType> type;  // null: no asset
    };
    // The first two rows show that the preview's type follows the offer's media type. In the
    // others one thing is wrong, and that is enough for no asset: the URL is missing, is not a web
    // URL or is not a string, the kind has no preview type, or the offer is no dictionary.
    const Case cases[] = {
        {"an episode", with("mediaType", "tv-episode"), GXMediaType::TVShowPreview()},
        {"a song", with("mediaType", "song"), GXMediaType::songPreview()},
        {"no preview", withoutPreview, nullptr},
        {"a preview that is no web URL", with("preview-url", "file:///etc/passwd"), nullptr},
        {"a preview that is no string", with("preview-url", 7), nullptr},
        {"a kind without previews", with("mediaType", "pdf"), nullptr},
        {"no dictionary", pf::Value("movie"), nullptr},
    };
    for (const auto& c : cases) {
        auto made = KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer(c.offer);
        // A missing asset is turned into a null type, so one comparison serves both kinds of row
        // and nothing is read through a null pointer.
        EXPECT_EQ(made ? made->mediaType() : nullptr, c.type) << c.what;
    }
}

TEST(KRXMusicStoreCatalogAgentTest, CoverArtIsTheItemsArtworkElseItsParents) {
    // Takes values and not strings, so that a list can also hold entries that are no URL at all.
    auto artwork = [](std::vector<pf::Value> urls) {
        pf::Value list = pf::Value::array();
        for (auto& url : urls) list.append(pf::Value::dictionary({{"url", std::move(url)}}));
        return list;
    };
    auto urls = [](const std::vector<pf::Ref<GXURLImageProxy>>& proxies) {
        std::vector<std::string> result;
        for (const auto& proxy : proxies) result.push_back(proxy->url().absoluteString());
        return result;
    };
    pf::Value parent = pf::Value::dictionary({{"artwork-urls", artwork({"https://art.example/show.jpg"})}});
    // Of the four entries the number and the file URL are dropped, and the other two keep their
    // order. The parent's picture is not added, because the item has usable artwork itself.
    pf::Value own = pf::Value::dictionary(
        {{"artwork-urls", artwork({"https://art.example/big.jpg", 5, "file:///etc/hosts", "https://art.example/small.jpg"})},
         {KRXMusicStoreParentCollection, parent}});
    EXPECT_EQ(urls(KRXMusicStoreCatalogAgent::coverArtForItem(own)),
              (std::vector<std::string>{"https://art.example/big.jpg", "https://art.example/small.jpg"}));
    // An empty artwork list counts as having none, so the parent's picture is used. Testing for
    // the key alone would give no picture here.
    pf::Value child = pf::Value::dictionary({{"artwork-urls", pf::Value::array()}, {KRXMusicStoreParentCollection, parent}});
    EXPECT_EQ(urls(KRXMusicStoreCatalogAgent::coverArtForItem(child)), (std::vector<std::string>{"https://art.example/show.jpg"}));
    // With neither artwork nor a parent the result is an empty list, and so it is for a null item.
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::coverArtForItem(pf::Value::dictionary({{"title", "x"}})).empty());
    EXPECT_TRUE(KRXMusicStoreCatalogAgent::coverArtForItem(pf::Value()).empty());
}

// Stands in for the store's screens: records what the agent passed on.
class RecordingScreens final : public KRXMusicStoreCatalogScreens {
public:
    // Gives back one fixed object, so a test can tell by identity that the agent returned the
    // screens' own control.
    pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>&) override {
        calls.push_back(pf::Value::array({"page", object}));
        return handle;
    }
    void processResponseDocument(const pf::Ref<KRXURLDocument>&) override { calls.push_back(pf::Value::array({"document"})); }
    void playStoreItem(const pf::Value& item) override { calls.push_back(pf::Value::array({"play store item", item["type"]})); }
    void playItem(const pf::Value& item) override { calls.push_back(pf::Value::array({"play", item["type"]})); }
    // Records the flag as well, to show that it is passed on unchanged. The null result means that
    // a test can check the call but not a page.
    pf::Ref<GXController> extrasPageForStoreItemIgnoreParentalControls(const pf::Value& item, bool ignore) override {
        calls.push_back(pf::Value::array({"extras", item["type"], ignore}));
        return nullptr;
    }
    std::vector<pf::Value> calls;
    pf::Ref<pf::Object> handle = pf::make<pf::Object>();
};

TEST(KRXMusicStoreCatalogAgentTest, PagesAndPlaybackGoToTheStoreScreens) {
    const pf::Value movie = item("movie");
    // Without screens, the calls that return something give null and the others do nothing, so
    // callers may come before the screens are set.
    EXPECT_FALSE(KRXMusicStoreCatalogAgent::controlForObjectMerchant(pf::Value("https://store.example/p"), nullptr));
    KRXMusicStoreCatalogAgent::playItem(movie);  // no screens: nothing happens
    EXPECT_FALSE(KRXMusicStoreCatalogAgent::extrasPageForStoreItemIgnoreParentalControls(movie, false));

    RecordingScreens screens;
    // The shared pointer refers to a local object, so it must be reset before this function ends.
    KRXMusicStoreCatalogScreens::setShared(&screens);
    EXPECT_EQ(KRXMusicStoreCatalogAgent::controlForObjectMerchant(pf::Value("https://store.example/p"), nullptr),
              screens.handle);
    KRXMusicStoreCatalogAgent::playStoreItem(movie);
    KRXMusicStoreCatalogAgent::playItem(item("tv-episode"));
    // Neither the string item nor the null document below is passed on, so the screens never have
    // to deal with them.
    KRXMusicStoreCatalogAgent::playItem(pf::Value("not an item"));
    KRXMusicStoreCatalogAgent::processResponseDocument(nullptr);
    (void)KRXMusicStoreCatalogAgent::extrasPageForStoreItemIgnoreParentalControls(movie, true);
    KRXMusicStoreCatalogScreens::setShared(nullptr);

    // Six calls were made and four are recorded; the string item and the null document are the two
    // left out.
    const std::vector<pf::Value> expected = {
        pf::Value::array({"page", "https://store.example/p"}),
        pf::Value::array({"play store item", "movie"}),
        pf::Value::array({"play", "tv-episode"}),
        pf::Value::array({"extras", "movie", true}),
    };
    EXPECT_EQ(screens.calls, expected);
}

TEST(KRXMusicStoreCatalogAgentTest, InstalledItIsTheCatalogScreensAgentOfTheStore) {
    vtest::TestRoot root;
    KRXMusicStoreCatalogAgent::installStartupService();
    KRXCatalogAgent* agent = KRXCatalogAgent::agentForMerchant(GXMerchant::lmrs());
    ASSERT_TRUE(agent);
    // Looking the agent up by the store's merchant and asking for the store agent lead to the same
    // object.
    EXPECT_EQ(agent, KRXCatalogAgent::storeAgent());

    RecordingScreens screens;
    KRXMusicStoreCatalogScreens::setShared(&screens);
    // The calls now go through the general agent interface and must reach the same screens as the
    // agent's static functions do.
    EXPECT_EQ(agent->controlForObjectMerchant(pf::Value("https://store.example/p"), GXMerchant::lmrs()), screens.handle);
    agent->playStoreItem(item("movie"));
    agent->playItem(item("song"));
    KRXMusicStoreCatalogScreens::setShared(nullptr);
    // Takes the installed agent out again, so later tests do not find it.
    KRXCatalogAgent::setStoreAgent(nullptr);
    const std::vector<pf::Value> expected = {
        pf::Value::array({"page", "https://store.example/p"}),
        pf::Value::array({"play store item", "movie"}),
        pf::Value::array({"play", "song"}),
    };
    EXPECT_EQ(screens.calls, expected);

    auto task = pf::make<KRXMusicStoreCatalogRefreshTask>();
    EXPECT_EQ(task->type(), 1);
    EXPECT_EQ(task->interval(), 21600);
    EXPECT_EQ(task->delay(), 21600);
    EXPECT_FALSE(task->isAsync());
}

TEST(KRXStoreFrontStoreAdditionsTest, NeutralHeadersCarryNoIdentity) {
    vtest::TestRoot root;
    auto storeFront = KRXStoreFront::sharedInstance();
    storeFront->setLocale(pf::make<KRXStoreFrontLocale>("143441-1,29", "US", "en", "United States"));
    // The whole key list is compared, so a header added to the neutral set fails here until it is
    // listed on purpose.
    pf::Value neutral = krxHeaders(*storeFront);
    EXPECT_EQ(neutral.allKeys(), (std::vector<std::string>{"Accept-Language", "X-Zelto-Display-Resolution",
                                                           "X-Zelto-Software-Version"}));
    pf::Value common = commonHeaders(*storeFront);
    EXPECT_TRUE(common.containsKey("User-Agent"));
    // The common headers add a user agent but still leave out the store front. It appears in the
    // store headers below, with the value the locale was given.
    EXPECT_FALSE(common.containsKey("X-Zelto-Store-Front"));
    EXPECT_EQ(storeHeadersDictionary(*storeFront)["X-Zelto-Store-Front"].stringValue(), "143441-1,29");
    // The locale was set on the shared instance, so it is reset for the tests that follow.
    storeFront->resetForTesting();
}

}  // namespace

namespace {

// The store installed as start-up installs it, with artwork fetched from a server of the test.
class KRXStoreOfferArtworkTest : public vtest::UIHarnessTest {
protected:
    KRXStoreOfferArtworkTest() {
        // Artwork requests pass the store frameworks' operations, which need a bag named; it is
        // never asked, as artwork hosts are not it.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        // The image managers are shared, so they are reset before and after a test. A picture
        // loaded elsewhere then cannot stand in for one that should be fetched here.
        GXImageManager::_resetSharedManagersForTesting();
    }
    ~KRXStoreOfferArtworkTest() override {
        // Undoes the installation: the wait screen's artwork hook and the store agent are both
        // cleared, then the bag URL set in the constructor.
        GXDescriptionOverlayControl::setOfferImageProxyMaker(nullptr);
        KRXCatalogAgent::setStoreAgent(nullptr);
        QVStoreConfiguration::setBagURL(pf::URL());
        GXImageManager::_resetSharedManagersForTesting();
    }
};

}  // namespace

TEST_F(KRXStoreOfferArtworkTest, TheWaitScreenOfAStoreOfferShowsTheOffersArtwork) {
    (void)ui();
    vtest::ArtServer art;
    // The pictures differ in width, 200 against 90, so the width of the shown image tells which of
    // them was used.
    art.serve("/offer.png", vtest::markedPNG(200, 100));
    art.serve("/parent.png", vtest::markedPNG(90, 120));
    // Has to come before the wait controls are made, as the installed store supplies the artwork
    // for their offers.
    KRXMusicStoreCatalogAgent::installStartupService();
    struct Case {
        const char* what;
        pf::Value offer;
        int width;  // of the artwork shown; 0 for none
    } cases[] = {
        {"its own artwork",
         pf::Value::dictionary({{"title", "Night Train"},
                                {"artwork-urls", pf::Value::array({pf::Value::dictionary({{"url", art.url("/offer.png")}})})}}),
         200},
        {"its collection's artwork",
         pf::Value::dictionary({{"title", "Track 2"},
                                {KRXMusicStoreParentCollection,
                                 pf::Value::dictionary({{"artwork-urls", pf::Value::array({pf::Value::dictionary(
                                                                             {{"url", art.url("/parent.png")}})})}})}}),
         90},
        {"no artwork", pf::Value::dictionary({{"title", "Bare"}}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto wait = pf::make<GXMediaPlayerWaitControl>(c.offer);
        GXDescriptionOverlayControl* description = wait->descriptionControl();
        ASSERT_TRUE(description);
        // With no artwork there is nothing to wait for, so the image is checked at once.
        if (!c.width) {
            EXPECT_FALSE(description->image());
            continue;
        }
        // The picture comes from the server some time after the control is made, so the interface
        // is run until it is there. The null check must stay in front of the size, as the first
        // rounds may find no image.
        ASSERT_TRUE(vtest::runHarnessUntil(ui(), [&] {
            return description->image() && description->image()->pixelBounds().size.width == c.width;
        }));
    }
    // The offer's picture is asked for once, however many rounds the wait above took.
    EXPECT_EQ(art.requestsFor("/offer.png"), 1u);
}

namespace {

// Runs a real player manager on the main stack, with the now-playing centre kept away from the
// machine's own bus.
class KRXStoreFlowPlayerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The address is a socket path inside the test's own root, so nothing is announced on the
        // desktop's session.
        pf::NowPlayingInfoCenter::setDefaultCenter(pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root().path() + "/no-bus"));
    }
    void TearDown() override {
        // Work still queued for the now-playing centre must finish before the centre is taken away
        // in the next line.
        scope.manager->_waitForNowPlayingQueueForTesting();
        pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
        GXStoreApplicationContextInterface::setShared(nullptr);
        KRXCatalogAgent::setStoreAgent(nullptr);
        GXDescriptionOverlayControl::setOfferImageProxyMaker(nullptr);
    }

    // Members are destroyed in reverse order, so the manager's scope goes before the settings and
    // the stack.
    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
};

// Describes the test's player class: it handles music videos, which is why the manager picks it
// for the asset made below.
struct VideoTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::musicVideo()}; }
    static constexpr bool multiple = false, video = true;
};

}  // namespace

// The store and the player manager as start-up makes them: the manager's own hooks reach the
// store's catalog handler.
TEST_F(KRXStoreFlowPlayerTest, LeavingThePlayerAfterAnAlbumOfferEndsThatStoreFlowsContext) {
    KRXMusicStoreCatalogAgent::installStartupService();
    GXMediaPlayerManager& manager = *scope.manager;
    manager.startNowPlaying();
    manager.registerPlayerClass<TaggedPlayer<VideoTag>>();
    auto handler = KRXMusicStoreCatalogAgent::catalogHandler();
    // The first round is the control: with no offer chosen, leaving the player must keep the
    // context. The second round must end it.
    for (bool offerChosen : {false, true}) {
        SCOPED_TRACE(offerChosen ? "an album offer chosen" : "no offer chosen");
        // Set anew in each round, so that a null context at the end can only come from leaving the
        // player in that round.
        handler->setApplicationContext(pf::Value::dictionary({{KRXCatalogApplicationContextApplication, "music"}}));
        // Gives the player a page to lie on top of, to which the pop below returns.
        ui().stack().pushController(pf::make<GXController>());
        auto item = pf::make<PlayableAsset>(GXMediaType::musicVideo());
        item->video = true;
        pf::Ref<GXMediaPlayer> player = manager.playerForMediaAsset(pf::IRef<GXMediaAsset>(item), nullptr);
        ASSERT_TRUE(player);
        manager.presentPlayer(player, pf::Value::dictionary({{"nonWindowedMode", true}}));
        ui().runUntilIdle();
        // Set while the player is still on the stack, because leaving it is the moment at which
        // the choice is read.
        GXMusicContextMenuUtility::setHasSelectedAdditionalAlbumOfferItem(offerChosen);
        ui().stack().popController();
        // The hooks run as the stack settles, so the checks have to wait for that.
        ui().settle();
        // The mark is cleared in both rounds, so one album offer cannot affect the next visit to
        // the player.
        EXPECT_FALSE(GXMusicContextMenuUtility::hasSelectedAdditionalAlbumOfferItem());
        // Null is expected exactly when an offer was chosen: false keeps the context, true ends
        // it.
        EXPECT_EQ(handler->applicationContext().isNull(), offerChosen);
    }
    // The handler is shared. This clears the context even if a check in the last round failed and
    // left it set.
    handler->setApplicationContext(pf::Value());
}
