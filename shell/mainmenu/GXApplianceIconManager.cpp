/*
 * Finds the icon for a menu appliance and downloads newer ones. menuIconForAppliance looks in the
 * image cache, then in the bundled resources, then takes the placeholder; cacheImageForAppliance
 * starts a download when the announced version differs from the recorded one. The two halves of a
 * download meet in _applianceIDByImageName: the request notes which appliance an image name
 * belongs to, and the image manager's notification uses it to record the version and post the
 * update. Image names and version keys both carry the display height, so each height has its own
 * icons and versions.
 */
#include "shell/mainmenu/GXApplianceIconManager.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "merchants/KRXMerchantFolder.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXImage.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/window/GXWindow.h"

#include <mutex>

namespace {

// Stands for the version of a channel that announces none, in the comparison as in the record, so
// an icon that has arrived is not fetched at each call.
constexpr const char* kDefaultVersion = "default";

std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}

pf::Ref<GXApplianceIconManager>& sharedSlot() {
    static pf::Ref<GXApplianceIconManager>& slot = pf::neverDestroyed<GXApplianceIconManager>();
    return slot;
}

// Read from the settings at each use, so that names follow a change of display height.
std::string displayHeight() { return KRXSettingsFacade::sharedInstance()->resourceDisplayHeight(); }

pf::Ref<KRXImage> resourceImage(const std::string& name) {
    std::string path = pathForImageOfType(*primaryResourceBundle(), name, "png");
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

}  // namespace

pf::Ref<GXApplianceIconManager> GXApplianceIconManager::sharedInstance() {
    std::lock_guard guard(sharedLock());
    if (!sharedSlot()) sharedSlot() = pf::make<GXApplianceIconManager>();
    return sharedSlot();
}

void GXApplianceIconManager::setSharedInstanceForTesting(pf::Ref<GXApplianceIconManager> manager) {
    std::lock_guard guard(sharedLock());
    sharedSlot() = std::move(manager);
}

GXApplianceIconManager::GXApplianceIconManager() {
    // Made before the observers, as its pointer is the sender the first one filters on: updates
    // from other image managers do not arrive here.
    _imageManager = GXImageManager::create(cachePath() + "/MainMenu", false, 10, GXImageManager::kNoCountLimit, 1, 5,
                                           false);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &GXApplianceIconManager::_handleImageManagerImageUpdatedNotification,
                                          GXImageUpdated, _imageManager.get());
    center->addObserverSelectorNameObject(this, &GXApplianceIconManager::_handleWindowMaxBoundsChanged,
                                          kGXWindowMaxBoundsChanged, nullptr);
}

// The observers were added with a plain this, so they must go before the object does.
GXApplianceIconManager::~GXApplianceIconManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<KRXImage> GXApplianceIconManager::blackBrickImage() {
    if (!_blackBrickImage) _blackBrickImage = resourceImage("MMPlaceholderIcon");
    return _blackBrickImage;
}

std::string GXApplianceIconManager::_imageBaseNameFromAppliance(const GXAppliance& appliance) {
    const GXApplianceInfo& info = *appliance.applianceInfo();
    std::string key = info.key();
    // A channel's identifier comes from its bag: it becomes a name only through the merchants'
    // folder names, which keep it inside its folder.
    if (key.starts_with("merchant.")) return merchantFolderNameForIdentifier(info.merchantIdentifier().value_or(""));
    // For example, com.example.films becomes com_example_films; the bundled png is looked up under
    // the same name, without the height.
    for (char& c : key)
        if (c == '.') c = '_';
    return key;
}

// With a display height of 1080, com_example_films gives com_example_films@1080.
std::string GXApplianceIconManager::_imageNameWithBaseName(const std::string& baseName) {
    return baseName + "@" + displayHeight();
}

std::string GXApplianceIconManager::_imageNameFromAppliance(const GXAppliance* appliance) {
    if (!appliance) return {};
    return _imageNameWithBaseName(_imageBaseNameFromAppliance(*appliance));
}

