#include "merchants/KRXMerchant.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/store/QVURLRequestProperties.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "merchants/KRXFeedEvaluator.h"
#include "merchants/KRXPreferenceFeedResource.h"
#include "merchants/KRXSystemFeedResourcesInterface.h"
#include "merchants/KRXInstallableResourcesInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/store/UQPaymentQueue.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchantFolder.h"
#include "merchants/KRXVendorBag.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include "ui/controllers/GXController.h"
#include "ui/widgets/KRXImageUtilities.h"

KRXMerchant::KRXMerchant() : _imageLoader(makeImageLoader()) {}
KRXMerchant::KRXMerchant(pf::Ref<GXMerchantInfo> info) : GXMerchant(std::move(info)), _imageLoader(makeImageLoader()) {}
namespace {

// One preference store for each preferences file in the process: two merchant objects of one
// channel (an old one still held by a script context, a new one after a restart of the channel)
// share its values and its single writer, so neither's save drops the other's keys.
std::mutex& preferenceStoresLock() {
    static std::mutex lock;
    return lock;
}
std::map<std::string, pf::Weak<KRXPreferenceFeedResource>>& preferenceStoresByPath() {
    static auto* stores = new std::map<std::string, pf::Weak<KRXPreferenceFeedResource>>;
    return *stores;
}

}  // namespace

KRXMerchant::~KRXMerchant() {
    removePaymentQueue();
    // A last store goes (writing what it still holds) before the next merchant of the channel can
    // look for it, so that one reads the file whole.
    std::lock_guard guard(preferenceStoresLock());
    _preferences = nullptr;
}

namespace {

// A number, or text that is wholly a decimal number; 0 (unset) otherwise.
int64_t storeNumber(const pf::Value& value) {
    if (value.isInteger() || value.isReal()) return value.intValue();
    if (!value.isString() || value.stringValue().empty()) return 0;
    const std::string& text = value.stringValue();
    char* end = nullptr;
    long long number = std::strtoll(text.c_str(), &end, 10);
    return end && *end == '\0' ? number : 0;
}

// Where the markup kit's script storages are kept in the preferences, by storage identifier.
constexpr const char* kAppDataKey = "LKAppDataStorage";

}  // namespace

bool KRXMerchant::updateWithVendorBag(const pf::Ref<KRXVendorBag>& bag) {
    if (!GXMerchant::updateWithVendorBag(bag)) return false;
    std::lock_guard guard(_queueLock);
    _paymentQueue = nullptr;
    _paymentQueueClient = nullptr;
    return true;
}

pf::Ref<UQPaymentQueueClient> KRXMerchant::paymentQueueClient() {
    {
        std::lock_guard guard(_queueLock);
        if (_paymentQueueClient) return _paymentQueueClient;
    }
    pf::Ref<GXMerchantInfo> current = info();
    const pf::Value app = current ? current->appDictionary() : pf::Value();
    if (!app.isDictionary()) return nullptr;
    auto client = pf::make<UQPaymentQueueClient>();
    client->bundleIdentifier = app["bundle-identifier"].stringValue();
    client->bundleVersion = app["bundle-version"].stringValue();
    client->storeExternalVersion = storeNumber(app["app-version"]);
    client->storeItemIdentifier = storeNumber(app["adam-id"]);
    client->receiptDirectoryPath = containerDirectoryPath();
    std::lock_guard guard(_queueLock);
    if (!_paymentQueueClient) _paymentQueueClient = client;
    return _paymentQueueClient;
}

pf::Ref<UQPaymentQueue> KRXMerchant::paymentQueue() {
    pf::Ref<UQPaymentQueueClient> client = paymentQueueClient();
    std::lock_guard guard(_queueLock);
    if (!_paymentQueue && client) _paymentQueue = pf::make<UQPaymentQueue>(client);
    return _paymentQueue;
}

void KRXMerchant::removePaymentQueue() {
    std::lock_guard guard(_queueLock);
    _paymentQueue = nullptr;
}

namespace {
std::atomic<KRXMerchant::ImageLoaderMaker>& imageLoaderMakerSlot() {
    static std::atomic<KRXMerchant::ImageLoaderMaker> slot{nullptr};
    return slot;
}
}  // namespace

void KRXMerchant::setImageLoaderMaker(ImageLoaderMaker maker) {
    imageLoaderMakerSlot().store(maker, std::memory_order_release);
}

pf::IRef<KRXFeedImageLoader> KRXMerchant::makeImageLoader() const {
    ImageLoaderMaker maker = imageLoaderMakerSlot().load(std::memory_order_acquire);
    return maker ? maker(identifier()) : nullptr;
}

pf::Ref<GXController> KRXMerchant::rootController() { return nullptr; }
pf::Ref<GXController> KRXMerchant::controllerForScreensaverPhotosSelection() { return nullptr; }

std::string KRXMerchant::containerDirectoryPath() {
    std::optional<std::string> id = identifier();
    if (!id) return "";
    std::string path = merchantContainerPathForIdentifier(*id);
    // A folder that cannot be made leaves the saved resources unsaved, which they report.
    (void)pf::createDirectory(path, true);
    return path;
}

std::string KRXMerchant::preferencesPath() {
    std::string folder = containerDirectoryPath();
    return folder.empty() ? "" : folder + "/preferences.plist";
}

