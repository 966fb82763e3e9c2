#include "shell/merchants/KRXMerchant.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/store/QVURLRequestProperties.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "channels/pages/KRXFeedEvaluator.h"
#include "channels/pages/KRXSystemFeedResourcesInterface.h"
#include "channels/screens/KRXFeedImageLoader.h"
#include "channels/script/KRXInstallableResourcesInterface.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "platform/store/UQPaymentQueue.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "shell/merchants/GXMerchantInfo.h"
#include "shell/merchants/KRXMerchantFolder.h"
#include "shell/merchants/KRXVendorBag.h"

#include <cstdlib>
#include "ui/core/controllers/GXController.h"
#include "ui/widgets/KRXImageUtilities.h"

KRXMerchant::KRXMerchant() : _imageLoader(makeImageLoader()) {}
KRXMerchant::KRXMerchant(pf::Ref<GXMerchantInfo> info) : GXMerchant(std::move(info)), _imageLoader(makeImageLoader()) {}
KRXMerchant::~KRXMerchant() { removePaymentQueue(); }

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

pf::Ref<KRXFeedImageLoader> KRXMerchant::makeImageLoader() const { return pf::make<KRXFeedImageLoader>(identifier()); }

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

pf::Value KRXMerchant::savedResourceNamed(const std::string& name) {
    std::string path = preferencesPath();
    if (path.empty() || !pf::fileExists(path)) return pf::Value();
    pf::Value saved = pf::propertyListWithContentsOfFile(path);
    return saved.isDictionary() ? saved[name] : pf::Value();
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
    {
        std::lock_guard guard(_resourceLock);
        pf::Value saved = savedResourceNamed(name);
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
    std::lock_guard guard(_resourceLock);
    (void)updateSavedPreferences([&](pf::Value& saved) {
        if (value.isNull()) saved.removeObjectForKey(name);
        else saved.setObjectForKey(value, name);
    });
}

void KRXMerchant::clearFeedResources() {
    std::lock_guard guard(_resourceLock);
    std::string path = preferencesPath();
    if (path.empty() || !pf::fileExists(path)) return;
    (void)updateSavedPreferences([](pf::Value& saved) {
        pf::Value storages = saved[kAppDataKey];
        saved = pf::Value::dictionary();
        if (storages.isDictionary()) saved.setObjectForKey(storages, kAppDataKey);
    });
}

pf::Value KRXMerchant::appDataNamed(const std::string& identifier) {
    std::lock_guard guard(_resourceLock);
    pf::Value storages = savedResourceNamed(kAppDataKey);
    return storages.isDictionary() ? storages[identifier] : pf::Value();
}

bool KRXMerchant::setAppDataNamed(const pf::Value::Dictionary& values, const std::string& identifier) {
    std::lock_guard guard(_resourceLock);
    return updateSavedPreferences([&](pf::Value& saved) {
        pf::Value storages = saved[kAppDataKey];
        if (!storages.isDictionary()) storages = pf::Value::dictionary();
        storages.setObjectForKey(pf::Value(values), identifier);
        saved.setObjectForKey(storages, kAppDataKey);
    });
}

bool KRXMerchant::updateSavedPreferences(const std::function<void(pf::Value&)>& change) {
    std::string path = preferencesPath();
    if (path.empty()) return false;
    pf::Value saved;
    if (pf::fileExists(path)) {
        saved = pf::propertyListWithContentsOfFile(path);
        if (!saved.isDictionary()) {
            // Kept aside for a look later rather than silently replaced.
            _KRXLog(2, kKRXSystemLog, "Preferences of merchant %@ do not parse; moved aside", identifier().value_or(""));
            (void)pf::moveItem(path, path + ".corrupt");
        }
    }
    if (!saved.isDictionary()) saved = pf::Value::dictionary();
    change(saved);
    pf::Ref<pf::Error> error;
    if (!pf::writePropertyListToFile(saved, path, pf::PropertyListFormat::XML, &error, 0600)) {
        _KRXLog(2, kKRXSystemLog, "Couldn't save the resources of merchant %@: %@", identifier().value_or(""), error);
        return false;
    }
    return true;
}

pf::Value KRXMerchant::sessionResourceNamed(const std::string& name) const {
    std::lock_guard guard(const_cast<std::mutex&>(_resourceLock));
    return _sessionResource[name];
}

void KRXMerchant::setSessionResourceNamed(pf::Value value, const std::string& name) {
    std::lock_guard guard(_resourceLock);
    if (value.isNull()) {
        _sessionResource.removeObjectForKey(name);
        return;
    }
    _sessionResource.setObjectForKey(std::move(value), name);
}

void KRXMerchant::clearSessionResources() {
    std::lock_guard guard(_resourceLock);
    _sessionResource = pf::Value::dictionary();
}

std::string KRXMerchant::localizedStringForKey(const std::string& key) {
    std::string text = localizedStoreString(key);
    if (!text.empty() && text != key) return text;
    return GXMerchant::localizedStringForKey(key);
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
