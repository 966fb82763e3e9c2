/*
 * Keeps a sorted list of the appliances a menu may show and serves it by index to a list or grid.
 * The constructor subscribes to access changes and then loads. That notification and
 * reloadAppliances both lead back to _loadAppliances, which builds a fresh list, swaps it in and
 * posts the change. The lookups read only the stored list, so an index or key position holds until
 * the next load.
 */
#include "ui/controllers/browser/GXApplianceProvider.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/browser/GXApplianceBrowserControlFactory.h"
#include "ui/controllers/browser/GXApplianceCategoryProvider.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"

#include <algorithm>

namespace {

// The one access mode that hides an appliance; one with another mode stays listed.
constexpr int32_t kAccessHidden = 1;

// Without a parental control manager nothing is hidden.
bool isHidden(const GXApplianceInfo& info) {
    auto* parental = GXParentalControlManagerInterface::shared();
    return parental && parental->accessModeForApplianceCategoryIdentifier(info.key(), "") == kAccessHidden;
}

}  // namespace

pf::Ref<GXApplianceProvider> GXApplianceProvider::provider() { return pf::make<GXApplianceProvider>(); }

GXApplianceProvider::GXApplianceProvider() {
    // The manager posts from its own object, so every sender is heard.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXApplianceProvider::accessChanged, GXParentalControlAppliancesAccessChanged, nullptr);
    _loadAppliances();
}

// Pairs with the registration in the constructor, so that no notification reaches a destroyed
// provider.
GXApplianceProvider::~GXApplianceProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void GXApplianceProvider::_loadAppliances() {
    std::vector<pf::Ref<GXApplianceInfo>> shown;
    // With no appliance arranged (or no manager) the list empties too, so that a screen never
    // keeps offering appliances that are gone.
    if (auto* manager = GXApplianceManagerInterface::shared())
        for (auto& info : manager->arrangedAppliances())
            if (info && info->primaryAppliance() && !isHidden(*info)) shown.push_back(std::move(info));
    // Stable, so appliances with equal order keep the manager's arrangement: orders 2, 1, 2 for A,
    // B, C give B, A, C.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a->preferredOrder() < b->preferredOrder(); });
    // Stored before the post, so that an observer asking for data at once gets the new list.
    _applianceInfo = std::move(shown);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

pf::Value GXApplianceProvider::dataAtIndex(int32_t index) const { return pf::Value(applianceInfoAtIndex(index)); }

std::optional<std::string> GXApplianceProvider::hashForDataAtIndex(int32_t index) const {
    pf::Ref<GXApplianceInfo> info = applianceInfoAtIndex(index);
    if (!info) return std::nullopt;
    return info->key();
}

pf::IRef<GXControlFactory> GXApplianceProvider::controlFactory() const {
    return GXApplianceBrowserControlFactory::factory();
}

pf::Ref<GXApplianceInfo> GXApplianceProvider::applianceInfoAtIndex(int32_t index) const {
    // The negative test comes first because the cast below would turn -1 into a huge index.
    if (index < 0 || index >= dataCount()) return nullptr;
    return _applianceInfo[static_cast<size_t>(index)];
}

int32_t GXApplianceProvider::applianceInfoIndexForKey(const std::string& key) const {
    for (size_t i = 0; i < _applianceInfo.size(); ++i)
        if (_applianceInfo[i]->key() == key) return static_cast<int32_t>(i);
    return kGXApplianceNotFoundIndex;
}
