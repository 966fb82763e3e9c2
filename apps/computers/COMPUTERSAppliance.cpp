/*
 * Turns the data servers that the Lanshare manager reports into menu categories, and a category's
 * identifier back into a screen. keyForServerID() joins the two directions: loadCategories()
 * writes its string into a category, and controllerForIdentifierArgs() compares that string with
 * the keys of the servers shared at that moment. The handlers registered in the constructor call
 * reloadCategories() when the list may have changed. No server list is stored here, since
 * servers() asks the manager anew on each call.
 */
#include "apps/computers/COMPUTERSAppliance.h"

#include "apps/computers/COMPUTERSApplianceController.h"
#include "apps/computers/COMPUTERSTopShelfController.h"
#include "apps/computers/ComputersBrowsersInterface.h"
#include "apps/computers/ComputersController.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "ui/controllers/GXController.h"
#include "ui/core/appliances/GXApplianceCategory.h"

#include <cinttypes>
#include <cstdio>

namespace {

constexpr const char* kLog = "Computers";
constexpr const char* kAddAccountIdentifier = "add-lanshare-account";
constexpr const char* kScreenSaverPhotosIdentifier = "photos-screen-saver";
// Server types: a media library of current and of an older sharing version, a photo application.
constexpr uint32_t kMediaLibraryType = 2;
constexpr uint32_t kOlderMediaLibraryType = 4;
constexpr uint32_t kPhotoLibraryType = 8;

// Both server handlers filter with this, so a notification about a type 8 server does not by
// itself reload the categories.
bool isMediaLibrary(const KRXDataServer& server) {
    return server.serverType() == kMediaLibraryType || server.serverType() == kOlderMediaLibraryType;
}

// Null comes back both when there is no shared interface and when it makes no controller; callers
// hand that null on unchanged.
pf::Ref<GXController> photoBrowser(int32_t mode, const pf::Value& serverID) {
    auto* browsers = ComputersBrowsersInterface::shared();
    pf::Ref<GXController> screen = browsers ? browsers->photoQueryControllerWithModeDataServerID(mode, serverID) : nullptr;
    if (!screen) _KRXLog(4, kLog, "no photo browser to open");
    return screen;
}

}  // namespace

void COMPUTERSAppliance::registerApplianceClass() {
    GXApplianceManager::registerApplianceClass("COMPUTERSAppliance", [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<COMPUTERSAppliance>(std::move(info)));
    });
}

COMPUTERSAppliance::COMPUTERSAppliance(pf::Ref<GXApplianceInfo> info) : GXBaseAppliance(std::move(info)) {
    auto center = pf::NotificationCenter::defaultCenter();
    // No sender is named, as the servers vary: the state handler learns from the notification's
    // object which one changed.
    center->addObserverSelectorNameObject(this, &COMPUTERSAppliance::_dataServersChanged,
                                          kKRXDataServersChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &COMPUTERSAppliance::_dataServerStateChanged,
                                          kKRXDataServerStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &COMPUTERSAppliance::_networkStateChanged,
                                          kKRXPhysicalNetworkStateChanged, nullptr);
    // The shelf follows the libraries from the appliance's making on.
    (void)topShelfController();
}

// Pairs with the registrations of the constructor, which hand the center a plain this.
COMPUTERSAppliance::~COMPUTERSAppliance() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

std::optional<std::string> COMPUTERSAppliance::keyForServerID(const pf::Value& serverID) {
    auto lanshareID = serverID.objectValueAs<KRXLNSDataServerID>();
    if (!lanshareID) return std::nullopt;
    // Two 64-bit numbers of up to 20 digits, the hyphen and the end mark need 42 bytes, so the key
    // is never cut short. Database 12 on machine 7 gives "12-7".
    char key[48];
    std::snprintf(key, sizeof key, "%" PRIu64 "-%" PRIu64, lanshareID->databaseID(), lanshareID->machineID());
    return std::string(key);
}

