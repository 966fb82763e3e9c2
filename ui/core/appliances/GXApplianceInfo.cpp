#include "ui/core/appliances/GXApplianceInfo.h"

#include "platform/base/Format.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// Sets of strings are kept as sorted arrays without repeats: the dictionary stays a property list.
pf::Value setFromArray(const pf::Value& array) {
    std::set<std::string> strings;
    for (const auto& item : array.arrayValue()) {
        if (item.isString()) strings.insert(item.stringValue());
    }
    pf::Value result = pf::Value::array();
    for (const auto& string : strings) result.append(string);
    return result;
}

}  // namespace

pf::Ref<GXApplianceInfo> GXApplianceInfo::infoForApplianceDescription(const pf::Value& description) {
    if (!description.isDictionary()) return nullptr;
    pf::Value dictionary = description;
    if (dictionary.containsKey("DVApplianceRequiredRemoteMediaTypes")) {
        dictionary.setObjectForKey(setFromArray(dictionary["DVApplianceRequiredRemoteMediaTypes"]),
                                   "DVApplianceRequiredRemoteMediaTypes");
    }
    if (!dictionary["DVApplianceIdentifier"].isString()) return nullptr;
    const pf::Value& nameKey = dictionary["DVApplianceLocalizableNameKey"];
    if (nameKey.isString()) {
        // The lookup answers the key itself when no table has it, so a plain title stays a title.
        std::string name = GXLocalizedString(nameKey.stringValue());
        if (!name.empty()) dictionary.setObjectForKey(name, "DVApplianceName");
    }
    if (dictionary.containsKey("DVApplianceSupportedMediaTypes")) {
        dictionary.setObjectForKey(setFromArray(dictionary["DVApplianceSupportedMediaTypes"]),
                                   "DVApplianceSupportedMediaTypes");
    }
    return pf::make<GXApplianceInfo>(std::move(dictionary));
}

GXApplianceInfo::GXApplianceInfo(pf::Value dictionary)
    : _info(dictionary.isDictionary() ? std::move(dictionary) : pf::Value::dictionary()) {}

GXApplianceInfo::GXApplianceInfo(std::string key, std::optional<std::string> merchantIdentifier,
                                 bool primaryAppliance, float preferredOrder)
    : _info(pf::Value::dictionary()) {
    if (!key.empty()) _info.setObjectForKey(std::move(key), "DVApplianceIdentifier");
    if (merchantIdentifier) _info.setObjectForKey(std::move(*merchantIdentifier), "DVMerchantIdentifier");
    _info.setObjectForKey(primaryAppliance, "DVPrimaryAppliance");
    _info.setObjectForKey(preferredOrder, "DVAppliancePreferedOrderValue");
}

GXApplianceInfo::~GXApplianceInfo() = default;

std::optional<std::string> GXApplianceInfo::stringForKey(const char* key) const {
    const pf::Value& value = _info[key];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

std::optional<std::set<std::string>> GXApplianceInfo::setForKey(const char* key) const {
    const pf::Value& value = _info[key];
    if (!value.isArray()) return std::nullopt;
    std::set<std::string> strings;
    for (const auto& item : value.arrayValue()) {
        if (item.isString()) strings.insert(item.stringValue());
    }
    return strings;
}

bool GXApplianceInfo::primaryAppliance() const { return _info["DVPrimaryAppliance"].boolValue(); }
std::string GXApplianceInfo::key() const { return _info["DVApplianceIdentifier"].stringValue(); }
std::optional<std::string> GXApplianceInfo::name() const { return stringForKey("DVApplianceName"); }
std::optional<std::string> GXApplianceInfo::merchantIdentifier() const {
    return stringForKey("DVMerchantIdentifier");
}
float GXApplianceInfo::preferredOrder() const {
    return float(_info["DVAppliancePreferedOrderValue"].doubleValue(0.0));
}
std::optional<std::set<std::string>> GXApplianceInfo::supportedMediaTypes() const {
    return setForKey("DVApplianceSupportedMediaTypes");
}
std::optional<std::set<std::string>> GXApplianceInfo::requiredRemoteMediaTypes() const {
    return setForKey("DVApplianceRequiredRemoteMediaTypes");
}
std::optional<std::string> GXApplianceInfo::localizedStringsFileName() const {
    return stringForKey("DVLocalizableStringsFileName");
}
std::optional<std::string> GXApplianceInfo::principalClassName() const { return stringForKey("DVPrincipalClass"); }
std::optional<std::string> GXApplianceInfo::topShelfControllerClassName() const {
    return stringForKey("DVTopShelfControllerClass");
}
std::optional<std::string> GXApplianceInfo::settingsControllerClassName() const {
    return stringForKey("DVSettingsControllerClass");
}
pf::Value GXApplianceInfo::applianceCategoryDescriptors() const { return _info["DVApplianceCategoryDescriptors"]; }
bool GXApplianceInfo::hideIfNoCategories() const { return _info["DVHideIfNoCategories"].boolValue(); }
pf::Value GXApplianceInfo::menuIconURLs() const { return _info["menu-icon-url"]; }
std::optional<std::string> GXApplianceInfo::menuIconURLVersion() const { return stringForKey("menu-icon-url-version"); }
pf::Value GXApplianceInfo::privacy() const {
    const pf::Value& value = _info["privacy"];
    return value.isDictionary() ? value : pf::Value();
}

bool GXApplianceInfo::isEqual(const pf::Object& other) const {
    auto* info = dynamic_cast<const GXApplianceInfo*>(&other);
    return info && info->_info == _info;
}

size_t GXApplianceInfo::hash() const { return _info.hash(); }

std::string GXApplianceInfo::description() const {
    return pf::format("%@ (%@)", pf::Object::description(), key());
}
