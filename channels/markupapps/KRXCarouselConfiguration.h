#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>
#include <vector>

// Which carousels a carousel element may become; the first allowed one is the fallback.
class KRXCarouselConfiguration final : public pf::Object {
public:
    const std::vector<std::string>& allowedLayouts() const { return _allowedLayouts; }
    void setAllowedLayouts(std::vector<std::string> layouts) { _allowedLayouts = std::move(layouts); }
    uint32_t oneupTransition() const { return _oneupTransition; }
    void setOneupTransition(uint32_t transition) { _oneupTransition = transition; }

private:
    ~KRXCarouselConfiguration() override = default;

    std::vector<std::string> _allowedLayouts;
    uint32_t _oneupTransition = 0;
};
