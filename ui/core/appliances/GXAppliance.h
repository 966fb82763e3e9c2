#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

class GXApplianceCategory;
class GXApplianceInfo;
class GXController;

// What every appliance of the main menu offers. Made from its info by the appliance manager.
class GXAppliance {
public:
    virtual ~GXAppliance() = default;

    virtual std::vector<pf::Ref<GXApplianceCategory>> applianceCategories() = 0;
    virtual void invalidateCategories() = 0;
    virtual std::optional<std::string> identifierForContentAlias(const std::string& alias) = 0;
    virtual pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier,
                                                              const pf::Value& args) = 0;
    // An object offering the top-shelf interface, or null.
    virtual pf::Ref<pf::Object> topShelfController() = 0;
    virtual pf::Ref<GXController> applianceController() = 0;
    virtual bool handlePlayUserInfo(const pf::Value& play, const pf::Value& userInfo) = 0;
    virtual const pf::Ref<GXApplianceInfo>& applianceInfo() const = 0;
};
