#pragma once

#include "platform/base/Error.h"

#include <functional>

// Adopted by assets whose media address is only known after asking a service.
class GXMediaAssetDerivesMediaURL {
public:
    // Called once, on any thread, with the failure or null.
    using Completion = std::function<void(pf::Ref<pf::Error> error)>;
    virtual void resolveMediaURL(Completion completion) = 0;

protected:
    ~GXMediaAssetDerivesMediaURL() = default;
};
