#pragma once

#include <cstdint>

// Where a screen that builds its view in the background stands. The implementer
// is also a pf::KeyValueObserving and announces changes under the key
// "viewAvailability".
inline constexpr const char* kGXViewAvailabilityKey = "viewAvailability";

enum GXViewAvailability : int32_t {
    GXViewAvailabilityNotLoading = 0,
    GXViewAvailabilityLoading = 1,
    GXViewAvailabilityAvailable = 2,
    GXViewAvailabilityFailed = 3,
};

class GXAsynchronousControllerViewLoading {
public:
    virtual int32_t viewAvailability() const = 0;

protected:
    ~GXAsynchronousControllerViewLoading() = default;
};
