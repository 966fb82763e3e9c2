#include "settings/network/GXHarbexNetworksProvider.h"

#include "platform/foundation/NotificationCenter.h"
#include "settings/network/GXHarbexNetwork.h"
#include "ui/lists/GXHarbexNetworksControlFactory.h"

GXHarbexNetworksProvider::GXHarbexNetworksProvider(std::vector<pf::Value> networks) : _networks(std::move(networks)) {}

void GXHarbexNetworksProvider::setNetworks(std::vector<pf::Value> networks) {
    if (networks != _networks) _networks = std::move(networks);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

pf::Value GXHarbexNetworksProvider::dataAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _networks.size()) return pf::Value();
    const pf::Value& row = _networks[size_t(index)];
    auto network = row.objectValueAs<GXHarbexNetwork>();
    if (!network) return row;
    return pf::Value::dictionary({{"name", network->name().value_or("")},
                                  {"securityType", network->securityType()},
                                  {"network", row}});
}

std::optional<std::string> GXHarbexNetworksProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || size_t(index) >= _networks.size()) return std::nullopt;
    const pf::Value& row = _networks[size_t(index)];
    pf::Ref<pf::Object> object = row.objectValue();
    size_t hash = object ? object->hash() : std::hash<std::string>()(row.description());
    return std::to_string(long(hash));
}

pf::IRef<GXControlFactory> GXHarbexNetworksProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(pf::make<GXHarbexNetworksControlFactory>());
}
