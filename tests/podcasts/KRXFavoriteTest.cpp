/*
 * Checks the favourite records by themselves, without a store or a manager: how they are made from
 * media items, catalog items and stored dictionaries, and how they are written back. A record's
 * class name is stored in its dictionary and decides which class reads it, so the stored keys are
 * compared exactly. Further tests cover equality between two kinds of record, the choice of
 * artwork by screen height, and stored values of the wrong kind. Tests that build from catalog
 * items keep a CatalogTypes alive, because the item type comes from it.
 */
#include "platform/base/Geometry.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "tests/podcasts/FavoritesTestSupport.h"
#include "ui/controllers/GXDataQueryController.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

using namespace favtest;

namespace {

// Makes a data item with just the two properties a radio favourite is built from.
pf::Ref<KRXDataItem> stationItem(const std::string& name, const std::string& genre) {
    auto item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Radio", 0));
    item->setValueWithoutTransactionForProperty(name, kKRXDataPropertyName);
    item->setValueWithoutTransactionForProperty(genre, kKRXDataPropertyGenre);
    return item;
}

// Writes the record to a dictionary, reads it back and writes it again. If reading fails the
// result is a null value, which then differs from the first dictionary and fails the comparison.
pf::Value roundTrip(const KRXFavorite& favorite) {
    auto decoded = KRXFavorite::favoriteFromDictionary(favorite.dictionaryRepresentation());
    return decoded ? decoded->dictionaryRepresentation() : pf::Value();
}

// A season of show 77 that has no "item-id" of its own. With a null link the key is left out
// completely, which is the case that must not become a favourite.
pf::Value season(pf::Value link) {
    pf::Value item = pf::Value::dictionary({{"type", "tv-season"}, {"tv-show-id", 77}, {"tv-show-url", "https://store.test/show/77"}});
    if (!link.isNull()) item.setObjectForKey(link, "krx-favorite-link-20");
    return item;
}

// Two artwork addresses, so a test can tell that the first is taken, and a page address that
// differs from the one of the show.
pf::Value favoriteLink() {
    return pf::Value::dictionary(
        {{"title", "The Show"},
         {"url", "https://store.test/link"},
         {"artwork-urls", listOf({pf::Value::dictionary({{"url", "https://art.test/1"}}),
                                  pf::Value::dictionary({{"url", "https://art.test/2"}})})},
         {"thumbnail-artwork", pf::Value::dictionary({{"url", "https://art.test/thumb"}})}});
}

// Typing on a list screen of favourites finds them by their titles, beside rows of names and of
// data items, with the same rules for case, accents and a leading noise word.
TEST(KRXFavoriteRecords, TypingOnAListScreenFindsAFavouriteByItsTitle) {
    auto station = pf::make<KRXInternetRadioFavorite>();
    station->setTitle("The Éclair Hour");
    auto store = pf::make<KRXStoreFavorite>();
    store->setTitle("Zebra Songs");
    auto untitled = pf::make<KRXFavorite>();
    // Mixes plain names, a data item and favourites, with an untitled one at index 1 that must be
    // passed over without a match.
    pf::Value items = pf::Value::array(
        {pf::Value("Apples"), pf::Value(pf::Ref<pf::Object>(untitled)), pf::Value(pf::Ref<pf::Object>(station)),
         pf::Value(pf::Ref<pf::Object>(stationItem("Zebra Radio", "Jazz"))), pf::Value(pf::Ref<pf::Object>(store))});
    auto screen = pf::make<GXDataQueryController>(pf::make<KRXDataClient>("Favourites", 0), 0);
    // "eclair" finds "The Éclair Hour" because the accent and the leading "The" are ignored.
    // "ZEBRA S" passes "Zebra Radio" at 3 and stops at "Zebra Songs" at 4. "the" finds nothing,
    // since the noise word is not part of what is searched.
    const struct {
        const char* phrase;
        int32_t index;
    } cases[] = {{"ap", 0}, {"eclair", 2}, {"ZEBRA S", 4}, {"zebra r", 3}, {"the", GXDataQueryController::kItemNotFound}};
    for (const auto& c : cases) EXPECT_EQ(screen->itemIndexForPhraseInItems(c.phrase, items), c.index) << c.phrase;
}

TEST(KRXFavoriteRecords, RadioItemIDJoinsCategoryAndTitleWithNullForAMissingCategory) {
    // A genre equal to the name counts as no category. The ID then starts with the literal text
    // "(null)", which is part of the stored format and must stay as it is for saved stations to be
    // found again.
    auto sameAsName = KRXInternetRadioFavorite::favoriteFromMediaItem(stationItem("Jazz FM", "Jazz FM"));
    EXPECT_EQ(sameAsName->itemID(), "(null)-Jazz FM");
    EXPECT_FALSE(sameAsName->category());
    EXPECT_EQ(sameAsName->stationID(), "");
    auto genred = KRXInternetRadioFavorite::favoriteFromMediaItem(stationItem("Smooth", "Jazz"));
    EXPECT_EQ(genred->itemID(), "Jazz-Smooth");
    EXPECT_EQ(genred->category(), std::optional<std::string>("Jazz"));
    EXPECT_EQ(genred->title(), "Smooth");
}

// The key lists are exact, so a key that is added, dropped or renamed fails here. Optional keys
// appear only when their field has a value, which is why the fields are filled in first.
TEST(KRXFavoriteRecords, EachClassRoundTripsThroughExactlyItsKeys) {
    CatalogTypes types;
    // A fixed date keeps the encoded records the same on every run.
    const pf::Date added(400000000);
    auto radio = KRXInternetRadioFavorite::favoriteFromMediaItem(stationItem("Smooth", "Jazz"));
    radio->setStationID("st-9");
    radio->setDateAdded(added);
    auto store = KRXStoreFavorite::initWithCatalogItem(season(favoriteLink()));
    ASSERT_TRUE(store);
    store->setDateAdded(added);
    store->setUserOrder(4);
    store->setAutoBlueDotStartDate(pf::Date(410000000));
    // Set by hand, because a record fresh from the catalog has no seasons and would leave their
    // key out.
    store->setAutoBlueDotSeasons({55, 56});
    auto wish = KRXWishListFavorite::initWithCatalogItem(pf::Value::dictionary(
        {{"type", "movie"}, {"item-id", 123}, {"title", "Film"}, {"artwork-urls", listOf({pf::Value::dictionary({{"url", "a"}})})}}));
    ASSERT_TRUE(wish);
    wish->setDateAdded(added);

    struct Case {
        const char* name;
        pf::Ref<KRXFavorite> favorite;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"radio", radio,
         {"fav.class", "fav.date-added", "fav.itemID", "fav.title", "internetRadio.collectionTitle", "internetRadio.stationID"}},
        {"store", store,
         {"fav.class", "fav.date-added", "fav.itemID", "fav.title", "store.artwork-multi-res-urls", "store.artwork-url",
          "store.auto-blue-dot-seasons", "store.auto-blue-dot-start-date", "store.item-type", "store.latest-content-url",
          "store.thumbnail-artwork-multi-res-urls", "store.thumbnail-artwork-url", "store.userindex"}},
        {"wish list", wish,
         {"fav.class", "fav.date-added", "fav.itemID", "fav.title", "store.artwork-url", "store.item-type",
          "store.userindex", "wishlist.adam-id"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Value encoded = c.favorite->dictionaryRepresentation();
        auto keys = encoded.allKeys();
        // Sorted so that the comparison does not depend on the order in which the dictionary gives
        // its keys; the lists in the table are in sorted order.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(roundTrip(*c.favorite), encoded);
    }
    // The catalog gave the ID as the number 123, but it is stored as text, the same form in which
    // IDs are compared elsewhere.
    EXPECT_EQ(wish->dictionaryRepresentation()["fav.itemID"], pf::Value("123"));
}

// The class name comes from stored data, so only a fixed set of names may create an object. The
// base class is refused like a foreign one, and so is a value that is not a string.
TEST(KRXFavoriteRecords, OnlyTheFourFavouriteNamesMakeRecords) {
    struct Case {
        pf::Value className;
        const char* made;  // nullptr: no record
    };
    const Case cases[] = {
        {"KRXInternetRadioFavorite", "KRXInternetRadioFavorite"},
        {"KRXStoreFavorite", "KRXStoreFavorite"},
        {"KRXWishListFavorite", "KRXWishListFavorite"},
        {"KRXPodcastFavorite", "KRXPodcastFavorite"},
        {"PFObject", nullptr},
        {"KRXFavorite", nullptr},
        {"", nullptr},
        {pf::Value(7), nullptr},
        {pf::Value(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className.description());
        pf::Value dictionary = pf::Value::dictionary({{"fav.itemID", "1"}, {"fav.title", "T"}});
        // A null class name leaves the key out, so the last case stands for a dictionary without
        // any class.
        if (!c.className.isNull()) dictionary.setObjectForKey(c.className, "fav.class");
        auto favorite = KRXFavorite::favoriteFromDictionary(dictionary);
        if (!c.made) {
            EXPECT_FALSE(favorite);
            continue;
        }
        ASSERT_TRUE(favorite);
        // Without the podcasts feature a podcast favourite still writes itself back as one.
        EXPECT_EQ(favorite->dictionaryRepresentation()["fav.class"], pf::Value(c.made));
    }
}

TEST(KRXFavoriteRecords, SeasonWithFavouriteLinkFollowsTheShow) {
    CatalogTypes types;
    auto favorite = KRXStoreFavorite::initWithCatalogItem(season(favoriteLink()));
    ASSERT_TRUE(favorite);
    // The ID is that of the show and not of the season, so another season of the same show leads
    // to the same favourite.
    EXPECT_EQ(favorite->itemID(), "77");
    // The show's own URL wins over the one in the link; the podcast below has no show URL and
    // falls back to the link.
    EXPECT_EQ(favorite->latestContentURLString(), std::optional<std::string>("https://store.test/show/77"));
    EXPECT_EQ(favorite->title(), "The Show");
    EXPECT_EQ(favorite->artworkURL(), std::optional<std::string>("https://art.test/1"));
    EXPECT_EQ(favorite->thumbnailArtworkURL(), std::optional<std::string>("https://art.test/thumb"));
    EXPECT_EQ(favorite->itemType(), 4);
    EXPECT_TRUE(favorite->autoBlueDotSeasons().empty());
    // An empty set is not written at all, so reading code has to accept a missing key.
    EXPECT_FALSE(favorite->dictionaryRepresentation().containsKey("store.auto-blue-dot-seasons"));
    // Without the link there is no record, even though the show's ID and URL are present.
    EXPECT_FALSE(KRXStoreFavorite::initWithCatalogItem(season(pf::Value())));

    // A podcast takes its ID from "item-id" and, without a show URL, its page from the link.
    auto podcast = KRXStoreFavorite::initWithCatalogItem(
        pf::Value::dictionary({{"type", "podcast"}, {"item-id", "p-5"}, {"krx-favorite-link", favoriteLink()}}));
    ASSERT_TRUE(podcast);
    EXPECT_EQ(podcast->itemID(), "p-5");
    EXPECT_EQ(podcast->latestContentURLString(), std::optional<std::string>("https://store.test/link"));
}

// A wish-list entry and a store favourite with the same ID count as the same item, although their
// classes differ.
TEST(KRXFavoriteRecords, WishListTakesMoviesOnlyAndEqualsTheStoreFavouriteOfItsID) {
    CatalogTypes types;
    EXPECT_FALSE(KRXWishListFavorite::initWithCatalogItem(pf::Value::dictionary({{"type", "tv-season"}, {"item-id", 123}})));
    auto wish = KRXWishListFavorite::initWithCatalogItem(pf::Value::dictionary({{"type", "movie"}, {"item-id", 123}}));
    ASSERT_TRUE(wish);
    EXPECT_EQ(wish->itemID(), "123");
    EXPECT_TRUE(wish->removeUponAcquisition());
    // Type 3 is the number CatalogTypes gives for "movie", so both records describe the same film.
    auto store = pf::make<KRXStoreFavorite>(storeFavoriteDictionary("123", 3));
    // Checked from both sides, since each class may bring its own comparison and the two must
    // agree.
    EXPECT_TRUE(wish->isEqual(*store));
    EXPECT_TRUE(store->isEqual(*wish));
    // Equal records need equal hashes, or a hashed collection would hold the same item twice.
    EXPECT_EQ(wish->hash(), store->hash());
    // Equality does not cover this: only the wish-list entry is dropped once the item is acquired.
    EXPECT_FALSE(store->removeUponAcquisition());
}

// The key looked up is the height of the drawing bounds as text, so 1080 selects "1080". There is
// no search for a near size.
TEST(KRXFavoriteRecords, ArtworkFollowsTheDisplayHeightElseTheBackup) {
    const pf::Value urls = pf::Value::dictionary(
        {{"720", pf::Value::dictionary({{"url", "a"}})}, {"1080", pf::Value::dictionary({{"url", "b"}})}});
    const pf::Value only720 = pf::Value::dictionary({{"720", pf::Value::dictionary({{"url", "a"}})}});
    const std::optional<std::string> backup("backup");
    GXScreen::setDrawingBounds({0, 0, 1920, 1080});
    EXPECT_EQ(KRXStoreFavorite::_artworkURLFromMultiResolutionURLsBackup(urls, backup), std::optional<std::string>("b"));
    // At height 1080 the "720" entry is not used as a substitute; the backup is taken.
    EXPECT_EQ(KRXStoreFavorite::_artworkURLFromMultiResolutionURLsBackup(only720, backup), backup);
    EXPECT_EQ(KRXStoreFavorite::_artworkURLFromMultiResolutionURLsBackup(pf::Value(), backup), backup);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    EXPECT_EQ(KRXStoreFavorite::_artworkURLFromMultiResolutionURLsBackup(urls, backup), std::optional<std::string>("a"));
}

// A bad value in saved data must not spoil the record: each field is judged alone and the rest is
// kept.
TEST(KRXFavoriteRecords, StoredValuesOfTheWrongKindAreLeftOut) {
    pf::Value dictionary = storeFavoriteDictionary("9");
    dictionary.setObjectForKey("not a dictionary", "store.artwork-multi-res-urls");
    // The order is unsigned, so -4 has to be turned away and read as 0; converted directly it
    // would become a huge number.
    dictionary.setObjectForKey(-4, "store.userindex");
    // Only the text in the middle is dropped; the numbers on both sides of it are kept.
    dictionary.setObjectForKey(listOf({55, "x", 56}), "store.auto-blue-dot-seasons");
    auto favorite = pf::make<KRXStoreFavorite>(dictionary);
    EXPECT_TRUE(favorite->multiResolutionArtworkURLs().isNull());
    EXPECT_EQ(favorite->userOrder(), 0u);
    EXPECT_EQ(favorite->autoBlueDotSeasons(), (std::set<int64_t>{55, 56}));
}

}  // namespace
