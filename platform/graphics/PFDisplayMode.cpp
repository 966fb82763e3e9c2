/*
 * Compares modes by size and not by object, which lets PFDisplay match a mode made by a caller
 * against those in its own lists.
 */
#include "platform/graphics/PFDisplayMode.h"

pf::Ref<PFDisplayMode> PFDisplayMode::modeWithSize(uint32_t width, uint32_t height) {
    return pf::make<PFDisplayMode>(width, height);
}

bool PFDisplayMode::isEqual(const pf::Object& other) const {
    auto* mode = dynamic_cast<const PFDisplayMode*>(&other);
    return mode && mode->_width == _width && mode->_height == _height;
}

std::string PFDisplayMode::description() const {
    return "<PFDisplayMode " + std::to_string(_width) + "x" + std::to_string(_height) + ">";
}

