#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class GXControl;

// The rows of a menu list told one by one by its owner (usually the menu screen itself).
class GXMenuListItemProvider {
public:
    virtual int64_t itemCount() = 0;
    // 0 leaves the list's own row height.
    virtual float heightForRow(int64_t row) {
        (void)row;
        return 0;
    }
    virtual bool rowSelectable(int64_t row) {
        (void)row;
        return true;
    }
    virtual std::optional<std::string> titleForRow(int64_t row) {
        (void)row;
        return std::nullopt;
    }
    virtual pf::Ref<GXControl> itemForRow(int64_t row) = 0;

protected:
    ~GXMenuListItemProvider() = default;
};
