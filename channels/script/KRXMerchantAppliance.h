#pragma once

#include "platform/base/Object.h"
#include "ui/core/appliances/GXAppliance.h"

#include <functional>
#include <string>

class GXAppliance;

// A main-menu entry backed by a merchant: choosing it opens the merchant's root screen. It has no
// categories of its own and plays nothing.
class KRXMerchantAppliance final : public pf::Object, public GXAppliance {
public:
    // Top-shelf classes by name, registered by their owners; each makes the shelf of an appliance.
    using TopShelfMaker = std::function<pf::Ref<pf::Object>(GXAppliance& appliance)>;
    static void registerTopShelfControllerClass(const std::string& className, TopShelfMaker maker);
    static void unregisterAllTopShelfControllerClassesForTesting();

    explicit KRXMerchantAppliance(pf::Ref<GXApplianceInfo> info);

    std::vector<pf::Ref<GXApplianceCategory>> applianceCategories() override;
    void invalidateCategories() override {}
    std::optional<std::string> identifierForContentAlias(const std::string&) override { return std::nullopt; }
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value& args) override;
    // The class the info names, when one of that name is registered; else none.
    pf::Ref<pf::Object> topShelfController() override;
    // The merchant coordinator's root screen for the info's merchant.
    pf::Ref<GXController> applianceController() override;
    bool handlePlayUserInfo(const pf::Value&, const pf::Value&) override { return false; }
    const pf::Ref<GXApplianceInfo>& applianceInfo() const override { return _applianceInfo; }

private:
    ~KRXMerchantAppliance() override;
    pf::Ref<GXApplianceInfo> _applianceInfo;
};
