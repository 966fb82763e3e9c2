#pragma once

#include "platform/services/KRXLNSDataClient.h"

#include <string>

// The Lanshare client the manager's delegate makes for one computer's library or photo
// application, knowing the group and the computer's sharing version.
class KRXLNSStandaloneDataClient final : public KRXLNSDataClient {
public:
    KRXLNSStandaloneDataClient(uint64_t machineID, std::string lnsGroupID, uint32_t sharingVersion,
                               std::string clientName, uint32_t clientType);

    const std::string& lnsGroupID() const { return _lnsGroupID; }
    uint32_t sharingVersion() const { return _sharingVersion; }

private:
    ~KRXLNSStandaloneDataClient() override;
    const std::string _lnsGroupID;
    const uint32_t _sharingVersion;
};
