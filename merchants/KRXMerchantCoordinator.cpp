#include "merchants/KRXMerchantCoordinator.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/GXUserPasswordCollectingAuthenticator.h"
#include "media/model/GXMerchantInterface.h"
#include "merchants/KRXAddSiteServiceInterface.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "merchants/KRXJSDataClientFactoryInterface.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/NetworkUtilities.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/controllers/GXController.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreFront.h"
#include "merchants/KRXRadioKeyBagInterface.h"
#include "settings/GXProfileManagerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchant_LMRS.h"
#include "merchants/KRXVendorBag.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/GXStoreMerchantInterface.h"

#include <algorithm>

namespace {

constexpr const char* kFeedParserLog = "FEED_PARSER";
constexpr const char* kMusicStoreLog = "MUSIC_STORE";
constexpr const char* kAddSiteMerchantIdentifier = "internet-add-site";
constexpr size_t kMaximumAddSiteBag = 1 << 20;
constexpr double kAddSiteTimeout = 30.0;

struct Registry {
    std::mutex lock;
    std::map<std::string, KRXMerchantCoordinator::MerchantFactory> classes;
    std::set<std::string> nativeIdentifiers;
    std::string addSiteTrustAnchors;
};
Registry& registry() {
    static Registry* shared = new Registry;
    return *shared;
}

std::mutex& coordinatorLock() {
    static std::mutex lock;
    return lock;
}
pf::Ref<KRXMerchantCoordinator>& coordinatorSlot() {
    static pf::Ref<KRXMerchantCoordinator>& slot = pf::neverDestroyed<KRXMerchantCoordinator>();
    return slot;
}

// A bag holding only the identifier, whatever the running version: every merchant starts so.
pf::Ref<GXMerchantInfo> identifierOnlyInfo(const std::string& identifier) {
    return GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", identifier}}), false));
}

pf::Value merchantsValue(const std::vector<pf::Ref<KRXMerchant>>& merchants) {
    pf::Value array = pf::Value::array();
    for (const auto& merchant : merchants) array.append(pf::Ref<pf::Object>(merchant));
    return array;
}

bool radioIsConfigured() {
    auto* radio = KRXRadioKeyBagInterface::shared();
    if (!radio) return false;
    pf::Value keyBag = radio->radioKeyBagDict();
    return keyBag.isDictionary() && keyBag["base-url"].isString();
}

// The site's bag, or null when the site gives none (no message: a site may be down).
// `*unanswered` is set when the site could not be asked or did not answer with its bag (a
// network error, a status other than 200, a body that is no bag, such as a captive portal's
// page): the site may still be there.
pf::Value addSiteBag(const std::string& site, bool addingSitesIsOn, const std::string& anchors, bool* unanswered) {
    pf::URL url = pf::URL::URLWithString(site);
    if (url.isNull()) return pf::Value();
    if (url.scheme() != "https") {
        // A developer's own site may be plain http while adding sites is switched on.
        if (url.scheme() != "http" || !addingSitesIsOn) return pf::Value();
        _KRXLog(2, kKRXSystemLog, "Loading the user-added site %@://%@%@ without TLS", url.scheme(), url.host(),
                url.path());
    }
    pf::URLRequest request(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData, kAddSiteTimeout);
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    pf::Ref<pf::HTTPURLResponse> response;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> body = pf::URLLoader::sharedLoader()->sendSynchronousRequest(request, &response, &error);
    if (!body || !response || response->statusCode() != 200) {
        *unanswered = true;
        return pf::Value();
    }
    pf::Value bag = body->size() > kMaximumAddSiteBag ? pf::Value() : pf::propertyListWithData(*body);
    if (!bag.isDictionary()) {
        *unanswered = true;
        return pf::Value();
    }
    bag.setObjectForKey(true, "vendorBagLoadedByAddSite");
    return bag;
}

}  // namespace

pf::Ref<KRXMerchantCoordinator> KRXMerchantCoordinator::sharedInstance() {
    std::lock_guard guard(coordinatorLock());
    if (!coordinatorSlot()) coordinatorSlot() = pf::make<KRXMerchantCoordinator>();
    return coordinatorSlot();
}

