#include "channels/script/KRXAddSiteService.h"

#include "merchants/KRXAddSiteServiceInterface.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <mutex>

namespace {

constexpr const char* kFeedParserLog = "FEED_PARSER";
constexpr const char* kListFileName = "ExtraInternetCategories.plist";
constexpr double kBagTimeout = 30.0;
// A vendor bag is a small property list; anything bigger is no bag.
constexpr size_t kMaximumBagLength = 1 << 20;
// The list file holds the user's own choices: only this user reads it.
constexpr mode_t kListFileMode = 0600;

std::mutex& anchorsLock() {
    static std::mutex lock;
    return lock;
}
std::string& trustAnchors() {
    static auto* path = new std::string;
    return *path;
}

std::optional<std::string> stringFor(const pf::Value& dictionary, const char* key) {
    const pf::Value& value = dictionary[key];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// What a log may say of a site's URL: no query, which may carry a key.
std::string loggableURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    if (!url) return "(not a URL)";
    std::string port = url.port() > 0 ? ":" + std::to_string(url.port()) : std::string();
    return url.scheme() + "://" + url.host() + port + url.path();
}

// The site's bag as a dictionary, or null with the reason logged.
pf::Value fetchBag(const std::string& site) {
    pf::URL url = pf::URL::URLWithString(site);
    // Scripts and pages come with the bag: it is fetched only over TLS.
    if (!url || url.scheme() != "https") {
        _KRXLog(3, kFeedParserLog, "Invalid bag URL: %@", loggableURL(site));
        return pf::Value();
    }
    pf::URLRequest request(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kBagTimeout);
    request.setMaximumBodyLength(kMaximumBagLength);
    {
        std::lock_guard guard(anchorsLock());
        if (!trustAnchors().empty()) request.setExtraTrustAnchorFile(trustAnchors());
    }
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(request, &response, &error);
    if (error || !body || body->empty() || !response || response->statusCode() != 200 ||
        body->size() > kMaximumBagLength) {
        _KRXLog(3, kFeedParserLog, "Invalid bag URL: %@", loggableURL(site));
        return pf::Value();
    }
    pf::Ref<pf::Error> parseError;
    pf::Value bag = pf::propertyListWithData(*body, &parseError);
    if (parseError || !bag.isDictionary()) {
        _KRXLog(3, kFeedParserLog, "Invalid bag type: %@", parseError ? "unreadable" : bag.typeName());
        return pf::Value();
    }
    return bag;
}

// What the merchant coordinator reads at start-up.
class SiteURLs final : public KRXAddSiteServiceInterface {
public:
    std::vector<std::string> extraInternetSites() override {
        std::vector<std::string> urls;
        for (const auto& entry : KRXAddSiteService::extraInternetSites())
            if (entry->siteURL()) urls.push_back(*entry->siteURL());
        return urls;
    }
};

void writeOrLog(const std::vector<pf::Ref<KRXAddSiteEntry>>& entries) {
    if (!KRXAddSiteService::_writeEntriesToDisk(entries))
        _KRXLog(1, kKRXSystemLog, "VQInternetAddSiteController: Unable to save extra Internet categories");
}

}  // namespace

void KRXAddSiteService::installStartupService() {
    static SiteURLs urls;
    KRXAddSiteServiceInterface::setShared(&urls);
}

std::string KRXAddSiteService::_extraCategoriesPath() { return ourApplicationSupportPath() + "/" + kListFileName; }

std::vector<pf::Ref<KRXAddSiteEntry>> KRXAddSiteService::extraInternetSites() {
    std::vector<pf::Ref<KRXAddSiteEntry>> entries;
    const std::string path = _extraCategoriesPath();
    if (!pf::fileExists(path)) return entries;
    pf::Ref<pf::Error> error;
    pf::Value list = pf::propertyListWithContentsOfFile(path, &error);
    for (const pf::Value& element : list.arrayValue()) {
        if (!element.isDictionary()) continue;
        entries.push_back(KRXAddSiteEntry::entryWithNameAndURL(stringFor(element, "Name"), stringFor(element, "URL")));
    }
    if (error || entries.empty())
        _KRXLog(3, kKRXSystemLog, "VQInternetAddSiteController: Unable to load extra Internet categories %@", error);
    return entries;
}

void KRXAddSiteService::addExtraInternetSite(const pf::Ref<KRXAddSiteEntry>& entry) {
    if (!entry || !entry->siteURL()) {
        _KRXLog(1, kKRXSystemLog, "A site URL is required.");
        return;
    }
    auto entries = extraInternetSites();
    entries.push_back(entry);
    writeOrLog(entries);
}

void KRXAddSiteService::updateExtraInternetSiteWithNewSite(const pf::Ref<KRXAddSiteEntry>& oldEntry,
                                                          const pf::Ref<KRXAddSiteEntry>& newEntry) {
    if (!oldEntry || !newEntry) return;
    if (!newEntry->siteURL()) {
        _KRXLog(1, kKRXSystemLog, "A site URL is required.");
        return;
    }
    auto entries = extraInternetSites();
    for (auto& entry : entries) {
        if (!entry->isEqual(*oldEntry)) continue;
        entry = newEntry;
        writeOrLog(entries);
        return;
    }
}

void KRXAddSiteService::removeExtraInternetSite(const pf::Ref<KRXAddSiteEntry>& entry) {
    auto entries = extraInternetSites();
    if (entry)
        std::erase_if(entries, [&entry](const pf::Ref<KRXAddSiteEntry>& stored) { return stored->isEqual(*entry); });
    writeOrLog(entries);
}

pf::Value KRXAddSiteService::_convertEntriesToDicts(const std::vector<pf::Ref<KRXAddSiteEntry>>& entries) {
    pf::Value list = pf::Value::array();
    for (const auto& entry : entries)
        if (entry) list.append(entry->dictionaryRepresentation());
    return list;
}

bool KRXAddSiteService::_writeEntriesToDisk(const std::vector<pf::Ref<KRXAddSiteEntry>>& entries) {
    std::optional<pf::Bytes> data = pf::dataWithPropertyList(_convertEntriesToDicts(entries), pf::PropertyListFormat::XML);
    if (!data) return false;
    pf::Ref<pf::Error> error;
    if (!pf::createDirectory(ourApplicationSupportPath(), true, &error)) return false;
    return pf::writeFileAtomically(_extraCategoriesPath(), *data, &error, kListFileMode);
}

void KRXAddSiteService::loadVendorBagForSiteCompletionQueueCompletionHandler(const pf::Ref<KRXAddSiteEntry>& entry,
                                                                            pf::Ref<pf::DispatchQueue> queue,
                                                                            BagCompletion completion) {
    if (!queue) queue = pf::DispatchQueue::main();
    std::optional<std::string> site = entry ? entry->siteURL() : std::nullopt;
    pf::DispatchQueue::global()->async([site, queue, completion] {
        pf::Ref<KRXVendorBag> bag;
        if (site) {
            pf::Value dictionary = fetchBag(*site);
            if (dictionary.isDictionary()) {
                dictionary.setObjectForKey(true, "vendorBagLoadedByAddSite");
                bag = KRXVendorBag::vendorBagWithDictionary(dictionary);
            }
        }
        queue->async([completion, bag] {
            if (completion) completion(bag);
        });
    });
}

void KRXAddSiteService::setExtraTrustAnchorFile(std::string path) {
    std::lock_guard guard(anchorsLock());
    trustAnchors() = std::move(path);
}
