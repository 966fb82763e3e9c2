#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

class GXControlFactory;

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
    // The factory of this provider's controls; none leaves the requester's own.
    virtual pf::IRef<GXControlFactory> controlFactory() const { return nullptr; }

protected:
    ~GXProvider() = default;
};
