#pragma once

#include "shell/mainmenu/GXBaseAppliance.h"

#include <optional>
#include <string>

class KRXDataServer;
namespace pf {
class Notification;
}

inline constexpr const char* kCOMPUTERSApplianceIdentifier = "com.zelto.dorvane.appliance.computers";

// The Computers entry of the main menu: one category per library the computers of the network
// share (after any of its descriptor's own), identified by the library's saved-selection key, and
// none at all without a physical network. It follows the data servers and the network and reloads
// its categories when a media library appears, goes or changes state. Main thread.
class COMPUTERSAppliance final : public GXBaseAppliance {
public:
    // Lets the appliance manager make the Computers appliance from its descriptor; at start-up.
    static void registerApplianceClass();

    explicit COMPUTERSAppliance(pf::Ref<GXApplianceInfo> info);

    std::vector<pf::Ref<GXApplianceCategory>> loadCategories() override;
    // "add-lanshare-account", "photos-screen-saver" (args: the photo library's server ID, if
    // any), or a library's key; null for any other string.
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value& args) override;
    pf::Ref<GXController> applianceController() override;
    // The one shared Computers top shelf.
    pf::Ref<pf::Object> topShelfController() override;

    // "%llu-%llu" of the database and machine IDs of a Lanshare server ID; null for another ID.
    static std::optional<std::string> keyForServerID(const pf::Value& serverID);
    // Every shared library, all types, in the order the Lanshare manager found them.
    static std::vector<pf::Ref<KRXDataServer>> servers();

    void _dataServersChanged(pf::Notification* notification);
    void _dataServerStateChanged(pf::Notification* notification);
    void _networkStateChanged(pf::Notification* notification);

private:
    ~COMPUTERSAppliance() override;
};