// Built from the key as it is, dots included, and not from the image's base name:
// com.example.films_version@1080 at a height of 1080.
std::string GXApplianceIconManager::_prefsVersionKeyFromName(const std::string& applianceKey) {
    return applianceKey + "_version@" + displayHeight();
}

std::optional<std::string> GXApplianceIconManager::_versionForAppID(const std::string& applianceKey) const {
    pf::Value value =
        pf::PreferenceStore::sharedInstance()->copyAppValue(_prefsVersionKeyFromName(applianceKey), kGXApplianceIconVersionDomain);
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

void GXApplianceIconManager::_saveVersionForAppID(const std::optional<std::string>& version,
                                                 const std::string& applianceKey) {
    pf::Value value = version ? pf::Value(*version) : pf::Value();
    pf::PreferenceStore::sharedInstance()->setAppValue(_prefsVersionKeyFromName(applianceKey), value,
                                                       kGXApplianceIconVersionDomain);
}

// Knows only the names asked for since this object was made, as the map is not saved.
std::optional<std::string> GXApplianceIconManager::_identifierFromImageID(const std::string& imageID) const {
    auto it = _applianceIDByImageName.find(imageID);
    if (it == _applianceIDByImageName.end()) return std::nullopt;
    return it->second;
}

pf::Ref<KRXImage> GXApplianceIconManager::menuIconForAppliance(GXAppliance& appliance) {
    const std::string key = appliance.applianceInfo()->key();
    if (pf::Ref<KRXImage> cached = _imageManager->imageNamed(_imageNameFromAppliance(&appliance))) return cached;
    if (_versionForAppID(key)) {
        // It was downloaded once and has since been pruned: whatever version the channel
        // announces, an icon URL for this height is fetched again.
        _saveVersionForAppID(std::nullopt, key);
        // The record must be gone by now: while it still equals the announced version, this call
        // would return without fetching.
        cacheImageForAppliance(appliance);
    }
    if (pf::Ref<KRXImage> resource = resourceImage(_imageBaseNameFromAppliance(appliance))) return resource;
    // The placeholder ships with the program; only a broken install finds none.
    return blackBrickImage();
}

void GXApplianceIconManager::cacheImageForAppliance(GXAppliance& appliance) {
    const GXApplianceInfo& info = *appliance.applianceInfo();
    const std::string key = info.key();
    std::string announced = info.menuIconURLVersion().value_or(kDefaultVersion);
    // A missing record equals no version, so a first download goes through. With 3 on record, an
    // announced 3 stops here, and a 4 or a lower 2 goes on.
    if (_versionForAppID(key) == announced) return;
    pf::Value urls = info.menuIconURLs();
    if (!urls.isDictionary()) return;
    // A channel without a URL for exactly this height gets no download; another height's icon is
    // not used instead.
    const pf::Value& url = urls[displayHeight()];
    if (!url.isString()) return;
    pf::URL parsed = pf::URL::URLWithString(url.stringValue());
    if (!parsed) return;
    std::string imageName = _imageNameFromAppliance(&appliance);
    // Noted before the download starts, so that the notification finds the appliance however soon
    // it comes.
    _applianceIDByImageName[imageName] = key;
    (void)_imageManager->reallyWriteImageFromURLImageID(parsed, imageName);
}

void GXApplianceIconManager::_handleImageManagerImageUpdatedNotification(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    if (!imageID.isString()) return;
    std::optional<std::string> key = _identifierFromImageID(imageID.stringValue());
    if (!key) return;
    pf::Ref<GXApplianceInfo> info = GXApplianceManager::sharedInstance()->applianceInfoForApplianceIdentifier(*key);
    if (!info) return;
    // Recorded on arrival and not on request, so a download that never arrives can be tried again
    // at a later call. It comes before the post, so observers find the record in place.
    _saveVersionForAppID(info->menuIconURLVersion().value_or(kDefaultVersion), *key);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXApplianceIconDidUpdateNotification, pf::make<GXApplianceKeyObject>(*key).get(), pf::Value());
}

// Dropped and not reloaded here; blackBrickImage() loads it again at the next use.
void GXApplianceIconManager::_handleWindowMaxBoundsChanged(pf::Notification*) { _blackBrickImage = nullptr; }
