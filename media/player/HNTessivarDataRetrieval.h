#pragma once

#include "platform/base/Value.h"

// Posted at once by the system player (object: the player) when its item's access log gained an
// entry.
inline constexpr const char* HNTessivarAccessLogChanged = "HNTessivarAccessLogChanged";

// What the system player hands out of its platform item's logs: the timed metadata and the access
// and error logs, each null while no item is ready.
class HNTessivarDataRetrieval {
public:
    // An array of PFMetadataItem objects.
    virtual pf::Value timedMetadata() const = 0;
    virtual pf::Value accessLogArray() const { return {}; }
    virtual pf::Value errorLogArray() const { return {}; }

protected:
    ~HNTessivarDataRetrieval() = default;
};