pf::Ref<KRXPreferenceFeedResource> KRXMerchant::preferenceResource() {
    std::lock_guard guard(_preferencesLock);
    if (_preferences) return _preferences;
    const std::string path = preferencesPath();
    if (path.empty()) return nullptr;
    std::lock_guard stores(preferenceStoresLock());
    pf::Weak<KRXPreferenceFeedResource>& shared = preferenceStoresByPath()[path];
    _preferences = shared.strongRef();
    if (!_preferences) {
        _preferences = KRXPreferenceFeedResource::initWithPath(path);
        shared = _preferences;
    }
    return _preferences;
}

bool KRXMerchant::synchronizeFeedResources() {
    pf::Ref<KRXPreferenceFeedResource> preferences = preferenceResource();
    return preferences && preferences->synchronize();
}

pf::Value KRXMerchant::feedResourceNamed(const std::string& name) {
    // The signed-in account of the merchant's kind answers first (its user name, its tokens).
    if (GXAccountType* type = accountType()) {
        pf::Ref<GXAccount> account = GXAccountManager::sharedInstance()->preferredAccountForType(type);
        auto* resource = dynamic_cast<KRXReadOnlyFeedResource*>(account.get());
        if (account && account->accountOptionsSet() && resource) {
            pf::Value value = resource->feedResourceNamed(name);
            if (!value.isNull()) return value;
        }
    }
    if (pf::Ref<GXMerchantInfo> current = info()) {
        const pf::Value resources = current->feedResources();
        if (resources.isDictionary() && resources.containsKey(name)) return resources[name];
    }
    if (pf::Ref<KRXPreferenceFeedResource> preferences = preferenceResource()) {
        pf::Value saved = preferences->feedResourceNamed(name);
        if (!saved.isNull()) return saved;
    }
    const std::string id = identifier().value_or("");
    if (auto* installables = KRXInstallableResourcesInterface::shared()) {
        if (std::optional<pf::Value> installed = installables->feedResourceNamedForMerchant(name, id)) return *installed;
    }
    if (auto* system = KRXSystemFeedResourcesInterface::shared()) return system->feedResourceNamedInNamespace(name, id);
    return pf::Value();
}

void KRXMerchant::setFeedResourceNamed(const pf::Value& value, const std::string& name) {
    if (pf::Ref<KRXPreferenceFeedResource> preferences = preferenceResource()) preferences->setFeedResourceNamed(value, name);
}

void KRXMerchant::clearFeedResources() {
    pf::Ref<KRXPreferenceFeedResource> preferences = preferenceResource();
    if (!preferences) return;
    std::lock_guard guard(_storagesLock);
    pf::Value storages = preferences->feedResourceNamed(kAppDataKey);
    // One burst: the store writes the file once, with the storages still in it.
    preferences->clearFeedResources();
    if (storages.isDictionary()) preferences->setFeedResourceNamed(storages, kAppDataKey);
}

pf::Value KRXMerchant::appDataNamed(const std::string& identifier) {
    pf::Ref<KRXPreferenceFeedResource> preferences = preferenceResource();
    if (!preferences) return pf::Value();
    std::lock_guard guard(_storagesLock);
    pf::Value storages = preferences->feedResourceNamed(kAppDataKey);
    return storages.isDictionary() ? storages[identifier] : pf::Value();
}

bool KRXMerchant::setAppDataNamed(const pf::Value::Dictionary& values, const std::string& identifier) {
    pf::Ref<KRXPreferenceFeedResource> preferences = preferenceResource();
    if (!preferences) return false;
    {
        std::lock_guard guard(_storagesLock);
        pf::Value storages = preferences->feedResourceNamed(kAppDataKey);
        if (!storages.isDictionary()) storages = pf::Value::dictionary();
        storages.setObjectForKey(pf::Value(values), identifier);
        preferences->setFeedResourceNamed(storages, kAppDataKey);
    }
    // A storage's writes run on its own queue, and it promises they are on disk once they ran.
    return preferences->synchronize();
}

std::string KRXMerchant::localizedStringForKey(const std::string& key) {
    std::string text = localizedStoreString(key);
    if (!text.empty() && text != key) return text;
    return GXMerchant::localizedStringForKey(key);
}

namespace {

// Marks each leaf below `item` (a dictionary without an "items" list; one with none is its own
// leaf) in place; true when every mark was made.
bool markLeafItems(const GXMerchant& merchant, pf::Value& item) {
    if (!item["items"].isArray()) return merchant.GXMerchant::assignToDictionary(item);
    bool all = true;
    for (pf::Value& child : item.mutableDictionary().find("items")->second.mutableArray())
        if (child.isDictionary()) all = markLeafItems(merchant, child) && all;
    return all;
}

}  // namespace

bool KRXMerchant::assignToDictionary(pf::Value& dictionary) const {
    if (!GXMerchant::assignToDictionary(dictionary)) return false;
    return markLeafItems(*this, dictionary);
}

pf::Value KRXMerchant::evaluatePlist(const pf::Value& plist) {
    return KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, this);
}

void KRXMerchant::generateRequestForURLHeadersMethodBodyCompletion(const std::string& url, const pf::Value& headers,
                                                                   const std::optional<std::string>& method,
                                                                   const std::optional<pf::Bytes>& body,
                                                                   GeneratedRequestCompletion completion) {
    pf::URLRequest request = generateRequestForURLHeadersMethodBodyTimeout(url, headers, method, body);
    pf::DispatchQueue::main()->async([request = std::move(request), completion = std::move(completion)] {
        if (completion) completion(request);
    });
}

void KRXMerchant::decorateRequestPropertiesCompletion(const pf::Ref<QVMutableURLRequestProperties>& properties,
                                                      std::function<void()> completion) {
    if (properties) decorateRequestProperties(*properties);
    pf::DispatchQueue::main()->async([completion = std::move(completion)] {
        if (completion) completion();
    });
}
