#include "ui/core/appliances/GXApplianceCategory.h"

#include "platform/base/Format.h"

pf::Ref<GXApplianceCategory> GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(
    std::optional<std::string> name, std::optional<std::string> identifier, float preferredOrder) {
    auto category = pf::make<GXApplianceCategory>();
    category->setName(std::move(name));
    category->setIdentifier(std::move(identifier));
    category->setPreferredOrder(preferredOrder);
    return category;
}

pf::Ref<GXApplianceCategory> GXApplianceCategory::categoryWithDescription(const pf::Value& description) {
    auto category = pf::make<GXApplianceCategory>();
    category->setInfo(description);
    return category;
}

std::optional<std::string> GXApplianceCategory::stringForKey(const char* key) const {
    const pf::Value& value = _info[key];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

void GXApplianceCategory::setStringForKey(std::optional<std::string> value, const char* key) {
    if (value) _info.setObjectForKey(std::move(*value), key);
    else _info.removeObjectForKey(key);
}

std::optional<std::vector<std::string>> GXApplianceCategory::stringsForKey(const char* key) const {
    const pf::Value& value = _info[key];
    if (!value.isArray()) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& item : value.arrayValue()) {
        if (item.isString()) strings.push_back(item.stringValue());
    }
    return strings;
}

void GXApplianceCategory::setStringsForKey(std::optional<std::vector<std::string>> values, const char* key) {
    if (!values) return;
    pf::Value array = pf::Value::array();
    for (auto& value : *values) array.append(std::move(value));
    _info.setObjectForKey(std::move(array), key);
}

std::optional<std::string> GXApplianceCategory::name() const {
    const pf::Value& title = _storeDescription["title"];
    if (title.isString()) return title.stringValue();
    return stringForKey("name");
}
void GXApplianceCategory::setName(std::optional<std::string> name) { setStringForKey(std::move(name), "name"); }
std::optional<std::string> GXApplianceCategory::identifier() const { return stringForKey("identifier"); }
void GXApplianceCategory::setIdentifier(std::optional<std::string> identifier) {
    setStringForKey(std::move(identifier), "identifier");
}
float GXApplianceCategory::preferredOrder() const { return float(_info["preferredOrder"].doubleValue(0.0)); }
void GXApplianceCategory::setPreferredOrder(float order) { _info.setObjectForKey(order, "preferredOrder"); }
bool GXApplianceCategory::isDefaultCategory() const { return _info["defaultCategory"].boolValue(); }
void GXApplianceCategory::setIsDefaultCategory(bool value) { _info.setObjectForKey(value, "defaultCategory"); }
bool GXApplianceCategory::isStoreCategory() const { return _info["storeCategory"].boolValue(); }
void GXApplianceCategory::setIsStoreCategory(bool value) { _info.setObjectForKey(value, "storeCategory"); }
bool GXApplianceCategory::followsStoreCategory() const { return _info["followsStoreCategory"].boolValue(); }
void GXApplianceCategory::setFollowsStoreCategory(bool value) { _info.setObjectForKey(value, "followsStoreCategory"); }
bool GXApplianceCategory::isStoreDependent() const { return _info["storeDependent"].boolValue(); }
void GXApplianceCategory::setIsStoreDependent(bool value) { _info.setObjectForKey(value, "storeDependent"); }
bool GXApplianceCategory::shouldDisplayOnStartup() const { return _info["displayOnStartup"].boolValue(); }
void GXApplianceCategory::setShouldDisplayOnStartup(bool value) { _info.setObjectForKey(value, "displayOnStartup"); }

std::optional<std::string> GXApplianceCategory::textEntryHistoryStorageClient() const {
    return stringForKey("historyStorageClient");
}
void GXApplianceCategory::setTextEntryHistoryStorageClient(std::optional<std::string> client) {
    if (client) setStringForKey(std::move(client), "historyStorageClient");
}
std::optional<std::string> GXApplianceCategory::textEntryHistoryStorageBehavior() const {
    return stringForKey("historyStorageBehavior");
}
void GXApplianceCategory::setTextEntryHistoryStorageBehavior(std::optional<std::string> behavior) {
    if (behavior) setStringForKey(std::move(behavior), "historyStorageBehavior");
}
std::optional<std::vector<std::string>> GXApplianceCategory::textEntryHistoryDisplayClients() const {
    return stringsForKey("historyDisplayClients");
}
void GXApplianceCategory::setTextEntryHistoryDisplayClients(std::optional<std::vector<std::string>> clients) {
    setStringsForKey(std::move(clients), "historyDisplayClients");
}
std::optional<std::vector<std::string>> GXApplianceCategory::textEntryHistoryDisplayBehaviors() const {
    return stringsForKey("historyDisplayBehaviors");
}
void GXApplianceCategory::setTextEntryHistoryDisplayBehaviors(std::optional<std::vector<std::string>> behaviors) {
    setStringsForKey(std::move(behaviors), "historyDisplayBehaviors");
}

std::string GXApplianceCategory::description() const {
    return pf::format("%@ %@ (id: %@)", pf::Object::description(), name().value_or("(null)"),
                      identifier().value_or("(null)"));
}
