/*
 * Reads store pages and acts on them: it classifies items, builds purchase checks and merges their
 * answers, sends pings, makes preview assets and finds the screen for a loaded page. Pages and
 * items travel as pf::Value dictionaries. Work that needs the store's screens goes to
 * KRXMusicStoreCatalogScreens, and selections go through the one shared handler to the installed
 * flows; while either is absent, callers get null, false or no action. installStartupService()
 * connects the agent to the channels, the player and the background tasks, which cannot reach it
 * before that.
 */
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

#include "channels/pages/KRXCatalogAgent.h"
#include "channels/pages/KRXCatalogSeams.h"
#include "channels/pages/KRXFeedResourceEvaluation.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"
#include "channels/screens/KRXFeedTemplateControllerRegistry.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/player/GXMediaPlayerManagerHooks.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVDevice.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogItemProviderFactory.h"
#include "store/catalog/KRXMusicStoreCatalogRefreshTask.h"
#include "store/catalog/KRXMusicStoreCatalogScreens.h"
#include "ui/controllers/GXController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXSoundHandler.h"

#include <map>
#include <mutex>
#include <set>

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kRefusedSound = 16;

// Ids of one purchase check; the store answers larger pages in several.
constexpr size_t kPurchaseCheckBatch = 50;

// Walks the tree depth first, so the leaves come out in page order. An item without an "items"
// array is a leaf, while one with an empty array adds nothing at all. Only children are tested for
// being dictionaries, not the item first passed in.
void collectLeaves(const pf::Value& item, pf::Value& leaves) {
    const pf::Value& children = item["items"];
    if (!children.isArray()) {
        leaves.append(item);
        return;
    }
    for (const auto& child : children.arrayValue())
        if (child.isDictionary()) collectLeaves(child, leaves);
}

// Brings both kinds of id to one text form, so that 42 in a page matches "42" in a purchase reply.
// An empty result means that the item has no usable id.
std::string itemIdentifier(const pf::Value& item) {
    const pf::Value& id = item["id"];
    if (id.isString()) return id.stringValue();
    if (id.isInteger()) return std::to_string(id.intValue());
    return {};
}

// The preview clip of a store offer, played without buying it.
class KRXStoreOfferPreviewAsset final : public GXBaseMediaAsset {
public:
    KRXStoreOfferPreviewAsset(std::string url, pf::Ref<GXMediaType> type, std::optional<std::string> title,
                              int32_t durationSeconds)
        : GXBaseMediaAsset(nullptr), _url(std::move(url)), _type(std::move(type)), _title(std::move(title)),
          _duration(durationSeconds) {}

    // The clip's URL doubles as its id, so two assets made for the same clip report the same one.
    std::optional<std::string> assetID() const override { return _url; }
    pf::Ref<GXMediaType> mediaType() const override { return _type; }
    std::optional<std::string> title() const override { return _title; }
    std::optional<std::string> mediaURL() const override { return _url; }
    std::optional<std::string> previewURL() const override { return _url; }
    int32_t duration() const override { return _duration; }
    // Of the four preview kinds made below, the song is the one without a picture track.
    bool hasVideoContent() const override { return _type != GXMediaType::songPreview(); }
    bool hasBeenPlayed() const override { return false; }

private:
    ~KRXStoreOfferPreviewAsset() override = default;
    const std::string _url;
    const pf::Ref<GXMediaType> _type;
    const std::optional<std::string> _title;
    const int32_t _duration;
};

// Null for any other name, which makes mediaAssetForStoreOffer() refuse the offer, so a further
// kind of preview needs a line here first.
pf::Ref<GXMediaType> previewTypeForStoreMediaType(const std::string& mediaType) {
    if (mediaType == "movie") return GXMediaType::moviePreview();
    if (mediaType == "tv-episode") return GXMediaType::TVShowPreview();
    if (mediaType == "song") return GXMediaType::songPreview();
    if (mediaType == "music-video") return GXMediaType::musicVideoPreview();
    return nullptr;
}

