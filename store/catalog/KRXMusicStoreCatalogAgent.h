#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <vector>

#include "platform/store/QVURLRequestProperties.h"

// Posted after a purchase or a rental succeeded; the object is the first acquired data item.
inline constexpr const char* KRXMusicStorePurchaseAcquired = "KRXMusicStorePurchaseAcquired";
inline constexpr const char* KRXMusicStoreRentalAcquired = "KRXMusicStoreRentalAcquired";
inline constexpr const char* KRXMusicStoreShowDataChanged = "KRXMusicStoreShowDataChanged";

// Store item types of a catalog item's "type".
enum KRXMusicStoreItemType : int64_t {
    KRXMusicStoreItemTypeUnknown = 0,
    KRXMusicStoreItemTypeSeparator = 1,
    KRXMusicStoreItemTypeCollection = 2,
    KRXMusicStoreItemTypeMovie = 3,
    KRXMusicStoreItemTypeTVSeason = 4,
    KRXMusicStoreItemTypeTVEpisode = 5,
    KRXMusicStoreItemTypePodcast = 6,
    KRXMusicStoreItemTypePodcastEpisode = 7,
    KRXMusicStoreItemTypeAlbum = 8,
    KRXMusicStoreItemTypeSong = 9,
    KRXMusicStoreItemTypeMusicVideo = 10,
    KRXMusicStoreItemTypeLink = 11,
    KRXMusicStoreItemTypePage = 12,
    KRXMusicStoreItemTypePagination = 13,
    KRXMusicStoreItemTypeMore = 14,
    KRXMusicStoreItemTypeAction = 15,
    KRXMusicStoreItemTypeStoreOffer = 16,
    KRXMusicStoreItemTypePDF = 17,
    KRXMusicStoreItemTypeMoreInfoSection = 18,
    KRXMusicStoreItemTypeMoreInfoSectionItem = 19,
    KRXMusicStoreItemTypePurchaseLink = 20,
    KRXMusicStoreItemTypePackage = 21,
    KRXMusicStoreItemTypeVideoClip = 23,
    KRXMusicStoreItemTypeVideoAsset = 24,
    KRXMusicStoreItemTypeMovieBundle = 25,
};

// What the shell asks of the store catalog about its page and item dictionaries.
class KRXMusicStoreCatalogAgent {
public:
    static int64_t itemType(const pf::Value& item);
    // The dictionaries of the item's "items" array, nested "items" followed to the leaves; the
    // item itself when it has none.
    static pf::Value allLeafItemsForItem(const pf::Value& item);
    // NO when the page's "minimum-required-version" is later than the running software; then
    // `redirectURL` receives the page's "update-url" (or a null URL).
    static bool storeVersionIsCompatibileForPageDictionaryRedirectURL(const pf::Value& page, pf::URL* redirectURL);
    // GETs each ping URL of the page's "ping-urls" without waiting; entries that are no URL are
    // logged and skipped. Answers how many were sent.
    static size_t sendPingForItem(const pf::Value& page);
    // Form POSTs to the bag's "checkPurchases" URL of the page's item ids, in batches; none when
    // nobody is signed in or the page has no item ids.
    static std::vector<pf::Ref<QVURLRequestProperties>> checkForPurchasesRequestsForPageDictionary(const pf::Value& page);
    // Marks the page's items the answer ("purchased-ids", "offers" by id) names as owned and adds
    // their offers; with `addAllOffers` false only the offers the answer names.
    static void augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(pf::Value& page,
                                                                                   const pf::Value& response,
                                                                                   bool addAllOffers);

    // The selection handler of catalog rows; the store's screens install theirs.
    using CatalogHandler = std::function<void(const pf::Value& item)>;
    static CatalogHandler catalogHandler();
    static void setCatalogHandler(CatalogHandler handler);
};

// "center" 2, "right" 1, anything else (and none) 0.
int64_t textAlignmentFromString(const std::optional<std::string>& alignment);