pf::Ref<KRXMerchantCoordinator> KRXMerchantCoordinator::sharedInstanceIfMade() {
    std::lock_guard guard(coordinatorLock());
    return coordinatorSlot();
}

void KRXMerchantCoordinator::setSingleton(pf::Ref<KRXMerchantCoordinator> coordinator) {
    std::lock_guard guard(coordinatorLock());
    coordinatorSlot() = std::move(coordinator);
}

void KRXMerchantCoordinator::registerMerchantClass(const std::string& className, MerchantFactory factory) {
    std::lock_guard guard(registry().lock);
    registry().classes[className] = std::move(factory);
}

void KRXMerchantCoordinator::unregisterAllMerchantClassesForTesting() {
    std::lock_guard guard(registry().lock);
    registry().classes.clear();
    registry().nativeIdentifiers.clear();
}

void KRXMerchantCoordinator::setNativeMerchantIdentifiers(std::set<std::string> identifiers) {
    std::lock_guard guard(registry().lock);
    registry().nativeIdentifiers = std::move(identifiers);
}

void KRXMerchantCoordinator::setAddSiteTrustAnchorFile(std::string path) {
    std::lock_guard guard(registry().lock);
    registry().addSiteTrustAnchors = std::move(path);
}

KRXMerchantCoordinator::KRXMerchantCoordinator() {
    pf::Weak<KRXMerchantCoordinator> weak(this);
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {GXLanguageChanged, GXFeatureEnabledNotification, GXFeatureDisabledNotification}) {
        _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(name, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto coordinator = weak.strongRef()) coordinator->scheduleUpdate();
        }));
    }
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        KRXStoreFrontProcessingDidCompleteNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto coordinator = weak.strongRef()) coordinator->handleStoreBagsChange();
        }));
    // Only an answer brings the store front's bags; a failed connection leaves them unknown. The
    // store front's locale comes with its first answer.
    _storeFrontAnswered = !KRXStoreFront::sharedInstance()->identifier().empty();
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        KRXVendorBagsDidChangeNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto coordinator = weak.strongRef()) coordinator->_storeFrontAnswered = true;
        }));

    std::string row;
    pf::Ref<KRXMerchant> store = _newMerchantWithMerchantInfo(identifierOnlyInfo(kKRXStoreMerchantIdentifier), &row);
    store->setEnabled(true);
    _merchantsByIdentifier[kKRXStoreMerchantIdentifier] = store;
    _classRows[kKRXStoreMerchantIdentifier] = row;
    _allMerchants = {store};
    if (auto* storeMerchant = dynamic_cast<GXStoreMerchantInterface*>(store.get())) {
        GXStoreMerchantInterface::setShared(storeMerchant);
    }
    // The progress monitors read their beacon lists from the store merchant's information.
    GXMerchantInterface::setLmrs(store.get());
    _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        LMRSMerchantDidInstallResourcesNotification, store.get(), nullptr, [weak](pf::Notification*) {
            auto coordinator = weak.strongRef();
            if (!coordinator) return;
            KRXPostNotificationOnMainThread(
                KRXMerchantsDidChangeNotification, pf::Ref<pf::Object>(coordinator),
                pf::Value::dictionary({{KRXChangedMerchantsKey, merchantsValue(coordinator->enabledMerchants())}}));
        }));

    // The newest coordinator answers parental controls for the channels it knows.
    GXParentalMerchantDefaultsInterface::setShared(this);
    GXFeatureManager::setMerchantFeatureNamesSource([weak] {
        std::vector<std::string> names;
        if (auto coordinator = weak.strongRef()) {
            for (const auto& merchant : coordinator->allMerchants()) {
                if (auto info = merchant->info()) names.push_back(info->featureName());
            }
        }
        return names;
    });
    handleStoreBagsChange();
}