// Store artwork comes from the web; a page naming a file or another scheme gets no picture.
void appendArtworkProxies(const pf::Value& artwork, std::vector<pf::Ref<GXURLImageProxy>>& proxies) {
    for (const auto& entry : artwork.arrayValue()) {
        const pf::Value& string = entry["url"];
        pf::URL url = string.isString() ? pf::URL::URLWithString(string.stringValue()) : pf::URL();
        if (url && url.isHTTPFamilyURL()) proxies.push_back(GXURLImageProxy::proxyWithURL(url));
    }
}

}  // namespace

// Gives the number that the catalog's code compares instead of the store's type name. Names match
// exactly, including case, and two may share a number: "event-media-asset" and "video-asset" are
// both 24.
int64_t KRXMusicStoreCatalogAgent::itemType(const pf::Value& item) {
    KRXFeedResourceEvaluation::registerOnce();
    static const std::map<std::string, int64_t, std::less<>> types = {
        {"separator", 1},         {"collection", 2},
        {"movie", 3},             {"tv-season", 4},
        {"tv-episode", 5},        {"podcast", 6},
        {"podcast-episode", 7},   {"album", 8},
        {"song", 9},              {"music-video", 10},
        {"link", 11},             {"pagination", 13},
        {"more", 14},             {"action", 15},
        {"dorvane-item-store-offer", 16}, {"pdf", 17},
        {"more-info-section", 18}, {"more-info-section-item", 19},
        {"purchase-link", 20},    {"package", 21},
        {"video-clip", 23},       {"event-media-asset", 24},
        {"video-asset", 24},      {"movie-bundle", 25},
    };
    // A dictionary without a "type" key is unknown even when it has a "page-type"; the page test
    // at the end is reached only with a type that is unlisted or no string.
    if (!item.isDictionary() || !item.containsKey("type")) return KRXMusicStoreItemTypeUnknown;
    const pf::Value& type = item["type"];
    if (type.isString()) {
        auto found = types.find(type.stringValue());
        if (found != types.end()) return found->second;
    }
    return item.containsKey("page-type") ? KRXMusicStoreItemTypePage : KRXMusicStoreItemTypeUnknown;
}

pf::Value KRXMusicStoreCatalogAgent::allLeafItemsForItem(const pf::Value& item) {
    pf::Value leaves = pf::Value::array();
    collectLeaves(item, leaves);
    return leaves;
}

// True when the page sets no minimum or the device's software is at least that version. The
// numeric option compares runs of digits as numbers: a page that requires 5.10 is refused on 5.9,
// though plain text order would put 5.10 first and let it through.
bool KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(const pf::Value& page,
                                                                                      pf::URL* redirectURL) {
    // Cleared at once, so that a caller's old value is not taken for a redirect. It stays empty
    // when the result is true, and also when it is false but the page names no "update-url".
    if (redirectURL) *redirectURL = pf::URL();
    const pf::Value& required = page["minimum-required-version"];
    if (!required.isString() || required.stringValue().empty()) return true;
    if (pf::compareWithOptions(required.stringValue(), QVDevice::softwareVersion(), pf::kCompareNumeric) <= 0) return true;
    if (redirectURL && page["update-url"].isString()) *redirectURL = pf::URL::URLWithString(page["update-url"].stringValue());
    return false;
}

// The result counts the requests handed to the loader, not those that arrived: the empty block
// drops replies and errors alike. A refused entry is skipped and the rest are still tried.
size_t KRXMusicStoreCatalogAgent::sendPingForItem(const pf::Value& page) {
    size_t sent = 0;
    for (const auto& entry : page["ping-urls"].arrayValue()) {
        pf::URL url = entry.isString() ? pf::URL::URLWithString(entry.stringValue()) : pf::URL();
        if (!url || !url.isHTTPFamilyURL()) {
            _KRXLog(4, "MUSIC_STORE", "Skipping a ping entry that is no URL: %@", entry.typeName());
            continue;
        }
        // A page names its ping URLs itself, so only the store's own https hosts are pinged, and
        // even they get a plain request: no cookies, no store identity.
        if (url.scheme() != "https" || !QVURLBag::URLBagForContext()->isTrustedStoreURL(url)) {
            // The logged address is put together from scheme, host and path, which keeps the query
            // string out of the log.
            _KRXLog(4, "MUSIC_STORE", "Skipping a ping to a host the store does not name: %@",
                    url.scheme() + "://" + url.host() + url.path());
            continue;
        }
        pf::URLRequest request(url);
        request.setHTTPShouldHandleCookies(false);
        request.setExtraTrustAnchorFile(QVStoreConfiguration::extraTrustAnchorFile());
        (void)pf::URLLoader::sharedLoader()->loadRequest(request, [](pf::Bytes, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error>) {});
        ++sent;
    }
    return sent;
}

