#pragma once

#include <cstdint>

namespace duzuraz {

// A window on the screen, as the player is asked to show video in it.
struct Rect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const Rect& other) const = default;
};

}  // namespace duzuraz
