/*
 * Stores the values discovery read for one library; only the server type can change after
 * construction.
 */
#include "platform/services/KRXLNSDataServerConfiguration.h"

#include "platform/services/KRXLNSDataServerID.h"

// Takes ID and name by value and moves them in, so a caller's temporaries are not copied again.
KRXLNSDataServerConfiguration::KRXLNSDataServerConfiguration(pf::Ref<KRXLNSDataServerID> serverID,
                                                             uint32_t serverType,
                                                             uint32_t sharingVersion,
                                                             std::string displayName)
    : _serverID(std::move(serverID)),
      _serverType(serverType),
      _sharingVersion(sharingVersion),
      _displayName(std::move(displayName)) {}

KRXLNSDataServerConfiguration::~KRXLNSDataServerConfiguration() = default;