// Builds the requests without sending them. The store's answer is meant for
// augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(), which matches it to the
// page by the same ids.
std::vector<pf::Ref<QVURLRequestProperties>> KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(
    const pf::Value& page) {
    std::vector<pf::Ref<QVURLRequestProperties>> requests;
    // Purchases belong to an account, so without an active one there is nothing to ask and the
    // list stays empty.
    auto account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (!account) return requests;
    std::vector<std::string> ids;
    std::set<std::string> seen;
    // Given a name so that it outlives the loop; a temporary inside the range expression could be
    // destroyed before the first step.
    const pf::Value leaves = allLeafItemsForItem(page);
    for (const auto& leaf : leaves.arrayValue()) {
        std::string id = itemIdentifier(leaf);
        // The set drops repeated ids while the vector keeps the page's order, so an item listed on
        // two shelves is asked about once.
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    }
    // With 120 ids, start takes the values 0, 50 and 100, which gives requests for 50, 50 and 20
    // ids. Without ids no request is made.
    for (size_t start = 0; start < ids.size(); start += kPurchaseCheckBatch) {
        std::string joined;
        for (size_t i = start; i < std::min(ids.size(), start + kPurchaseCheckBatch); ++i)
            joined += (joined.empty() ? "" : ",") + ids[i];
        auto properties = pf::make<QVMutableURLRequestProperties>();
        properties->setURLBagKey("checkPurchases");
        properties->setHTTPMethod("POST");
        properties->setRequestParameters(pf::Value::dictionary({{"ids", joined}}));
        properties->setLumoraStoreRequest(true);
        requests.push_back(properties);
    }
    return requests;
}

// Changes the page in place. Bought items get "is-purchased", which the new-episode check later
// reads through KRXEpisodeBlueDotParameters, and items named under "offers" get those offers. What
// the reply does not mention is left alone, so an "is-purchased" that is already there is not
// taken back.
void KRXMusicStoreCatalogAgent::augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(
    pf::Value& page, const pf::Value& response, bool addAllOffers) {
    std::set<std::string> purchased;
    for (const auto& id : response["purchased-ids"].arrayValue())
        purchased.insert(id.isString() ? id.stringValue() : std::to_string(id.intValue()));
    const pf::Value& offers = response["offers"];
    // Held in a std::function so that the lambda can call itself by name. It visits containers as
    // well as leaves, so a season can be marked as bought along with its episodes.
    std::function<void(pf::Value&)> visit = [&](pf::Value& item) {
        if (!item.isDictionary()) return;
        std::string id = itemIdentifier(item);
        if (!id.empty()) {
            if (purchased.count(id)) item.setObjectForKey(true, "is-purchased");
            const pf::Value& named = offers[id];
            if (named.isArray()) {
                // With [A] on the item and [B, C] in the reply, the item ends with [A, B, C] when
                // addAllOffers is set and with [B, C] when it is not.
                pf::Value merged = addAllOffers && item["store-offers"].isArray() ? item["store-offers"] : pf::Value::array();
                for (const auto& offer : named.arrayValue()) merged.append(offer);
                item.setObjectForKey(merged, "store-offers");
            }
        }
        if (item["items"].isArray()) {
            // Each visited child is stored back into the array and the array into the item, so the
            // change reaches the page whether or not copying a pf::Value shares its contents.
            pf::Value children = item["items"];
            for (size_t i = 0; i < children.count(); ++i) {
                pf::Value child = children[i];
                visit(child);
                children.setAt(i, child);
            }
            item.setObjectForKey(children, "items");
        }
    };
    visit(page);
}

