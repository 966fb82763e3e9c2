#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <set>
#include <string>

// The read-only descriptor of one appliance of the main menu, over its description dictionary
// ("DVApplianceIdentifier", "DVApplianceName" …). Infos are values: equal when their dictionaries
// are.
class GXApplianceInfo : public pf::Object {
public:
    // Null when the description has no "DVApplianceIdentifier". The media-type arrays become
    // sets and a localizable name key becomes the name.
    static pf::Ref<GXApplianceInfo> infoForApplianceDescription(const pf::Value& description);

    // Holds `dictionary` as it is.
    explicit GXApplianceInfo(pf::Value dictionary);
    // An info of the four values ordering needs.
    GXApplianceInfo(std::string key, std::optional<std::string> merchantIdentifier, bool primaryAppliance,
                    float preferredOrder);

    const pf::Value& info() const { return _info; }
    void setInfo(pf::Value info) { _info = std::move(info); }

    bool primaryAppliance() const;
    // Empty when the description has none.
    std::string key() const;
    std::optional<std::string> name() const;
    // Set for channels.
    std::optional<std::string> merchantIdentifier() const;
    float preferredOrder() const;
    std::optional<std::set<std::string>> supportedMediaTypes() const;
    std::optional<std::set<std::string>> requiredRemoteMediaTypes() const;
    std::optional<std::string> localizedStringsFileName() const;
    std::optional<std::string> principalClassName() const;
    std::optional<std::string> topShelfControllerClassName() const;
    std::optional<std::string> settingsControllerClassName() const;
    // The category descriptors (dictionaries) as stored; null when absent.
    pf::Value applianceCategoryDescriptors() const;
    bool hideIfNoCategories() const;
    // A URL string or a dictionary of them by display height, as stored; null when absent.
    pf::Value menuIconURLs() const;
    std::optional<std::string> menuIconURLVersion() const;
    // Null unless a dictionary.
    pf::Value privacy() const;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~GXApplianceInfo() override;

private:
    std::optional<std::string> stringForKey(const char* key) const;
    std::optional<std::set<std::string>> setForKey(const char* key) const;

    pf::Value _info;
};
