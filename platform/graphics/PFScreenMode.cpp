/*
 * Compares modes by size, so separately made ones can be equal, and describes them in whole
 * numbers.
 */
#include "platform/graphics/PFScreenMode.h"

bool PFScreenMode::isEqual(const pf::Object& other) const {
    auto* mode = dynamic_cast<const PFScreenMode*>(&other);
    return mode && mode->_size == _size;
}

std::string PFScreenMode::description() const {
    return "<PFScreenMode " + std::to_string(int(_size.width)) + "x" + std::to_string(int(_size.height)) + ">";
}