// Null unless the offer is of a kind that has previews and names an http or https clip, so callers
// have to expect no asset.
pf::IRef<GXMediaAsset> KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer(const pf::Value& offer) {
    if (!offer.isDictionary()) return nullptr;
    auto type = previewTypeForStoreMediaType(offer["mediaType"].stringValue());
    const pf::Value& preview = offer["preview-url"];
    pf::URL url = preview.isString() ? pf::URL::URLWithString(preview.stringValue()) : pf::URL();
    if (!type || !url || !url.isHTTPFamilyURL()) return nullptr;
    // The store gives the preview's length in milliseconds.
    const double milliseconds = offer["preview-duration"].doubleValue();
    // 125500 milliseconds become 125 seconds, with the fraction cut off. The upper bound keeps the
    // quotient below 2000000000, which fits an int32_t; converting a double beyond that range
    // would be undefined. Zero, negative, NaN and larger lengths all give 0.
    const int32_t seconds = milliseconds > 0 && milliseconds < 2e12 ? int32_t(milliseconds / 1000) : 0;
    const pf::Value& title = offer["title"];
    return pf::make<KRXStoreOfferPreviewAsset>(
        url.absoluteString(), type, title.isString() ? std::optional(title.stringValue()) : std::nullopt, seconds);
}

std::vector<pf::Ref<GXURLImageProxy>> KRXMusicStoreCatalogAgent::coverArtForItem(const pf::Value& item) {
    std::vector<pf::Ref<GXURLImageProxy>> proxies;
    appendArtworkProxies(item["artwork-urls"], proxies);
    // An episode without a usable picture of its own takes its podcast's, from the parent that
    // itemDictionaryPreparedForBlueDots() puts into it.
    if (proxies.empty()) appendArtworkProxies(item[KRXMusicStoreParentCollection]["artwork-urls"], proxies);
    return proxies;
}

pf::Ref<pf::Object> KRXMusicStoreCatalogAgent::controlForObjectMerchant(const pf::Value& object,
                                                                       const pf::Ref<GXMerchant>& merchant) {
    auto* screens = KRXMusicStoreCatalogScreens::shared();
    return screens ? screens->controlForObjectMerchant(object, merchant) : nullptr;
}

// Finds the screen in two steps: StoreTemplates.plist turns the template's name into a class name,
// and the registry turns that into a maker. A gap at either step gives null, so a new template
// needs both its line in the table and a registered maker.
pf::Ref<GXController> KRXMusicStoreCatalogAgent::controllerForTemplatePage(const pf::Value& page) {
    const pf::Value& name = page["page-type"]["template-name"];
    if (!name.isString()) return nullptr;
    // Read at each page: the table is small, and a bundle given later (a test's) is honoured.
    const std::string path = pf::Bundle::mainBundle()->pathForResourceOfType("StoreTemplates", "plist");
    if (path.empty()) return nullptr;
    const pf::Value table = pf::propertyListWithContentsOfFile(path);
    const pf::Value& className = table[name.stringValue()];
    if (!className.isString()) return nullptr;
    KRXFeedTemplateControllerRegistry::Maker maker = KRXFeedTemplateControllerRegistry::makerForClassName(className.stringValue());
    return maker ? maker(page) : nullptr;
}

// Shows a page in its template's own screen when there is one, and otherwise passes the document
// to the catalog screens. Failed loads take that second way too, so the screens have to cope with
// errors and pages that are no dictionaries.
void KRXMusicStoreCatalogAgent::processResponseDocument(const pf::Ref<KRXURLDocument>& document) {
    if (!document) return;
    const int32_t status = document->statusCode();
    pf::Value page = document->propertyList();
    // A status of 0 passes along with 200 to 299, while 304 or 404 goes to the catalog screens
    // even if a page came with it.
    if (!document->error() && (status == 0 || (status >= 200 && status <= 299)) && page.isDictionary()) {
        // The page's channel speaks for its screen (its texts, its images' requests).
        if (pf::Ref<GXMerchant> merchant = GXMerchant::merchantForObject(*document)) merchant->assignToDictionary(page);
        // The merchant has to be in the page by now, because the maker receives the page as it
        // stands here.
        if (pf::Ref<GXController> screen = controllerForTemplatePage(page)) {
            pf::Value result = pf::Value::dictionary({{GXAsyncControlCreationResultKey, pf::Value(pf::Ref<pf::Object>(screen))},
                                                      {KRXMusicStoreControlData, page}});
            // The object kept under the document's loaded-metadata key goes with the notification,
            // so that an observer can tell which load this screen answers.
            KRXPostNotificationOnMainThread(GXAsyncControlCreationNotification,
                                            document->metadataForKey(kKRXCatalogLoadedMetadataKey).objectValue(),
                                            std::move(result));
            // Leaving here keeps the catalog screens from handling the same document a second
            // time.
            return;
        }
    }
    auto* screens = KRXMusicStoreCatalogScreens::shared();
    if (screens) screens->processResponseDocument(document);
}

