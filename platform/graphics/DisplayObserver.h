#pragma once

#include <string_view>

class PFDisplay;

namespace pf {
// Told after "currentMode", "availableModes", "colorMode" or "refreshRate" of a display changed.
class DisplayObserver {
public:
    virtual void displayDidChangeValueForKey(PFDisplay& display, std::string_view key) = 0;

protected:
    ~DisplayObserver() = default;
};
}  // namespace pf
