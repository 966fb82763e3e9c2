#include "store/catalog/KRXMusicStoreCatalogAgent.h"

#include "channels/pages/KRXFeedResourceEvaluation.h"
#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include <map>
#include <mutex>
#include <set>

namespace {

// Ids of one purchase check; the store answers larger pages in several.
constexpr size_t kPurchaseCheckBatch = 50;

void collectLeaves(const pf::Value& item, pf::Value& leaves) {
    const pf::Value& children = item["items"];
    if (!children.isArray()) {
        leaves.append(item);
        return;
    }
    for (const auto& child : children.arrayValue())
        if (child.isDictionary()) collectLeaves(child, leaves);
}

std::string itemIdentifier(const pf::Value& item) {
    const pf::Value& id = item["id"];
    if (id.isString()) return id.stringValue();
    if (id.isInteger()) return std::to_string(id.intValue());
    return {};
}

}  // namespace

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

bool KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(const pf::Value& page,
                                                                                      pf::URL* redirectURL) {
    if (redirectURL) *redirectURL = pf::URL();
    const pf::Value& required = page["minimum-required-version"];
    if (!required.isString() || required.stringValue().empty()) return true;
    if (pf::compareWithOptions(required.stringValue(), QVDevice::softwareVersion(), pf::kCompareNumeric) <= 0) return true;
    if (redirectURL && page["update-url"].isString()) *redirectURL = pf::URL::URLWithString(page["update-url"].stringValue());
    return false;
}

size_t KRXMusicStoreCatalogAgent::sendPingForItem(const pf::Value& page) {
    size_t sent = 0;
    for (const auto& entry : page["ping-urls"].arrayValue()) {
        pf::URL url = entry.isString() ? pf::URL::URLWithString(entry.stringValue()) : pf::URL();
        if (!url || !url.isHTTPFamilyURL()) {
            _KRXLog(4, "MUSIC_STORE", "Skipping a ping entry that is no URL: %@", entry.typeName());
            continue;
        }
        auto properties = pf::make<QVMutableURLRequestProperties>(url);
        pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
            [](pf::Bytes, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error>) {});
        ++sent;
    }
    return sent;
}

std::vector<pf::Ref<QVURLRequestProperties>> KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(
    const pf::Value& page) {
    std::vector<pf::Ref<QVURLRequestProperties>> requests;
    auto account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (!account) return requests;
    std::vector<std::string> ids;
    std::set<std::string> seen;
    const pf::Value leaves = allLeafItemsForItem(page);
    for (const auto& leaf : leaves.arrayValue()) {
        std::string id = itemIdentifier(leaf);
        if (!id.empty() && seen.insert(id).second) ids.push_back(id);
    }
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

void KRXMusicStoreCatalogAgent::augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(
    pf::Value& page, const pf::Value& response, bool addAllOffers) {
    std::set<std::string> purchased;
    for (const auto& id : response["purchased-ids"].arrayValue())
        purchased.insert(id.isString() ? id.stringValue() : std::to_string(id.intValue()));
    const pf::Value& offers = response["offers"];
    std::function<void(pf::Value&)> visit = [&](pf::Value& item) {
        if (!item.isDictionary()) return;
        std::string id = itemIdentifier(item);
        if (!id.empty()) {
            if (purchased.count(id)) item.setObjectForKey(true, "is-purchased");
            const pf::Value& named = offers[id];
            if (named.isArray()) {
                pf::Value merged = addAllOffers && item["store-offers"].isArray() ? item["store-offers"] : pf::Value::array();
                for (const auto& offer : named.arrayValue()) merged.append(offer);
                item.setObjectForKey(merged, "store-offers");
            }
        }
        if (item["items"].isArray()) {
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

pf::Ref<KRXMusicStoreCatalogHandler> KRXMusicStoreCatalogAgent::catalogHandler() {
    // The pages the agent builds compare feed resources in their rules.
    KRXFeedResourceEvaluation::registerOnce();
    static pf::Ref<KRXMusicStoreCatalogHandler> handler = pf::make<KRXMusicStoreCatalogHandler>();
    return handler;
}

pf::Value KRXMusicStoreCatalogHandler::applicationContext() const {
    std::lock_guard lock(_mutex);
    return _context;
}

void KRXMusicStoreCatalogHandler::setApplicationContext(pf::Value context) {
    std::lock_guard lock(_mutex);
    _context = std::move(context);
}

void KRXMusicStoreCatalogHandler::setSelectionHandler(SelectionHandler handler) {
    std::lock_guard lock(_mutex);
    _handler = std::move(handler);
}

bool KRXMusicStoreCatalogHandler::handleSelectionOfItem(const pf::Value& item) {
    SelectionHandler handler;
    pf::Value context;
    {
        std::lock_guard lock(_mutex);
        handler = _handler;
        context = _context;
    }
    if (!handler) return false;
    handler(item, context);
    return true;
}

int64_t textAlignmentFromString(const std::optional<std::string>& alignment) {
    if (alignment == "center") return 2;
    if (alignment == "right") return 1;
    return 0;
}