KRXMerchantCoordinator::~KRXMerchantCoordinator() {
    if (GXParentalMerchantDefaultsInterface::shared() == this) GXParentalMerchantDefaultsInterface::setShared(nullptr);
    // The installed store merchant goes with its coordinator (only tests ever drop one).
    auto found = _merchantsByIdentifier.find(kKRXStoreMerchantIdentifier);
    if (found != _merchantsByIdentifier.end() &&
        GXStoreMerchantInterface::shared() == dynamic_cast<GXStoreMerchantInterface*>(found->second.get()))
        GXStoreMerchantInterface::setShared(nullptr);
    if (found != _merchantsByIdentifier.end() && GXMerchantInterface::lmrs() == found->second.get())
        GXMerchantInterface::setLmrs(nullptr);
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& observer : _observers) center->removeObserver(observer.get());
}

pf::Ref<KRXMerchant> KRXMerchantCoordinator::merchantWithIdentifier(const std::string& identifier) const {
    std::lock_guard guard(_lock);
    auto it = _merchantsByIdentifier.find(identifier);
    return it == _merchantsByIdentifier.end() ? nullptr : it->second;
}

std::optional<int32_t> KRXMerchantCoordinator::defaultParentalControlsAccessModeForMerchantIdentifier(
    const std::string& merchantIdentifier) {
    pf::Ref<KRXMerchant> merchant = merchantWithIdentifier(merchantIdentifier);
    if (!merchant || !merchant->info()) return std::nullopt;
    return merchant->info()->defaultParentalControlsAccessMode();
}

std::vector<pf::Ref<KRXMerchant>> KRXMerchantCoordinator::enabledMerchants() const {
    std::lock_guard guard(_lock);
    return _enabledMerchants;
}

void KRXMerchantCoordinator::setEnabledMerchants(std::vector<pf::Ref<KRXMerchant>> merchants) {
    std::lock_guard guard(_lock);
    _enabledMerchants = std::move(merchants);
}

std::vector<pf::Ref<KRXMerchant>> KRXMerchantCoordinator::allMerchants() const {
    std::lock_guard guard(_lock);
    return _allMerchants;
}

void KRXMerchantCoordinator::setAllMerchants(std::vector<pf::Ref<KRXMerchant>> merchants) {
    std::lock_guard guard(_lock);
    _allMerchants = std::move(merchants);
}

std::string KRXMerchantCoordinator::merchantClassNameForIdentifier(const std::string& identifier) const {
    std::lock_guard guard(_lock);
    auto it = _classRows.find(identifier);
    return it == _classRows.end() ? "" : it->second;
}

pf::Value KRXMerchantCoordinator::valueForKey(const std::string& key) const {
    if (key == "enabledMerchants") return merchantsValue(enabledMerchants());
    if (key == "allMerchants") return merchantsValue(allMerchants());
    return pf::KeyValueObserving::valueForKey(key);
}

void KRXMerchantCoordinator::merchantChanged(const pf::Ref<KRXMerchant>& merchant) {
    if (!merchant) return;
    KRXPostNotificationOnMainThread(KRXMerchantsDidChangeNotification, pf::Ref<pf::Object>(this),
                                    pf::Value::dictionary({{KRXChangedMerchantsKey, merchantsValue({merchant})}}));
}

void KRXMerchantCoordinator::scheduleUpdate() {
    if (_invalidationField.fetch_or(kUpdatePending) & kUpdatePending) return;
    pf::Weak<KRXMerchantCoordinator> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        if (auto coordinator = weak.strongRef()) coordinator->_updateMerchants();
    });
}

void KRXMerchantCoordinator::handleStoreBagsChange() {
    scheduleUpdate();
    _invalidationField.fetch_or(kCheckRemoved);
}

