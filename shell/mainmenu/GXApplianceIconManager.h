#pragma once

#include "platform/base/Object.h"
#include "ui/core/appliances/GXAppliance.h"

#include <map>
#include <optional>
#include <string>

class GXImageManager;
class KRXImage;
namespace pf {
class Notification;
}

// Posted on the main thread when an appliance's downloaded icon arrived; object: the appliance
// key (a GXApplianceKeyObject), no user info.
inline constexpr const char* GXApplianceIconDidUpdateNotification = "GXApplianceIconDidUpdateNotification";

// An appliance key where a notification wants an object.
class GXApplianceKeyObject final : public pf::Object {
public:
    explicit GXApplianceKeyObject(std::string key) : _key(std::move(key)) {}
    const std::string& key() const { return _key; }
    std::string description() const override { return _key; }

private:
    ~GXApplianceKeyObject() override = default;
    std::string _key;
};
inline constexpr const char* kGXApplianceIconVersionDomain = "com.zelto.dorvane.MainMenuImageCache";

// Which icon each main-menu appliance shows: a downloaded icon from its own small cache
// ("MainMenu"), else the appliance's png resource, else the placeholder. Channels announce icon
// URLs per screen height and a version; an icon is downloaded once per version and height, the
// versions kept in a preference domain of their own. Main thread.
class GXApplianceIconManager final : public pf::Object {
public:
    static pf::Ref<GXApplianceIconManager> sharedInstance();
    // Tests start again under a new box root (null: the next use makes one).
    static void setSharedInstanceForTesting(pf::Ref<GXApplianceIconManager> manager);

    GXApplianceIconManager();

    // Never null.
    pf::Ref<KRXImage> menuIconForAppliance(GXAppliance& appliance);
    void cacheImageForAppliance(GXAppliance& appliance);

    GXImageManager* imageManager() const { return _imageManager.get(); }
    pf::Ref<KRXImage> blackBrickImage();

    // Naming, for the appliance's key and the display height of the settings.
    static std::string _imageBaseNameFromAppliance(const GXAppliance& appliance);
    static std::string _imageNameWithBaseName(const std::string& baseName);
    static std::string _imageNameFromAppliance(const GXAppliance* appliance);
    static std::string _prefsVersionKeyFromName(const std::string& applianceKey);
    std::optional<std::string> _versionForAppID(const std::string& applianceKey) const;
    // Null forgets the version.
    void _saveVersionForAppID(const std::optional<std::string>& version, const std::string& applianceKey);
    std::optional<std::string> _identifierFromImageID(const std::string& imageID) const;

private:
    ~GXApplianceIconManager() override;

    void _handleImageManagerImageUpdatedNotification(pf::Notification* notification);
    void _handleWindowMaxBoundsChanged(pf::Notification* notification);

    pf::Ref<KRXImage> _blackBrickImage;
    pf::Ref<GXImageManager> _imageManager;
    std::map<std::string, std::string> _applianceIDByImageName;
};
