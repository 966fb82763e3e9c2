#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/store/QVURLRequestProperties.h"
#include "ui/core/controls/GXResponder.h"

class GXController;
class GXMediaAsset;
class GXMerchant;
class GXURLImageProxy;
class KRXURLDocument;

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

// Keys of the catalog handler's application context.
inline constexpr const char* KRXCatalogApplicationContextApplication = "KRXCatalogApplicationContextApplication";
// The application value of a store flow the radio opened.
inline constexpr const char* KRXCatalogApplicationContextApplicationQuenby = "KRXCatalogApplicationContextApplicationQuenby";
// The reporting string purchases of the flow send.
inline constexpr const char* KRXCatalogApplicationContextReportingParam = "KRXCatalogApplicationContextReportingParam";
// YES: the album page opens with its collection-offer row highlighted; the page removes the key
// when it reads it.
inline constexpr const char* KRXCatalogApplicationContextHighlightCollectionOfferRow =
    "KRXCatalogApplicationContextHighlightCollectionOfferRow";

// What the store's screens do with a chosen store item or offer. They install it with
// KRXMusicStoreCatalogHandler::setFlows(); until they do, the handler handles nothing.
class KRXMusicStoreCatalogFlows {
public:
    virtual ~KRXMusicStoreCatalogFlows() = default;
    // Opens what a chosen catalog item leads to; false when it leads nowhere.
    virtual bool openItem(const pf::Value& item, const pf::Value& applicationContext) = 0;
    // Starts the buy, rent or re-download flow that the offer's "KRXMusicStoreItemActionType"
    // names; false when no purchase is possible now.
    virtual bool startOfferAction(const pf::Value& offer, const pf::Value& applicationContext) = 0;
    // Plays the offer's item; false when it cannot be played.
    virtual bool playOffer(const pf::Value& offer) = 0;
};

// Handles chosen catalog rows and store offers within the application context of the running
// store flow. Controls made from store items carry the item dictionary as their object.
class KRXMusicStoreCatalogHandler final : public pf::Object, public GXSelectionHandler {
public:
    KRXMusicStoreCatalogHandler() = default;

    // A dictionary the next store page reads; null drops the context of a running store flow.
    pf::Value applicationContext() const;
    void setApplicationContext(pf::Value context);

    // Not owned; null removes them.
    void setFlows(KRXMusicStoreCatalogFlows* flows);

    // False when no flows are installed or the item leads nowhere.
    bool handleSelectionOfItem(const pf::Value& item);
    // Runs the offer's store action with the selection sound; the refusal sound when none can
    // run. Answers whether it ran.
    bool handleStoreOfferItemSelection(const pf::Value& offer);
    // True when the offer was played.
    bool handleStoreOfferItemPlay(const pf::Value& offer);

    // GXSelectionHandler, for controls whose object is a store item or offer: an offer runs its
    // action, any other item opens.
    bool handleSelectionForControl(GXControl& control) override;
    bool implementsHandlePlayForControl() const override { return true; }
    bool handlePlayForControl(GXControl& control) override;

private:
    ~KRXMusicStoreCatalogHandler() override = default;
    KRXMusicStoreCatalogFlows* flows() const;

    mutable std::mutex _mutex;
    pf::Value _context;
    KRXMusicStoreCatalogFlows* _flows = nullptr;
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

    // A preview of a store offer ("preview-url", of a movie, TV episode, song or music video),
    // as the player plays it; null for any other offer.
    static pf::IRef<GXMediaAsset> mediaAssetForStoreOffer(const pf::Value& offer);
    // Image proxies of the web URLs of the item's "artwork-urls" (dictionaries with "url"), in
    // the store's order; when it has none, those of its parent collection; empty when neither has.
    static std::vector<pf::Ref<GXURLImageProxy>> coverArtForItem(const pf::Value& item);

    // The store's pages and playback, through the installed store screens: without them no page
    // loads (null), nothing plays, and no item has extras.
    static pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant);
    // A loaded store page whose template the templates table names becomes that template's
    // screen, announced to the screen that waits for it; any other page goes to the store screens.
    static void processResponseDocument(const pf::Ref<KRXURLDocument>& document);
    // The screen of a page dictionary whose "page-type" "template-name" the templates table
    // (the resource "StoreTemplates") gives a registered class for; null for any other page.
    static pf::Ref<GXController> controllerForTemplatePage(const pf::Value& page);
    static void playStoreItem(const pf::Value& item);
    static void playItem(const pf::Value& item);
    static pf::Ref<GXController> extrasPageForStoreItemIgnoreParentalControls(const pf::Value& item,
                                                                              bool ignoreParentalControls);

    // The store catalog's handler of row selections, made on first use.
    static pf::Ref<KRXMusicStoreCatalogHandler> catalogHandler();

    // Makes this agent the catalog screens' agent of the media store (KRXCatalogAgent) and
    // registers the catalog's six-hourly refresh task. Once, at start-up.
    static void installStartupService();
};

// "center" 2, "right" 1, anything else (and none) 0.
int64_t textAlignmentFromString(const std::optional<std::string>& alignment);