std::vector<pf::Ref<KRXDataServer>> COMPUTERSAppliance::servers() {
    auto* manager = KRXLNSManagerInterface::shared();
    return manager ? manager->lansharesOfTypes(0) : std::vector<pf::Ref<KRXDataServer>>{};
}

std::vector<pf::Ref<GXApplianceCategory>> COMPUTERSAppliance::loadCategories() {
    // Without a network the descriptor's own categories are left out too, because the return comes
    // before the base class is asked.
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) return {};
    std::vector<pf::Ref<GXApplianceCategory>> categories = GXBaseAppliance::loadCategories();
    for (const auto& server : servers()) {
        std::optional<std::string> key = keyForServerID(server->serverID());
        // A server without a key could not be found again from its category, so it gets none.
        if (!key) continue;
        categories.push_back(GXApplianceCategory::categoryWithNameIdentifierPreferredOrder(server->name(), key, 0));
    }
    return categories;
}

pf::Ref<GXController> COMPUTERSAppliance::controllerForIdentifierArgs(const std::string& identifier,
                                                                      const pf::Value& args) {
    if (identifier == kAddAccountIdentifier) return pf::make<KRXLanshareAccountCreationController>();
    if (identifier == kScreenSaverPhotosIdentifier) {
        // Arguments that are no array, or an empty one, give an empty value, and the browser is
        // still asked for.
        pf::Value serverID = args.isArray() && args.count() > 0 ? args[size_t(0)] : pf::Value();
        return photoBrowser(1, serverID);
    }
    for (const auto& server : servers()) {
        // A server without a key compares as an empty optional, which equals no string, and is
        // passed over.
        if (keyForServerID(server->serverID()) != identifier) continue;
        if (server->serverType() == kPhotoLibraryType) return photoBrowser(0, server->serverID());
        return pf::make<ComputersController>(server->serverID());
    }
    // A library gone since it was listed still opens its screen, which tells that it cannot be
    // reached; an identifier that names no library opens nothing.
    uint64_t databaseID = 0, machineID = 0;
    int consumed = 0;
    // %n stores the characters read and does not add to the result. "12-7" gives 2 with 4
    // characters consumed, its full length; "12-7x" also gives 2 and 4 but is 5 long, so it is
    // refused.
    if (std::sscanf(identifier.c_str(), "%" SCNu64 "-%" SCNu64 "%n", &databaseID, &machineID, &consumed) != 2 ||
        size_t(consumed) != identifier.size())
        return nullptr;
    _KRXLog(5, kLog, "the library chosen is no longer shared");
    // The ID takes the machine first, the reverse of the key's order: "12-7" becomes machine 7,
    // database 12.
    return pf::make<ComputersController>(pf::Value(pf::make<KRXLNSDataServerID>(machineID, databaseID, "")));
}

pf::Ref<pf::Object> COMPUTERSAppliance::topShelfController() {
    return COMPUTERSTopShelfController::initWithAppliance(pf::IRef<GXAppliance>(this));
}

pf::Ref<GXController> COMPUTERSAppliance::applianceController() {
    return pf::make<COMPUTERSApplianceController>(pf::Ref<COMPUTERSAppliance>(this));
}

void COMPUTERSAppliance::_dataServersChanged(pf::Notification* notification) {
    auto server = notification->userInfo()[kKRXDataServersChangedServer].objectValueAs<KRXDataServer>();
    // A server at status 0 is passed over here; a later status notification reaches
    // _dataServerStateChanged(), which makes no such test.
    if (server && isMediaLibrary(*server) && server->serverStatus() != 0) reloadCategories();
}

void COMPUTERSAppliance::_dataServerStateChanged(pf::Notification* notification) {
    // Here the server is the notification's object, not an entry of its user info; an object of
    // another class casts to null and is ignored.
    auto* server = dynamic_cast<KRXDataServer*>(notification->object());
    if (server && isMediaLibrary(*server)) reloadCategories();
}

void COMPUTERSAppliance::_networkStateChanged(pf::Notification*) {
    // The loss alone changes nothing here; the servers that go with it announce themselves.
    if (pf::NetworkUtilities::isPhysicalNetworkAvailable()) reloadCategories();
}
