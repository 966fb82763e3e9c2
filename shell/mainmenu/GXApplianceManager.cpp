/*
 * Keeps the list of main-menu appliances in step with the enabled merchants and opens their
 * controllers. Merchant, parental-control and store-front changes lead to
 * _invalidateArrangedAppliances, which merges them into one loadAppliances on the main thread;
 * that builds or reuses appliances and publishes two lists, the enabled ones and those of them
 * that pass the restrictions. Opening a controller and playing an item search the second list,
 * while lookups by key search the table of loaded appliances. _lock guards the table and both
 * lists and is not held while factories or observers run. Appliance classes must be registered
 * before the load that needs them.
 */
#include "shell/mainmenu/GXApplianceManager.h"

#include "media/model/GXMediaAccessUtilities.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/player/GXMediaPlayerManager.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/appliances/GXAppliance.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <set>

namespace {

// Set in _invalidation from the request of a load until that load begins.
constexpr uint32_t kReloadPending = 1;
constexpr int32_t kRestrictedByParentalControls = 1100;
constexpr int32_t kNetworkAlertType = 2;

// A description names its class, and only these names are honoured, even when another class is
// registered.
const std::set<std::string>& allowedApplianceClasses() {
    static const std::set<std::string> names = {"KRXMerchantAppliance", "KRXTVShowsAppliance", "KRXMoviesAppliance",
                                                "KRXMusicAppliance",    "COMPUTERSAppliance",  "SETTINGSAppliance"};
    return names;
}

struct ApplianceRegistry {
    std::mutex lock;
    std::map<std::string, GXApplianceManager::ApplianceFactory> classes;
};
ApplianceRegistry& applianceRegistry() {
    static ApplianceRegistry* shared = new ApplianceRegistry;
    return *shared;
}

std::mutex& managerLock() {
    static std::mutex lock;
    return lock;
}
pf::Ref<GXApplianceManager>& managerSlot() {
    static pf::Ref<GXApplianceManager>& slot = pf::neverDestroyed<GXApplianceManager>();
    return slot;
}

// Compares identity and order, not content: a rebuilt appliance with the same key makes the lists
// differ.
bool sameAppliances(const std::vector<pf::IRef<GXAppliance>>& a, const std::vector<pf::IRef<GXAppliance>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].get() != b[i].get()) return false;
    }
    return true;
}

// Gives null when the value holds no object or one without this interface. The reference pairs the
// owning object with the interface pointer, so holding it keeps the object alive.
template <typename I> pf::IRef<I> interfaceOf(const pf::Value& value) {
    pf::Ref<pf::Object> object = value.objectValue();
    auto* offered = dynamic_cast<I*>(object.get());
    return offered ? pf::IRef<I>(object, offered) : nullptr;
}

}  // namespace

void GXApplianceManager::showMainMenu() {
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!stack) return;
    if (GXController* root = stack->rootController()) stack->popToController(pf::Ref<GXController>(root));
}

pf::Ref<GXApplianceManager> GXApplianceManager::sharedInstance() {
    std::lock_guard guard(managerLock());
    if (!managerSlot()) {
        managerSlot() = pf::make<GXApplianceManager>();
        // Set under the lock that guards the slot, so that interface and slot change together. The
        // interface gets a plain pointer; the slot holds the reference.
        GXApplianceManagerInterface::setShared(managerSlot().get());
    }
    return managerSlot();
}

void GXApplianceManager::setSingleton(pf::Ref<GXApplianceManager> manager) {
    std::lock_guard guard(managerLock());
    // A null manager empties both slot and interface, and the next sharedInstance() makes a new
    // one.
    managerSlot() = std::move(manager);
    GXApplianceManagerInterface::setShared(managerSlot().get());
}

void GXApplianceManager::registerApplianceClass(const std::string& className, ApplianceFactory factory) {
    std::lock_guard guard(applianceRegistry().lock);
    // A second registration under the same name replaces the first; appliances already made are
    // not touched.
    applianceRegistry().classes[className] = std::move(factory);
}

void GXApplianceManager::unregisterAllApplianceClassesForTesting() {
    std::lock_guard guard(applianceRegistry().lock);
    applianceRegistry().classes.clear();
}

GXApplianceManager::GXApplianceManager() {
    // Weak, so that the blocks held by the notification center do not keep the manager alive, and
    // a late call finds null and does nothing.
    pf::Weak<GXApplianceManager> weak(this);
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {GXParentalControlAppliancesAccessChanged, KRXStoreFrontMenusDidChangeNotification}) {
        _observers.push_back(center->addObserverForNameObjectQueueUsingBlock(name, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto manager = weak.strongRef()) manager->_invalidateArrangedAppliances();
        }));
    }
}

