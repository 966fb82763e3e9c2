#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXProvider.h"

#include <vector>

// The rows of a wireless-network list: GXHarbexNetwork objects, or rows that are controls
// already. A network is handed to the list as {"name", "securityType", "network"}.
class GXHarbexNetworksProvider final : public pf::Object, public GXProvider {
public:
    explicit GXHarbexNetworksProvider(std::vector<pf::Value> networks = {});
    const std::vector<pf::Value>& networks() const { return _networks; }
    // Replaces the rows when they differ; consumers are always told to reload.
    void setNetworks(std::vector<pf::Value> networks);

    int32_t dataCount() const override { return int32_t(_networks.size()); }
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

private:
    ~GXHarbexNetworksProvider() override = default;
    std::vector<pf::Value> _networks;
};