void KRXMerchantCoordinator::_updateMerchants(std::function<void()> completion) {
    pf::Ref<KRXMerchantCoordinator> protectedThis(this);
    _invalidationField.fetch_and(~uint32_t(kUpdatePending));
    // The bags read below are at least as new as the answer seen here.
    const bool storeFrontAnswered = _storeFrontAnswered.load();
    for (const auto& merchant : allMerchants()) merchant->setEnabled(false);
    // The store's merchant serves the built-in appliances: it is always on.
    if (auto storeMerchant = merchantWithIdentifier(kKRXStoreMerchantIdentifier)) storeMerchant->setEnabled(true);
    willChangeValueForKey("enabledMerchants");
    _updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(localVendorBags(), false);
    _updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(KRXStoreFront::sharedInstance()->vendorBags(),
                                                                      false);
    didChangeValueForKey("enabledMerchants");
    pf::Weak<KRXMerchantCoordinator> weak(this);
    loadAddSiteBags([weak, completion, storeFrontAnswered](bool everySiteAnswered) {
        auto coordinator = weak.strongRef();
        if (!coordinator) return;
        coordinator->_updateMerchantServices();
        if (coordinator->_invalidationField.fetch_and(~uint32_t(kCheckRemoved)) & kCheckRemoved) {
            coordinator->cleanUpRemovedMerchants();
        }
        // A site that did not answer is not gone: what it left behind waits for an update that
        // hears from it.
        if (storeFrontAnswered && everySiteAnswered && !coordinator->_loadedMerchants.exchange(true)) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                KRXMerchantCoordinatorDidLoadMerchantsNotification, coordinator.get());
        }
        if (completion) completion();
    });
}

pf::Value KRXMerchantCoordinator::localVendorBags() {
    std::string path = primaryResourceBundle()->pathForResourceOfType("AugmentedPartners", "plist");
    if (path.empty()) return pf::Value::array();
    pf::Ref<pf::Error> error;
    pf::Value bags = pf::propertyListWithContentsOfFile(path, &error);
    if (error) return pf::Value::array();
    if (!bags.isArray()) {
        _KRXLog(4, kMusicStoreLog, "AugmentedPartners is not an array. Will not use local vendor bags.");
        return pf::Value::array();
    }
    // Bags of the program's own file are told apart from the store's.
    for (auto& bag : bags.mutableArray()) {
        if (bag.isDictionary()) bag.setObjectForKey(true, "isReadFromLocal");
    }
    return bags;
}

void KRXMerchantCoordinator::loadAddSiteBags(std::function<void(bool everySiteAnswered)> completion) {
    std::vector<std::string> sites;
    if (auto* service = KRXAddSiteServiceInterface::shared()) sites = service->extraInternetSites();
    const bool addingSitesIsOn = KRXSettingsFacade::sharedInstance()->addSiteIsEnabled();
    std::string anchors;
    {
        std::lock_guard guard(registry().lock);
        anchors = registry().addSiteTrustAnchors;
    }
    pf::Weak<KRXMerchantCoordinator> weak(this);
    pf::DispatchQueue::global()->async([weak, sites, addingSitesIsOn, anchors, completion] {
        pf::Value bags = pf::Value::array();
        bool unanswered = false;
        for (const auto& site : sites) {
            pf::Value bag = addSiteBag(site, addingSitesIsOn, anchors, &unanswered);
            if (!bag.isNull()) bags.append(std::move(bag));
        }
        KRXPerformBlockOnMainThread([weak, bags, completion, unanswered] {
            auto coordinator = weak.strongRef();
            if (!coordinator) return;
            if (bags.count() > 0) coordinator->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(bags, true);
            completion(!unanswered);
        });
    });
}

pf::Ref<KRXMerchant> KRXMerchantCoordinator::_newMerchantWithMerchantInfo(const pf::Ref<GXMerchantInfo>& info,
                                                                          std::string* row) {
    const std::string identifier = info->merchantID();
    MerchantFactory factory;
    {
        std::lock_guard guard(registry().lock);
        const bool native = registry().nativeIdentifiers.count(identifier) > 0;
        if (info->isLumoraFeedMerchant()) *row = "KRXLumoraFeedMerchant";
        else if (info->isSDKMerchant()) *row = "KRXAppMerchant";
        else if (identifier == kKRXStoreMerchantIdentifier) *row = "KRXMerchant_LMRS";
        else if (identifier == "duzuraz") *row = "KRXCarrowMerchant";
        else if (identifier == "fotorill") *row = "KRXHalvernMerchant";
        else if (identifier == "lmrs_music") *row = "KRXMusicMerchant";
        else if (native && !info->isFeedMerchant()) *row = "KRXNativeMerchant";
        else *row = "KRXFeedMerchant";
        auto it = registry().classes.find(*row);
        if (it != registry().classes.end()) factory = it->second;
    }
    pf::Ref<GXMerchantInfo> start = identifierOnlyInfo(identifier);
    pf::Ref<KRXMerchant> merchant = factory ? factory(start) : nullptr;
    if (merchant) return merchant;
    // The store's merchant is the shell's own class; the other rows belong to their owners.
    if (*row == "KRXMerchant_LMRS") return pf::make<KRXMerchant_LMRS>(start);
    return pf::make<KRXMerchant>(start);
}