GXApplianceManager::~GXApplianceManager() {
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& observer : _observers) center->removeObserver(observer.get());
    // The coordinator's registration is not among the tokens above and must be undone by itself.
    if (_boundCoordinator) _boundCoordinator->removeObserverForKeyPath(this, "enabledMerchants");
}

void GXApplianceManager::bindMerchantsToCoordinator(pf::Ref<KRXMerchantCoordinator> coordinator) {
    // The old coordinator is let go first, else it would go on reporting its changes here after
    // being replaced.
    if (_boundCoordinator) _boundCoordinator->removeObserverForKeyPath(this, "enabledMerchants");
    _boundCoordinator = std::move(coordinator);
    if (_boundCoordinator) {
        _boundCoordinator->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), "enabledMerchants",
                                                               0, nullptr);
    }
    // Observing with no options reports no initial value, so the first load is asked for here.
    // After a null coordinator that load finds no merchants and the lists become empty.
    updateBoundMerchants();
}

void GXApplianceManager::observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value&,
                                                                    void*) {
    updateBoundMerchants();
}

void GXApplianceManager::updateBoundMerchants() { _invalidateArrangedAppliances(); }

void GXApplianceManager::_invalidateArrangedAppliances() {
    // fetch_or returns the earlier bits, so only the call that finds the bit clear posts a load:
    // three changes in a row before the load begins make one post.
    if (_invalidation.fetch_or(kReloadPending) & kReloadPending) return;
    pf::Weak<GXApplianceManager> weak(this);
    KRXPerformBlockOnMainThread([weak] {
        if (auto manager = weak.strongRef()) manager->loadAppliances();
    });
}

void GXApplianceManager::loadAppliances() {
    // An observer told during the publishing below may call back in; such a nested load returns at
    // once.
    if (_loadingAppliances) return;
    // Holds the manager through the callbacks below, which may drop the last other reference.
    pf::Ref<GXApplianceManager> protectedThis(this);
    _loadingAppliances = true;
    // Clears the flag on every way out. It is declared after protectedThis and so is destroyed
    // first, while the manager still exists.
    struct ClearFlag {
        bool& flag;
        ~ClearFlag() { flag = false; }
    } clearFlag{_loadingAppliances};

    // Cleared before the merchants are read: a change that comes later is then posted anew, and
    // not taken as covered by a load that may have read the old state.
    _invalidation.fetch_and(~kReloadPending);
    std::vector<pf::IRef<GXAppliance>> arranged, enabled;
    std::vector<pf::Ref<KRXMerchant>> merchants;
    if (_boundCoordinator) merchants = _boundCoordinator->enabledMerchants();
    for (const auto& merchant : merchants) {
        const pf::Value descriptions = merchant->appDefinitions();
        for (const auto& description : descriptions.arrayValue()) {
            pf::Ref<GXApplianceInfo> info = GXApplianceInfo::infoForApplianceDescription(description);
            pf::IRef<GXAppliance> appliance;
            if (info) {
                std::lock_guard guard(_lock);
                auto it = _applianceIdentifierToApplianceDictionary.find(info->key());
                // An appliance is reused only while its description is unchanged. Its object then
                // stays the same across loads, which is what sameAppliances looks at.
                if (it != _applianceIdentifierToApplianceDictionary.end() && it->second->applianceInfo()->isEqual(*info))
                    appliance = it->second;
            }
            // The categories are asked for again below, so a reused appliance must forget its old
            // ones first.
            if (appliance) appliance->invalidateCategories();
            else if (info) appliance = _loadApplianceWithInfo(info);
            if (!appliance) {
                // Told at every load that refuses it, in one line naming its key (its whole
                // description only when it has none).
                if (info) _KRXLog(3, kKRXSystemLog, "Failed to allow loading of appliance %@", info->key());
                else _KRXLog(3, kKRXSystemLog, "couldn't load appliance info for dictionary %@", description);
                continue;
            }
            // With no categories and hideIfNoCategories() set, the appliance joins neither list,
            // yet it still enters the table below and is found by key.
            if (!appliance->applianceCategories().empty() || !appliance->applianceInfo()->hideIfNoCategories()) {
                enabled.push_back(appliance);
                if (_appPassesRestrictionsCheck(appliance)) arranged.push_back(appliance);
            }
            std::lock_guard guard(_lock);
            _applianceIdentifierToApplianceDictionary[info->key()] = appliance;
        }
    }

    bool arrangedChanged, enabledChanged;
    {
        std::lock_guard guard(_lock);
        // The first load publishes even empty lists: two empty lists compare as the same, so
        // without _listsPublished observers would not hear that loading has happened.
        arrangedChanged = !_listsPublished || !sameAppliances(arranged, _arrangedAppliances);
        enabledChanged = !_listsPublished || !sameAppliances(enabled, _merchantEnabledAppliances);
        _listsPublished = true;
    }
    if (arrangedChanged) {
        // The lock covers just the assignment inside the block, so observers told around it can
        // call the getters, which take the same lock.
        changeValueForKey("arrangedAppliances", [&] {
            std::lock_guard guard(_lock);
            _arrangedAppliances = arranged;
        });
    }
    if (enabledChanged) {
        changeValueForKey("merchantEnabledAppliances", [&] {
            std::lock_guard guard(_lock);
            _merchantEnabledAppliances = enabled;
        });
    }
}

