/*
 * Configures the photo-sharing client from the service preferences and registers its screens with
 * the native merchant. Endpoint, image domain and application key go into KRXFlickrURLFactory,
 * whose state later decides whether a screen can be made. The two makers run only when a screen is
 * wanted, and both go through rootMenu, so an unconfigured client yields null for browsing and for
 * the screen saver alike.
 */
#include "app/startup/InternetPhotoServices.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "channels/script/KRXNativeMerchant.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "photos/KRXFlickrMainMenuController.h"
#include "photos/KRXFlickrManagedAccount.h"
#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXFlickrURLFactory.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/prefs/ServicePreferences.h"
#include "platform/services/KRXLog.h"
#include "settings/store/KRXSettingsFacade.h"

#include <string>

namespace vimmera {

namespace {

constexpr const char* kMerchantIdentifier = "flickr";

// Without the service's key and endpoint the channel is not offered: nothing could be asked.
pf::Ref<GXController> rootMenu(int32_t mode) {
    // Tested at each request rather than at install, so the answer follows the factory's present
    // state.
    if (!KRXFlickrURLFactory::isConfigured()) return nullptr;
    return pf::Ref<GXController>(KRXFlickrMainMenuController::initWithMode(mode));
}

// A missing value or one that is not a string reads as empty, which the callers take as not set.
std::string servicePreference(const char* key) {
    pf::Value value = pf::PreferenceStore::sharedInstance()->copyAppValue(key, pf::services::kDomain);
    return value.isString() ? value.stringValue() : std::string();
}

}  // namespace

void installInternetPhotoServices() {
    GXAccountManager::registerAccountClassName(KRXFlickrManagedAccount::kArchiveClassName,
                                               GXAccountClass::of<KRXFlickrManagedAccount>());

    std::string endpoint = servicePreference(pf::services::kPhotoShareRESTURL);
    // An empty preference leaves the factory's endpoint untouched and logs nothing.
    if (!endpoint.empty()) {
        if (KRXFlickrURLFactory::setRESTEndpoint(endpoint))
            _KRXLog(3, kKRXSystemLog, "photo sharing: service %@", endpoint);
        else
            _KRXLog(3, kKRXSystemLog, "photo sharing: the service URL must be https: %@", endpoint);
    }
    std::string domain = servicePreference(pf::services::kPhotoShareImageDomain);
    // Only a refused domain is logged; an accepted one passes silently, unlike the endpoint.
    if (!domain.empty() && !KRXFlickrURLFactory::setImageDomain(domain))
        _KRXLog(3, kKRXSystemLog, "photo sharing: not an image domain: %@", domain);
    // The key itself never reaches a log line.
    if (auto key = KRXFlickrURLFactory::applicationKeyFromRoot())
        KRXFlickrURLFactory::setApplicationKey(*key);
    else
        _KRXLog(3, kKRXSystemLog, "photo sharing: no application key, the channel is not offered");

    KRXFlickrMonitor::setSingleton(pf::make<KRXFlickrMonitor>());

    // Main menu: the channel's root for browsing.
    KRXNativeMerchant::registerRootControllerMaker(kMerchantIdentifier, [] { return rootMenu(flickrscreens::kModeBrowse); });
    // The screen saver's photo settings: the root as a chooser whose collection becomes the saver's.
    KRXNativeMerchant::registerScreensaverPhotosControllerMaker(kMerchantIdentifier, [] {
        pf::Ref<GXController> chooser = rootMenu(flickrscreens::kModeScreenSaverChooser);
        // The cast of a null chooser is null too, so without configuration this step is skipped
        // and null is returned.
        if (auto* menu = dynamic_cast<KRXFlickrMainMenuController*>(chooser.get())) {
            menu->setScreenSaverSelectionBlock([](const pf::Ref<GXPhotoMediaCollection>& collection) {
                // Looked up when the user picks a collection, not when the screen is made, so the
                // block set at that moment is the one called. With none set, the choice is
                // dropped.
                const auto& setCollection = KRXSettingsFacade::sharedInstance()->screenSaverSetCollectionBlock();
                if (setCollection) setCollection(pf::Ref<pf::Object>(collection));
            });
        }
        return chooser;
    });
}

}  // namespace vimmera
