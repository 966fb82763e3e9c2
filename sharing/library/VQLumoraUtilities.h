#pragma once

#include "media/player/GXLumoraUtilities.h"
#include "settings/store/VQLumoraServerIDConversion.h"

// The media library's rules for the UI and media layers (collation, sort strings, random
// playlist index, playback URLs), installed on GXLumoraLibraryUtilitiesAccess at start-up, and
// the archived form of Lanshare server identifiers that the settings keep. The library's rules
// use the shared media core context when it exists; any thread.
class VQLumoraUtilities final : public pf::Object, public GXLumoraUtilities, public VQLumoraServerIDConversion {
public:
    VQLumoraUtilities() = default;

    // Installs a new instance as the utilities delegate and as the settings' conversion.
    static void install();

    pf::Ref<pf::SortDescriptor> lumoraCompareAscendingWithKey(bool ascending, const std::string& key) override;
    int lumoraCompareStringToString(const std::string& a, const std::string& b) override;
    std::optional<std::string> sortStringForString(const std::string& string) override;
    std::optional<pf::URL> urlSuitableForPlayback(const pf::URL& url) override;
    uint32_t randomPlaylistIndex(uint32_t count) override;

    // {"KRXLNSServerMachineID", "KRXLNSServerDatabaseID"} of a KRXLNSDataServerID; null for
    // anything else.
    static pf::Value archivedServerIDForLanshareDataServerIDValue(const pf::Value& serverID);
    // A KRXLNSDataServerID (without service) from such a dictionary, a missing part 0; null for
    // anything that is not a dictionary.
    static pf::Value lanshareDataServerIDForArchivedServerIDValue(const pf::Value& archived);

    pf::Value lanshareDataServerIDForArchivedServerID(const pf::Value& archived) override {
        return lanshareDataServerIDForArchivedServerIDValue(archived);
    }
    pf::Value archivedServerIDForLanshareDataServerID(const pf::Value& serverID) override {
        return archivedServerIDForLanshareDataServerIDValue(serverID);
    }

private:
    ~VQLumoraUtilities() override = default;
};
