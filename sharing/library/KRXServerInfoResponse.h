#pragma once

#include "platform/services/KRXDMAPResponse.h"

#include <cstdint>
#include <optional>
#include <string>

// The DMAP answer to a server-info request: the box's protocol versions and capabilities, its
// name, clock and time zone, and for clients that name a sharing version the capabilities of the
// sharing protocol as well.
class KRXServerInfoResponse final : public KRXDMAPResponse {
public:
    // `clientSharingVersion` is "major.minor"; a missing string or part counts as 0.
    KRXServerInfoResponse(const std::optional<std::string>& clientSharingVersion, uint32_t serverSharingVersion);

    uint16_t clientMajorVersion() const { return _clientMajorVersion; }
    uint16_t clientMinorVersion() const { return _clientMinorVersion; }

    pf::Bytes responseBody() const override;

private:
    ~KRXServerInfoResponse() override;

    uint16_t _clientMajorVersion = 0;
    uint16_t _clientMinorVersion = 0;
    const uint32_t _serverVersion;
};
