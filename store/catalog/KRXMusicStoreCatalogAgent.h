#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <mutex>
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

// Handles the selection of catalog rows within the application context of the running store flow.
// The store's screens install what a selection does.
class KRXMusicStoreCatalogHandler final : public pf::Object {
public:
    KRXMusicStoreCatalogHandler() = default;

    // A dictionary the next store page reads; null drops the context of a running store flow.
    pf::Value applicationContext() const;
    void setApplicationContext(pf::Value context);

    using SelectionHandler = std::function<void(const pf::Value& item, const pf::Value& context)>;
    void setSelectionHandler(SelectionHandler handler);
    // False when no handler is installed.
    bool handleSelectionOfItem(const pf::Value& item);

private:
    ~KRXMusicStoreCatalogHandler() override = default;
    mutable std::mutex _mutex;
    pf::Value _context;
    SelectionHandler _handler;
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

    // The store catalog's handler of row selections, made on first use.
    static pf::Ref<KRXMusicStoreCatalogHandler> catalogHandler();
};

// "center" 2, "right" 1, anything else (and none) 0.
int64_t textAlignmentFromString(const std::optional<std::string>& alignment);
