#pragma once

#include "platform/base/Value.h"

#include <functional>

// Where the store screens ask for the digital-extra information of an object. The store
// component registers the class that answers; until then there is none.
class GXMediaAssetDigitalExtraInfo {
public:
    GXMediaAssetDigitalExtraInfo() = delete;

    // The registered class's digitalExtraForObject:.
    using ImplementationClass = std::function<pf::Value(const pf::Value& object)>;
    static void setImplementationClass(ImplementationClass implementation);
    // Null when no class is registered or it knows no extra.
    static pf::Value digitalExtraForObject(const pf::Value& object);
};
