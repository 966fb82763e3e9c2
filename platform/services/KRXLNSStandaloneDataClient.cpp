/*
 * Passes the name, type and machine ID to the base client and keeps the group ID and sharing
 * version unchanged for the object's lifetime.
 */
#include "platform/services/KRXLNSStandaloneDataClient.h"

KRXLNSStandaloneDataClient::KRXLNSStandaloneDataClient(uint64_t machineID, std::string lnsGroupID,
                                                       uint32_t sharingVersion,
                                                       std::string clientName, uint32_t clientType)
    : KRXLNSDataClient(std::move(clientName), clientType, machineID),
      _lnsGroupID(std::move(lnsGroupID)),
      _sharingVersion(sharingVersion) {}

KRXLNSStandaloneDataClient::~KRXLNSStandaloneDataClient() = default;