void KRXMusicStoreCatalogAgent::playStoreItem(const pf::Value& item) {
    auto* screens = KRXMusicStoreCatalogScreens::shared();
    if (screens && item.isDictionary()) screens->playStoreItem(item);
}

void KRXMusicStoreCatalogAgent::playItem(const pf::Value& item) {
    auto* screens = KRXMusicStoreCatalogScreens::shared();
    if (screens && item.isDictionary()) screens->playItem(item);
}

pf::Ref<GXController> KRXMusicStoreCatalogAgent::extrasPageForStoreItemIgnoreParentalControls(
    const pf::Value& item, bool ignoreParentalControls) {
    auto* screens = KRXMusicStoreCatalogScreens::shared();
    if (!screens || !item.isDictionary()) return nullptr;
    return screens->extrasPageForStoreItemIgnoreParentalControls(item, ignoreParentalControls);
}

// Fills the slots through which the channels and the player reach the store. The adapters hold no
// state and only forward. They are static because the slots are given their plain addresses, which
// must stay valid for the rest of the run. Calling this again installs the same objects.
void KRXMusicStoreCatalogAgent::installStartupService() {
    // The catalog screens reach the store's agent through the channels' interface.
    struct Agent final : KRXCatalogAgent {
        pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) override {
            return KRXMusicStoreCatalogAgent::controlForObjectMerchant(object, merchant);
        }
        void processResponseDocument(const pf::Ref<KRXURLDocument>& document) override {
            KRXMusicStoreCatalogAgent::processResponseDocument(document);
        }
        void playStoreItem(const pf::Value& item) override { KRXMusicStoreCatalogAgent::playStoreItem(item); }
        void playItem(const pf::Value& item) override { KRXMusicStoreCatalogAgent::playItem(item); }
        bool storeVersionIsCompatibleForPageDictionary(const pf::Value& page, pf::URL* redirect) override {
            return KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(page, redirect);
        }
        void sendPingForItem(const pf::Value& page) override { (void)KRXMusicStoreCatalogAgent::sendPingForItem(page); }
    };
    static Agent agent;
    KRXCatalogAgent::setStoreAgent(&agent);
    // Channel pages' store offers ("handle-store-offer") are handled as the store's own rows.
    struct Offers final : KRXStoreOfferSelectionInterface {
        bool handleStoreOfferItemSelection(const pf::Value& item) override {
            return KRXMusicStoreCatalogAgent::catalogHandler()->handleStoreOfferItemSelection(item);
        }
    };
    static Offers offers;
    KRXStoreOfferSelectionInterface::setShared(&offers);
    // Leaving the player after an album offer was chosen there ends that offer's store flow.
    struct Context final : GXStoreApplicationContextInterface {
        // The empty value replaces the context, so flows started afterwards are no longer given
        // the album offer's.
        void clearApplicationContext() override { KRXMusicStoreCatalogAgent::catalogHandler()->setApplicationContext(pf::Value()); }
    };
    static Context context;
    GXStoreApplicationContextInterface::setShared(&context);
    // The player's wait screen describes a store offer with the offer's own artwork.
    GXDescriptionOverlayControl::setOfferImageProxyMaker([](const pf::Value& offer) -> pf::IRef<GXImageProxy> {
        pf::Ref<KRXMusicStoreCatalogItemProviderFactory> factory =
            KRXMusicStoreCatalogItemProviderFactory::providerFactoryWithCatalogItem(offer);
        return factory ? factory->imageProxy() : nullptr;
    });
    static std::once_flag registered;
    // Limits the registration to the first call, also when two threads arrive together.
    std::call_once(registered, [] {
        // Kept for the whole run, since the task manager is given a bare pointer to it.
        static pf::Ref<KRXMusicStoreCatalogRefreshTask>& task = pf::neverDestroyed(pf::make<KRXMusicStoreCatalogRefreshTask>());
        KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
    });
}

