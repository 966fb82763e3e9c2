/*
 * Finds the screens of the built-in channels in one locked, process-wide set of maker functions. A
 * channel's identifier picks the maker, except that the radio goes by its own path and two other
 * channels are decided before the table is read. Makers are copied under the lock and run after it
 * is released. Definitions from the parent class are extended with the top shelf and menu place
 * from the merchant's info.
 */
#include "channels/script/KRXNativeMerchant.h"

#include "merchants/GXMerchantInfo.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXNetworkAlertController.h"

#include <map>
#include <mutex>

namespace {

constexpr const char* kAddSiteIdentifier = "internet-add-site";
constexpr const char* kRadioIdentifier = "internet-radio-stations";

// The lock covers both maker tables and the radio's pair of functions, which are replaced
// together.
struct Screens {
    std::mutex lock;
    std::map<std::string, KRXNativeMerchant::RootControllerMaker> makers;
    std::map<std::string, KRXNativeMerchant::RootControllerMaker> screensaverPhotosMakers;
    KRXNativeMerchant::RadioScreens radio;
};

Screens& screens() {
    // Kept for the life of the process, so makers can be registered or looked up during static
    // construction and teardown.
    static Screens* shared = new Screens;
    return *shared;
}

}  // namespace

const std::vector<std::string>& KRXNativeMerchant::nativeMerchantIdentifiers() {
    // Being listed here doesn't mean a maker is used: "fotorill" is in the list, yet
    // rootController answers none for it.
    static const std::vector<std::string> identifiers = {kAddSiteIdentifier, "internet-youtube", "internet-podcasts",
                                                         kRadioIdentifier,   "fotorill",         "flickr",
                                                         "quenby",           "ondrel"};
    return identifiers;
}

void KRXNativeMerchant::registerRootControllerMaker(const std::string& identifier, RootControllerMaker maker) {
    std::lock_guard guard(screens().lock);
    screens().makers[identifier] = std::move(maker);
}

void KRXNativeMerchant::registerScreensaverPhotosControllerMaker(const std::string& identifier, RootControllerMaker maker) {
    std::lock_guard guard(screens().lock);
    screens().screensaverPhotosMakers[identifier] = std::move(maker);
}

void KRXNativeMerchant::setRadioScreens(RadioScreens radio) {
    std::lock_guard guard(screens().lock);
    screens().radio = std::move(radio);
}

void KRXNativeMerchant::unregisterAllScreensForTesting() {
    std::lock_guard guard(screens().lock);
    screens().makers.clear();
    screens().screensaverPhotosMakers.clear();
    screens().radio = {};
}

pf::Ref<GXController> KRXNativeMerchant::rootController() {
    // A merchant without an identifier is looked up under the empty string.
    const std::string id = identifier().value_or("");
    if (id == kRadioIdentifier) return _radioViewController();
    // The photo channel has a runtime of its own, which answers for itself.
    if (id == "fotorill") return nullptr;
    // The setting is read at each call, so turning it off hides the screen even though its maker
    // stays registered.
    if (id == kAddSiteIdentifier && !KRXSettingsFacade::sharedInstance()->addSiteIsEnabled()) return nullptr;
    RootControllerMaker maker;
    {
        std::lock_guard guard(screens().lock);
        auto found = screens().makers.find(id);
        if (found == screens().makers.end()) return nullptr;
        // Copied so that the maker runs outside the lock and may itself use the registration
        // methods.
        maker = found->second;
    }
    return maker ? maker() : nullptr;
}

pf::Ref<GXController> KRXNativeMerchant::controllerForScreensaverPhotosSelection() {
    RootControllerMaker maker;
    {
        std::lock_guard guard(screens().lock);
        auto found = screens().screensaverPhotosMakers.find(identifier().value_or(""));
        if (found != screens().screensaverPhotosMakers.end()) maker = found->second;
    }
    // No entry and an entry with an empty function both fall back to the inherited answer.
    if (!maker) return KRXFeedMerchant::controllerForScreensaverPhotosSelection();
    return maker();
}

pf::Ref<GXController> KRXNativeMerchant::_radioViewController() {
    RadioScreens radio;
    {
        std::lock_guard guard(screens().lock);
        // Both functions are taken in one copy, so the test and the maker used below come from the
        // same installation.
        radio = screens().radio;
    }
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    // Without a stack there is no top controller, and the method goes on to make a screen.
    pf::Ref<GXController> top(stack ? stack->peekController() : nullptr);
    // Choosing the radio again while its screen is showing keeps that screen.
    if (top && radio.isRadioScreen && radio.isRadioScreen(*top)) return top;
    pf::Ref<KRXDataClient> client = KRXDataServer::defaultServer()->dataClientOfType(kInternetRadioClientType);
    if (client && radio.make) {
        // A maker may answer none; that case, like a missing client or maker, ends at the alert
        // below.
        if (pf::Ref<GXController> screen = radio.make(client, client->clientType())) return screen;
    }
    return GXNetworkAlertController::networkAvailabilityAlertController();
}

pf::Value KRXNativeMerchant::appDefinitions() {
    const pf::Value definitions = KRXFeedMerchant::appDefinitions();
    pf::Ref<GXMerchantInfo> current = info();
    std::optional<std::string> shelf = current ? current->topShelfControllerClassName() : std::nullopt;
    // A built-in channel takes a place in the main menu's row only for the shelf it shows there:
    // the row is where shelves are shown, and the key alone would let any built-in bag in.
    const bool primary = shelf && current->isPrimary();
    if (!shelf) return definitions;
    pf::Value described = pf::Value::array();
    for (const auto& entry : definitions.arrayValue()) {
        // Each entry is copied and changed in the copy; entries that get no keys are appended as
        // well, so order and count stay as inherited.
        pf::Value description = entry;
        // A merchant without an identifier describes no appliance.
        if (description.containsKey("DVMerchantIdentifier")) {
            if (shelf) description.setObjectForKey(*shelf, "DVTopShelfControllerClass");
            if (primary) description.setObjectForKey(true, "DVPrimaryAppliance");
        }
        described.append(description);
    }
    return described;
}
