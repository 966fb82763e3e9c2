#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

// What describes one appliance of the main menu, as far as ordering needs it.
class GXApplianceInfo final : public pf::Object {
public:
    GXApplianceInfo(std::string key, std::optional<std::string> merchantIdentifier, bool primaryAppliance,
                    float preferredOrder)
        : _key(std::move(key)),
          _merchantIdentifier(std::move(merchantIdentifier)),
          _primaryAppliance(primaryAppliance),
          _preferredOrder(preferredOrder) {}

    // Empty when the descriptor has none.
    const std::string& key() const { return _key; }
    // Set for channels.
    const std::optional<std::string>& merchantIdentifier() const { return _merchantIdentifier; }
    bool primaryAppliance() const { return _primaryAppliance; }
    float preferredOrder() const { return _preferredOrder; }

private:
    ~GXApplianceInfo() override = default;

    const std::string _key;
    const std::optional<std::string> _merchantIdentifier;
    const bool _primaryAppliance;
    const float _preferredOrder;
};