void KRXMerchantCoordinator::_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(const pf::Value& bags,
                                                                                               bool notify) {
    pf::Ref<KRXMerchantCoordinator> protectedThis(this);
    if (notify) willChangeValueForKey("enabledMerchants");
    std::map<std::string, pf::Ref<KRXMerchant>> merchants;
    std::map<std::string, std::string> rows;
    {
        std::lock_guard guard(_lock);
        merchants = _merchantsByIdentifier;
        rows = _classRows;
    }
    for (const auto& raw : bags.arrayValue()) {
        pf::Ref<KRXVendorBag> bag = KRXVendorBag::vendorBagWithDictionary(raw);
        if (!bag) continue;
        const std::string identifier = bag->merchantID();
        if (!bag->isTrusted()) {
            _KRXLog(3, kFeedParserLog, "Vendor bag for merchant %@ is not trusted. Ignoring.", identifier);
            continue;
        }
        if (std::optional<std::string> profile = bag->requiresProfileId()) {
            auto* profiles = GXProfileManagerInterface::shared();
            if (!profiles || !profiles->hasProfileWithUUID(*profile)) continue;
        }
        pf::Ref<GXMerchantInfo> info = GXMerchantInfo::infoWithVendorBag(bag);
        pf::Ref<KRXMerchant>& merchant = merchants[identifier];
        if (!merchant || (rows[identifier] == "KRXNativeMerchant" && info->isFeedMerchant())) {
            merchant = _newMerchantWithMerchantInfo(info, &rows[identifier]);
        }
        (void)merchant->updateWithVendorBag(bag);  // same identifier: always taken
        if (identifier == "quenby") merchant->setEnabled(radioIsConfigured());
        if (identifier == "ondrel") merchant->setEnabled(GXFeatureManager::sharedInstance()->isFeatureEnabled(std::string("ondrel")));
        if (identifier == kKRXStoreMerchantIdentifier) merchant->setEnabled(true);
        _registerAccountForMerchant(merchant, rows[identifier]);
    }

    std::vector<pf::Ref<KRXMerchant>> all;
    for (const auto& [identifier, merchant] : merchants) all.push_back(merchant);
    std::vector<pf::Ref<KRXMerchant>> enabled = enabledFilter(all);
    {
        std::lock_guard guard(_lock);
        _merchantsByIdentifier = std::move(merchants);
        _classRows = std::move(rows);
        _allMerchants = std::move(all);
        _enabledMerchants = std::move(enabled);
    }
    if (notify) didChangeValueForKey("enabledMerchants");
}

std::vector<pf::Ref<KRXMerchant>> KRXMerchantCoordinator::enabledFilter(const std::vector<pf::Ref<KRXMerchant>>& merchants) {
    const bool addingSitesIsOn = KRXSettingsFacade::sharedInstance()->addSiteIsEnabled();
    std::vector<pf::Ref<KRXMerchant>> enabled;
    for (const auto& merchant : merchants) {
        if (!merchant->enabled()) continue;
        if (!addingSitesIsOn) {
            pf::Ref<GXMerchantInfo> info = merchant->info();
            if ((info && info->isLoadedByAddSite()) || merchant->identifier() == kAddSiteMerchantIdentifier) continue;
        }
        enabled.push_back(merchant);
    }
    std::set<std::string> excluded;
    for (const auto& merchant : enabled) {
        if (pf::Ref<GXMerchantInfo> info = merchant->info()) {
            const pf::Value excludedIdentifiers = info->excludedMerchantIDs();
            for (const auto& identifier : excludedIdentifiers.arrayValue()) {
                if (identifier.isString()) excluded.insert(identifier.stringValue());
            }
        }
    }
    std::erase_if(enabled, [&](const pf::Ref<KRXMerchant>& merchant) {
        return excluded.count(merchant->identifier().value_or("")) > 0;
    });
    return enabled;
}