pf::IRef<GXAppliance> GXApplianceManager::_loadApplianceWithInfo(const pf::Ref<GXApplianceInfo>& info) {
    const std::string className = info->principalClassName().value_or("KRXMerchantAppliance");
    // Copied under the registry's lock and called after its release, so a factory may take its
    // time or use the registry itself.
    ApplianceFactory factory;
    if (allowedApplianceClasses().count(className)) {
        std::lock_guard guard(applianceRegistry().lock);
        auto it = applianceRegistry().classes.find(className);
        if (it != applianceRegistry().classes.end()) factory = it->second;
    }
    // A refusal is logged by the load that asked.
    return factory ? factory(info) : nullptr;
}

// Mode 1 for the appliance or for its merchant keeps it out. Mode 2 lets it stay in the menu, as
// the passcode is asked for when it is opened. Without a parental control manager each appliance
// passes.
bool GXApplianceManager::_appPassesRestrictionsCheck(const pf::IRef<GXAppliance>& appliance) {
    if (!appliance) return false;
    auto* parental = GXParentalControlManagerInterface::shared();
    if (!parental) return true;
    const pf::Ref<GXApplianceInfo>& info = appliance->applianceInfo();
    if (parental->accessModeForApplianceCategoryIdentifier(info->key(), "") == 1) return false;
    std::optional<std::string> merchant = info->merchantIdentifier();
    if (merchant && parental->accessModeForMerchantIdentifier(*merchant) == 1) return false;
    return true;
}

// Returns the whole table, including appliances left out of both lists and those of merchants
// since disabled, as a load removes no entry.
std::vector<pf::IRef<GXAppliance>> GXApplianceManager::appliances() const {
    std::lock_guard guard(_lock);
    std::vector<pf::IRef<GXAppliance>> all;
    for (const auto& [key, appliance] : _applianceIdentifierToApplianceDictionary) all.push_back(appliance);
    return all;
}

std::vector<pf::IRef<GXAppliance>> GXApplianceManager::arrangedApplianceObjects() const {
    std::lock_guard guard(_lock);
    return _arrangedAppliances;
}

std::vector<pf::IRef<GXAppliance>> GXApplianceManager::merchantEnabledAppliances() const {
    std::lock_guard guard(_lock);
    return _merchantEnabledAppliances;
}

std::vector<pf::Ref<GXApplianceInfo>> GXApplianceManager::applianceInfoList() const {
    std::vector<pf::Ref<GXApplianceInfo>> infos;
    for (const auto& appliance : arrangedApplianceObjects()) infos.push_back(appliance->applianceInfo());
    return infos;
}

// Searches the table and not the arranged list, so it also answers for restricted appliances; null
// for a key that was not loaded.
pf::Ref<GXApplianceInfo> GXApplianceManager::applianceInfoForApplianceIdentifier(const std::string& key) const {
    std::lock_guard guard(_lock);
    auto it = _applianceIdentifierToApplianceDictionary.find(key);
    return it == _applianceIdentifierToApplianceDictionary.end() ? nullptr : it->second->applianceInfo();
}

pf::IRef<GXAppliance> GXApplianceManager::applianceForInfo(const GXApplianceInfo& info) const {
    std::lock_guard guard(_lock);
    auto it = _applianceIdentifierToApplianceDictionary.find(info.key());
    return it == _applianceIdentifierToApplianceDictionary.end() ? nullptr : it->second;
}

