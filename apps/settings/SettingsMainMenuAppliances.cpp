#include "apps/settings/SettingsMainMenuAppliances.h"

#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/services/KRXImage.h"
#include "shell/mainmenu/GXApplianceIconManager.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "ui/core/appliances/GXApplianceInfo.h"

namespace {

constexpr const char* kBoundKeyPath = "merchantEnabledAppliances";

pf::IRef<GXAppliance> applianceForKey(const std::string& key) {
    auto manager = GXApplianceManager::sharedInstance();
    pf::Ref<GXApplianceInfo> info = manager->applianceInfoForApplianceIdentifier(key);
    return info ? manager->applianceForInfo(*info) : nullptr;
}

}  // namespace

void SettingsMainMenuAppliances::install() {
    static auto* installed = pf::make<SettingsMainMenuAppliances>().leakRef();
    setShared(installed);
}

SettingsMainMenuAppliances::~SettingsMainMenuAppliances() {
    if (_observed) _observed->removeObserverForKeyPath(this, kBoundKeyPath);
}

std::vector<pf::Ref<GXApplianceInfo>> SettingsMainMenuAppliances::_current() const {
    std::vector<pf::Ref<GXApplianceInfo>> infos;
    for (const auto& appliance : GXApplianceManager::sharedInstance()->merchantEnabledAppliances())
        if (appliance && appliance->applianceInfo()) infos.push_back(appliance->applianceInfo());
    return infos;
}

uint64_t SettingsMainMenuAppliances::bindMerchantEnabledAppliances(Handler handler) {
    // Tests and a new box root replace the shared manager: follow the one in use.
    auto manager = GXApplianceManager::sharedInstance();
    if (_observed != manager) {
        if (_observed) _observed->removeObserverForKeyPath(this, kBoundKeyPath);
        _observed = manager;
        _observed->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), kBoundKeyPath, 0,
                                                       nullptr);
    }
    const uint64_t binding = ++_lastBinding;
    _handlers[binding] = handler;
    handler(_current());
    return binding;
}

void SettingsMainMenuAppliances::unbindMerchantEnabledAppliances(uint64_t binding) { _handlers.erase(binding); }

void SettingsMainMenuAppliances::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath,
                                                                             pf::Object*, const pf::Value&, void*) {
    if (keyPath != kBoundKeyPath) return;
    const std::vector<pf::Ref<GXApplianceInfo>> current = _current();
    // A handler may unbind, or bind another screen, while it runs.
    const std::map<uint64_t, Handler> handlers = _handlers;
    for (const auto& [binding, handler] : handlers)
        if (_handlers.count(binding)) handler(current);
}

void SettingsMainMenuAppliances::cacheImageForAppliance(const std::string& key) {
    if (pf::IRef<GXAppliance> appliance = applianceForKey(key))
        GXApplianceIconManager::sharedInstance()->cacheImageForAppliance(*appliance);
}

pf::Ref<KRXImage> SettingsMainMenuAppliances::menuIconForAppliance(const std::string& key) {
    pf::IRef<GXAppliance> appliance = applianceForKey(key);
    return appliance ? GXApplianceIconManager::sharedInstance()->menuIconForAppliance(*appliance) : nullptr;
}

pf::Ref<GXMerchant> SettingsMainMenuAppliances::merchantWithIdentifier(const std::string& identifier) {
    return pf::Ref<GXMerchant>(KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(identifier));
}