namespace {
std::atomic<KRXMerchantCoordinator::ChannelAuthenticationResourcesMaker> s_channelResourcesMaker{nullptr};
std::atomic<KRXMerchantCoordinator::ScriptAuthenticatorMaker> s_scriptAuthenticatorMaker{nullptr};

// The channel's own sign-in texts, else the framework's.
pf::IRef<GXAuthenticationResources> channelResources(const pf::Weak<KRXMerchant>& channel) {
    pf::IRef<GXAuthenticationResources> resources;
    KRXMerchantCoordinator::ChannelAuthenticationResourcesMaker maker = s_channelResourcesMaker.load();
    if (pf::Ref<KRXMerchant> strong = channel.strongRef(); maker && strong) resources = maker(strong);
    if (!resources) resources = pf::IRef<GXAuthenticationResources>(GXUserPasswordAuthenticationResources::resources());
    return resources;
}
}  // namespace

void KRXMerchantCoordinator::setScriptAuthenticatorMaker(ScriptAuthenticatorMaker maker) {
    s_scriptAuthenticatorMaker.store(maker);
}

void KRXMerchantCoordinator::setChannelAuthenticationResourcesMaker(ChannelAuthenticationResourcesMaker maker) {
    s_channelResourcesMaker.store(maker);
}

void KRXMerchantCoordinator::_registerAccountForMerchant(const pf::Ref<KRXMerchant>& merchant, const std::string& row) {
    pf::Ref<GXMerchantInfo> info = merchant->info();
    GXAccountType* type = merchant->accountType();
    if (!info || !type) return;
    const std::string authType = info->authType().value_or("");
    auto accounts = GXAccountManager::sharedInstance();
    // The Duzuraz channel's classes are its own folder's, known here by the names it registers.
    if (authType == "duzuraz") {
        accounts->registerClassNamedForType("KRXCarrowAccount", type->typeString());
        if (!GXAuthenticationManager::managerForAccountType(type)) {
            if (GXAuthenticationManagerInterface* registrar = GXAuthenticationManagerInterface::shared())
                registrar->registerManager("KRXCarrowAuthenticationManager");
        }
        accounts->evaluatePendingAccounts();
        return;
    }
    // Script sign-ins belong to the channel runtime's merchants only.
    if (authType != "http" && !(authType == "js" && row == "KRXFeedMerchant")) return;
    accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), type);
    accounts->evaluatePendingAccounts();
    // The channel's own requests carry the credentials, so signing in only collects them. A
    // reload keeps the manager already there, and with it any sign-in under way.
    if (GXAuthenticationManager::managerForAccountType(type)) return;
    if (authType == "js") {
        // The script answers for the credentials the shell's screens collect.
        GXAuthenticationManager::registerManager(pf::make<GXDefaultAuthenticationManager>(
            pf::Ref<GXAccountType>(type), [channel = pf::Weak<KRXMerchant>(merchant)](const pf::Ref<GXAccount>& account) {
                ScriptAuthenticatorMaker maker = s_scriptAuthenticatorMaker.load();
                pf::Ref<KRXMerchant> strong = channel.strongRef();
                pf::Ref<GXAuthenticator> authenticator = maker && strong ? maker(account, strong) : nullptr;
                if (authenticator) authenticator->setResources(channelResources(channel));
                return authenticator;
            }));
        return;
    }
    GXAuthenticationManager::registerManager(pf::make<GXDefaultAuthenticationManager>(
        pf::Ref<GXAccountType>(type), [channel = pf::Weak<KRXMerchant>(merchant)](const pf::Ref<GXAccount>& account) {
            auto authenticator = pf::make<GXUserPasswordCollectingAuthenticator>(account);
            authenticator->setResources(channelResources(channel));
            return pf::Ref<GXAuthenticator>(authenticator);
        }));
}