std::optional<std::string> GXApplianceManager::localizedStringsFileNameForApplianceIdentifier(const std::string& key) {
    pf::Ref<GXApplianceInfo> info = applianceInfoForApplianceIdentifier(key);
    if (!info) return std::nullopt;
    return info->localizedStringsFileName();
}

pf::Ref<GXController> GXApplianceManager::controllerForApplianceKeyIdentifierArgs(const std::string& key,
                                                                                 const std::string& identifier,
                                                                                 const pf::Value& args) {
    auto* parental = GXParentalControlManagerInterface::shared();
    if (parental && parental->accessControlEnabled()) {
        // Appliance and category are judged apart and the stricter answer wins: 1 for either gives
        // the alert, else 2 for either gives the passcode.
        const int32_t applianceMode = parental->computeAccessModeForApplianceWithCategoryIdentifier(key, "");
        const int32_t categoryMode = parental->computeAccessModeForApplianceWithCategoryIdentifier(key, identifier);
        // Hidden wins over asking: a passcode never opens what is hidden.
        if (applianceMode == 1 || categoryMode == 1) {
            return GXAlertController::alertForError(*errorWithGXError(kRestrictedByParentalControls));
        }
        if (applianceMode == 2 || categoryMode == 2) {
            pf::Ref<GXController> guarded = _controllerForApplianceKeyIdentifierArgs(key, identifier, args);
            auto* passcode = GXParentalControlsPasscodeControllerInterface::shared();
            // Without a passcode screen nothing opens, rather than the controller without its
            // guard.
            if (!guarded || !passcode) return nullptr;
            return passcode->passcodeEntryControllerGuardingHideDigits(std::move(guarded), true);
        }
    }
    return _controllerForApplianceKeyIdentifierArgs(key, identifier, args);
}

pf::Ref<GXController> GXApplianceManager::_controllerForApplianceKeyIdentifierArgs(const std::string& key,
                                                                                  const std::string& identifier,
                                                                                  const pf::Value& args) {
    pf::IRef<GXAppliance> appliance;
    // An appliance that is restricted, or hidden for want of categories, is not in this list, so
    // its key gives null.
    for (const auto& candidate : arrangedApplianceObjects()) {
        if (candidate->applianceInfo()->key() == key) {
            appliance = candidate;
            break;
        }
    }
    if (!appliance) return nullptr;
    const pf::Value descriptors = appliance->applianceInfo()->applianceCategoryDescriptors();
    for (const auto& descriptor : descriptors.arrayValue()) {
        const pf::Value& descriptorIdentifier = descriptor["identifier"];
        // The first descriptor with this identifier decides. An identifier without a descriptor
        // skips the network test and goes to the appliance as it is.
        if (!descriptorIdentifier.isString() || descriptorIdentifier.stringValue() != identifier) continue;
        if ((descriptor["is-store-dependent"].boolValue() || descriptor["is-network-dependent"].boolValue()) &&
            !pf::NetworkUtilities::isInternetAvailable()) {
            return GXNetworkAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
                kNetworkAlertType, std::nullopt, GXLocalizedString("NotConnectedToNetwork"),
                GXLocalizedString("CheckNetworkConnection"));
        }
        break;
    }
    return appliance->controllerForIdentifierArgs(identifier, args);
}

bool GXApplianceManager::handlePlayUserInfo(const pf::Value& play, const pf::Value& userInfo) {
    for (const auto& appliance : arrangedApplianceObjects()) {
        // Appliances are asked in arranged order and the first that accepts ends the search; the
        // general handling below is for what they all decline.
        if (appliance->handlePlayUserInfo(play, userInfo)) return true;
    }
    if (auto asset = interfaceOf<GXMediaAsset>(play)) {
        GXMediaPlayerManager::sharedInstance()->presentMediaAsset(asset);
        return true;
    }
    if (auto collection = interfaceOf<GXMediaCollection>(play)) {
        GXMediaPlayerManager::sharedInstance()->presentMediaAssetAtIndexInCollection(-1, collection);
        return true;
    }
    if (!play.isArray()) return false;
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (const auto& item : play.arrayValue()) {
        // Items that are not assets are skipped, so a mixed array still plays from the assets it
        // has.
        if (auto asset = interfaceOf<GXMediaAsset>(item)) assets.push_back(std::move(asset));
    }
    pf::IRef<GXMediaAsset> oldest = GXMediaAccessUtilities::oldestUnwatchedAssetInArray(assets);
    // No candidate, as with an array without assets, means that nothing was presented, and the
    // caller learns it from false.
    if (!oldest) return false;
    GXMediaPlayerManager::sharedInstance()->presentMediaAsset(oldest);
    return true;
}
