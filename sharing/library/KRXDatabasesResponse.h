#pragma once

#include "platform/services/KRXDMAPResponse.h"

#include <cstdint>

// The DMAP answer to a databases request: the libraries the box serves (its cloud music library,
// its radio stations while the radio service is connected, and its cloud rentals), the cloud
// library with its state.
class KRXDatabasesResponse final : public KRXDMAPResponse {
public:
    KRXDatabasesResponse() = default;

    pf::Bytes responseBody() const override;

    // The cloud library's state for remote apps: 1 the matching service is off, 2 syncing,
    // 3 ready, 4 nobody signed in, 5 not offered here.
    static int32_t cloudStatus();

private:
    ~KRXDatabasesResponse() override = default;
};