void KRXMerchantCoordinator::cleanUpRemovedMerchants() {
    for (const auto& merchant : allMerchants()) {
        pf::Ref<GXMerchantInfo> info = merchant->info();
        // Only the retired "skyfold" channel leaves anything behind.
        if (!info || !info->hasBeenRemoved() || merchant->identifier() != std::string("skyfold")) continue;
        if (auto* archiver = KRXScreenSaverArchiverInterface::shared()) {
            if (archiver->screenSaverTypeFromArchive(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive()) ==
                "KRXScreenSaverArchiverTypeSkyfold")
                resetScreenSaver();
        }
        if (auto* parental = GXParentalControlManagerInterface::shared())
            parental->clearAccessModeforApplianceCategoryIdentifier("com.zelto.dorvane.appliance.internet", "skyfold");
        auto accounts = GXAccountManager::sharedInstance();
        for (const auto& account : accounts->accountsOfType(GXAccountType::skyfold().get())) accounts->removeAccount(account.get());
        if (auto* history = GXTextEntryHistoryInterface::shared())
            history->deleteAllHistoryItemsForClients({"com.zelto.vimmera.skyfold"});
    }
}

void KRXMerchantCoordinator::addPathsToSaveTo(std::set<std::string>& paths) {
    const std::string folder = ourApplicationSupportPath() + "/Merchants";
    pf::Ref<pf::Error> error;
    std::optional<std::vector<std::string>> entries = pf::contentsOfDirectory(folder, &error);
    if (!entries) {
        _KRXForceLog(5, "GXLog", "ERROR: FSU: Failed to get merchant paths: %@", error);
    } else {
        for (const auto& entry : *entries) {
            std::string path = folder + "/" + entry + "/preferences.plist";
            bool isDirectory = false;
            if (!pf::fileExists(path, &isDirectory) || !isDirectory) paths.insert(path);
        }
    }
    paths.insert("Documents/var/vaz/systemData");
    paths.insert("Documents/var/vaz/systemData.secure");
}

pf::Ref<GXController> KRXMerchantCoordinator::rootControllerForMerchantIdentifier(const std::string& identifier) {
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) {
        return GXNetworkAlertController::networkAvailabilityAlertController();
    }
    if (!pf::NetworkUtilities::isInternetAvailable()) return GXNetworkAlertController::internetAvailabilityAlertController();
    auto* parental = GXParentalControlManagerInterface::shared();
    const int32_t mode =
        parental && parental->accessControlEnabled() ? parental->accessModeForMerchantIdentifier(identifier) : 0;
    if (mode == 1) return GXAlertController::alertForError(*errorWithGXError(1100));
    if (mode != 0 && mode != 2) return nullptr;
    pf::Ref<KRXMerchant> merchant = merchantWithIdentifier(identifier);
    pf::Ref<GXController> controller = merchant && merchant->enabled() ? merchant->rootController() : nullptr;
    if (mode == 0 || !controller) return controller;
    // A screen behind the passcode opens only through the passcode screen; none can be made
    // without one.
    auto* passcode = GXParentalControlsPasscodeControllerInterface::shared();
    return passcode ? passcode->passcodeEntryControllerGuardingHideDigits(std::move(controller), true) : nullptr;
}

namespace {

std::mutex& screenSaverDescriptionsLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

KRXMerchantCoordinator::ScreenSaverDescriptionsProvider& screenSaverDescriptionsProvider() {
    static auto* provider = new KRXMerchantCoordinator::ScreenSaverDescriptionsProvider;
    return *provider;
}

}  // namespace

void KRXMerchantCoordinator::setScreenSaverDescriptionsProvider(ScreenSaverDescriptionsProvider provider) {
    std::lock_guard guard(screenSaverDescriptionsLock());
    screenSaverDescriptionsProvider() = std::move(provider);
}

