#pragma once

#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* GXProviderDataSetChangedNotification =
    "GXProviderDataSetChangedNotification";

// The data behind a list, grid or menu: a count of data and each datum by index. A provider
// announces a changed data set with GXProviderDataSetChangedNotification (object: itself).
class GXProvider {
public:
    virtual int64_t dataCount() const = 0;
    virtual pf::Value dataAtIndex(int64_t index) const = 0;
    // The stable identity of a datum, so that a list keeps its selection across reloads.
    virtual std::string hashForDataAtIndex(int64_t index) const = 0;
    virtual std::optional<std::string> identifier() const { return std::nullopt; }
    virtual void reset() {}

protected:
    ~GXProvider() = default;
};
