#pragma once

#include "platform/base/Value.h"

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
