#pragma once

#include "platform/foundation/KeyValueObserving.h"
#include "ui/core/appliances/GXAppliance.h"

#include <cstdint>
#include <mutex>

class GXAlertController;
class GXType;

inline constexpr const char* GXApplianceCategoriesChangedNotification = "GXApplianceCategoriesChangedNotification";

// The default appliance: its categories come from its info's category descriptors, less those
// that a feature switch, the store's menu or parental controls leave out. Main thread.
class GXBaseAppliance : public pf::Object, public GXAppliance, public pf::KeyValueObserving {
public:
    explicit GXBaseAppliance(pf::Ref<GXApplianceInfo> info);

    const pf::Ref<GXApplianceInfo>& applianceInfo() const override { return _applianceInfo; }

    // Built on first use and kept until invalidated; never absent.
    std::vector<pf::Ref<GXApplianceCategory>> applianceCategories() override;
    void invalidateCategories() override;
    // Drops the kept list, announcing "applianceCategories" and posting
    // GXApplianceCategoriesChangedNotification.
    void reloadCategories();
    // Subclasses supply descriptors or categories of their own.
    virtual pf::Value applianceCategoryDescriptions();
    virtual std::vector<pf::Ref<GXApplianceCategory>> loadCategories();
    pf::Ref<GXApplianceCategory> categoryWithIdentifier(const std::string& identifier);

    // The first known supported media type followed up to its root; the unknown type otherwise.
    pf::Ref<GXType> baseMediaType();
    // The store menu entry of the base media type with that "canonical-name"; null when none.
    pf::Value musicStoreItemWithIdentifier(const std::string& identifier);

    virtual bool supportsPurchase() { return false; }
    virtual bool supportsRental() { return false; }
    std::optional<std::string> identifierForContentAlias(const std::string& alias) override;
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier,
                                                      const pf::Value& args) override;
    pf::Ref<pf::Object> topShelfController() override;
    pf::Ref<GXController> applianceController() override;
    bool handlePlayUserInfo(const pf::Value& play, const pf::Value& userInfo) override;

    virtual int32_t noContentGXError() { return 300; }
    virtual int32_t noRemoteContentGXError() { return 350; }
    pf::Ref<GXAlertController> alertControllerForNoContent();
    pf::Ref<GXAlertController> alertControllerForNoRemoteContent();

    virtual bool previewError() { return false; }
    virtual std::optional<std::string> previewErrorText() { return std::nullopt; }
    virtual std::optional<std::string> previewErrorSubtext() { return std::nullopt; }
    std::string accessibilityLabel();

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~GXBaseAppliance() override;

    // The list of categories the descriptors give today.
    std::vector<pf::Ref<GXApplianceCategory>> _applianceCategories();

private:
    pf::Value storeMenu();

    const pf::Ref<GXApplianceInfo> _applianceInfo;
    std::mutex _categoriesLock;
    bool _categoriesLoaded = false;
    std::vector<pf::Ref<GXApplianceCategory>> _categories;
};