// There is one handler for the whole program, so the context and flows set in one place are seen
// by every caller. It is made at first use and not destroyed at exit, so a late call still finds
// it.
pf::Ref<KRXMusicStoreCatalogHandler> KRXMusicStoreCatalogAgent::catalogHandler() {
    // The pages the agent builds compare feed resources in their rules.
    KRXFeedResourceEvaluation::registerOnce();
    static pf::Ref<KRXMusicStoreCatalogHandler>& handler = pf::neverDestroyed(pf::make<KRXMusicStoreCatalogHandler>());
    return handler;
}

// Returns the value itself rather than a reference, so that the caller does not read _context
// after the lock is released.
pf::Value KRXMusicStoreCatalogHandler::applicationContext() const {
    std::lock_guard lock(_mutex);
    return _context;
}

void KRXMusicStoreCatalogHandler::setApplicationContext(pf::Value context) {
    std::lock_guard lock(_mutex);
    _context = std::move(context);
}

// Stores the pointer without taking ownership. Whoever installs the flows has to keep them alive
// while they can be called, and can remove them by passing null.
void KRXMusicStoreCatalogHandler::setFlows(KRXMusicStoreCatalogFlows* flows) {
    std::lock_guard lock(_mutex);
    _flows = flows;
}

// The lock covers reading the pointer, not the calls made through it. Flows can therefore set the
// context from inside openItem() without a deadlock, but replacing them does not wait for a call
// that is still running.
KRXMusicStoreCatalogFlows* KRXMusicStoreCatalogHandler::flows() const {
    std::lock_guard lock(_mutex);
    return _flows;
}

bool KRXMusicStoreCatalogHandler::handleSelectionOfItem(const pf::Value& item) {
    // Fetched once, so that the null test and the call use the same pointer even if setFlows()
    // runs in between.
    auto* installed = flows();
    return installed && item.isDictionary() && installed->openItem(item, applicationContext());
}

bool KRXMusicStoreCatalogHandler::handleStoreOfferItemSelection(const pf::Value& offer) {
    auto* installed = flows();
    const bool started = installed && offer.isDictionary() && installed->startOfferAction(offer, applicationContext());
    // Played after the flows have answered, so the sound tells the outcome: an offer that is no
    // dictionary, missing flows and a refusal by the flows all give the refused sound.
    GXSoundHandler::playSound(started ? kSelectionSound : kRefusedSound);
    return started;
}

// Unlike a selection, this plays no sound and passes no application context, so a caller that
// wants feedback has to act on the result.
bool KRXMusicStoreCatalogHandler::handleStoreOfferItemPlay(const pf::Value& offer) {
    auto* installed = flows();
    return installed && offer.isDictionary() && installed->playOffer(offer);
}

// Chooses the way by the item's type: an offer starts its action and is answered with a sound,
// while any other dictionary, even one of unknown type, is opened as an item.
bool KRXMusicStoreCatalogHandler::handleSelectionForControl(GXControl& control) {
    pf::Value item = control.object();
    if (!item.isDictionary()) return false;
    if (KRXMusicStoreCatalogAgent::itemType(item) == KRXMusicStoreItemTypeStoreOffer)
        return handleStoreOfferItemSelection(item);
    return handleSelectionOfItem(item);
}

// Does not look at the type as the selection does: whatever dictionary the control holds is
// offered to the flows as an offer, and they decide.
bool KRXMusicStoreCatalogHandler::handlePlayForControl(GXControl& control) {
    return handleStoreOfferItemPlay(control.object());
}

// Hands the name to the feed template's parser, so that store and feed pages read alignments
// alike, including a missing one.
int64_t textAlignmentFromString(const std::optional<std::string>& alignment) {
    return KRXFeedItemDetailControllerTemplate::textAlignmentFromString(alignment);
}
