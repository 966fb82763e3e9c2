#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

class KRXLNSDataServerID;

// What discovery learned about a shared library before it becomes a data server: its ID, server
// type (the manager's delegate may change it), sharing version (major in the upper 16 bits,
// minor in the lower) and display name.
class KRXLNSDataServerConfiguration final : public pf::Object {
public:
    KRXLNSDataServerConfiguration(pf::Ref<KRXLNSDataServerID> serverID, uint32_t serverType,
                                  uint32_t sharingVersion, std::string displayName);

    const pf::Ref<KRXLNSDataServerID>& serverID() const { return _serverID; }
    uint32_t serverType() const { return _serverType; }
    void setServerType(uint32_t type) { _serverType = type; }
    uint32_t sharingVersion() const { return _sharingVersion; }
    const std::string& displayName() const { return _displayName; }

private:
    ~KRXLNSDataServerConfiguration() override;
    const pf::Ref<KRXLNSDataServerID> _serverID;
    uint32_t _serverType;
    const uint32_t _sharingVersion;
    const std::string _displayName;
};

// Sharing versions as the configuration carries them.
constexpr uint32_t KRXLNSSharingVersion(uint16_t major, uint16_t minor) {
    return (uint32_t(major) << 16) | minor;
}