void KRXMerchantCoordinator::_updateMerchantServices() {
    constexpr uint32_t kChannelServerType = 16;
    for (const auto& merchant : allMerchants()) {
        const std::string identifier = merchant->identifier().value_or("");
        if (merchantClassNameForIdentifier(identifier) != "KRXFeedMerchant" && identifier != kKRXStoreMerchantIdentifier)
            continue;
        pf::Ref<GXMerchantInfo> info = merchant->info();
        pf::Ref<KRXDataServer> server = KRXDataServer::findServerWithServerIDComparator(identifier);
        if (!server) {
            server = pf::make<KRXDataServer>(info ? info->featureName() : identifier, identifier, kChannelServerType);
            server->setServerStatus(1);
            KRXDataServer::addServer(server);
        }
        if (!merchant->enabled() || (info && info->isReadFromLocalBag())) {
            server->setServerStatus(0);
        } else if (server->serverStatus() != 3) {
            server->setServerStatus(3);
            if (auto* clients = KRXJSDataClientFactoryInterface::shared()) {
                if (pf::Ref<KRXDataClient> client = clients->dataClientForMerchant(merchant)) server->registerDataClient(client);
            }
        }
    }
    updateScreenSaver();
}

void KRXMerchantCoordinator::updateScreenSaver() {
    auto* archiver = KRXScreenSaverArchiverInterface::shared();
    if (!archiver) return;
    auto facade = KRXSettingsFacade::sharedInstance();
    const pf::Value archive = facade->screenSaverCollectionArchive();
    const std::string type = archiver->screenSaverTypeFromArchive(archive);
    std::string merchantIdentifier, saverName;
    std::optional<std::string> collection;
    if (type == "KRXScreenSaverArchiverTypeFlickr") {
        merchantIdentifier = "flickr";
        saverName = "KRXFeedScreensaverPhotos";
    } else if (type == KRXScreenSaverArchiverTypeHalvern) {
        merchantIdentifier = "fotorill";
        saverName = "KRXFeedScreensaverPhotos";
    } else if (type == "KRXScreenSaverArchiverTypeLocal") {
        merchantIdentifier = kKRXStoreMerchantIdentifier;
        saverName = "KRXNativeScreensaverComputers";
    } else if (KRXSettingsFacade::screenSaverCollectionTypeIsAlbumArtwork(type)) {
        merchantIdentifier = kKRXStoreMerchantIdentifier;
        saverName = "KRXNativeScreensaverAlbumArtworks";
    } else if (type == "KRXScreenSaverArchiverTypeFeed") {
        if (std::optional<std::string> server = archiver->screenSaverServerIDFromArchive(archive)) {
            merchantIdentifier = *server;
            saverName = "KRXFeedScreensaverPhotos";
            collection = archiver->screenSaverCollectionIDFromArchive(archive);
        }
    }
    if (merchantIdentifier.empty()) {
        if (type != "KRXScreenSaverArchiverTypeStaticPhotos") resetScreenSaver();
        return;
    }
    pf::Ref<KRXMerchant> merchant = merchantWithIdentifier(merchantIdentifier);
    if (!merchant) return;
    pf::Ref<GXMerchantInfo> info = merchant->info();
    if (merchantIdentifier == kKRXStoreMerchantIdentifier && info && info->isReadFromLocalBag()) return;
    if (!merchant->enabled()) {
        resetScreenSaver();
        return;
    }
    ScreenSaverDescriptionsProvider provider;
    {
        std::lock_guard guard(screenSaverDescriptionsLock());
        provider = screenSaverDescriptionsProvider();
    }
    const pf::Value descriptions = provider ? provider(*this) : pf::Value::array();
    const bool feedMerchant = merchantClassNameForIdentifier(merchantIdentifier) == "KRXFeedMerchant";
    for (const auto& description : descriptions.arrayValue()) {
        const pf::Value& photoCollection = description["photo-collection-identifier"];
        if (description["KRXScreenSaverMerchantID"].stringValue() == merchantIdentifier &&
            description["canonical-name"].stringValue() == saverName &&
            (!photoCollection.isString() || (collection && photoCollection.stringValue() == *collection))) {
            return;
        }
        if (description["canonical-name"].stringValue() == "KRXAdhocScreensaverPhotos" && feedMerchant) return;
    }
    resetScreenSaver();
}

void KRXMerchantCoordinator::resetScreenSaver() {
    auto* photos = KRXDefaultPhotos::shared();
    if (!photos) return;
    KRXSettingsFacade::sharedInstance()->setScreenSaverPhotoCollection(
        photos->zeltoDefaultPhotosCollection(photos->unsetDefaultPhotosType()));
}
