#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

// A service of the HID event system as its clients see it: its primary usage, which matching
// dictionaries are compared against, and its properties. Every operation may be called from any
// thread.
class HIDServiceClient : public Object {
public:
    virtual uint32_t primaryUsagePage() const = 0;
    virtual uint32_t primaryUsage() const = 0;
    // A null value when the service has no such property.
    virtual Value copyProperty(std::string_view key) = 0;
    // False when the service refuses the key or the value's shape; nothing has changed then.
    virtual bool setProperty(const Value& value, std::string_view key) = 0;
    // The keys copyProperty answers, for tools that list a service.
    virtual std::vector<std::string> propertyKeys() = 0;
};

}  // namespace pf
