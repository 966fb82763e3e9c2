#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <cstdint>
#include <string>
#include <vector>

class GXApplianceInfo;
namespace pf {
class Notification;
}

// The primary appliances of the main menu that parental controls do not hide, in their
// preferred order, as the data of a list or grid. Loads when made and again whenever the
// appliances' access changes.
class GXApplianceProvider final : public pf::Object, public GXProvider {
public:
    static pf::Ref<GXApplianceProvider> provider();
    GXApplianceProvider();

    // Loads again and posts GXProviderDataSetChangedNotification.
    void reloadAppliances() { _loadAppliances(); }

    int32_t dataCount() const override { return static_cast<int32_t>(_applianceInfo.size()); }
    // Null outside the list.
    pf::Value dataAtIndex(int32_t index) const override;
    // The info's key.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

    // Null outside the list.
    pf::Ref<GXApplianceInfo> applianceInfoAtIndex(int32_t index) const;
    // The first info with the key, or 2147483647.
    int32_t applianceInfoIndexForKey(const std::string& key) const;

private:
    ~GXApplianceProvider() override;

    void _loadAppliances();
    void accessChanged(pf::Notification*) { _loadAppliances(); }

    std::vector<pf::Ref<GXApplianceInfo>> _applianceInfo;
};
